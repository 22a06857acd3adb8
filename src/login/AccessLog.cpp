#include "login/AccessLog.h"

#include "components/core/MessagePump.h"
#include "database/CausalRead.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DbError.h"
#include "database/Field.h"
#include "database/ServerFault.h"
#include "database/Tdm.h"
#include "login/Workstation.h"

namespace {
TransactionDesc accessLogTransaction()
{
    TransactionDesc transaction;
    transaction.transactionId = 1;
    transaction.isolationLevel = IsolationLevel::RepeatableRead;
    return transaction;
}

// Keeps a failing rollback from replacing the exception that led to it, which write rethrows after
// its first phase.
void rollBackQuietly(Connection& connection, const TransactionDesc& transaction)
{
    try {
        connection.rollback(transaction);
    } catch (...) {
        // The session is already unusable; the next statement will say so.
    }
}
}

QString AccessLog::statement()
{
    return QStringLiteral("insert into quelbor.LOG_CONTADOR\n"
                          "(USUARIO, ESCRITORIO, IP, MAQUINA, IP_EXTERNO, CPF, CNPJ)\n"
                          "values (:USUARIO, :ESCRITORIO, :IP, :MAQUINA, :IP_EXTERNO, :CPF, :CNPJ)");
}

QString AccessLog::lookupStatement()
{
    return QStringLiteral("select count(*) from quelbor.LOG_CONTADOR\n"
                          "where id_log = :ID and USUARIO <=> :USUARIO and MAQUINA <=> :MAQUINA");
}

void AccessLog::write(Connection& connection, DataSet& insert, const QString& usuario,
    const QString& escritorio, const QString& cpf, const QString& cnpj)
{
    const TransactionDesc transaction = accessLogTransaction();
    connection.startTransaction(transaction);

    try {
        insert.close();
        insert.setCommandText(statement());
        insert.paramByName(QStringLiteral("USUARIO")).setAsString(usuario);
        insert.paramByName(QStringLiteral("ESCRITORIO")).setAsString(escritorio);
        insert.paramByName(QStringLiteral("IP")).setAsString(Workstation::IpLocal());
        insert.paramByName(QStringLiteral("MAQUINA")).setAsString(Workstation::NomeMaquina());
        insert.paramByName(QStringLiteral("IP_EXTERNO")).setAsString(Workstation::IpExterno());
        insert.paramByName(QStringLiteral("CPF")).setAsString(cpf);
        insert.paramByName(QStringLiteral("CNPJ")).setAsString(cnpj);
    } catch (...) {
        rollBackQuietly(connection, transaction);
        throw;
    }

    for (int attempt = 1; insertAndCommit(connection, insert, transaction) == Next::WriteAgain; ++attempt) {
        if (attempt == maxAttempts)
            return;
        try {
            connection.startTransaction(transaction);
        } catch (...) {
            return; // the log must never keep an accountant out
        }
    }
}

AccessLog::Next AccessLog::insertAndCommit(
    Connection& connection, DataSet& insert, const TransactionDesc& transaction)
{
    bool committing = false;
    try {
        insert.execSql();
        committing = true;
        MessagePump::processPending();
        connection.commit(transaction);
        return Next::Done;
    } catch (const DbError& error) {
        rollBackQuietly(connection, transaction);
        return afterFailure(connection, insert, error, committing);
    } catch (...) {
        // The log must never keep an accountant out: a refused row is dropped without a word.
        rollBackQuietly(connection, transaction);
        return Next::GiveUp;
    }
}

AccessLog::Next AccessLog::afterFailure(
    Connection& connection, DataSet& insert, const DbError& error, bool committing)
{
    try {
        if (ServerFault::deadlock(error.code()))
            return Next::WriteAgain; // the server rolled the whole transaction back
        if (ServerFault::refusedByThisServer(error.code()) && connection.hostCount() > 1) {
            connection.failOver();
            return Next::WriteAgain;
        }
        if (ServerFault::lostSession(error.code())) {
            // Lost before the commit, the server drops the transaction; lost during it, it may have kept it.
            if (committing && insert.lastInsertId() == 0)
                return Next::GiveUp;
            connection.reopen();
            return committing && rowWasCommitted(connection, insert) ? Next::Done : Next::WriteAgain;
        }
    } catch (...) {
        // No server to write to or to look on: the row is dropped, as any refused one.
    }
    return Next::GiveUp;
}

bool AccessLog::rowWasCommitted(Connection& connection, DataSet& insert)
{
    DataSet lookup(connection);
    // The row may have been committed through the node that went away: this one must have applied it.
    lookup.setCommandText(CausalRead::statement(connection, lookupStatement()));
    lookup.paramByName(QStringLiteral("ID")).setAsInteger(qint64(insert.lastInsertId()));
    for (const QString& name : { QStringLiteral("USUARIO"), QStringLiteral("MAQUINA") })
        lookup.paramByName(name).setValue(insert.paramByName(name).value());
    lookup.open();
    return lookup.field(0).asInteger() > 0;
}

void GravaLogAcesso(
    const QString& usuario, const QString& escritorio, const QString& cpf, const QString& cnpj)
{
    AccessLog::write(*dm->ConectaSite, *dm->QryManut, usuario, escritorio, cpf, cnpj);
}
