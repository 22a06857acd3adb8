// The notes search with notes of 10 KB of XML each, the table holding ten notes of other companies for each
// of the searched company's (mixed in storage order, as an office's portal holds them), so the search finds
// its notes through the index among many others. Timed: opening its result in memory against its floor, the C
// library reading the same statement's rows on a connection already open (mysql_use_result) and keeping them
// in plain strings; warm (the server's buffer pool, sized to hold the searched notes, already holding them)
// and cold (the server restarted with an empty buffer pool and its data files out of the system's page
// cache, before each run of either). The memory the open result adds is set against the memory the floor's
// plain strings add. The mariadb command-line client running the same statement (--quick --batch) is the
// user's alternative. Program and floor must return the same rows, every column compared (numbers and dates
// as the server writes them) and the XML byte for byte; the client's output must hold as many rows. Needs the
// private server (scripts/bench starts it and sets the variables the test support reads).

#include "BenchNotes.h"
#include "BenchTable.h"
#include "database/Field.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <malloc.h>
#include <string>

namespace {
constexpr int xmlSize = 10 * 1024;
constexpr int othersPerNote = 10;

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return 0;
}

// The client's time; its output goes to outputPath, one line per row under a line of captions.
double clientMs(const QString& sql, const QString& outputPath)
{
    const ConnectionParams p = TestDatabase::appParams();
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), p.password);
    client.setProcessEnvironment(environment);
    client.setStandardOutputFile(outputPath);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList arguments { QStringLiteral("--no-defaults"), QStringLiteral("--quick"),
        QStringLiteral("--batch"), QStringLiteral("--default-character-set=utf8mb4"),
        QStringLiteral("--protocol=tcp"), QStringLiteral("--host=") + p.host,
        QStringLiteral("--port=") + QString::number(p.port), QStringLiteral("--user=") + p.user,
        QStringLiteral("--database=quelbor"), QStringLiteral("--execute=") + sql };
    return BenchTable::elapsedMs([&] {
        client.start(QStringLiteral("mariadb"), arguments);
        if (!client.waitForFinished(-1) || client.exitCode() != 0)
            throw Failure(QStringLiteral("the mariadb client failed"));
    });
}

qsizetype lineCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qsizetype lines = 0;
    while (!file.atEnd())
        lines += file.read(1 << 20).count('\n');
    return lines;
}

// The program's search and the floor's read, in the same state, each returning its time; the memory each
// run added goes to the lists.
struct Runs
{
    DataSet* result = nullptr;
    MYSQL* plainHandle = nullptr;
    QByteArray sql;
    BenchNotes::PlainResult plain;
    std::vector<double> programGrown, floorGrown;

    double program()
    {
        result->close();
        malloc_trim(0);
        const double before = residentMiB();
        const double ms = BenchTable::elapsedMs([&] {
            NotesSearch::prepare(*result, BenchNotes::searchInput());
            result->open();
        });
        programGrown.push_back(residentMiB() - before);
        return ms;
    }

    double floor()
    {
        plain.clear();
        malloc_trim(0);
        const double before = residentMiB();
        const double ms = BenchTable::elapsedMs([&] { BenchNotes::plainRead(plainHandle, sql, plain); });
        floorGrown.push_back(residentMiB() - before);
        return ms;
    }
};

// Stops the private server, drops its files from the page cache and starts it again with an empty buffer
// pool, on the same port: whoever runs next reads from the disk. Sessions open before it are gone.
void restartCold()
{
    const QString folder = QFileInfo(qEnvironmentVariable("QUELBOR_DB_SOCKET")).absolutePath();
    QProcess restart;
    restart.setProcessChannelMode(QProcess::ForwardedChannels);
    restart.start(
        QStringLiteral(QUELBOR_SOURCE_DIR "/scripts/dbserver"), { QStringLiteral("restart-cold"), folder });
    if (!restart.waitForFinished(120000) || restart.exitCode() != 0)
        throw Failure(QStringLiteral("the private server did not restart"));
}

// Each run of either on a server just restarted cold, its session opened before its clock starts.
BenchTable::Medians coldMedians(
    const QByteArray& sql, BenchNotes::PlainResult& plainKept, bool& same, int rows)
{
    same = true;
    return BenchTable::alternate(
        [&] {
            restartCold();
            Tdm module;
            module.ConectaSite->open();
            Runs runs;
            runs.result = module.ClientDataSet;
            const double ms = runs.program();
            same = same && BenchNotes::sameRows(*module.ClientDataSet, plainKept, rows, "bench_search");
            return ms;
        },
        [&] {
            restartCold();
            BenchNotes::PlainConnection connection;
            Runs runs;
            runs.plainHandle = connection.handle;
            runs.sql = sql;
            const double ms = runs.floor();
            same = same && runs.plain.cells == plainKept.cells;
            return ms;
        });
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::fprintf(stderr, "bench_search: needs the private server; run scripts/bench\n");
        return 1;
    }
    const bool quick = BenchTable::quick();
    // The judged size comes last: its cold rows restart the server, which ends the loading sessions.
    const std::vector<int> sizes = quick ? std::vector<int> { 2000 } : std::vector<int> { 10000, 20000 };
    const int judged = sizes.back();
    const QString base = qEnvironmentVariable("QUELBOR_BENCH_DIR", QDir::tempPath());
    const QString clientOutput = base + QStringLiteral("/mariadb-client.tsv");
    bool allOk = true;
    try {
        Settings::setCurrent(TestDatabase::appSettings());
        const QString sql = BenchNotes::literalSearch();
        TestDatabase::resetPortal();
        long long stored = 0;
        for (const int size : sizes) {
            // Each size adds its notes and its other companies' notes to those of the sizes before it.
            const long long upTo = (othersPerNote + 1) * (long long)size;
            BenchNotes::insertNotes(stored + 1, upTo, xmlSize, BenchNotes::firstDay, othersPerNote);
            stored = upTo;
            const QString notes = QStringLiteral("%1 notes x 10 KB XML among %2")
                                      .arg(BenchTable::rowsText(size), BenchTable::rowsText(upTo));
            BenchNotes::PlainConnection plain;
            BenchNotes::PlainResult kept;
            {
                Tdm module;
                Runs runs;
                runs.result = module.ClientDataSet;
                runs.plainHandle = plain.handle;
                runs.sql = sql.toUtf8();
                // A first run of each, untimed, brings the searched notes into the buffer pool.
                runs.program();
                runs.floor();
                runs.programGrown.clear();
                runs.floorGrown.clear();
                const BenchTable::Medians warm
                    = BenchTable::alternate([&] { return runs.program(); }, [&] { return runs.floor(); });
                const QString measure = QStringLiteral("notes search opened, warm, ") + notes;
                const BenchTable::Output output = BenchTable::compared(measure, QStringLiteral("rows"),
                    BenchNotes::sameRows(*runs.result, runs.plain, size, "bench_search"));
                allOk = BenchTable::ratioRow(measure, warm, 1.2, size == judged, output) && allOk;

                const double programMemory = BenchTable::median(runs.programGrown);
                const double floorMemory = BenchTable::median(runs.floorGrown);
                allOk = BenchTable::ratioRow(QStringLiteral("memory of the open result, ") + notes,
                            { programMemory, floorMemory }, 1.2, size == judged, output, "MiB")
                    && allOk;

                // The user's alternative: the command-line client, a new process and session every time.
                const BenchTable::Medians versus = BenchTable::alternate(
                    [&] { return runs.program(); }, [&] { return clientMs(sql, clientOutput); });
                const QString versusMeasure = QStringLiteral("notes search vs the mariadb client, ") + notes;
                const BenchTable::Output clientRows = BenchTable::compared(versusMeasure,
                    QStringLiteral("row counts"), lineCount(clientOutput) == qsizetype(size) + 1);
                allOk = BenchTable::ratioRow(versusMeasure, versus, 1.2, size == judged, clientRows) && allOk;
                QFile::remove(clientOutput);
                runs.result->close();
                kept = std::move(runs.plain);
            }
            if (size != judged)
                continue;
            bool same = false;
            const BenchTable::Medians cold = coldMedians(sql.toUtf8(), kept, same, size);
            const QString coldMeasure = QStringLiteral("notes search opened, cold, ") + notes;
            allOk = BenchTable::ratioRow(coldMeasure, cold, 1.2, true,
                        BenchTable::compared(coldMeasure, QStringLiteral("rows"), same))
                && allOk;
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_search: %s\n", failure.what());
        return 1;
    }
    return allOk ? 0 : 1;
}
