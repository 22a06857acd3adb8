// A connection given several servers: which one it reaches, what it says when none answers, and which reads
// go on to the next server when theirs goes away.
#include "closing/MonthClosingQuery.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DbError.h"
#include "support/PrivateServer.h"
#include "support/ServerRelay.h"
#include "support/TestDatabase.h"
#include "workspace/AccountWatch.h"
#include "workspace/NotesSearch.h"

#include <QSet>
#include <QTcpServer>
#include <QTest>
#include <atomic>
#include <thread>

namespace {
const QString company = QStringLiteral("11222333000181");

// A port on this host where nothing listens.
int closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    return probe.serverPort();
}

QString hostOf(int port)
{
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// Notes of the company on one server, each xmlBytes long, numbered from 1, with the row ids a replica of
// the same portal would have.
QString notesStatement(int notes, int xmlBytes)
{
    QString sql = QStringLiteral("delete from DETALHE_NOTA;");
    for (int i = 1; i <= notes; ++i)
        sql += QStringLiteral(
            "insert into DETALHE_NOTA (id_nota, CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, NUMERO, XML) "
            "values (%2, '%1', 'CHAVE%2', '10,00', 'APROVADA', '2026-03-%3', '10:00:00', '%2', "
            "repeat('x', %4));")
                   .arg(company)
                   .arg(i)
                   .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                   .arg(xmlBytes);
    return sql;
}

// Paces the relay's line so that rows are on their way, and breaks it once `bytes` more of them have reached
// the program.
class PacedBreak
{
public:
    PacedBreak(ServerRelay& relay, long long bytes)
        : m_relay(relay)
        , m_at(relay.bytesToProgram() + bytes)
    {
        m_relay.setPace(2 * 1000 * 1000);
        m_breaker = std::thread([this] {
            while (m_relay.bytesToProgram() < m_at && !m_over)
                std::this_thread::yield();
            m_relay.breakLine();
            m_relay.setPace(0);
        });
    }
    ~PacedBreak()
    {
        m_over = true;
        m_breaker.join();
    }
    PacedBreak(const PacedBreak&) = delete;
    PacedBreak& operator=(const PacedBreak&) = delete;

private:
    ServerRelay& m_relay;
    const long long m_at;
    std::atomic<bool> m_over { false };
    std::thread m_breaker;
};

NotesSearch::Input marchSearch()
{
    NotesSearch::Input input;
    input.companyText = QStringLiteral("Empresa");
    input.companyKey = company;
    input.statusIndex = 0;
    input.initialDate = QDate(2026, 3, 1);
    input.finalDate = QDate(2026, 3, 15);
    return input;
}
}

class TestFailover : public QObject
{
    Q_OBJECT

private:
    PrivateServer m_first;
    PrivateServer m_second;

    ConnectionParams listParams(const QStringList& hosts) const
    {
        ConnectionParams params = m_second.appParams();
        params.host = hosts.join(QLatin1Char(','));
        return params;
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        QVERIFY2(m_first.start(), qPrintable(m_first.lastOutput()));
        QVERIFY2(m_second.start(), qPrintable(m_second.lastOutput()));
        QVERIFY2(m_first.shareAccountWith(m_second), qPrintable(m_first.lastOutput()));
    }

    void init()
    {
        for (PrivateServer* server : { &m_first, &m_second })
            if (!server->running())
                QVERIFY2(server->restart(), qPrintable(server->lastOutput()));
    }

    void aDeadFirstHostGivesTheSecond()
    {
        const int dead = closedPort();
        const QString second = hostOf(m_second.appParams().port);
        Connection connection;
        connection.setParams(listParams({ hostOf(dead), second }));
        connection.open();
        QCOMPARE(connection.currentHost(), second);
        DataSet port(connection);
        port.setCommandText(QStringLiteral("select @@port"));
        port.open();
        QCOMPARE(port.field(0).asInteger(), m_second.appParams().port);
    }

    void everyHostDownIsNamed()
    {
        const int one = closedPort();
        const int other = closedPort();
        Connection connection;
        connection.setParams(listParams({ hostOf(one), QStringLiteral("[::1]:%1").arg(other) }));
        try {
            connection.open();
            QFAIL("a connection opened with every server down");
        } catch (const DbError& error) {
            const QString message = error.message();
            QVERIFY2(message.startsWith(QStringLiteral("Nenhum servidor respondeu: %1 (").arg(hostOf(one))),
                qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("); [::1]:%1 (").arg(other)), qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("Can't connect")), qPrintable(message));
        }
        QVERIFY(!connection.connected());
    }

    void aBadEntryIsRefusedBeforeAnyServer()
    {
        Connection connection;
        connection.setParams(
            listParams({ hostOf(m_second.appParams().port), QStringLiteral("10.0.0.1:porta") }));
        try {
            connection.open();
            QFAIL("a host list with a bad entry was used");
        } catch (const DbError& error) {
            QVERIFY2(
                error.message().contains(QStringLiteral("\"10.0.0.1:porta\"")), qPrintable(error.message()));
        }
        QVERIFY(!connection.connected());
    }

    // The server of the session is killed between two searches: the next search is answered by the next
    // server in the list, and so is the account watch.
    void aSearchGoesOnOnTheNextServer()
    {
        QVERIFY2(m_first.exec(notesStatement(2, 10)), qPrintable(m_first.lastOutput()));
        QVERIFY2(m_second.exec(notesStatement(3, 10)), qPrintable(m_second.lastOutput()));
        const QString accountRow = QStringLiteral("delete from PORTAL_CONTADOR;"
                                                  "insert into PORTAL_CONTADOR (LOGIN, SENHA, SITUACAO) "
                                                  "values ('maria', 'x', '%1')");
        QVERIFY(m_first.exec(accountRow.arg(QStringLiteral("BLOQUEADO"))));
        QVERIFY(m_second.exec(accountRow.arg(QStringLiteral("ATIVO"))));
        const QString first = hostOf(m_first.appParams().port);
        const QString second = hostOf(m_second.appParams().port);
        Connection connection;
        connection.setParams(listParams({ first, second }));
        DataSet notes(connection);
        NotesSearch::prepare(notes, marchSearch());
        notes.open();
        QCOMPARE(notes.recordCount(), 2);
        QCOMPARE(connection.currentHost(), first);

        QVERIFY(m_first.kill());
        notes.close();
        notes.open();
        QCOMPARE(notes.recordCount(), 3);
        QCOMPARE(connection.currentHost(), second);

        QVERIFY(m_first.restart());
        DataSet account(connection);
        AccountWatch watch(account);
        QCOMPARE(watch.check(QStringLiteral("maria")), AccountWatch::Verdict::Active);
        QVERIFY(m_second.kill());
        QCOMPARE(watch.check(QStringLiteral("maria")), AccountWatch::Verdict::Blocked); // as the first says
        QCOMPARE(connection.currentHost(), first);
    }

    // A search whose line breaks after rows have come fails as it always did: it is not run again, so no row
    // comes twice and no half result is kept.
    void aSearchBrokenAfterItsFirstRowsFails()
    {
        QVERIFY2(m_first.exec(notesStatement(12, 200000)), qPrintable(m_first.lastOutput()));
        QVERIFY2(m_second.exec(notesStatement(12, 200000)), qPrintable(m_second.lastOutput()));
        ServerRelay relay;
        QVERIFY(relay.start(m_first.appParams().port));
        Connection connection;
        connection.setParams(listParams({ hostOf(relay.port()), hostOf(m_second.appParams().port) }));
        connection.open();
        DataSet notes(connection);
        NotesSearch::prepare(notes, marchSearch());
        notes.prepare();
        const PacedBreak lineBreak(relay, 500000);
        QVERIFY_THROWS_EXCEPTION(DbError, notes.open());
        QVERIFY(!notes.active());
        QCOMPARE(notes.recordCount(), 0);
    }

    // The month closing streams a window's documents to disk as they come: a line broken half-way through
    // leaves the window to the next server, and each note still reaches the closing exactly once.
    void aClosingWindowBrokenHalfWayGoesOnOnTheNextServer()
    {
        QVERIFY2(m_first.exec(notesStatement(12, 200000)), qPrintable(m_first.lastOutput()));
        QVERIFY2(m_second.exec(notesStatement(12, 200000)), qPrintable(m_second.lastOutput()));
        ServerRelay relay;
        QVERIFY(relay.start(m_first.appParams().port));
        Connection connection;
        connection.setParams(listParams({ hostOf(relay.port()), hostOf(m_second.appParams().port) }));
        connection.open();
        MonthClosingQuery query(connection);
        QStringList keys;
        int beforeTheBreak = -1;
        const PacedBreak lineBreak(relay, 700000);
        const int handed = query.read(
            company, { QDate(2026, 3, 1), QDate(2026, 3, 15) }, [&](const MonthClosingQuery::Note& note) {
                if (beforeTheBreak < 0 && connection.currentHost() != hostOf(relay.port()))
                    beforeTheBreak = int(keys.size());
                keys << note.key;
                return note.xml.size() == 200000;
            });
        QCOMPARE(handed, 12);
        QCOMPARE(keys.size(), 12);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 12);
        QCOMPARE(connection.currentHost(), hostOf(m_second.appParams().port));
        QVERIFY2(beforeTheBreak > 0, "the line broke before any document came");
    }
};

QTEST_GUILESS_MAIN(TestFailover)
#include "tst_failover.moc"
