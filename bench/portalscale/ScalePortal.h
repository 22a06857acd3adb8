#pragma once

// The portal at scale on a private server of its own (bench/portalscale/scaleportal): its data folder is kept
// under the build folder between runs and filled again only when the generator, the schema or the size
// changed. While it runs, the test support's variables point at it, so the program's settings and the
// floors' connections reach it.

#include "BenchTable.h"
#include "components/core/Failure.h"
#include "database/Settings.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QProcess>
#include <QString>

namespace ScalePortal {

// What fill.sql makes: the measured company, its 2,000 notes in the 15 days searched, the account linked to
// it.
inline const QString measuredCompany = QStringLiteral("11.111.111/0001-91");
inline const QDate firstDay(2025, 3, 1);
inline const QDate lastDay(2025, 3, 15);
inline const QDate firstMonth(2024, 4, 1); // the year of notes the numbering check reads
inline const QDate lastMonth(2025, 3, 1);
constexpr int measuredNotes = 2000;
inline const QString login = QStringLiteral("medido");
inline const QString password = QStringLiteral("senha");

inline QString folder()
{
    return QStringLiteral(QUELBOR_BUILD_DIR "/portalscale/")
        + (BenchTable::quick() ? QStringLiteral("quick") : QStringLiteral("full"));
}

inline void run(const QString& command)
{
    QStringList arguments { command, folder() };
    if (BenchTable::quick())
        arguments << QStringLiteral("--quick");
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The first fill of the full portal takes minutes; nothing here can judge how many.
    tool.start(QStringLiteral(QUELBOR_SOURCE_DIR "/bench/portalscale/scaleportal"), arguments);
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        throw Failure(QStringLiteral("scaleportal %1 failed").arg(command));
}

// Starts the server (filling it first when needed) and points the program's settings at it.
inline void up()
{
    run(QStringLiteral("up"));
    qputenv("QUELBOR_CONFIG", (folder() + QStringLiteral("/quelbor.ini")).toUtf8());
    qputenv("QUELBOR_DB_SOCKET", (folder() + QStringLiteral("/mysql.sock")).toUtf8());
    qputenv("QUELBOR_DB_ADMIN_USER", "root");
    Settings::setCurrent(TestDatabase::appSettings());
}

// The server restarted with an empty buffer pool and its files out of the page cache; sessions open before
// it are gone.
inline void restartCold()
{
    run(QStringLiteral("restart-cold"));
}

// Stops the server when the program ends, whatever way it ends.
struct Running
{
    Running() { up(); }
    ~Running()
    {
        try {
            run(QStringLiteral("down"));
        } catch (const Failure& failure) {
            std::fprintf(stderr, "bench_portalscale: %s\n", failure.what());
        }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

}
