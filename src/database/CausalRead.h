#pragma once

#include <QString>

class Connection;

// A read that must see what this program has just written, also when the write was committed through
// another node of a Galera cluster: there every node applies the others' writes a moment later, and a read
// asks the node to catch up first (wsrep_sync_wait, for that statement only). Any other server is left as it
// is: a single server, or a primary and its replicas, already answers from what it holds.
class CausalRead
{
public:
    // The select as the connection's server should run it.
    static QString statement(Connection& connection, const QString& select);
};
