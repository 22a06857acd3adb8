// The numbering check over one company's notes of 12 months: the time from the statement to the list of
// series (read the rows, decode and validate every key, group, sort, find the gaps and repeats) against its
// floor, a plain program doing the same with the C library (mysql_use_result on a connection already open),
// std containers and char arithmetic, and against the goal of well under a second for 100,000 notes. The
// check alone, on notes already in memory, is shown too. Program and floor must find the same series, gaps
// and repeats. Needs the private server (scripts/bench starts it and sets the variables the test support
// reads).

#include "BenchNotes.h"
#include "BenchTable.h"
#include "components/core/Failure.h"
#include "database/Connection.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "nfe/AccessKey.h"
#include "nfe/NumberingGaps.h"
#include "numbering/NumberingGapQuery.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

#include <mysql.h>

namespace {
// The digits of this CNPJ stand again in the keys keyOf builds, and this text goes into the rows
// and the query, so all of them change together.
const QString company = QStringLiteral("11.111.111/0001-91");
// The same period is written out as dates in makeNotes and as text in literalQuery; if one moves
// alone, program and floor read different notes.
const QDate firstMonth(2024, 1, 1);
const QDate lastMonth(2024, 12, 1);
constexpr double budgetMs = 1000;

// Note i of two series in turn, numbered up from 1 in each, issued through the year; every 997th number of
// a series is skipped, so there are gaps to find.
QString keyOf(int series, qint64 number, const QDate& day)
{
    // The 43 places are state 35, year and month, the CNPJ's 14 digits, model 55, a 3-digit
    // series, a 9-digit number, the digit 1 and an 8-digit code. The arg widths pad but do not
    // cut, so a series above 999 or a number above 999,999,999 would shift every later place; the
    // remainder keeps the code within its eight.
    const QString first43 = QStringLiteral("35") + day.toString(QStringLiteral("yyMM"))
        + QStringLiteral("1111111100019155") + QStringLiteral("%1").arg(series, 3, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0')) + QLatin1Char('1')
        + QStringLiteral("%1").arg(number % 100000000, 8, 10, QLatin1Char('0'));
    return first43 + QString::number(AccessKey::checkDigitOf(first43));
}

// Builds the same notes on every run. With 100,000 notes each series gets 50,000, ends at 50,050
// and lacks 50 numbers; no number comes twice.
std::vector<NumberingGaps::Note> makeNotes(int count)
{
    std::vector<NumberingGaps::Note> notes;
    notes.reserve(size_t(count));
    // Both ends count, so the leap year 2024 gives 366 days.
    const int days = int(QDate(2024, 1, 1).daysTo(QDate(2024, 12, 31))) + 1;
    qint64 numbers[2] = { 0, 0 };
    for (int i = 0; i < count; ++i) {
        const int series = 1 + i % 2;
        qint64& number = numbers[series - 1];
        // At 996 the next number would be 997, so the step is 2 and 998 follows.
        number += (number + 1) % 997 == 0 ? 2 : 1;
        // Integer division spreads the notes evenly and in date order: the last of 100,000 gets
        // 99,999 * 366 / 100,000 = 365 days, which is 31 December.
        const QDate day = QDate(2024, 1, 1).addDays(qint64(i) * days / count);
        // A multiple of ten is even, so the cancelled notes all fall in series 1 and series 2 has
        // none.
        notes.push_back({ keyOf(series, number, day), QString::number(number), i % 10 == 0 });
    }
    return notes;
}

// Empties the portal's tables through the test support first, then writes the notes in multi-row
// inserts of up to 5,000, which spares a round trip per note and bounds the length of each
// statement.
void loadNotes(const std::vector<NumberingGaps::Note>& notes)
{
    TestDatabase::resetPortal();
    constexpr int batch = 5000;
    for (size_t begin = 0; begin < notes.size(); begin += batch) {
        QStringList rows;
        for (size_t i = begin; i < std::min(notes.size(), begin + batch); ++i) {
            const NumberingGaps::Note& note = notes[i];
            // The date comes from the key's year and month, so every note is stored on the first
            // of its month: a key starting 352403 gives 2024-03-01.
            const QString day = QStringLiteral("20%1-%2-01").arg(note.key.mid(2, 2), note.key.mid(4, 2));
            rows << QStringLiteral("('%1', '%2', '1,00', '%3', '%4', '10:00:00', '1', '%5', '1', 'x')")
                        .arg(company, note.key,
                            note.cancelled ? QStringLiteral("CANCELADA") : QStringLiteral("APROVADA"), day,
                            note.number);
        }
        TestDatabase::exec(QStringLiteral("insert into quelbor.DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, "
                                          "HORA, PROTOCOLO, NUMERO, RECIBO, XML) values ")
            + rows.join(QStringLiteral(", ")));
    }
}

// The program's own statement, its parameters written in as literals.
QString literalQuery()
{
    // Starting from the program's own text keeps both sides on one statement; plainRun sends it as
    // plain text, which cannot carry named parameters.
    QString sql = NumberingGapQuery::statement();
    sql.replace(QStringLiteral(":CNPJ"), QStringLiteral("'%1'").arg(company));
    sql.replace(QStringLiteral(":DATAI"), QStringLiteral("'2024-01-01'"));
    sql.replace(QStringLiteral(":DATAF"), QStringLiteral("'2024-12-31'"));
    return sql;
}

// The floor's notes: the key as the server sent it, and whether the note is cancelled.
struct PlainNote
{
    // Held as bytes and not yet checked; plainCheck drops the keys that do not hold.
    std::string key;
    bool cancelled = false;
};

// The field order matters, since plainCheck fills this type by position.
struct PlainSeries
{
    int model = 0;
    int series = 0;
    int cancelled = 0;
    std::vector<long long> numbers;
};

// A key whose first two digits are not in this list counts as invalid.
constexpr std::array<int, 27> stateCodes { 11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31,
    32, 33, 35, 41, 42, 43, 50, 51, 52, 53 };

// Weights run from 2 at the rightmost place up to maxWeight, then start at 2 again. For
// 111111110001 with maxWeight 9 the sum is 46, the remainder 2 and the digit 11 - 2 = 9; with that
// 9 appended the sum is 65, the remainder 10 and the digit 1, hence the 91 of the CNPJ. A capital
// counts as its distance from '0', so A weighs in as 17.
int modulo11(const char* text, int length, int maxWeight)
{
    int sum = 0;
    int weight = 2;
    for (int i = length - 1; i >= 0; --i) {
        sum += (text[i] - '0') * weight;
        weight = weight == maxWeight ? 2 : weight + 1;
    }
    const int remainder = sum % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
    return remainder < 2 ? 0 : 11 - remainder;
}

// Does not check its input: the caller must already know the places are digits. Nine places, the
// longest read here, still fit an int.
int digitsValue(const char* text, int length)
{
    int value = 0;
    for (int i = 0; i < length; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The issuer's place: a CNPJ (its first twelve places may be capitals) or a CPF after three zeros.
bool issuerHolds(const char* place)
{
    // All zeros would pass the check digits below, because a sum of 0 gives the digit 0, so they
    // are refused first.
    if (std::all_of(place, place + 14, [](char c) { return c == '0'; }))
        return false;
    bool cnpj = true;
    for (int i = 0; i < 14 && cnpj; ++i)
        cnpj = isDigit(place[i]) || (i < 12 && place[i] >= 'A' && place[i] <= 'Z');
    // Failing here does not settle it: a CPF behind three zeros is also fourteen digits and is
    // tried next.
    if (cnpj && modulo11(place, 12, 9) == place[12] - '0' && modulo11(place, 13, 9) == place[13] - '0')
        return true;
    const char* cpf = place + 3;
    // A CPF's weights rise to 10 for its first check digit and 11 for its second, so with
    // maxWeight 11 they do not start over.
    return place[0] == '0' && place[1] == '0' && place[2] == '0' && std::all_of(cpf, cpf + 11, isDigit)
        && modulo11(cpf, 9, 11) == cpf[9] - '0' && modulo11(cpf, 10, 11) == cpf[10] - '0';
}

bool keyHolds(const std::string& key)
{
    // The length comes first because everything after it reads fixed places.
    if (key.size() != 44)
        return false;
    for (int i = 0; i < 44; ++i) {
        // Capitals may stand only at places 6 to 17, the first twelve of the issuer; the places
        // digitsValue reads are therefore known to be digits.
        if (!isDigit(key[size_t(i)]) && !(i >= 6 && i < 18 && key[size_t(i)] >= 'A' && key[size_t(i)] <= 'Z'))
            return false;
    }
    const char* k = key.data();
    const int state = digitsValue(k, 2);
    const int month = digitsValue(k + 4, 2);
    const int model = digitsValue(k + 20, 2);
    return modulo11(k, 43, 9) == k[43] - '0'
        && std::find(stateCodes.begin(), stateCodes.end(), state) != stateCodes.end() && month >= 1
        && month <= 12 && (model == 55 || model == 65) && issuerHolds(k + 6);
}

// The series, gaps and repeats of the notes, written as one text per series.
QStringList plainCheck(const std::vector<PlainNote>& notes)
{
    // Maps model * 1000 + series to a place in collected; a series has three digits, so two pairs
    // cannot share a number (55 and 1 give 55001).
    std::unordered_map<int, size_t> indexOfSeries;
    std::vector<PlainSeries> collected;
    int invalid = 0;
    for (const PlainNote& note : notes) {
        if (!keyHolds(note.key)) {
            ++invalid;
            continue;
        }
        const char* k = note.key.data();
        const int model = digitsValue(k + 20, 2);
        const int series = digitsValue(k + 22, 3);
        const auto [found, added] = indexOfSeries.try_emplace(model * 1000 + series, collected.size());
        if (added)
            collected.push_back({ model, series, 0, {} });
        // Taken only after the push_back above, which may move the vector's elements.
        PlainSeries& into = collected[found->second];
        into.numbers.push_back(digitsValue(k + 25, 9));
        into.cancelled += note.cancelled;
    }
    // Puts the series in a fixed order, since the lines are later compared one by one with the
    // program's. The places held in indexOfSeries no longer match after this and are not used
    // again.
    std::sort(collected.begin(), collected.end(), [](const PlainSeries& a, const PlainSeries& b) {
        return a.model != b.model ? a.model < b.model : a.series < b.series;
    });
    QStringList lines;
    for (PlainSeries& series : collected) {
        std::vector<long long>& numbers = series.numbers;
        std::sort(numbers.begin(), numbers.end());
        // Here front and back always exist, because a series is added together with its first
        // number.
        QString line = QStringLiteral("%1/%2: %3 notes, %4 cancelled, %5 to %6; missing")
                           .arg(series.model)
                           .arg(series.series)
                           .arg(numbers.size())
                           .arg(series.cancelled)
                           .arg(numbers.front())
                           .arg(numbers.back());
        QString repeated;
        // Each round takes one run of equal numbers. For 5, 5, 8 the first round notes 5x2 as
        // repeated and 6-7 as missing, then goes on at 8; a single missing number shows as
        // 997-997.
        for (size_t i = 0; i < numbers.size();) {
            size_t same = i + 1;
            while (same < numbers.size() && numbers[same] == numbers[i])
                ++same;
            if (same - i > 1)
                repeated += QStringLiteral(" %1x%2").arg(numbers[i]).arg(same - i);
            if (same < numbers.size() && numbers[same] > numbers[i] + 1)
                line += QStringLiteral(" %1-%2").arg(numbers[i] + 1).arg(numbers[same] - 1);
            i = same;
        }
        lines << line + QStringLiteral("; repeated") + repeated;
    }
    lines << QStringLiteral("invalid keys: %1").arg(invalid);
    return lines;
}

// The program's report in the floor's words.
QStringList reportLines(const NumberingGaps::Report& report)
{
    // The wording, spaces and order must match plainCheck's to the letter, as the two lists are
    // compared as text.
    QStringList lines;
    for (const NumberingGaps::Series& series : report.series) {
        QString line = QStringLiteral("%1/%2: %3 notes, %4 cancelled, %5 to %6; missing")
                           .arg(series.model)
                           .arg(series.series)
                           .arg(series.notes)
                           .arg(series.cancelled)
                           .arg(series.first)
                           .arg(series.last);
        for (const NumberingGaps::Range& range : series.missing)
            line += QStringLiteral(" %1-%2").arg(range.first).arg(range.last);
        line += QStringLiteral("; repeated");
        for (const NumberingGaps::Repeat& repeat : series.repeated)
            line += QStringLiteral(" %1x%2").arg(repeat.number).arg(repeat.times);
        lines << line;
    }
    lines << QStringLiteral("invalid keys: %1").arg(report.invalidKeys);
    return lines;
}

// The floor: the same statement's rows read on a connection already open, then the same check.
QStringList plainRun(MYSQL* handle, const QByteArray& sql)
{
    // The rows are streamed, not stored first, so all of them must be fetched before this
    // connection can take another query.
    BenchNotes::plainQuery(handle, sql);
    MYSQL_RES* result = mysql_use_result(handle);
    if (!result)
        throw Failure(QString::fromUtf8(mysql_error(handle)));
    std::vector<PlainNote> notes;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        // A NULL key has length 0 and becomes an empty string, which plainCheck counts as invalid.
        // The bytes are copied because the row's memory lasts only until the next fetch.
        notes.push_back({ std::string(row[0] ? row[0] : "", lengths[0]),
            row[2] && lengths[2] == 9 && std::memcmp(row[2], "CANCELADA", 9) == 0 });
    }
    mysql_free_result(result);
    return plainCheck(notes);
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::fprintf(stderr, "bench_numbering: needs the private server; run scripts/bench\n");
        return 1;
    }
    const int count = BenchTable::quick() ? 10000 : 100000;
    const QString notesText = QStringLiteral("%1 notes over 12 months").arg(BenchTable::rowsText(count));
    bool allOk = true;
    try {
        Settings::setCurrent(TestDatabase::appSettings());
        Tdm module;
        const std::vector<NumberingGaps::Note> notes = makeNotes(count);
        loadNotes(notes);
        BenchNotes::PlainConnection plain;
        const QByteArray sql = literalQuery().toUtf8();
        // Both connections are open before the clock starts, so neither side's time includes
        // connecting.
        module.ConectaSite->open();

        NumberingGaps::Report report;
        QStringList floorLines;
        const BenchTable::Medians medians = BenchTable::alternateTimed(
            [&] { report = NumberingGapQuery::run(*module.ConectaSite, company, firstMonth, lastMonth); },
            [&] { floorLines = plainRun(plain.handle, sql); });
        std::printf("%s: %lld missing numbers in %d series, %s\n", qPrintable(notesText),
            report.missingCount(), int(report.series.size()), qPrintable(NumberingGaps::statusText(report)));
        const QString measure = QStringLiteral("numbering check, ") + notesText;
        // Guards against two equal but empty or partial answers passing as agreement.
        const bool found = report.notes == count && report.series.size() == 2 && report.missingCount() > 0;
        const BenchTable::Output output = BenchTable::compared(
            measure, QStringLiteral("series, gaps and repeats"), reportLines(report) == floorLines && found);
        // The row call stands before allOk so that it still runs and prints after an earlier miss.
        allOk = BenchTable::ratioRow(measure, medians, 3.0, true, output) && allOk;
        // The share of the 1,000 ms budget: a median of 240 ms gives 0.24, and up to 500 ms
        // passes.
        const double share = medians.program / budgetMs;
        allOk = BenchTable::printRow(QStringLiteral("numbering check against 1 s, ") + notesText,
                    medians.program, budgetMs, "ms", share, QStringLiteral("<= 0.5 (half a second)"), true,
                    share <= 0.5, output)
            && allOk;

        // Converted outside the clock, so the floor is not charged for turning the keys into plain
        // strings.
        std::vector<PlainNote> plainNotes;
        for (const NumberingGaps::Note& note : notes)
            plainNotes.push_back({ note.key.toStdString(), note.cancelled });
        const BenchTable::Medians alone = BenchTable::alternateTimed(
            [&] { report = NumberingGaps::check(notes); }, [&] { floorLines = plainCheck(plainNotes); });
        const QString aloneMeasure = QStringLiteral("gap computation alone (no database), ") + notesText;
        // The result is not joined to allOk, so this row does not decide the exit code.
        BenchTable::ratioRow(aloneMeasure, alone, 2.0, false,
            BenchTable::compared(
                aloneMeasure, QStringLiteral("series, gaps and repeats"), reportLines(report) == floorLines));
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_numbering: %s\n", failure.what());
        return 1;
    }
    return allOk ? 0 : 1;
}
