#pragma once

#include <QString>

struct Settings;

// Where and as whom a Connection logs in. When socket is set it is used instead of host and port.
// Holds the password: never print or log an instance.
struct ConnectionParams
{
    QString host;
    int port = 3306;
    QString socket;
    QString database = QStringLiteral("quelbor");
    QString user;
    QString password;
    int connectTimeoutSeconds = 10;

    static ConnectionParams fromSettings(const Settings& settings);
};
