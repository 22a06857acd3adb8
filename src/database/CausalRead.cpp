/*
 * Prefixes a select for Galera nodes; finding out may open the connection or throw DbError.
 */
#include "database/CausalRead.h"

#include "database/Connection.h"

QString CausalRead::statement(Connection& connection, const QString& select)
{
    if (!connection.isGaleraNode())
        return select;
    return QStringLiteral("set statement wsrep_sync_wait = 1 for ") + select;
}
