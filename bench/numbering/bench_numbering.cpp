// The numbering check over one company's notes of 12 months: the time from the statement to the list of
// series (read the rows, decode every key, group, sort, find the gaps) against the bare read of the same rows
// through the client library, and against the goal of well under a second for 100,000 notes. The check alone,
// on notes already in memory, is shown too.
// Needs the private server (scripts/bench starts it and sets the variables the test support reads).

#include "BenchTable.h"
#include "components/core/Failure.h"
#include "database/Connection.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "nfe/AccessKey.h"
#include "nfe/NumberingGaps.h"
#include "support/TestDatabase.h"
#include "workspace/NumberingGapQuery.h"

#include <QCoreApplication>
#include <QStringList>

#include <mysql.h>

namespace {
const QString company = QStringLiteral("11.111.111/0001-91");
const QDate firstMonth(2024, 1, 1);
const QDate lastMonth(2024, 12, 1);
constexpr double budgetMs = 1000;

// Note i of two series in turn, numbered up from 1 in each, issued through the year; every 997th number of
// a series is skipped, so there are gaps to find.
QString keyOf(int series, qint64 number, const QDate& day)
{
    const QString first43 = QStringLiteral("35") + day.toString(QStringLiteral("yyMM"))
        + QStringLiteral("1111111100019155") + QStringLiteral("%1").arg(series, 3, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0')) + QLatin1Char('1')
        + QStringLiteral("%1").arg(number % 100000000, 8, 10, QLatin1Char('0'));
    return first43 + QString::number(AccessKey::checkDigitOf(first43));
}

std::vector<NumberingGaps::Note> makeNotes(int count)
{
    std::vector<NumberingGaps::Note> notes;
    notes.reserve(size_t(count));
    const int days = int(QDate(2024, 1, 1).daysTo(QDate(2024, 12, 31))) + 1;
    qint64 numbers[2] = { 0, 0 };
    for (int i = 0; i < count; ++i) {
        const int series = 1 + i % 2;
        qint64& number = numbers[series - 1];
        number += (number + 1) % 997 == 0 ? 2 : 1;
        const QDate day = QDate(2024, 1, 1).addDays(qint64(i) * days / count);
        notes.push_back({ keyOf(series, number, day), QString::number(number), i % 10 == 0 });
    }
    return notes;
}

void loadNotes(const std::vector<NumberingGaps::Note>& notes)
{
    TestDatabase::resetPortal();
    constexpr int batch = 5000;
    for (size_t begin = 0; begin < notes.size(); begin += batch) {
        QStringList rows;
        for (size_t i = begin; i < std::min(notes.size(), begin + batch); ++i) {
            const NumberingGaps::Note& note = notes[i];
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
    QString sql = NumberingGapQuery::statement();
    sql.replace(QStringLiteral(":CNPJ"), QStringLiteral("'%1'").arg(company));
    sql.replace(QStringLiteral(":DATAI"), QStringLiteral("'2024-01-01'"));
    sql.replace(QStringLiteral(":DATAF"), QStringLiteral("'2024-12-31'"));
    return sql;
}

// The floor: the same rows read through the client library and dropped, on a connection already open.
qint64 bareRead(MYSQL* handle, const QByteArray& sql)
{
    if (mysql_real_query(handle, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        throw Failure(QString::fromUtf8(mysql_error(handle)));
    MYSQL_RES* result = mysql_use_result(handle);
    qint64 rows = 0;
    while (mysql_fetch_row(result))
        ++rows;
    mysql_free_result(result);
    return rows;
}

MYSQL* connectBare()
{
    const ConnectionParams p = TestDatabase::appParams();
    MYSQL* handle = mysql_init(nullptr);
    mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray host = p.host.toUtf8(), user = p.user.toUtf8(), password = p.password.toUtf8();
    if (!mysql_real_connect(handle, host.constData(), user.constData(), password.constData(), "quelbor",
            static_cast<unsigned>(p.port), nullptr, 0))
        throw Failure(QString::fromUtf8(mysql_error(handle)));
    return handle;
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
    MYSQL* bare = nullptr;
    try {
        Settings::setCurrent(TestDatabase::appSettings());
        Tdm module;
        const std::vector<NumberingGaps::Note> notes = makeNotes(count);
        loadNotes(notes);
        bare = connectBare();
        const QByteArray sql = literalQuery().toUtf8();
        module.ConectaSite->open();

        NumberingGaps::Report report;
        qint64 rows = 0;
        const BenchTable::Medians medians = BenchTable::alternateTimed(
            [&] { report = NumberingGapQuery::run(*module.ConectaSite, company, firstMonth, lastMonth); },
            [&] { rows = bareRead(bare, sql); });
        if (report.notes != count || rows != count || report.series.size() != 2 || report.missingCount() == 0)
            throw Failure(QStringLiteral("the check saw %1 notes in %2 series, the bare read %3 rows")
                              .arg(report.notes)
                              .arg(report.series.size())
                              .arg(rows));
        std::printf("%s: %lld missing numbers in %d series, %s\n", qPrintable(notesText),
            report.missingCount(), int(report.series.size()), qPrintable(NumberingGaps::statusText(report)));

        // Reading the rows into memory costs more than the bare read's dropping them; decoding and
        // grouping must not add much on top.
        allOk = BenchTable::ratioRow(QStringLiteral("numbering check, ") + notesText, medians, 3.0) && allOk;
        const double share = medians.program / budgetMs;
        const bool inBudget = share <= 0.5;
        BenchTable::printRow(QStringLiteral("numbering check against 1 s, ") + notesText, medians.program,
            budgetMs, "ms", share, QStringLiteral("<= 0.5 (half a second)"), inBudget ? "ok" : "MISS");
        allOk = allOk && inBudget;

        const BenchTable::Medians alone = BenchTable::alternateTimed(
            [&] { report = NumberingGaps::check(notes); }, [&] { rows = bareRead(bare, sql); });
        BenchTable::ratioRow(
            QStringLiteral("gap computation alone (no database), ") + notesText, alone, 1.0, false);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_numbering: %s\n", failure.what());
        if (bare)
            mysql_close(bare);
        return 1;
    }
    mysql_close(bare);
    return allOk ? 0 : 1;
}
