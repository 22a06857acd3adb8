#include "login/CredentialCheck.h"

#include <QElapsedTimer>

#include "components/core/Failure.h"
#include "components/core/MessagePump.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Field.h"

namespace {
// The accounts are kept in the server's latin1: Latin-1 with the signs Windows puts in place of most of its
// control codes (the euro sign, curly quotes, Š...); the five codes Windows leaves free stay as they are.
bool fitsTheAccounts(const QString& text)
{
    static const QString windowsSigns
        = QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ\u0081\u008D\u008F\u0090\u009D");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || windowsSigns.contains(c))
            continue;
        return false;
    }
    return true;
}
}

CredentialCheck::CredentialCheck(Connection& connection, DataSet& account)
    : m_connection(connection)
    , m_account(account)
{
}

QString CredentialCheck::statement()
{
    return QStringLiteral("select NOME_CONTADOR, CPF, CNPJ, SITUACAO, ESCRITORIO\n"
                          "from quelbor.PORTAL_CONTADOR\n"
                          "where LOGIN = :LOGIN and SENHA = :SENHA");
}

bool CredentialCheck::isActive(const QString& situacao)
{
    return situacao == QLatin1String("ATIVO");
}

CredentialCheck::Result CredentialCheck::run(const QString& login, const QString& password)
{
    Result result;
    try {
        m_connection.close();
        m_connection.open();
    } catch (const Failure& failure) {
        result.outcome = Outcome::ConnectionFailed;
        result.failureText = failure.message();
        return result;
    }

    m_account.close();
    m_account.setCommandText(statement());
    m_account.paramByName(QStringLiteral("LOGIN")).setAsString(login);
    m_account.paramByName(QStringLiteral("SENHA")).setAsString(password);

    MessagePump::processPending();
    QElapsedTimer paused;
    paused.start();
    m_account.prepare();
    if (m_workDuringPause)
        m_workDuringPause();
    MessagePump::pauseUntil(paused, pauseBeforeQueryMs);
    MessagePump::processPending();
    // A login or password with a character no account can hold belongs to no account; the server would not
    // even compare it with the accounts.
    if (!fitsTheAccounts(login) || !fitsTheAccounts(password)) {
        result.outcome = Outcome::NotFound;
        return result;
    }
    m_account.open();
    MessagePump::processPending();

    if (m_account.isEmpty()) {
        result.outcome = Outcome::NotFound;
        return result;
    }
    Account& row = result.account;
    row.nomeContador = m_account.fieldByName(QStringLiteral("NOME_CONTADOR")).asString();
    row.cpf = m_account.fieldByName(QStringLiteral("CPF")).asString();
    row.cnpj = m_account.fieldByName(QStringLiteral("CNPJ")).asString();
    row.situacao = m_account.fieldByName(QStringLiteral("SITUACAO")).asString();
    row.escritorio = m_account.fieldByName(QStringLiteral("ESCRITORIO")).asString();
    result.outcome = isActive(row.situacao) ? Outcome::Active : Outcome::Blocked;
    return result;
}
