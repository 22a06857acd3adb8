#include "database/ConnectionParams.h"

#include "database/Settings.h"

ConnectionParams ConnectionParams::fromSettings(const Settings& settings)
{
    ConnectionParams p;
    p.host = settings.hostName;
    p.port = settings.port;
    p.socket = settings.socket;
    if (!settings.database.isEmpty())
        p.database = settings.database;
    p.user = settings.userName;
    p.password = settings.password;
    p.connectTimeoutSeconds = settings.connectTimeoutSeconds;
    return p;
}
