#pragma once

#include "database/ConnectionParams.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The replicated servers scripts/test starts for the cluster tests ($QUELBOR_CLUSTER_DIR, scripts/dbcluster):
// a Galera cluster of three nodes, "node1" to "node3", and a primary with one GTID replica, "primary" and
// "replica", on 127.0.0.1. A test inflicts its faults through the script and leaves every server healed:
// whatever it broke is mended again by heal(), which returns once every node is synced in a cluster of three
// and the replica has caught up with the primary.
class TestCluster
{
public:
    static bool available(); // $QUELBOR_CLUSTER_DIR is set
    static const QStringList& galeraNodes();

    int port(const QString& node) const;
    QString hostOf(const QString& node) const; // "127.0.0.1:port", as HostName names it
    // The program's account with HostName listing the given servers in order, and short time-outs so that a
    // server that does not answer is left within seconds.
    ConnectionParams appParams(const QStringList& nodes) const;
    // The settings the program reads, for the same servers; the echo service is a closed local port.
    void useAsSettings(const QStringList& nodes) const;

    bool kill(const QString& node);
    bool freeze(const QString& node);
    bool thaw(const QString& node);
    bool restart(const QString& node);
    bool heal();
    QString lastOutput() const { return m_output; }

    // Statements separated by ';' as the server's administrator over its own socket, in database quelbor;
    // false with the server's text in lastOutput() when one fails.
    bool exec(const QString& node, const QString& sqlStatements);
    // The first column of the first row, null when there is none or the server cannot answer. On a Galera
    // node the read first waits until the node has applied every write the cluster committed before it.
    QVariant scalar(const QString& node, const QString& sql);
    // A global status value ("wsrep_cluster_size", say), empty when the server cannot answer.
    QString status(const QString& node, const QString& name);

private:
    bool run(const QStringList& arguments);
    QString path(const QString& node, const QString& file) const;

    QString m_output;
};

// Skips a test that needs the replicated servers when they have not been started for this run.
#define QUELBOR_REQUIRE_CLUSTER()                                                                            \
    do {                                                                                                     \
        if (!TestCluster::available())                                                                       \
            QSKIP("QUELBOR_CLUSTER_DIR is not set: this test needs the cluster of scripts/test");            \
    } while (false)
