// Start-up on a real X display (Xvfb, the xcb platform, as a user's desktop runs it): from launching the
// program until its login window is painted, against an empty Qt Widgets program showing an empty window on
// the same display (judged: what the program adds to the toolkit's own start-up), and against that same empty
// window in a program that also loads every library the program loads (judged: what the program's own
// start-up adds once its libraries are loaded; most of the difference between the two floors is loading the
// embedded browser). The window programs are built with a probe that ends the process at its first painted
// window, so each run times exactly launch to first window. Checked: every launch said it got there, and the
// second floor loads the very libraries the program loads. scripts/bench starts the X server and names its
// display in QUELBOR_BENCH_DISPLAY.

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
    const QByteArray display = qgetenv("QUELBOR_BENCH_DISPLAY");
    if (display.isEmpty()) {
        std::fprintf(
            stderr, "bench_startup: needs an X display in QUELBOR_BENCH_DISPLAY; run scripts/bench\n");
        return 1;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    const QString folder = QCoreApplication::applicationDirPath();
    const QString program = folder + QStringLiteral("/startup_probe_program");
    const QString window = folder + QStringLiteral("/startup_probe_minimal");
    const QString windowWithLibraries = folder + QStringLiteral("/startup_probe_minimal_libraries");
    // One launch of each first, so that none pays for reading its libraries from disk.
    for (const QString& each : { program, window, windowWithLibraries })
        launchMs(each);

    const BenchTable::Medians versusWindow
        = BenchTable::alternate([&] { return launchMs(program); }, [&] { return launchMs(window); });
    bool ok
        = BenchTable::ratioRow(QStringLiteral("start-up until the login window is shown (xcb) vs an empty "
                                              "Qt window"),
            versusWindow, 2.0, true, BenchTable::Output::Same);

    const QString measure
        = QStringLiteral("start-up (xcb) vs an empty Qt window loading the program's libraries");
    const QStringList libraries = librariesOf(program);
    std::fprintf(stderr, "(start-up: the program loads %lld libraries)\n", qlonglong(libraries.size()));
    const BenchTable::Output sameLibraries = BenchTable::compared(measure, QStringLiteral("loaded libraries"),
        !libraries.isEmpty() && libraries == librariesOf(windowWithLibraries));
    const BenchTable::Medians versusLibraries = BenchTable::alternate(
        [&] { return launchMs(program); }, [&] { return launchMs(windowWithLibraries); });
    ok = BenchTable::ratioRow(measure, versusLibraries, 1.5, true, sameLibraries) && ok;
    return ok ? 0 : 1;
}
