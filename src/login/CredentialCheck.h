#pragma once

#include <QString>

#include <functional>

class Connection;
class DataSet;

// The login's credential check apart from its window: reconnect, look the account up by login and password
// (both bound as typed) and decide by its status. The account query runs on the given data set, which stays
// open on the account's row afterwards.
class CredentialCheck
{
public:
    enum class Outcome { ConnectionFailed, NotFound, Blocked, Active };

    // The columns of the account row, as text; a null reads as empty.
    struct Account
    {
        QString nomeContador;
        QString cpf;
        QString cnpj;
        QString situacao;
        QString escritorio;
    };

    struct Result
    {
        Outcome outcome = Outcome::NotFound;
        QString failureText; // the connection's own text, for ConnectionFailed
        Account account; // filled for Blocked and Active
    };

    static constexpr int pauseBeforeQueryMs = 300;

    CredentialCheck(Connection& connection, DataSet& account);

    // The account query, with the markers :LOGIN and :SENHA.
    static QString statement();
    // Only "ATIVO", exactly as written, lets an account in; a null status reads as empty and fails too.
    static bool isActive(const QString& situacao);

    // Closes and reopens the connection; a failure to open is the ConnectionFailed outcome. Pauses before the
    // query and lets the window breathe around it. A failing query throws its failure to the caller.
    Result run(const QString& login, const QString& password);

    // Work done while the check waits out its pause (the next window built, say); the query still starts
    // only when the whole pause has gone by.
    void setWorkDuringPause(std::function<void()> work) { m_workDuringPause = std::move(work); }

private:
    Connection& m_connection;
    DataSet& m_account;
    std::function<void()> m_workDuringPause;
};
