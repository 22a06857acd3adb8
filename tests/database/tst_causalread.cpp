// A read that must see the program's own last write: on a Galera node it asks the node to catch up first,
// with the program's own account and as a prepared statement; on any other server it is left as written.
#include "database/CausalRead.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "support/PrivateServer.h"
#include "support/TestDatabase.h"

#include <QTcpServer>
#include <QTest>

namespace {
const QString lookup = QStringLiteral("select count(*) from quelbor.LOG_CONTADOR where USUARIO = :USUARIO");

int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

qint64 countOf(Connection& connection, const QString& statement)
{
    DataSet query(connection);
    query.setCommandText(statement);
    query.paramByName(QStringLiteral("USUARIO")).setAsString(QStringLiteral("causal"));
    query.open();
    return query.field(0).asInteger();
}
}

class TestCausalRead : public QObject
{
    Q_OBJECT

private:
    PrivateServer m_node; // a cluster of one node: replication on, the cluster's rules in force

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        const QStringList galera { QStringLiteral("--wsrep-on=ON"),
            QStringLiteral("--wsrep-provider=/usr/lib/galera/libgalera_smm.so"),
            QStringLiteral("--wsrep-cluster-address=gcomm://"), QStringLiteral("--binlog-format=ROW"),
            QStringLiteral("--innodb-autoinc-lock-mode=2"),
            QStringLiteral("--wsrep-provider-options=base_port=%1").arg(freePort()) };
        QVERIFY2(m_node.start(galera), qPrintable(m_node.lastOutput()));
        QVERIFY2(m_node.exec(QStringLiteral("insert into LOG_CONTADOR (USUARIO) values ('causal')")),
            qPrintable(m_node.lastOutput()));
    }

    void aGaleraNodeIsAskedToCatchUp()
    {
        Connection connection;
        connection.setParams(m_node.appParams());
        QVERIFY(connection.isGaleraNode());
        const QString causal = CausalRead::statement(connection, lookup);
        QVERIFY2(causal.contains(QStringLiteral("wsrep_sync_wait")), qPrintable(causal));
        QCOMPARE(countOf(connection, causal), 1);
    }

    // The answer belongs to the session's server: the same connection set to a single server asks again.
    void anyOtherServerReadsAsWritten()
    {
        Connection connection;
        connection.setParams(m_node.appParams());
        QVERIFY(connection.isGaleraNode());
        connection.close();
        connection.setParams(TestDatabase::appParams());
        QVERIFY(!connection.isGaleraNode());
        QCOMPARE(CausalRead::statement(connection, lookup), lookup);
        TestDatabase::resetPortal();
        QCOMPARE(countOf(connection, lookup), 0);
    }
};

QTEST_GUILESS_MAIN(TestCausalRead)
#include "tst_causalread.moc"
