// The program's reads on a real Galera cluster of three nodes, with HostName listing the nodes: a node killed
// while a search's answer is on its way, under the main window's account watch, in the middle of a month
// closing's stream of documents, and a node frozen (SIGSTOP). Each read answers from the next node with the
// same rows, in bounded time; the watch ends the program only once no node answers.
#include "closing/MonthClosingQuery.h"
#include "cluster/ClusterFixture.h"
#include "components/core/MessagePump.h"
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DbError.h"
#include "database/Field.h"
#include "database/Tdm.h"
#include "login/LoginWindowChecks.h"
#include "login/TFrmLogin.h"
#include "support/ServerRelay.h"
#include "support/TestCluster.h"
#include "support/TestStep.h"
#include "support/WidgetByName.h"
#include "workspace/NotesSearch.h"
#include "workspace/TfrmPrincipal.h"
#include "workspace/WorkspaceMessages.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <thread>

namespace {
const QStringList galera = TestCluster::galeraNodes();

NotesSearch::Input firstFortnight()
{
    NotesSearch::Input input;
    input.companyText = QStringLiteral("Padaria São José");
    input.companyKey = ClusterFixture::company;
    input.statusIndex = 0;
    input.initialDate = QDate(2026, 3, 1);
    input.finalDate = QDate(2026, 3, 15);
    return input;
}

QStringList reversed(QStringList keys)
{
    std::reverse(keys.begin(), keys.end());
    return keys;
}

QStringList keysOf(DataSet& notes)
{
    QStringList keys;
    for (notes.first(); !notes.eof(); notes.next())
        keys << notes.fieldByName(QStringLiteral("CHAVE")).asString();
    return keys;
}
}

class TestClusterReads : public QObject
{
    Q_OBJECT

private:
    TestCluster m_cluster;

    // HostName: a relay in front of node1 (to hold its answers back), then the other two nodes.
    ConnectionParams throughRelay(const ServerRelay& relay) const
    {
        ConnectionParams params = m_cluster.appParams({ QStringLiteral("node2"), QStringLiteral("node3") });
        params.host = QStringLiteral("127.0.0.1:%1,").arg(relay.port()) + params.host;
        return params;
    }

    // Kills node1 on another thread once the program has had more than bytes of its answer. What the dead
    // node had already sent and the line still held goes with it, as when the node's machine goes: a killed
    // process's last bytes would otherwise still reach the program from this host's own buffers.
    std::thread killWhenReceived(ServerRelay& relay, long long bytes, std::atomic<bool>& over)
    {
        const long long from = relay.bytesToProgram();
        return std::thread([&relay, from, bytes, &over] {
            while (relay.bytesToProgram() <= from + bytes && !over)
                std::this_thread::yield();
            TestCluster other;
            other.kill(QStringLiteral("node1"));
            relay.breakLine();
            relay.setPace(0);
        });
    }

private slots:
    void initTestCase() { QUELBOR_REQUIRE_CLUSTER(); }

    void cleanup()
    {
        QVERIFY2(m_cluster.heal(), qPrintable(m_cluster.lastOutput()));
        // Nothing the faults did reached the portal: every node holds the notes as they were written.
        QMap<QString, int> notes;
        QMap<QString, int> expected;
        for (const QString& node : galera) {
            notes[node] = m_cluster.scalar(node, QStringLiteral("select count(*) from DETALHE_NOTA")).toInt();
            expected[node] = m_notes;
        }
        QCOMPARE(notes, expected);
    }

    // The search's statement has gone to node1 and the first bytes of its answer are on their way when the
    // node dies: no row had come, so the search runs again on the next node and gives the same rows.
    void aNodeKilledDuringASearchAnswersFromTheNext()
    {
        m_notes = 40;
        QString why;
        QVERIFY2(ClusterFixture::resetPortal(m_cluster, m_notes, 1000, why), qPrintable(why));
        ServerRelay relay;
        QVERIFY(relay.start(m_cluster.port(QStringLiteral("node1"))));
        Connection connection;
        connection.setParams(throughRelay(relay));
        DataSet notes(connection);
        NotesSearch::prepare(notes, firstFortnight());
        notes.prepare();
        relay.setPace(1);
        std::atomic<bool> over { false };
        std::thread killer = killWhenReceived(relay, 0, over);
        const auto join = qScopeGuard([&] {
            over = true;
            killer.join();
        });
        notes.open();
        QCOMPARE(keysOf(notes), reversed(ClusterFixture::firstFortnightKeys(m_notes)));
        QCOMPARE(connection.currentHost(), m_cluster.hostOf(QStringLiteral("node2")));
    }

    // The account watch of the main window, its timer ticking: the watch's node dies between two ticks and
    // the next tick is answered by the next node, the program going on without a word. With every node
    // gone the watch can no longer vouch for the account: it says the connection was lost and ends the
    // program.
    void theAccountWatchOutlivesANodeButNotTheCluster()
    {
        m_notes = 0;
        QString why;
        QVERIFY2(ClusterFixture::resetPortal(m_cluster, m_notes, 0, why), qPrintable(why));
        QStringList boxes;
        MessageBox::setHandler([&boxes](const MessageBox::Shown& box) { boxes << box.text; });
        int terminations = 0;
        MessagePump::setTerminateHandler([&terminations] { ++terminations; });
        const auto restore = qScopeGuard([] {
            MessageBox::setHandler({});
            MessagePump::setTerminateHandler({});
            delete frmPrincipal;
            frmPrincipal = nullptr;
            delete dm;
            dm = nullptr;
        });
        m_cluster.useAsSettings(galera);
        dm = new Tdm;
        {
            TFrmLogin login;
            login.show();
            LoginWindowChecks::typeCredentials(login, ClusterFixture::login, ClusterFixture::password);
            QTest::mouseClick(widgetByName<QPushButton>(&login, "btnSpbLogin"), Qt::LeftButton);
            QVERIFY(dm->Logado);
        }
        frmPrincipal = new TfrmPrincipal;
        frmPrincipal->show();
        QTimer* watch = widgetByName<QTimer>(frmPrincipal, "Timer1");
        const auto tick = [&] { QVERIFY(QMetaObject::invokeMethod(watch, "timeout", Qt::DirectConnection)); };
        QCOMPARE(dm->ConectaSite->currentHost(), m_cluster.hostOf(QStringLiteral("node1")));

        QVERIFY2(m_cluster.kill(QStringLiteral("node1")), qPrintable(m_cluster.lastOutput()));
        STEP(tick());
        QCOMPARE(boxes, QStringList());
        QCOMPARE(terminations, 0);
        QCOMPARE(dm->ConectaSite->currentHost(), m_cluster.hostOf(QStringLiteral("node2")));

        QVERIFY2(m_cluster.kill(QStringLiteral("node2")), qPrintable(m_cluster.lastOutput()));
        QVERIFY2(m_cluster.kill(QStringLiteral("node3")), qPrintable(m_cluster.lastOutput()));
        STEP(tick());
        QCOMPARE(boxes, QStringList { WorkspaceMessages::conexaoPerdida });
        QCOMPARE(terminations, 1);
    }

    // Node1 dies in the middle of a fortnight's stream of documents: the closing takes the window up again on
    // the next node and hands each note over exactly once.
    void aNodeKilledDuringAMonthClosingGivesEveryNoteOnce()
    {
        m_notes = 12;
        QString why;
        QVERIFY2(ClusterFixture::resetPortal(m_cluster, m_notes, 200000, why), qPrintable(why));
        ServerRelay relay;
        QVERIFY(relay.start(m_cluster.port(QStringLiteral("node1"))));
        Connection connection;
        connection.setParams(throughRelay(relay));
        connection.open();
        MonthClosingQuery query(connection);
        QStringList keys;
        int beforeTheKill = -1;
        relay.setPace(500 * 1000);
        std::atomic<bool> over { false };
        std::thread killer = killWhenReceived(relay, 700000, over);
        const auto join = qScopeGuard([&] {
            over = true;
            killer.join();
        });
        const QString onRelay = QStringLiteral("127.0.0.1:%1").arg(relay.port());
        const int handed = query.read(ClusterFixture::company, { QDate(2026, 3, 1), QDate(2026, 3, 15) },
            [&](const MonthClosingQuery::Note& note) {
                if (beforeTheKill < 0 && connection.currentHost() != onRelay)
                    beforeTheKill = int(keys.size());
                keys << note.key;
                return note.xml.size() == 200000;
            });
        QCOMPARE(handed, m_notes);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), m_notes);
        QCOMPARE(keys, ClusterFixture::firstFortnightKeys(m_notes));
        QCOMPARE(connection.currentHost(), m_cluster.hostOf(QStringLiteral("node2")));
        QVERIFY2(beforeTheKill > 0, "the node died before any document came");
    }

    // Node1 frozen, as a server that hangs: a new session waits at most the connect time-out for its
    // greeting, a session already open on it at most the read time-out for its answer; either way the search
    // is answered by the next node, in bounded time.
    void aFrozenNodeIsLeftInBoundedTime_data()
    {
        QTest::addColumn<bool>("sessionOpen");
        QTest::newRow("a new session") << false;
        QTest::newRow("a session already open") << true;
    }

    void aFrozenNodeIsLeftInBoundedTime()
    {
        QFETCH(bool, sessionOpen);
        m_notes = 10;
        QString why;
        QVERIFY2(ClusterFixture::resetPortal(m_cluster, m_notes, 100, why), qPrintable(why));
        ConnectionParams params = m_cluster.appParams(galera);
        params.connectTimeoutSeconds = 2;
        params.readTimeoutSeconds = 2;
        Connection connection;
        connection.setParams(params);
        if (sessionOpen)
            connection.open();
        QVERIFY2(m_cluster.freeze(QStringLiteral("node1")), qPrintable(m_cluster.lastOutput()));
        DataSet notes(connection);
        QElapsedTimer elapsed;
        elapsed.start();
        NotesSearch::prepare(notes, firstFortnight());
        notes.open();
        const qint64 ms = elapsed.elapsed();
        QCOMPARE(keysOf(notes), reversed(ClusterFixture::firstFortnightKeys(m_notes)));
        QCOMPARE(connection.currentHost(), m_cluster.hostOf(QStringLiteral("node2")));
        // The client library reads a silent server's answer up to three times before it gives up.
        const qint64 bound
            = 1000LL * (sessionOpen ? 3 * params.readTimeoutSeconds : params.connectTimeoutSeconds);
        QVERIFY2(ms < bound + 3000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        qInfo("frozen node left after %lld ms", ms);
    }

private:
    int m_notes = 0;
};

QTEST_MAIN(TestClusterReads)
#include "tst_clusterreads.moc"
