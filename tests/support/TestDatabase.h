#pragma once

#include "database/ConnectionParams.h"
#include "database/Settings.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// Fixtures for the tests that need the private MariaDB server that scripts/test starts. The code under test
// logs in with the program's account ($QUELBOR_CONFIG); fixtures are written through the administrator
// ($QUELBOR_DB_ADMIN_USER over $QUELBOR_DB_SOCKET), on a session of their own. Failures throw DbError.
class TestDatabase
{
public:
    static bool available(); // $QUELBOR_CONFIG is set
    static Settings appSettings();
    static ConnectionParams appParams();
    static ConnectionParams adminParams();

    // Runs statements separated by ';' as the administrator, in database quelbor.
    static void exec(const QString& sqlStatements);
    static void resetPortal(); // empties the five portal tables
    static int count(const QString& table);
    static QVariant scalar(const QString& sql); // first column of the first row as text; null when none

    static QString hexLiteral(const QByteArray& bytes); // X'...' for any bytes in a statement
};

// Skips a test that needs the server when it has not been started for this run.
#define QUELBOR_REQUIRE_DATABASE()                                                                           \
    do {                                                                                                     \
        if (!TestDatabase::available())                                                                      \
            QSKIP(                                                                                           \
                "QUELBOR_CONFIG is not set: this test needs the private MariaDB server (run scripts/test)"); \
    } while (false)
