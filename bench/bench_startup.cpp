// Start-up: from launching the program until its login window is painted (offscreen), against a minimal Qt
// Widgets program that shows one window. Both are built with a probe that ends the process at its first
// painted window, so each run times exactly launch to first window.

#include "BenchTable.h"

#include <QCoreApplication>
#include <QProcess>

namespace {
double launchMs(const QString& program)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QString said;
    const double ms = BenchTable::elapsedMs([&] {
        process.start(program, {});
        process.waitForFinished(60000);
    });
    said = QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || said != QLatin1String("shown")) {
        std::fprintf(stderr, "bench_startup: %s did not show a window\n", qPrintable(program));
        std::exit(1);
    }
    return ms;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString folder = QCoreApplication::applicationDirPath();
    const QString program = folder + QStringLiteral("/startup_probe_program");
    const QString minimal = folder + QStringLiteral("/startup_probe_minimal");
    // One launch of each first, so that neither pays for reading its libraries from disk.
    launchMs(program);
    launchMs(minimal);
    const BenchTable::Medians medians
        = BenchTable::alternate([&] { return launchMs(program); }, [&] { return launchMs(minimal); });
    return BenchTable::ratioRow(QStringLiteral("start-up until the login window is shown"), medians, 1.5) ? 0
                                                                                                          : 1;
}
