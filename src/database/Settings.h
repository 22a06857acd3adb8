#pragma once

#include <QString>
#include <QStringList>

// The deployment settings, read from one INI file. Its path is $QUELBOR_CONFIG when set, otherwise
// quelbor.ini in the user's configuration folder for the program. The password is never printed or logged;
// $QUELBOR_DB_PASSWORD, when set, takes its place so that a deployment need not keep it in the file.
struct Settings
{
    // [ConectaSite]
    QString hostName = QStringLiteral("127.0.0.1");
    int port = 3306;
    QString socket; // a local socket path; when set it is used instead of host and port
    QString database = QStringLiteral("quelbor");
    QString userName;
    QString password;
    int connectTimeoutSeconds = 10;
    int readTimeoutSeconds = 30; // a statement fails when the server is silent this long
    QString sslMode; // DESATIVADO, PREFERIDO (the default), OBRIGATORIO, VERIFICAR_CA or VERIFICAR_IDENTIDADE
    QString
        sslCa; // the authority's certificate (PEM) that VERIFICAR_CA and VERIFICAR_IDENTIDADE check against

    // Why a file that is there could not be read (a folder in its place, no permission to read it), in the
    // user's words; empty when it was read or is missing. The connection refuses to open while it is set: the
    // defaults standing in for the office's settings would send the login to another server.
    QString fileProblem;

    // [Servicos]
    QString echoHost = QStringLiteral("api.ipify.org"); // answers a plain GET with the caller's IPv4 address
    QString portalHost = QStringLiteral("www.nfe.fazenda.gov.br");

    // [XML]
    int xmlSavePauseMs = 200;

    // [Portal]
    int portalWaitSeconds = 60; // how long the portal window waits for its page before it reports a failure
    QString portalCertificateFile; // the accountant's A1 certificate (PKCS#12); its password is asked for

    // [Relatorio]
    QString reportLogoFile;
    QStringList reportVendorLines;

    // [Autenticidade]
    // A folder of the ICP-Brasil root (and intermediate) certificates that the signing certificates of the
    // stored notes must chain to; empty: the chain is not checked.
    QString trustedRootsFolder;

    // [NotasRecebidas]: the notes the companies receive, from the national environment's services.
    int receivedEnvironment = 1; // Ambiente (tpAmb): 1 production, 2 the test environment
    QString receivedAuthorUf; // UF: cUFAutor, the two-digit code of the office's state
    // EnderecoDistribuicao / EnderecoEvento: empty gives the national environment's address for Ambiente.
    QString distributionUrl;
    QString eventUrl;
    // AutoridadeServico: an authority's certificate (PEM) trusted for the services besides the system's.
    QString receivedServiceCa;
    QString officeCertificateFile; // CertificadoEscritorio: the office's own A1 (PKCS#12)
    // PastaCertificados: a folder of the companies' A1 files named after their CNPJ (<CNPJ>.pfx or .p12),
    // taken for a company until the user chooses another file in the window.
    QString receivedCertificatesFolder;
    bool automaticAwareness = false; // CienciaAutomatica: "Ciência da Operação" for every new summary
    int receivedWaitSeconds = 60; // EsperaMaximaSegundos: how long an answer may take
    // The embedded store: an SQLite file (BancoArquivo; empty: the user's data folder), or the office's own
    // MariaDB server when BancoServidor (or BancoSocket) is set. $QUELBOR_RECEIVED_DB_PASSWORD, when set,
    // takes the place of BancoSenha.
    QString receivedStoreFile;
    QString receivedStoreHost;
    int receivedStorePort = 3306;
    QString receivedStoreSocket;
    QString receivedStoreDatabase = QStringLiteral("quelbor_recebidas");
    QString receivedStoreUser;
    QString receivedStorePassword;
    // The service addresses in use: the settings', or the national environment's for receivedEnvironment.
    QString distributionAddress() const;
    QString eventAddress() const;

    static QString filePath();
    // A warning for the user when the file at path holds the database password and other users of the machine
    // may read it; empty otherwise (and always on systems without such permissions).
    static QString exposureWarning(const QString& path);
    static Settings load(); // from filePath(); a missing file gives the defaults
    static Settings loadFrom(const QString& path);

    // The process-wide settings, loaded on first use; tests may replace them.
    static const Settings& current();
    static void setCurrent(const Settings& settings);
};
