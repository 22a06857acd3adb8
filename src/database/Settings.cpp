/*
 * Finds the configuration file, reads it into a Settings value and keeps one such value for the
 * whole program. load() joins filePath() and loadFrom(), and current() calls load() on first use,
 * then returns the stored value. Values are layered: the members' initial values serve as
 * fallbacks for most keys, the file overrides them, and the environment has the last word on the
 * password.
 */
#include "database/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace {
// Empty until current() or setCurrent() fills it; being local to the function, it is constructed
// on the first call.
std::optional<Settings>& currentSettings()
{
    static std::optional<Settings> settings;
    return settings;
}
}

QString Settings::filePath()
{
    const QString fromEnvironment = qEnvironmentVariable("QUELBOR_CONFIG");
    // An unset variable and an empty one are treated alike: both lead to the per-user
    // configuration folder.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("quelbor/quelbor.ini"));
}

// Gives a text only when the file exists, holds a non-empty password and is readable by group or
// others; otherwise the result is empty. A password supplied through the environment does not
// count here.
QString Settings::exposureWarning(const QString& path)
{
#if defined(Q_OS_UNIX)
    const QFileInfo file(path);
    if (!file.exists()
        || QSettings(path, QSettings::IniFormat)
               .value(QStringLiteral("ConectaSite/Password"))
               .toString()
               .isEmpty())
        return {};
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Either bit is enough: mode 640 gives the warning, mode 600 does not.
    if (!(file.permissions() & others))
        return {};
    return QStringLiteral(
        "O arquivo de configuração \"%1\" guarda a senha do banco de dados e pode ser lido por "
        "outros usuários deste computador.\r\rRestrinja o acesso a ele (chmod 600 \"%1\").")
        .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
#else
    Q_UNUSED(path);
    return {};
#endif
}

Settings Settings::load()
{
    return loadFrom(filePath());
}

Settings Settings::loadFrom(const QString& path)
{
    Settings s;
    QSettings ini(path, QSettings::IniFormat);

    ini.beginGroup(QStringLiteral("ConectaSite"));
    s.hostName = ini.value(QStringLiteral("HostName"), s.hostName).toString();
    s.port = ini.value(QStringLiteral("Port"), s.port).toInt();
    s.socket = ini.value(QStringLiteral("Socket"), s.socket).toString();
    s.database = ini.value(QStringLiteral("Database"), s.database).toString();
    s.userName = ini.value(QStringLiteral("User_Name"), s.userName).toString();
    s.password = ini.value(QStringLiteral("Password"), s.password).toString();
    s.connectTimeoutSeconds = ini.value(QStringLiteral("ConnectTimeout"), s.connectTimeoutSeconds).toInt();
    s.readTimeoutSeconds = ini.value(QStringLiteral("ReadTimeout"), s.readTimeoutSeconds).toInt();
    // toInt() yields 0 for text that is not a number, so such text, zero and negative values all
    // return to the default, taken from a fresh Settings because s has already been overwritten.
    if (s.readTimeoutSeconds < 1)
        s.readTimeoutSeconds = Settings().readTimeoutSeconds;
    s.sslMode = ini.value(QStringLiteral("SSLMode"), s.sslMode).toString();
    s.sslCa = ini.value(QStringLiteral("SSLCA"), s.sslCa).toString();
    ini.endGroup();

    ini.beginGroup(QStringLiteral("Servicos"));
    s.echoHost = ini.value(QStringLiteral("EchoHost"), s.echoHost).toString();
    s.portalHost = ini.value(QStringLiteral("PortalHost"), s.portalHost).toString();
    ini.endGroup();

    ini.beginGroup(QStringLiteral("XML"));
    s.xmlSavePauseMs = ini.value(QStringLiteral("PausaPorNotaMs"), s.xmlSavePauseMs).toInt();
    ini.endGroup();

    ini.beginGroup(QStringLiteral("Portal"));
    s.portalWaitSeconds = ini.value(QStringLiteral("EsperaMaximaSegundos"), s.portalWaitSeconds).toInt();
    if (s.portalWaitSeconds < 1)
        s.portalWaitSeconds = Settings().portalWaitSeconds;
    s.portalCertificateFile = ini.value(QStringLiteral("Certificado"), s.portalCertificateFile).toString();
    ini.endGroup();

    ini.beginGroup(QStringLiteral("Relatorio"));
    s.reportLogoFile = ini.value(QStringLiteral("Logo"), s.reportLogoFile).toString();
    // QSettings splits an unquoted ini value at its commas, so "a, b" gives two lines and a single
    // value gives one.
    s.reportVendorLines = ini.value(QStringLiteral("Linhas")).toStringList();
    ini.endGroup();

    ini.beginGroup(QStringLiteral("Autenticidade"));
    s.trustedRootsFolder = ini.value(QStringLiteral("PastaRaizesConfiaveis")).toString().trimmed();
    ini.endGroup();

    // Reported through fileProblem and not thrown, so the caller still receives a usable Settings
    // with the fallback values.
    if (ini.status() == QSettings::AccessError)
        s.fileProblem = QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\".")
                            .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));

    // Must come after the file is read, so that a non-empty variable replaces the Password key.
    const QString passwordFromEnvironment = qEnvironmentVariable("QUELBOR_DB_PASSWORD");
    if (!passwordFromEnvironment.isEmpty())
        s.password = passwordFromEnvironment;
    return s;
}

const Settings& Settings::current()
{
    // The file is read once; later edits to it are not seen here. If setCurrent() ran first, it is
    // not read at all.
    if (!currentSettings())
        currentSettings() = load();
    return *currentSettings();
}

void Settings::setCurrent(const Settings& settings)
{
    // When a value is already stored, this assigns into the same object, so references obtained
    // earlier from current() show the new settings.
    currentSettings() = settings;
}
