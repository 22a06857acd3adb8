#pragma once

#include <QString>

class Connection;
class DataSet;

// The access-log row of a successful login, with the workstation's local address, computer name and public
// address, written in a repeatable-read transaction of its own. A row the server refuses is rolled back and
// not reported, so the login goes on; a transaction that cannot begin, or a local address that cannot be
// found, fails the login.
class AccessLog
{
public:
    // The insert, with the markers :USUARIO, :ESCRITORIO, :IP, :MAQUINA, :IP_EXTERNO, :CPF and :CNPJ.
    static QString statement();

    // Writes the row through the given data set on the given connection.
    static void write(Connection& connection, DataSet& insert, const QString& usuario,
        const QString& escritorio, const QString& cpf, const QString& cnpj);
};

// The row on the data module's connection and general query, as the login writes it.
void GravaLogAcesso(
    const QString& usuario, const QString& escritorio, const QString& cpf, const QString& cnpj);
