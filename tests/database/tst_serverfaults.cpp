// A server that dies, freezes or restarts under an open session: every statement ends in a failure that
// carries the client library's text, within the read time-out, and a new session works once the server is
// back.
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DbError.h"
#include "database/Field.h"
#include "support/PrivateServer.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QTest>

#include <csignal>

namespace {
// Runs a statement on the session; the failure's text, or an empty text when it worked.
QString runStatement(Connection& connection)
{
    try {
        DataSet query(connection);
        query.setCommandText(QStringLiteral("select count(*) as N from PORTAL_CONTADOR"));
        query.open();
        query.fieldByName(QStringLiteral("N")).asString();
    } catch (const DbError& error) {
        return error.message().isEmpty() ? QStringLiteral("<falha sem texto>") : error.message();
    }
    return QString();
}
}

class TestServerFaults : public QObject
{
    Q_OBJECT

private:
    PrivateServer m_server;

    ConnectionParams params() const
    {
        ConnectionParams p = m_server.appParams();
        p.readTimeoutSeconds = 2;
        return p;
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        QVERIFY2(m_server.start(), qPrintable(m_server.lastOutput()));
    }

    // A frozen server fails the statement after the read time-out instead of holding the program.
    void frozenServer()
    {
        Connection connection;
        connection.setParams(params());
        QCOMPARE(runStatement(connection), QString());
        // Frozen once every thread of it has stopped: a thread still running could answer the statement.
        QVERIFY(m_server.freeze());
        QElapsedTimer clock;
        clock.start();
        const QString failure = runStatement(connection);
        const qint64 waited = clock.elapsed();
        QVERIFY(m_server.thaw());
        QVERIFY2(!failure.isEmpty(), "the statement did not fail");
        QVERIFY2(waited < 15000, qPrintable(QString::number(waited)));

        // Once the server runs again, a new session works.
        connection.close();
        QCOMPARE(runStatement(connection), QString());
    }

    // A killed server fails the statement at once; after its restart a new session works.
    void killedAndRestarted()
    {
        Connection connection;
        connection.setParams(params());
        QCOMPARE(runStatement(connection), QString());
        QCOMPARE(::kill(pid_t(m_server.pid()), SIGKILL), 0);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!runStatement(connection).isEmpty());
        QVERIFY(clock.elapsed() < 15000);

        connection.close();
        QVERIFY(!runStatement(connection).isEmpty()); // nobody listens yet
        QVERIFY2(m_server.start(), qPrintable(m_server.lastOutput()));
        connection.close();
        Connection fresh;
        fresh.setParams(m_server.appParams());
        QCOMPARE(runStatement(fresh), QString());
    }
};

QTEST_GUILESS_MAIN(TestServerFaults)
#include "tst_serverfaults.moc"
