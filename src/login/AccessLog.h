#pragma once

#include <QString>

class Connection;
class DataSet;
class DbError;
struct TransactionDesc;

// The access-log row of a successful login, with the workstation's local address, computer name and public
// address, written in a repeatable-read transaction of its own. A row the server refuses is rolled back and
// not reported, so the login goes on; a transaction that cannot begin, or a local address that cannot be
// found, fails the login.
//
// The row is written once whatever the line does: a conflict the server rolled back is written again, a
// read-only or unsynced server hands it to the next host of the list, and a session lost while the row was
// being committed is opened again and the row looked for before it is written again.
class AccessLog
{
public:
    // The insert, with the markers :USUARIO, :ESCRITORIO, :IP, :MAQUINA, :IP_EXTERNO, :CPF and :CNPJ.
    static QString statement();
    // Counts the rows with :ID, :USUARIO and :MAQUINA: whether a commit whose answer was lost went through.
    static QString lookupStatement();

    // Writes the row through the given data set on the given connection.
    static void write(Connection& connection, DataSet& insert, const QString& usuario,
        const QString& escritorio, const QString& cpf, const QString& cnpj);

    static constexpr int maxAttempts = 4;

private:
    enum class Next { Done, WriteAgain, GiveUp };

    static Next insertAndCommit(Connection& connection, DataSet& insert, const TransactionDesc& transaction);
    static Next afterFailure(Connection& connection, DataSet& insert, const DbError& error, bool committing);
    static bool rowWasCommitted(Connection& connection, DataSet& insert);
};

// The row on the data module's connection and general query, as the login writes it.
void GravaLogAcesso(
    const QString& usuario, const QString& escritorio, const QString& cpf, const QString& cnpj);
