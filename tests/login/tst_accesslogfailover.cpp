// The access-log row when its server cannot take it or its line breaks: it reaches a server that can, and is
// never written twice.
#include "database/Connection.h"
#include "database/DataSet.h"
#include "login/AccessLog.h"
#include "support/AccessLogCommit.h"
#include "support/PrivateServer.h"
#include "support/ServerRelay.h"
#include "support/TestDatabase.h"

#include <QTest>
#include <QTimer>
#include <functional>
#include <thread>

class TestAccessLogFailover : public QObject
{
    Q_OBJECT

private:
    PrivateServer m_first;
    PrivateServer m_second;

    ConnectionParams paramsFor(const QList<int>& ports) const
    {
        ConnectionParams params = m_second.appParams();
        QStringList hosts;
        for (const int port : ports)
            hosts.append(QStringLiteral("127.0.0.1:%1").arg(port));
        params.host = hosts.join(QLatin1Char(','));
        return params;
    }

    static qint64 scalarOn(const ConnectionParams& params, const QString& sql)
    {
        Connection connection;
        connection.setParams(params);
        DataSet query(connection);
        query.setCommandText(sql);
        query.open();
        return query.field(0).asInteger();
    }

    int logRows(const PrivateServer& server) const
    {
        return int(scalarOn(paramsFor({ server.appParams().port }),
            QStringLiteral("select count(*) from quelbor.LOG_CONTADOR")));
    }

    static void write(Connection& connection, DataSet& insert)
    {
        AccessLog::write(connection, insert, QStringLiteral("MARIA"), QStringLiteral("Escritório São José"),
            QStringLiteral("123.456.789-09"), QStringLiteral("11.222.333/0001-81"));
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        Settings::setCurrent(TestDatabase::appSettings()); // the public address from a closed local port
        QVERIFY2(m_first.start(), qPrintable(m_first.lastOutput()));
        QVERIFY2(m_second.start(), qPrintable(m_second.lastOutput()));
        QVERIFY2(m_first.shareAccountWith(m_second), qPrintable(m_first.lastOutput()));
    }

    void init()
    {
        for (PrivateServer* server : { &m_first, &m_second })
            QVERIFY2(server->exec(QStringLiteral("set global read_only = 0;"
                                                 "drop trigger if exists conflito;"
                                                 "delete from LOG_CONTADOR")),
                qPrintable(server->lastOutput()));
    }

    // The first server of the list is there but cannot take the row: it is read-only (a replica), or it
    // answers as a cluster node outside the cluster does. The row goes to the next server.
    void aServerThatCannotWriteHandsTheRowOn_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("read-only") << "set global read_only = 1";
        QTest::newRow("node not ready")
            << "create trigger conflito before insert on LOG_CONTADOR for each row "
               "signal sqlstate '08S01' set mysql_errno = 1047, message_text = "
               "'WSREP has not yet prepared node for application use'";
    }

    void aServerThatCannotWriteHandsTheRowOn()
    {
        QFETCH(QString, fault);
        QVERIFY2(m_first.exec(fault), qPrintable(m_first.lastOutput()));
        Connection connection;
        connection.setParams(paramsFor({ m_first.appParams().port, m_second.appParams().port }));
        DataSet insert(connection);
        connection.open();
        write(connection, insert);
        QVERIFY(!connection.inTransaction());
        QCOMPARE(connection.currentHost(), QStringLiteral("127.0.0.1:%1").arg(m_second.appParams().port));
        QCOMPARE(logRows(m_first), 0);
        QCOMPARE(logRows(m_second), 1);
    }

    // The server gives the transaction up as a conflict: it is written again, a few times at most, and a log
    // that never gets through keeps nobody out.
    void aConflictIsWrittenAgain_data()
    {
        QTest::addColumn<int>("conflicts");
        QTest::addColumn<int>("rows");
        QTest::newRow("twice, then through") << 2 << 1;
        QTest::newRow("every time") << 100 << 0;
    }

    void aConflictIsWrittenAgain()
    {
        QFETCH(int, conflicts);
        QFETCH(int, rows);
        // A table outside the transactions counts the conflicts left, so that a rollback does not undo it.
        QVERIFY2(m_first.exec(QStringLiteral(
                     "create or replace table CONFLITOS (restantes int) engine=MyISAM;"
                     "insert into CONFLITOS values (%1);"
                     "create trigger conflito before insert on LOG_CONTADOR for each row begin "
                     "if (select restantes from CONFLITOS) > 0 then "
                     "update CONFLITOS set restantes = restantes - 1; "
                     "signal sqlstate '40001' set mysql_errno = 1213, message_text = "
                     "'Deadlock found when trying to get lock; try restarting transaction'; "
                     "end if; end")
                                  .arg(conflicts)),
            qPrintable(m_first.lastOutput()));
        Connection connection;
        connection.setParams(paramsFor({ m_first.appParams().port }));
        DataSet insert(connection);
        write(connection, insert);
        QVERIFY(!connection.inTransaction());
        QCOMPARE(logRows(m_first), rows);
        QVERIFY(m_first.exec(QStringLiteral("drop trigger conflito; drop table CONFLITOS")));
    }

    // The line breaks while the row is being committed: before the commit reached the server (it rolls the
    // row back) or after the server committed it and before its answer came. Either way one row.
    void aLineBrokenAtTheCommitLeavesOneRow_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("before the server committed") << false;
        QTest::newRow("after the server committed") << true;
    }

    void aLineBrokenAtTheCommitLeavesOneRow()
    {
        QFETCH(bool, committed);
        ServerRelay relay;
        QVERIFY(relay.start(m_first.appParams().port));
        Connection connection;
        connection.setParams(paramsFor({ relay.port() }));
        DataSet insert(connection);
        connection.open();

        std::thread breaker;
        const auto join = qScopeGuard([&] {
            if (breaker.joinable())
                breaker.join();
        });
        const ConnectionParams direct = paramsFor({ m_first.appParams().port });
        QTimer timer;
        AccessLogCommit::onceInserted(timer, insert, [&] {
            if (!committed) {
                relay.breakLine();
                return;
            }
            // The commit's answer crawls; the line breaks once the server has let go of the row's lock, that
            // is once it has committed it.
            relay.setPace(1);
            const qint64 id = qint64(insert.lastInsertId());
            breaker = std::thread([&relay, direct, id] {
                scalarOn(direct,
                    QStringLiteral("select count(*) from quelbor.LOG_CONTADOR where id_log = %1 "
                                   "lock in share mode")
                        .arg(id));
                relay.breakLine();
                relay.setPace(0);
            });
        });
        write(connection, insert);
        QVERIFY(!timer.isActive()); // the line did break
        QVERIFY(!connection.inTransaction());
        QCOMPARE(logRows(m_first), 1);
    }
};

QTEST_GUILESS_MAIN(TestAccessLogFailover)
#include "tst_accesslogfailover.moc"
