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

void rollBackQuietly(const TransactionDesc& transaction)
{
    try {
        dm->ConectaSite->rollback(transaction);
    } catch (...) {
        // The session is already unusable; the next statement will say so.
    }
}
}

void GravaLogAcesso(const QString& usuario, const QString& escritorio, const QString& cpf, const QString& cnpj)
{
    const TransactionDesc transaction = accessLogTransaction();
    dm->ConectaSite->startTransaction(transaction);

    DataSet& insert = *dm->QryManut;
    try {
        insert.close();
        insert.clearSql();
        insert.addSql(QStringLiteral("insert into quelbor.LOG_CONTADOR"));
        insert.addSql(QStringLiteral("(USUARIO, ESCRITORIO, IP, MAQUINA, IP_EXTERNO, CPF, CNPJ)"));
        insert.addSql(QStringLiteral("values (:USUARIO, :ESCRITORIO, :IP, :MAQUINA, :IP_EXTERNO, :CPF, :CNPJ)"));
        insert.paramByName(QStringLiteral("USUARIO")).setAsString(usuario);
        insert.paramByName(QStringLiteral("ESCRITORIO")).setAsString(escritorio);
        insert.paramByName(QStringLiteral("IP")).setAsString(Workstation::IpLocal());
        insert.paramByName(QStringLiteral("MAQUINA")).setAsString(Workstation::NomeMaquina());
        insert.paramByName(QStringLiteral("IP_EXTERNO")).setAsString(Workstation::IpExterno());
        insert.paramByName(QStringLiteral("CPF")).setAsString(cpf);
        insert.paramByName(QStringLiteral("CNPJ")).setAsString(cnpj);
    } catch (...) {
        rollBackQuietly(transaction);
        throw;
    }

    try {
        insert.execSql();
        MessagePump::processPending();
        dm->ConectaSite->commit(transaction);
    } catch (...) {
        // The log must never keep an accountant out: a refused row is dropped without a word.
        rollBackQuietly(transaction);
    }
}
