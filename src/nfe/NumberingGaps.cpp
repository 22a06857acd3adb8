/*
 * Finds the gaps and repeats in a company's note numbers and words them for the status line.
 * check() gathers the numbers of valid keys into one bucket for each model and series, orders the
 * buckets and passes each to summarise(), which sorts the numbers and walks them once. The report
 * keeps the result of each series and adds up its totals when asked, and the text functions only
 * read it.
 */
#include "nfe/NumberingGaps.h"

#include "nfe/AccessKey.h"
#include "nfe/NoteKeyCheck.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {
// What is gathered for one model and series while the notes are read. Duplicates stay in the list,
// because the repeats are counted from them.
struct Collected
{
    int model = 0;
    int series = 0;
    int cancelled = 0;
    std::vector<qint64> numbers;
};

// Needs at least one number, as front() and back() are undefined on an empty vector; check()
// creates a bucket only when it has a number to put in it. The caller's vector is left sorted.
NumberingGaps::Series summarise(Collected& collected)
{
    std::vector<qint64>& numbers = collected.numbers;
    std::sort(numbers.begin(), numbers.end());
    NumberingGaps::Series series;
    series.model = collected.model;
    series.series = collected.series;
    series.notes = int(numbers.size());
    series.cancelled = collected.cancelled;
    series.first = numbers.front();
    series.last = numbers.back();
    // Each turn takes one run of equal numbers, from i up to same. With 5, 5, 8 the first run is
    // two long, so 5 is recorded as seen 2 times; 8 is more than 6, so the range 6 to 7 is missing
    // and missingCount grows by 2.
    for (size_t i = 0; i < numbers.size();) {
        size_t same = i + 1;
        while (same < numbers.size() && numbers[same] == numbers[i])
            ++same;
        if (same - i > 1)
            series.repeated.append({ numbers[i], int(same - i) });
        // The last run has nothing after it, so numbers above the highest one seen are not
        // reported as missing.
        if (same < numbers.size() && numbers[same] > numbers[i] + 1) {
            series.missing.append({ numbers[i] + 1, numbers[same] - 1 });
            series.missingCount += numbers[same] - numbers[i] - 1;
        }
        i = same;
    }
    return series;
}

QString times(qint64 count, const char* one, const char* many)
{
    return NoteKeyCheck::number(count) + QLatin1Char(' ') + QString::fromUtf8(count == 1 ? one : many);
}
}

qint64 NumberingGaps::Report::missingCount() const
{
    qint64 count = 0;
    for (const Series& s : series)
        count += s.missingCount;
    return count;
}

int NumberingGaps::Report::repeatedCount() const
{
    // Counts the numbers that recur, not the extra notes: one number used three times adds 1.
    int count = 0;
    for (const Series& s : series)
        count += int(s.repeated.size());
    return count;
}

NumberingGaps::Report NumberingGaps::check(const std::vector<Note>& notes)
{
    Report report;
    report.notes = int(notes.size());
    QHash<int, int> indexOfSeries; // model * 1000 + series -> index in `collected`
    std::vector<Collected> collected;
    for (const Note& note : notes) {
        const AccessKey key(note.key);
        if (!key.isValid()) {
            ++report.invalidKeys;
            report.invalidKeyNumbers << note.number;
            continue;
        }
        // Model 55 and series 1 give 55001. Ids cannot collide as long as the series has at most
        // three digits, which is the width it has in an access key.
        const int id = key.model() * 1000 + key.series();
        auto found = indexOfSeries.constFind(id);
        if (found == indexOfSeries.constEnd()) {
            found = indexOfSeries.insert(id, int(collected.size()));
            collected.push_back({ key.model(), key.series(), 0, {} });
        }
        // Reached through an index because push_back() may move the buckets, which would leave a
        // stored pointer dangling.
        Collected& series = collected[size_t(*found)];
        series.numbers.push_back(key.number());
        series.cancelled += note.cancelled ? 1 : 0;
    }
    // Sorting moves the buckets, so the indexes in indexOfSeries must not be used after this.
    std::sort(collected.begin(), collected.end(), [](const Collected& a, const Collected& b) {
        return a.model != b.model ? a.model < b.model : a.series < b.series;
    });
    for (Collected& series : collected)
        report.series.append(summarise(series));
    return report;
}

QString NumberingGaps::rangesText(const QList<Range>& ranges)
{
    QStringList parts;
    for (const Range& range : ranges) {
        parts << (range.first == range.last ? NoteKeyCheck::number(range.first)
                                            : NoteKeyCheck::number(range.first) + QStringLiteral(" a ")
                    + NoteKeyCheck::number(range.last));
    }
    return parts.join(QStringLiteral(", "));
}

QString NumberingGaps::repeatsText(const QList<Repeat>& repeats)
{
    QStringList parts;
    for (const Repeat& repeat : repeats)
        parts << QStringLiteral("%1 (%2 vezes)").arg(NoteKeyCheck::number(repeat.number)).arg(repeat.times);
    return parts.join(QStringLiteral(", "));
}

QString NumberingGaps::statusText(const Report& report)
{
    QString text;
    if (report.notes == 0)
        return QStringLiteral("Nenhuma nota no período");
    // Invalid keys are not faults in this sense: with no gap or repeat the text says so, and the
    // notes left out are added after it.
    if (!report.hasFaults()) {
        text = QStringLiteral("Nenhuma falha na numeração");
    } else {
        QStringList faults;
        if (report.missingCount() > 0)
            faults << times(report.missingCount(), "número faltando", "números faltando");
        if (report.repeatedCount() > 0)
            faults << times(report.repeatedCount(), "número repetido", "números repetidos");
        text = QStringLiteral("Falhas na numeração: ") + faults.join(QStringLiteral(", "));
    }
    if (report.invalidKeys > 0) {
        text += QStringLiteral("; ")
            + times(report.invalidKeys, "nota com chave inválida ficou fora da verificação",
                "notas com chave inválida ficaram fora da verificação");
        // A handful of numbers lets the accountant find the notes; a long list would only bury the line.
        constexpr int shown = 10;
        QStringList numbers = report.invalidKeyNumbers.mid(0, shown);
        if (report.invalidKeyNumbers.size() > shown)
            numbers << QStringLiteral("...");
        // Singular or plural follows the full list, not the shortened one.
        text += (report.invalidKeyNumbers.size() == 1 ? QStringLiteral(" (número ")
                                                      : QStringLiteral(" (números "))
            + numbers.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return text;
}
