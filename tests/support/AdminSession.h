#pragma once

#include <QString>
#include <QVariant>

// The administrator's session (root) on a private server's own socket, in database quelbor: how the test
// support sets servers up and reads them back, apart from the program's own account and code.
namespace AdminSession {

// Runs statements separated by ';'. Returns false and the server's text in error when one fails.
bool exec(const QString& socketPath, const QString& sqlStatements, QString& error);
// The given column of the statement's first row, as text; null when there is none or the server cannot
// answer.
QVariant firstValue(const QString& socketPath, const QString& sql, int column = 0);

}
