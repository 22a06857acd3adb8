/*
 * Writes one row per successful login inside its own transaction: begin, bind the parameters,
 * execute, commit. Failures are split by phase: errors while binding roll back and reach the
 * caller, errors from the insert onwards roll back and are swallowed. GravaLogAcesso runs this on
 * the data module's shared connection and query.
 */
#include "login/AccessLog.h"

#include "components/core/MessagePump.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Field.h"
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

void AccessLog::write(Connection& connection, DataSet& insert, const QString& usuario,
    const QString& escritorio, const QString& cpf, const QString& cnpj)
{
    const TransactionDesc transaction = accessLogTransaction();
    // Begun outside both try blocks: if this throws, there is no transaction to roll back.
    connection.startTransaction(transaction);

    try {
        // The shared query may still be open on the account row from the credential check; its
        // values must have been copied before this point.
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

    try {
        insert.execSql();
        MessagePump::processPending();
        // A commit that fails lands in the same handler as a refused insert.
        connection.commit(transaction);
    } catch (...) {
        // The log must never keep an accountant out: a refused row is dropped without a word.
        rollBackQuietly(connection, transaction);
    }
}

void GravaLogAcesso(
    const QString& usuario, const QString& escritorio, const QString& cpf, const QString& cnpj)
{
    AccessLog::write(*dm->ConectaSite, *dm->QryManut, usuario, escritorio, cpf, cnpj);
}
