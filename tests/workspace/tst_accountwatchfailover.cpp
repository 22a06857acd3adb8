// The account watch keeps its statement prepared from one check to the next: when the server of its session
// goes and another one of the list takes over, or the first comes back after a restart, the watch goes on
// there, one round trip a check once its statement is prepared on the new server.
#include "database/Connection.h"
#include "database/DataSet.h"
#include "support/PrivateServer.h"
#include "support/ServerRelay.h"
#include "support/TestDatabase.h"
#include "workspace/AccountWatch.h"

#include <QTest>

class TestAccountWatchFailover : public QObject
{
    Q_OBJECT

private:
    PrivateServer m_first;
    PrivateServer m_second;

    static QString hostOf(const ServerRelay& relay)
    {
        return QStringLiteral("127.0.0.1:%1").arg(relay.port());
    }

    static bool setStatus(PrivateServer& server, const QString& status)
    {
        return server.exec(QStringLiteral("delete from PORTAL_CONTADOR;"
                                          "insert into PORTAL_CONTADOR (LOGIN, SENHA, SITUACAO) "
                                          "values ('maria', 'x', '%1')")
                               .arg(status));
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        QVERIFY2(m_first.start(), qPrintable(m_first.lastOutput()));
        QVERIFY2(m_second.start(), qPrintable(m_second.lastOutput()));
        QVERIFY2(m_first.shareAccountWith(m_second), qPrintable(m_first.lastOutput()));
        // Each server tells its answer apart by the account's status.
        QVERIFY2(setStatus(m_first, QStringLiteral("BLOQUEADO")), qPrintable(m_first.lastOutput()));
        QVERIFY2(setStatus(m_second, QStringLiteral("ATIVO")), qPrintable(m_second.lastOutput()));
    }

    void theWatchFollowsTheSessionToAnotherServer()
    {
        ServerRelay toFirst;
        ServerRelay toSecond;
        QVERIFY(toFirst.start(m_first.appParams().port));
        QVERIFY(toSecond.start(m_second.appParams().port));
        ConnectionParams params = m_second.appParams();
        params.host = hostOf(toFirst) + QLatin1Char(',') + hostOf(toSecond);
        Connection connection;
        connection.setParams(params);
        DataSet account(connection);
        AccountWatch watch(account);
        using V = AccountWatch::Verdict;
        // The verdict of one check, and the round trips it made through the relay of the server it ends on.
        const auto check = [&](ServerRelay& through, V expected) {
            const int before = through.count().roundTrips();
            const V verdict = watch.check(QStringLiteral("maria"));
            return verdict == expected ? through.count().roundTrips() - before : -1;
        };

        QVERIFY(check(toFirst, V::Blocked) > 1);
        QCOMPARE(check(toFirst, V::Blocked), 1);

        // The statement prepared on the first server's session is no use on the second's.
        QVERIFY(m_first.kill());
        QVERIFY(check(toSecond, V::Active) > 1);
        QCOMPARE(connection.currentHost(), hostOf(toSecond));
        QCOMPARE(check(toSecond, V::Active), 1);

        // The first server back after a restart, the second gone: the watch reads the first again.
        QVERIFY2(m_first.restart(), qPrintable(m_first.lastOutput()));
        QVERIFY(m_second.kill());
        QVERIFY(check(toFirst, V::Blocked) > 1);
        QCOMPARE(connection.currentHost(), hostOf(toFirst));
        QCOMPARE(check(toFirst, V::Blocked), 1);

        // No server left: the watch says the session is lost, as it always did.
        QVERIFY(m_first.kill());
        QCOMPARE(watch.check(QStringLiteral("maria")), V::Lost);
    }
};

QTEST_GUILESS_MAIN(TestAccountWatchFailover)
#include "tst_accountwatchfailover.moc"
