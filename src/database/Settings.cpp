/*
 * Fills a Settings value from an INI file and keeps one such value for the whole process. Reading
 * starts from the defaults written in the struct, lays the file's keys over them group by group,
 * and lets two environment variables replace the passwords last. The shared value is read from the
 * file the first time it is asked for, unless one was put in its place before. The permission
 * check opens the file on its own and does not touch the shared value. The service addresses are
 * worked out on request from the loaded fields.
 */
#include "database/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace {
// The INI format reads a value with commas outside quotes as a list of texts: a HostName that names several
// servers arrives so, and as a text it would be empty.
QString hostListOf(const QVariant& value)
{
    // An unquoted db1,db2:3307 arrives as the two texts db1 and db2:3307 and leaves as
    // "db1,db2:3307", the form HostList::parse splits again.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    // A single host, a quoted list and the default from the struct arrive as one text and need no
    // joining.
    return value.toString();
}

// An empty optional means "not loaded yet". As a static inside a function it is created on the
// first call, so it does not depend on the order in which other globals are initialised.
std::optional<Settings>& currentSettings()
{
    static std::optional<Settings> settings;
    return settings;
}
}

QString Settings::filePath()
{
    const QString fromEnvironment = qEnvironmentVariable("QUELBOR_CONFIG");
    // A variable that is set but empty counts as unset. The path is returned without checking that
    // a file is there.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // The generic location carries no application name, so the program's own folder is part of the
    // relative path below.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("quelbor/quelbor.ini"));
}

QString Settings::exposureWarning(const QString& path)
{
#if defined(Q_OS_UNIX)
    const QFileInfo file(path);
    // Without a file nothing is exposed, and the defaults hold no password.
    if (!file.exists())
        return {};
    const QSettings ini(path, QSettings::IniFormat);
    // Either password is enough to go on to the permission check. Only what the file itself holds
    // counts here, not a password given through the environment.
    if (ini.value(QStringLiteral("ConectaSite/Password")).toString().isEmpty()
        && ini.value(QStringLiteral("NotasRecebidas/BancoSenha")).toString().isEmpty())
        return {};
    // One of the two bits is enough for the warning: mode 0640 gives it through the group, mode
    // 0600 does not.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!(file.permissions() & others))
        return {};
    // The text uses %1 twice, and the single arg() fills both places with the same path.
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
    // Most reads below pass the field's present value as the fallback, so a key missing from the
    // file leaves the struct's default in place.
    Settings s;
    QSettings ini(path, QSettings::IniFormat);

    ini.beginGroup(QStringLiteral("ConectaSite"));
    s.hostName = hostListOf(ini.value(QStringLiteral("HostName"), s.hostName));
    s.port = ini.value(QStringLiteral("Port"), s.port).toInt();
    s.socket = ini.value(QStringLiteral("Socket"), s.socket).toString();
    s.database = ini.value(QStringLiteral("Database"), s.database).toString();
    s.userName = ini.value(QStringLiteral("User_Name"), s.userName).toString();
    s.password = ini.value(QStringLiteral("Password"), s.password).toString();
    s.connectTimeoutSeconds = ini.value(QStringLiteral("ConnectTimeout"), s.connectTimeoutSeconds).toInt();
    s.readTimeoutSeconds = ini.value(QStringLiteral("ReadTimeout"), s.readTimeoutSeconds).toInt();
    // toInt() gives 0 for text that is not a number, so "abc", 0 and negative values all end up at
    // the default of 30 seconds.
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
    // The same rule as for ReadTimeout: anything below 1 goes back to the default of 60 seconds.
    if (s.portalWaitSeconds < 1)
        s.portalWaitSeconds = Settings().portalWaitSeconds;
    s.portalCertificateFile = ini.value(QStringLiteral("Certificado"), s.portalCertificateFile).toString();
    ini.endGroup();

    ini.beginGroup(QStringLiteral("Relatorio"));
    s.reportLogoFile = ini.value(QStringLiteral("Logo"), s.reportLogoFile).toString();
    // Commas outside quotes separate the lines; a missing key gives an empty list.
    s.reportVendorLines = ini.value(QStringLiteral("Linhas")).toStringList();
    ini.endGroup();

    ini.beginGroup(QStringLiteral("Autenticidade"));
    // Trimming turns a value of blanks into an empty one, which for this field means that the
    // chain is not checked.
    s.trustedRootsFolder = ini.value(QStringLiteral("PastaRaizesConfiaveis")).toString().trimmed();
    ini.endGroup();

    ini.beginGroup(QStringLiteral("NotasRecebidas"));
    // Only 2 selects the test environment; 1, 3 or text that is not a number gives 1, production.
    s.receivedEnvironment = ini.value(QStringLiteral("Ambiente"), s.receivedEnvironment).toInt() == 2 ? 2 : 1;
    s.receivedAuthorUf = ini.value(QStringLiteral("UF")).toString().trimmed();
    s.distributionUrl = ini.value(QStringLiteral("EnderecoDistribuicao")).toString().trimmed();
    s.eventUrl = ini.value(QStringLiteral("EnderecoEvento")).toString().trimmed();
    s.receivedServiceCa = ini.value(QStringLiteral("AutoridadeServico")).toString().trimmed();
    s.officeCertificateFile = ini.value(QStringLiteral("CertificadoEscritorio")).toString().trimmed();
    s.receivedCertificatesFolder = ini.value(QStringLiteral("PastaCertificados")).toString().trimmed();
    s.automaticAwareness = ini.value(QStringLiteral("CienciaAutomatica"), false).toBool();
    s.receivedWaitSeconds = ini.value(QStringLiteral("EsperaMaximaSegundos"), s.receivedWaitSeconds).toInt();
    s.receivedStoreFile = ini.value(QStringLiteral("BancoArquivo")).toString().trimmed();
    s.receivedStoreHost = ini.value(QStringLiteral("BancoServidor")).toString().trimmed();
    s.receivedStorePort = ini.value(QStringLiteral("BancoPorta"), s.receivedStorePort).toInt();
    s.receivedStoreSocket = ini.value(QStringLiteral("BancoSocket")).toString().trimmed();
    s.receivedStoreDatabase = ini.value(QStringLiteral("BancoNome"), s.receivedStoreDatabase).toString();
    s.receivedStoreUser = ini.value(QStringLiteral("BancoUsuario")).toString();
    s.receivedStorePassword = ini.value(QStringLiteral("BancoSenha")).toString();
    ini.endGroup();

    // The settings are still returned, and the caller learns of the failure from fileProblem
    // alone.
    if (ini.status() == QSettings::AccessError)
        s.fileProblem = QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\".")
                            .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));

    // This comes after the file has been read, so the environment wins. An empty variable is
    // ignored and cannot blank the password from the file.
    const QString passwordFromEnvironment = qEnvironmentVariable("QUELBOR_DB_PASSWORD");
    if (!passwordFromEnvironment.isEmpty())
        s.password = passwordFromEnvironment;
    const QString receivedPassword = qEnvironmentVariable("QUELBOR_RECEIVED_DB_PASSWORD");
    if (!receivedPassword.isEmpty())
        s.receivedStorePassword = receivedPassword;
    return s;
}

// The national environment's own addresses (the distribution service is national; the recipient's
// manifestation goes to the national environment's event service, cOrgao 91).
QString Settings::distributionAddress() const
{
    // An address from the settings wins whatever the environment is, so changing Ambiente alone
    // does not change it.
    if (!distributionUrl.isEmpty())
        return distributionUrl;
    // loadFrom() yields only 1 or 2, but a value assigned directly that is not 2 also leads to
    // production.
    return receivedEnvironment == 2
        ? QStringLiteral("https://hom1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx")
        : QStringLiteral("https://www1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx");
}

QString Settings::eventAddress() const
{
    if (!eventUrl.isEmpty())
        return eventUrl;
    return receivedEnvironment == 2
        ? QStringLiteral("https://hom1.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx")
        : QStringLiteral("https://www.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx");
}

// The reference stays good after setCurrent(), which assigns into the same object: a caller that
// keeps it sees the new values.
const Settings& Settings::current()
{
    if (!currentSettings())
        currentSettings() = load();
    return *currentSettings();
}

// When called before the first current(), the file is not read at all, because the optional is
// then already filled.
void Settings::setCurrent(const Settings& settings)
{
    currentSettings() = settings;
}
