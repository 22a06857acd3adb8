#pragma once

// What every benchmark program shares: its size (full or quick), timing a measure against its floor with
// runs that alternate between the two, and the one line per figure that scripts/bench gathers into its table.
//
// A figure line is tab-separated and starts with the word ROW:
//   ROW <measure> <program> <floor> <unit> <ratio> <goal> <verdict> <output>
// program and floor are medians in unit (ms or MiB); ratio is the figure the goal judges; verdict is "ok",
// "MISS", "-" for a line that only shows how a cost grows, or "ERROR" when the floor measured nothing (a
// ratio over a floor of 0 proves nothing). output says whether the program's and the floor's outputs of that
// run were compared and found the same ("same") or not ("DIFFERS"): a floor is only a floor if it did the
// same job. Anything else a program prints is commentary.

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace BenchTable {

// scripts/bench --quick sets QUELBOR_BENCH_QUICK: small data, the same measures.
inline bool quick()
{
    return qEnvironmentVariableIntValue("QUELBOR_BENCH_QUICK") != 0;
}

inline int runs()
{
    const int asked = qEnvironmentVariableIntValue("QUELBOR_BENCH_RUNS");
    return std::max(5, asked);
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Medians
{
    double program = 0;
    double floor = 0;
};

// Each run times the program and the floor once; which of the two goes first changes from run to run, so a
// cache warmed by the first or a machine busy for a while favours neither. Each function returns its own
// time in ms, so it can set things up untimed (e.g. give the grid fresh caches) before it starts its clock.
inline Medians alternate(
    const std::function<double()>& program, const std::function<double()>& floor, int runCount = runs())
{
    std::vector<double> programTimes, floorTimes;
    for (int run = 0; run < runCount; ++run) {
        if (run % 2 == 0) {
            programTimes.push_back(program());
            floorTimes.push_back(floor());
        } else {
            floorTimes.push_back(floor());
            programTimes.push_back(program());
        }
    }
    return { median(programTimes), median(floorTimes) };
}

inline Medians alternateTimed(
    const std::function<void()>& program, const std::function<void()>& floor, int runCount = runs())
{
    return alternate([&] { return elapsedMs(program); }, [&] { return elapsedMs(floor); }, runCount);
}

inline QString rowsText(long long rows)
{
    QString digits = QString::number(rows);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

enum class Output { Same, Differs };

inline Output sameIf(bool same)
{
    return same ? Output::Same : Output::Differs;
}

// Prints the line and says whether the row passes: its output the same, a floor that measured something,
// and, when judged, its goal met.
inline bool printRow(const QString& measure, double program, double floor, const char* unit, double ratio,
    const QString& goal, bool judged, bool goalMet, Output output)
{
    const bool measured = floor > 0 && program > 0;
    const char* verdict = !measured ? "ERROR" : !judged ? "-" : goalMet ? "ok" : "MISS";
    std::printf("ROW\t%s\t%.1f\t%.1f\t%s\t%.2f\t%s\t%s\t%s\n", qPrintable(measure), program, floor, unit,
        ratio, qPrintable(goal), verdict, output == Output::Same ? "same" : "DIFFERS");
    std::fflush(stdout);
    return output == Output::Same && measured && (goalMet || !judged);
}

// The common goal: the program takes at most `most` times its floor.
inline bool ratioRow(const QString& measure, const Medians& m, double most, bool judged, Output output,
    const char* unit = "ms")
{
    const double ratio = m.floor > 0 ? m.program / m.floor : 0;
    return printRow(measure, m.program, m.floor, unit, ratio, QStringLiteral("<= %1x").arg(most), judged,
        ratio <= most, output);
}

// Says on the log what differed, so a failed output check can be read without a debugger.
inline Output compared(const QString& measure, const QString& what, bool same)
{
    if (!same)
        std::fprintf(
            stderr, "%s: the program's and the floor's %s differ\n", qPrintable(measure), qPrintable(what));
    return sameIf(same);
}

}
