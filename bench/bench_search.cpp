// The notes search with notes of 10 KB of XML each: the time to open its result in memory against the
// mariadb command-line client running the same query (--quick --batch, output to /dev/null), and the memory
// the open result adds against the bytes of its rows as the server sends them.
// Needs the private server (scripts/bench starts it and sets the variables the test support reads).

#include "BenchTable.h"
#include "components/core/Failure.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "support/TestDatabase.h"
#include "workspace/NotesSearch.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <malloc.h>
#include <mysql.h>

namespace {
constexpr int xmlSize = 10 * 1024;
const QString company = QStringLiteral("11.111.111/0001-91");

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

void loadNotes(int count)
{
    TestDatabase::resetPortal();
    // The server makes the rows itself, spread over the 15 days of one search, each with its own document.
    TestDatabase::exec(QStringLiteral(
        "insert into quelbor.DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, RECIBO, "
        "XML) "
        "select '%1', lpad(seq, 44, '3'), concat(seq mod 5000, ',', lpad(seq mod 100, 2, '0')), "
        "if(seq mod 10 = 0, 'CANCELADA', 'APROVADA'), date '2025-03-01' + interval (seq mod 15) day, "
        "sec_to_time(seq mod 86400), lpad(seq, 15, '1'), seq, lpad(seq, 15, '2'), "
        "concat('<nfeProc>', lpad(seq, 12, '0'), repeat('x', %2), '</nfeProc>') "
        "from seq_1_to_%3")
                           .arg(company)
                           .arg(xmlSize - 33)
                           .arg(count));
}

NotesSearch::Input searchInput()
{
    NotesSearch::Input input;
    input.companyText = QStringLiteral("Empresa");
    input.companyKey = company;
    input.statusIndex = 2; // every note, authorized or cancelled
    input.initialDate = QDate(2025, 3, 1);
    input.finalDate = QDate(2025, 3, 16);
    return input;
}

// The program's own statement, its parameters written in as literals.
QString literalQuery()
{
    QString sql = NotesSearch::filteredQuery(NotesSearch::statusWord(2), false);
    sql.replace(QStringLiteral(":CNPJ"), QStringLiteral("'%1'").arg(company));
    sql.replace(QStringLiteral(":DATAI"), QStringLiteral("'2025-03-01'"));
    sql.replace(QStringLiteral(":DATAF"), QStringLiteral("'2025-03-16'"));
    return sql;
}

// What the server sends for the rows: every value's bytes, in the text protocol the client would read.
double rowMiB(const QString& sql, qint64* rows)
{
    const ConnectionParams p = TestDatabase::appParams();
    MYSQL* handle = mysql_init(nullptr);
    mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray host = p.host.toUtf8(), user = p.user.toUtf8(), password = p.password.toUtf8();
    if (!mysql_real_connect(handle, host.constData(), user.constData(), password.constData(), "quelbor",
            static_cast<unsigned>(p.port), nullptr, 0))
        throw Failure(QString::fromUtf8(mysql_error(handle)));
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(handle, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        throw Failure(QString::fromUtf8(mysql_error(handle)));
    MYSQL_RES* result = mysql_use_result(handle);
    const unsigned int columns = mysql_num_fields(result);
    qint64 bytes = 0;
    *rows = 0;
    while (mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        for (unsigned int c = 0; c < columns; ++c)
            bytes += qint64(lengths[c]);
        ++*rows;
    }
    mysql_free_result(result);
    mysql_close(handle);
    return double(bytes) / (1024.0 * 1024.0);
}

double clientMs(const QString& sql)
{
    const ConnectionParams p = TestDatabase::appParams();
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), p.password);
    client.setProcessEnvironment(environment);
    client.setStandardOutputFile(QProcess::nullDevice());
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
    bool allOk = true;
    try {
        Settings::setCurrent(TestDatabase::appSettings());
        Tdm module;
        DataSet& result = *module.ClientDataSet;
        const QString sql = literalQuery();
        for (const int size : sizes) {
            loadNotes(size);
            qint64 rows = 0;
            const double sentMiB = rowMiB(sql, &rows);
            std::vector<double> grown;
            const BenchTable::Medians medians = BenchTable::alternate(
                [&] {
                    result.close();
                    malloc_trim(0);
                    const double before = residentMiB();
                    const double ms = BenchTable::elapsedMs([&] {
                        NotesSearch::prepare(result, searchInput());
                        result.open();
                    });
                    grown.push_back(residentMiB() - before);
                    return ms;
                },
                [&] { return clientMs(sql); });
            if (result.recordCount() != rows)
                throw Failure(QStringLiteral("the search found %1 notes, the client %2")
                                  .arg(result.recordCount())
                                  .arg(rows));
            result.close();
            const QString notes = QStringLiteral("%1 notes x 10 KB XML").arg(BenchTable::rowsText(size));
            allOk = BenchTable::ratioRow(
                        QStringLiteral("notes search opened, ") + notes, medians, 1.2, size == judged)
                && allOk;
            const double memory = BenchTable::median(grown);
            const double ratio = (memory - 50) / sentMiB;
            const bool ok = ratio <= 1.2;
            BenchTable::printRow(QStringLiteral("memory of the open result, ") + notes, memory, sentMiB,
                "MiB", ratio, QStringLiteral("<= 1.2x + 50 MiB"),
                size != judged ? "-" : (ok ? "ok" : "MISS"));
            allOk = allOk && (ok || size != judged);
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_search: %s\n", failure.what());
        return 1;
    }
    return allOk ? 0 : 1;
}
