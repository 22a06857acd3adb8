// The login and its access-log row on a real Galera cluster of three nodes and on a primary with a read-only
// replica, with HostName listing the servers: a node killed during the login or at the row's commit, a node
// cut off from its cluster, a real write conflict between two nodes, the replica first in the list and every
// node down. After each fault the servers heal and every one holds the row once.
#include "cluster/ClusterFixture.h"
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Tdm.h"
#include "login/AccessLog.h"
#include "login/CredentialCheck.h"
#include "login/LoginMessages.h"
#include "login/LoginWindowChecks.h"
#include "login/TFrmLogin.h"
#include "support/AccessLogCommit.h"
#include "support/ServerRelay.h"
#include "support/TestCluster.h"
#include "support/WidgetByName.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <thread>

namespace {
const QStringList galera = TestCluster::galeraNodes();
}

class TestClusterLogin : public QObject
{
    Q_OBJECT

private:
    TestCluster m_cluster;
    QStringList m_boxes;
    std::unique_ptr<TFrmLogin> m_window;

    QString nodeAt(const QString& host) const
    {
        for (const QString& node : ClusterFixture::everyServer)
            if (m_cluster.hostOf(node) == host)
                return node;
        return QString();
    }

    // The login window of a program whose HostName lists the given servers, as a person logs in with it.
    // duringPause runs while the check waits out its pause, the account query prepared; onceConnected as
    // soon as the window breathes with the session open, before the query is prepared.
    void logInThroughTheWindow(const QStringList& servers, std::function<void()> duringPause = {},
        const std::function<void()>& onceConnected = {})
    {
        m_cluster.useAsSettings(servers);
        delete dm;
        dm = new Tdm(this);
        m_window = std::make_unique<TFrmLogin>();
        m_window->setWorkDuringPause(std::move(duringPause), {});
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        LoginWindowChecks::typeCredentials(*m_window, ClusterFixture::login, ClusterFixture::password);
        QTimer connected;
        if (onceConnected) {
            connected.setInterval(0);
            connect(&connected, &QTimer::timeout, &connected, [&connected, onceConnected] {
                if (!dm->ConectaSite->connected())
                    return;
                connected.stop();
                onceConnected();
            });
            connected.start();
        }
        QTest::mouseClick(widgetByName<QPushButton>(m_window.get(), "btnSpbLogin"), Qt::LeftButton);
        QVERIFY(!connected.isActive());
    }

    static void writeRow(Connection& connection, DataSet& insert)
    {
        AccessLog::write(connection, insert, ClusterFixture::login, QStringLiteral("Escritório São José"),
            QStringLiteral("123.456.789-09"), QStringLiteral("11.222.333/0001-81"));
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_CLUSTER();
        MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box.text; });
    }

    void init()
    {
        m_boxes.clear();
        QString why;
        QVERIFY2(ClusterFixture::resetPortal(m_cluster, 0, 0, why), qPrintable(why));
    }

    void cleanup()
    {
        m_window.reset();
        delete dm;
        dm = nullptr;
        QVERIFY2(m_cluster.heal(), qPrintable(m_cluster.lastOutput()));
    }

    // The node the login is on dies the moment the session is open, before the account query is prepared
    // on it, or while the check waits out its pause with the query prepared: either way the query runs on
    // the next node and the login goes on there.
    void aNodeKilledDuringTheLoginLeavesItToTheNext_data()
    {
        QTest::addColumn<bool>("prepared");
        QTest::newRow("before the query was prepared") << false;
        QTest::newRow("with the query prepared") << true;
    }

    void aNodeKilledDuringTheLoginLeavesItToTheNext()
    {
        QFETCH(bool, prepared);
        QString killed;
        const auto killTheSessionsNode = [&] {
            killed = nodeAt(dm->ConectaSite->currentHost());
            QVERIFY2(m_cluster.kill(killed), qPrintable(m_cluster.lastOutput()));
        };
        if (prepared)
            logInThroughTheWindow(galera, killTheSessionsNode);
        else
            logInThroughTheWindow(galera, {}, killTheSessionsNode);
        QCOMPARE(killed, QStringLiteral("node1"));
        QCOMPARE(m_boxes.join(QLatin1Char('|')), QString());
        QVERIFY(dm->Logado);
        QCOMPARE(dm->ConectaSite->currentHost(), m_cluster.hostOf(QStringLiteral("node2")));
        QCOMPARE(
            ClusterFixture::logRowsEverywhere(m_cluster, galera), ClusterFixture::sameOnEvery(1, galera));
    }

    // The node the row is being written on dies at its commit: before the commit was sent (the cluster never
    // saw the row), or after the node committed it and the others applied it, with the answer still on its
    // way. The row is looked for on the next node and written only when it is not there: one row either way.
    void aNodeKilledAtTheAccessLogCommitLeavesOneRow_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("before the commit was sent") << false;
        QTest::newRow("after the cluster committed") << true;
    }

    void aNodeKilledAtTheAccessLogCommitLeavesOneRow()
    {
        QFETCH(bool, committed);
        // The program reaches the first node through a relay, so that the commit's answer can be held back.
        ServerRelay relay;
        QVERIFY(relay.start(m_cluster.port(QStringLiteral("node1"))));
        ConnectionParams params = m_cluster.appParams({ QStringLiteral("node2"), QStringLiteral("node3") });
        params.host = QStringLiteral("127.0.0.1:%1,").arg(relay.port()) + params.host;
        params.readTimeoutSeconds = 15;
        Connection connection;
        connection.setParams(params);
        DataSet insert(connection);
        connection.open();

        std::thread killer;
        const auto join = qScopeGuard([&] {
            if (killer.joinable())
                killer.join();
        });
        QTimer timer;
        AccessLogCommit::onceInserted(timer, insert, [&] {
            if (!committed) {
                QVERIFY(m_cluster.kill(QStringLiteral("node1")));
                return;
            }
            // The commit's answer crawls; the node dies once another node holds the row.
            relay.setPace(1);
            const qint64 id = qint64(insert.lastInsertId());
            killer = std::thread([&relay, id] {
                TestCluster other;
                const QString sql
                    = QStringLiteral("select count(*) from LOG_CONTADOR where id_log = %1").arg(id);
                while (other.scalar(QStringLiteral("node2"), sql).toInt() == 0)
                    std::this_thread::yield();
                other.kill(QStringLiteral("node1"));
                relay.breakLine();
                relay.setPace(0);
            });
        });
        writeRow(connection, insert);
        QVERIFY(!timer.isActive()); // the node did die
        QVERIFY(!connection.inTransaction());
        QCOMPARE(connection.currentHost(), m_cluster.hostOf(QStringLiteral("node2")));
        QCOMPARE(
            ClusterFixture::logRowsEverywhere(m_cluster, galera), ClusterFixture::sameOnEvery(1, galera));
    }

    // Another node dies while the row is being committed on this one: the cluster holds every commit until it
    // has given the dead node up, longer than the session's read time-out, so the commit's answer does not
    // come in time. The row is looked for once the cluster goes on (the look-up waits for the node to catch
    // up) and is not written again when it is there: one row on every node.
    void aCommitHeldByTheClusterPastTheReadTimeOutLandsOnce()
    {
        ConnectionParams params = m_cluster.appParams({ QStringLiteral("node2"), QStringLiteral("node3") });
        params.readTimeoutSeconds = 1;
        Connection connection;
        connection.setParams(params);
        DataSet insert(connection);
        connection.open();
        QTimer timer;
        AccessLogCommit::onceInserted(
            timer, insert, [&] { QVERIFY(m_cluster.kill(QStringLiteral("node1"))); });
        QElapsedTimer elapsed;
        elapsed.start();
        writeRow(connection, insert);
        qInfo("the row's write took %lld ms with a read time-out of 1 s", elapsed.elapsed());
        QVERIFY(!timer.isActive());
        QVERIFY(!connection.inTransaction());
        QCOMPARE(
            ClusterFixture::logRowsEverywhere(m_cluster, galera), ClusterFixture::sameOnEvery(1, galera));
    }

    // Two nodes change the same row at once: the row's transaction on one node touches a shared counter
    // (the trigger below) while another node's session changes the counter and commits first. Galera's
    // certification refuses the later commit with a deadlock (1213); the access-log row is written again and
    // lands once, and the other node's change is kept.
    void aWriteConflictIsWrittenAgainAndLandsOnce()
    {
        QVERIFY2(
            m_cluster.exec(QStringLiteral("node1"),
                QStringLiteral("create table CONTAGEM (id int primary key, n int not null) engine=InnoDB;"
                               "insert into CONTAGEM values (1, 0);"
                               "create trigger conflito after insert on LOG_CONTADOR for each row "
                               "update CONTAGEM set n = n + 1 where id = 1")),
            qPrintable(m_cluster.lastOutput()));
        QTRY_COMPARE(m_cluster.scalar(QStringLiteral("node2"), QStringLiteral("select n from CONTAGEM")),
            QVariant(QStringLiteral("0")));
        Connection connection;
        connection.setParams(m_cluster.appParams({ QStringLiteral("node1") }));
        DataSet insert(connection);
        connection.open();
        QTimer timer;
        bool otherCommitted = false;
        AccessLogCommit::onceInserted(timer, insert, [&] {
            otherCommitted = m_cluster.exec(
                QStringLiteral("node2"), QStringLiteral("update CONTAGEM set n = n + 100 where id = 1"));
        });
        writeRow(connection, insert);
        QVERIFY2(otherCommitted, qPrintable(m_cluster.lastOutput()));
        QVERIFY(!connection.inTransaction());
        QVERIFY2(
            m_cluster.status(QStringLiteral("node1"), QStringLiteral("wsrep_local_cert_failures")).toInt()
                    + m_cluster.status(QStringLiteral("node1"), QStringLiteral("wsrep_local_bf_aborts"))
                          .toInt()
                > 0,
            "the cluster saw no conflict");
        QCOMPARE(
            ClusterFixture::logRowsEverywhere(m_cluster, galera), ClusterFixture::sameOnEvery(1, galera));
        for (const QString& node : galera)
            QCOMPARE(m_cluster.scalar(node, QStringLiteral("select n from CONTAGEM")),
                QVariant(QStringLiteral("101")));
    }

    // A node cut off from its cluster answers every statement with 1047: it counts as unreachable, the login
    // is checked and logged on the next node, and the node receives the row once it is let in again.
    void aNodeCutOffFromTheClusterIsPassedOver()
    {
        QVERIFY2(m_cluster.exec(QStringLiteral("node1"),
                     QStringLiteral("set global wsrep_provider_options = 'gmcast.isolate=1'")),
            qPrintable(m_cluster.lastOutput()));
        QTRY_VERIFY_WITH_TIMEOUT(
            m_cluster.status(QStringLiteral("node1"), QStringLiteral("wsrep_cluster_status"))
                == "non-Primary",
            30000);
        logInThroughTheWindow(galera);
        QCOMPARE(m_boxes.join(QLatin1Char('|')), QString());
        QVERIFY(dm->Logado);
        QCOMPARE(dm->ConectaSite->currentHost(), m_cluster.hostOf(QStringLiteral("node2")));
        QCOMPARE(
            ClusterFixture::logRowsEverywhere(m_cluster, galera), ClusterFixture::sameOnEvery(1, galera));
    }

    // The replica first in the list: the account is read from it, and the row it refuses (read_only) is
    // written on the primary, then reaches the replica by replication.
    void theReplicaFirstStillLogsOnThePrimary()
    {
        const QStringList pair { QStringLiteral("replica"), QStringLiteral("primary") };
        Connection connection;
        connection.setParams(m_cluster.appParams(pair));
        DataSet account(connection);
        CredentialCheck check(connection, account);
        QCOMPARE(check.run(ClusterFixture::login, ClusterFixture::password).outcome,
            CredentialCheck::Outcome::Active);
        QCOMPARE(connection.currentHost(), m_cluster.hostOf(QStringLiteral("replica")));
        DataSet insert(connection);
        writeRow(connection, insert);
        QCOMPARE(connection.currentHost(), m_cluster.hostOf(QStringLiteral("primary")));
        QCOMPARE(ClusterFixture::logRowsEverywhere(m_cluster, pair), ClusterFixture::sameOnEvery(1, pair));
    }

    // Every node down: the login window says it could not connect, with the connection's own text naming
    // every host it tried and why, and nothing is logged anywhere once the cluster is back.
    void everyNodeDownIsNamedInTheLoginMessage()
    {
        for (const QString& node : galera)
            QVERIFY2(m_cluster.kill(node), qPrintable(m_cluster.lastOutput()));
        logInThroughTheWindow(galera);
        QVERIFY(!dm->Logado);
        QCOMPARE(m_boxes.size(), 1);
        const QString text = m_boxes.first();
        const QString expectedStart = LoginMessages::conexao + QStringLiteral("Nenhum servidor respondeu: ");
        QVERIFY2(text.startsWith(expectedStart), qPrintable(text));
        // Each host with the library's reason, which depends on how far its dead port still got.
        QStringList named;
        for (const QString& node : galera)
            named << m_cluster.hostOf(node) + QStringLiteral(" (");
        QVERIFY2(text.mid(expectedStart.size()).startsWith(named.first()), qPrintable(text));
        for (const QString& host : named)
            QVERIFY2(text.contains(QStringLiteral("; ") + host) || host == named.first(), qPrintable(text));
        LoginWindowChecks::verifyReadyAndEmpty(*m_window);
        QCOMPARE(
            ClusterFixture::logRowsEverywhere(m_cluster, galera), ClusterFixture::sameOnEvery(0, galera));
    }
};

QTEST_MAIN(TestClusterLogin)
#include "tst_clusterlogin.moc"
