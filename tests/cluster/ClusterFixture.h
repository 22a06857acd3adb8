#pragma once

#include "support/TestCluster.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The portal the cluster tests log in to and read, written once on one server of each set and replicated to
// the others: the account MARIA (password SEGREDO) linked to one company, and its notes of March 2026, each
// xmlBytes long. And the check every fault ends with: each server holding the same rows.
namespace ClusterFixture {

inline const QString login = QStringLiteral("MARIA");
inline const QString password = QStringLiteral("SEGREDO");
inline const QString company = QStringLiteral("11222333000181");

// Heals the servers, writes the portal on node1 and on the primary, and waits until every server holds it.
// False with the reason in why.
bool resetPortal(TestCluster& cluster, int notes, int xmlBytes, QString& why);

// The keys of the company's notes from the 1st to the 15th of March, by day and hour (the closing's order;
// the search's is the reverse).
QStringList firstFortnightKeys(int notes);

// The access-log rows of the account from this machine, per server, once every server is healed.
QMap<QString, int> logRowsEverywhere(TestCluster& cluster, const QStringList& servers);
inline const QStringList everyServer { QStringLiteral("node1"), QStringLiteral("node2"),
    QStringLiteral("node3"), QStringLiteral("primary"), QStringLiteral("replica") };
QMap<QString, int> sameOnEvery(int rows, const QStringList& servers = everyServer);

}
