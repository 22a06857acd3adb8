#include "workspace/AccountWatch.h"

#include "database/DataSet.h"
#include "login/CredentialCheck.h"

AccountWatch::AccountWatch(DataSet& account)
    : m_account(account)
{
}

QString AccountWatch::statement()
{
    return QStringLiteral("select NOME_CONTADOR, LOGIN, SITUACAO\n"
                          "from PORTAL_CONTADOR\n"
                          "where LOGIN = :LOGIN");
}

AccountWatch::Verdict AccountWatch::check(const QString& login)
{
    QString situacao;
    try {
        m_account.close();
        // Setting a text drops the data set's prepared statement. The watch's own text, still there since
        // its last check, runs on the statement the server already holds: one round trip a check. Another
        // text left by the data set's other users, or a new session, has it prepared once more.
        if (m_account.commandText() != statement())
            m_account.setCommandText(statement());
        m_account.paramByName(QStringLiteral("LOGIN")).setAsString(login);
        m_account.open();
        if (m_account.isEmpty())
            return Verdict::Lost;
        situacao = m_account.fieldByName(QStringLiteral("SITUACAO")).asString();
    } catch (...) {
        // Whatever went wrong, the watch cannot vouch for the account: the program must not go on.
        return Verdict::Lost;
    }
    return CredentialCheck::isActive(situacao) ? Verdict::Active : Verdict::Blocked;
}
