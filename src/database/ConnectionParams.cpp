/*
 * Carries the settings over without judging them: an unknown TLS mode or a settings problem
 * becomes a plain value here, and Connection::open() is what refuses to connect.
 */
#include "database/ConnectionParams.h"

#include "database/Settings.h"

#include <QHash>

ConnectionParams ConnectionParams::fromSettings(const Settings& settings)
{
    ConnectionParams p;
    p.host = settings.hostName;
    p.port = settings.port;
    p.socket = settings.socket;
    // An empty name keeps the default from the struct instead of blanking it.
    if (!settings.database.isEmpty())
        p.database = settings.database;
    p.user = settings.userName;
    p.password = settings.password;
    p.connectTimeoutSeconds = settings.connectTimeoutSeconds;
    p.readTimeoutSeconds = settings.readTimeoutSeconds;
    p.tlsMode = tlsModeFromText(settings.sslMode);
    p.tlsCaFile = settings.sslCa;
    p.settingsProblem = settings.fileProblem;
    return p;
}

ConnectionParams::TlsMode ConnectionParams::tlsModeFromText(const QString& text)
{
    const QString mode = text.trimmed().toUpper();
    if (mode.isEmpty())
        return ConnectionParams().tlsMode;
    static const QHash<QString, TlsMode> modes { { QStringLiteral("DESATIVADO"), TlsMode::Off },
        { QStringLiteral("PREFERIDO"), TlsMode::Preferred },
        { QStringLiteral("OBRIGATORIO"), TlsMode::Required },
        { QStringLiteral("VERIFICAR_CA"), TlsMode::VerifyCa },
        { QStringLiteral("VERIFICAR_IDENTIDADE"), TlsMode::VerifyIdentity } };
    // " preferido " is trimmed and upper-cased into a match, while "REQUIRED" is not in the table
    // and gives Invalid.
    return modes.value(mode, TlsMode::Invalid);
}
