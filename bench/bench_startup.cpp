// Start-up: from launching the program until its login window is painted (offscreen), against an empty
// program that loads the same libraries (judged: what the program adds to loading its libraries), and against
// a minimal Qt Widgets program that shows one window (shown for growth: most of that difference is loading
// the embedded browser's libraries). The window programs are built with a probe that ends the process at its
// first painted window, so each run times exactly launch to first window. Checked: every launch said it got
// there, and the empty program loads the very libraries the program loads.

#include "BenchTable.h"

#include <QCoreApplication>
#include <QProcess>

namespace {
double launchMs(const QString& program)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double ms = BenchTable::elapsedMs([&] {
        process.start(program, {});
        process.waitForFinished(60000);
    });
    const QString said = QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || said != QLatin1String("shown")) {
        std::fprintf(stderr, "bench_startup: %s did not get to its end\n", qPrintable(program));
        std::exit(1);
    }
    return ms;
}

// The shared libraries the dynamic loader maps for a program, by name.
QStringList librariesOf(const QString& program)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), { program });
    ldd.waitForFinished(60000);
    QStringList names;
    for (const QByteArray& line : ldd.readAllStandardOutput().split('\n')) {
        const QByteArray name = line.trimmed().split(' ').constFirst();
        if (!name.isEmpty() && !name.startsWith("linux-vdso"))
            names << QString::fromLocal8Bit(name);
    }
    names.sort();
    return names;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString folder = QCoreApplication::applicationDirPath();
    const QString program = folder + QStringLiteral("/startup_probe_program");
    const QString empty = folder + QStringLiteral("/startup_probe_empty");
    const QString minimal = folder + QStringLiteral("/startup_probe_minimal");
    // One launch of each first, so that none pays for reading its libraries from disk.
    for (const QString& each : { program, empty, minimal })
        launchMs(each);

    const QString measure = QStringLiteral("start-up until the login window is shown");
    const QStringList libraries = librariesOf(program);
    std::fprintf(stderr, "(start-up: the program loads %lld libraries)\n", qlonglong(libraries.size()));
    const BenchTable::Output sameLibraries = BenchTable::compared(
        measure, QStringLiteral("loaded libraries"), !libraries.isEmpty() && libraries == librariesOf(empty));
    const BenchTable::Medians medians
        = BenchTable::alternate([&] { return launchMs(program); }, [&] { return launchMs(empty); });
    const bool ok = BenchTable::ratioRow(measure, medians, 1.5, true, sameLibraries);

    // Both got to their first painted window, or launchMs would have ended the run.
    const BenchTable::Medians versusWindow
        = BenchTable::alternate([&] { return launchMs(program); }, [&] { return launchMs(minimal); });
    BenchTable::ratioRow(QStringLiteral("start-up vs a minimal Qt window"), versusWindow, 1.5, false,
        BenchTable::Output::Same);
    return ok ? 0 : 1;
}
