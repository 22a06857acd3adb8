// The notes search with notes of 10 KB of XML each: the time to open its result in memory against its
// floor, the C library reading the same statement's rows on a connection already open (mysql_use_result)
// and keeping them in plain strings, and the memory the open result adds against the bytes of those rows.
// The mariadb command-line client running the same statement (--quick --batch) is the user's alternative.
// Program, floor and client must return the same notes in the same order. Needs the private server
// (scripts/bench starts it and sets the variables the test support reads).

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

// The floor's result: every value of every row, as the server sent it.
struct PlainResult
{
    std::vector<std::string> cells;
    unsigned columns = 0;
    size_t rows() const { return columns ? cells.size() / columns : 0; }
    double mebibytes() const
    {
        size_t bytes = 0;
        for (const std::string& cell : cells)
            bytes += cell.size();
        return double(bytes) / (1024.0 * 1024.0);
    }
};

void plainRead(MYSQL* handle, const QByteArray& sql, PlainResult& into)
{
    into.cells.clear();
    BenchNotes::plainQuery(handle, sql);
    MYSQL_RES* result = mysql_use_result(handle);
    if (!result)
        throw Failure(QString::fromUtf8(mysql_error(handle)));
    into.columns = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        for (unsigned int c = 0; c < into.columns; ++c)
            into.cells.emplace_back(row[c] ? row[c] : "", lengths[c]);
    }
    const bool failed = mysql_errno(handle) != 0;
    mysql_free_result(result);
    if (failed)
        throw Failure(QString::fromUtf8(mysql_error(handle)));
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

// The notes' keys in the order a result holds them.
std::vector<std::string> programKeys(DataSet& result)
{
    std::vector<std::string> keys;
    for (result.first(); !result.eof(); result.next())
        keys.push_back(result.fieldByName(QStringLiteral("CHAVE")).asString().toStdString());
    return keys;
}

std::vector<std::string> plainKeys(const PlainResult& plain, unsigned keyColumn)
{
    std::vector<std::string> keys;
    for (size_t row = 0; row < plain.rows(); ++row)
        keys.push_back(plain.cells[row * plain.columns + keyColumn]);
    return keys;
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
    const int judged = quick ? 2000 : 20000;
    const std::vector<int> sizes
        = quick ? std::vector<int> { 2000 } : std::vector<int> { 10000, 20000, 100000 };
    const QString base = qEnvironmentVariable("QUELBOR_BENCH_DIR", QDir::tempPath());
    const QString clientOutput = base + QStringLiteral("/mariadb-client.tsv");
    bool allOk = true;
    try {
        Settings::setCurrent(TestDatabase::appSettings());
        Tdm module;
        DataSet& result = *module.ClientDataSet;
        const QString sql = BenchNotes::literalSearch();
        const QByteArray sqlBytes = sql.toUtf8();
        BenchNotes::PlainConnection plain;
        PlainResult plainResult;
        constexpr unsigned keyColumn = 1; // CNPJ, CHAVE, ...
        for (const int size : sizes) {
            BenchNotes::load(size, xmlSize);
            std::vector<double> grown;
            // Each run starts from memory given back to the system, in program and floor alike.
            const auto programRun = [&] {
                result.close();
                malloc_trim(0);
                const double before = residentMiB();
                const double ms = BenchTable::elapsedMs([&] {
                    NotesSearch::prepare(result, BenchNotes::searchInput());
                    result.open();
                });
                grown.push_back(residentMiB() - before);
                return ms;
            };
            const BenchTable::Medians medians = BenchTable::alternate(programRun, [&] {
                plainResult.cells.clear();
                plainResult.cells.shrink_to_fit();
                malloc_trim(0);
                return BenchTable::elapsedMs([&] { plainRead(plain.handle, sqlBytes, plainResult); });
            });
            const QString notes = QStringLiteral("%1 notes x 10 KB XML").arg(BenchTable::rowsText(size));
            const QString measure = QStringLiteral("notes search opened, ") + notes;
            const std::vector<std::string> keys = programKeys(result);
            const BenchTable::Output output = BenchTable::compared(measure, QStringLiteral("notes in order"),
                keys == plainKeys(plainResult, keyColumn) && keys.size() == size_t(size));
            allOk = BenchTable::ratioRow(measure, medians, 1.2, size == judged, output) && allOk;

            const double heldMiB = plainResult.mebibytes();
            const double memory = BenchTable::median(grown);
            const double ratio = (memory - 50) / heldMiB;
            allOk
                = BenchTable::printRow(QStringLiteral("memory of the open result, ") + notes, memory, heldMiB,
                      "MiB", ratio, QStringLiteral("<= 1.2x + 50 MiB"), size == judged, ratio <= 1.2, output)
                && allOk;

            // The user's alternative: the command-line client, a new process and session every time.
            const BenchTable::Medians versus
                = BenchTable::alternate(programRun, [&] { return clientMs(sql, clientOutput); });
            const QString versusMeasure = QStringLiteral("notes search vs the mariadb client, ") + notes;
            const BenchTable::Output clientRows = BenchTable::compared(versusMeasure,
                QStringLiteral("row counts"), lineCount(clientOutput) == qsizetype(keys.size()) + 1);
            allOk = BenchTable::ratioRow(versusMeasure, versus, 1.2, size == judged, clientRows) && allOk;
            QFile::remove(clientOutput);
            result.close();
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_search: %s\n", failure.what());
        return 1;
    }
    return allOk ? 0 : 1;
}
