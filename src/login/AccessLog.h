#pragma once

#include <QString>

// Writes the access-log row of a successful login, with the workstation's local address, computer name and
// public address, in a repeatable-read transaction of its own. A row the server refuses is rolled back and not
// reported, so the login goes on; a transaction that cannot begin, or a local address that cannot be found,
// fails the login.
void GravaLogAcesso(const QString& usuario, const QString& escritorio, const QString& cpf, const QString& cnpj);
