// The notes search's result with 20,000 notes of 10 KB XML each: the time to open it in memory and the memory
// it takes, as ratios against a baseline measured in the same run on the same rows. The time baseline is the
// least any client does: the C library's plain fetch of every row, each XML copied once into a byte array.
// The memory baseline is the XML bytes themselves.
// Needs the private server (scripts/bench starts it and sets the variables the test support reads).

#include "components/core/Failure.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Field.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "support/TestDatabase.h"
#include "workspace/NotesSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <mysql.h>
#include <vector>

namespace {
constexpr int noteCount = 20000;
constexpr int xmlSize = 10 * 1024;
const QString company = QStringLiteral("11.111.111/0001-91");

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLong();
    }
    return 0;
}

void loadNotes()
{
    TestDatabase::resetPortal();
    // The server makes the rows itself: 20,000 notes over 15 days, each with its own 10 KB document.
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
                           .arg(noteCount));
}

// The baseline: the C library's own plain fetch of the same rows, every XML copied once.
double baselineFetchMs(qint64* xmlBytes)
{
    const ConnectionParams p = TestDatabase::appParams();
    MYSQL* handle = mysql_init(nullptr);
    const QByteArray host = p.host.toUtf8(), user = p.user.toUtf8(), password = p.password.toUtf8();
    if (!mysql_real_connect(handle, host.constData(), user.constData(), password.constData(), "quelbor",
            static_cast<unsigned>(p.port), nullptr, 0))
        throw Failure(QString::fromUtf8(mysql_error(handle)));
    QElapsedTimer timer;
    timer.start();
    const QByteArray sql
        = QStringLiteral("select CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, RECIBO, XML "
                         "from DETALHE_NOTA where CNPJ = '%1' order by DATA desc, HORA desc")
              .arg(company)
              .toUtf8();
    mysql_real_query(handle, sql.constData(), static_cast<unsigned long>(sql.size()));
    MYSQL_RES* result = mysql_use_result(handle);
    std::vector<QByteArray> documents;
    *xmlBytes = 0;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        documents.emplace_back(row[9], static_cast<qsizetype>(lengths[9]));
        *xmlBytes += static_cast<qint64>(lengths[9]);
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    mysql_free_result(result);
    mysql_close(handle);
    return ms;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::fprintf(stderr, "bench_search: needs the private server; run scripts/bench\n");
        return 1;
    }
    try {
        loadNotes();
        Settings::setCurrent(TestDatabase::appSettings());
        Tdm module;

        qint64 xmlBytes = 0;
        const double baselineMs = baselineFetchMs(&xmlBytes);

        NotesSearch::Input input;
        input.companyText = QStringLiteral("Empresa");
        input.companyKey = company;
        input.statusIndex = 2;
        input.initialDate = QDate(2025, 3, 1);
        input.finalDate = QDate(2025, 3, 16);
        const long before = residentKiB();
        QElapsedTimer timer;
        timer.start();
        NotesSearch::prepare(*module.ClientDataSet, input);
        module.ClientDataSet->open();
        const double searchMs = timer.nsecsElapsed() / 1e6;
        const long grownKiB = residentKiB() - before;

        std::printf("bench_search: %d notes, %lld bytes of XML\n", module.ClientDataSet->recordCount(),
            static_cast<long long>(xmlBytes));
        std::printf("open the search result / plain C fetch      : %.2f\n", searchMs / baselineMs);
        std::printf(
            "memory of the result / bytes of its XML     : %.2f\n", grownKiB * 1024.0 / double(xmlBytes));
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_search: %s\n", failure.what());
        return 1;
    }
    return 0;
}
