/*
 * Builds the key and certificate files of a test run by calling openssl and certutil, all inside
 * one temporary folder. setUp() makes the server's pair, the client's pair and its PKCS#12 file,
 * then a certificate database that trusts the server. The path methods only compose names in that
 * folder, so the files behind them exist once setUp() has returned.
 */
#include "TestCertificates.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {
QTemporaryDir& folder()
{
    // Created at the first call and shared by all later ones; its destructor removes the folder at
    // a normal exit.
    static QTemporaryDir dir;
    return dir;
}

QString file(const QString& name)
{
    return folder().filePath(name);
}

void run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Error output is merged in, so the message below shows what the tool complained about.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false when the program could not be started, so a missing tool ends the run here.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(arguments.join(' ')),
            process.readAll().constData());
        std::abort();
    }
}
}

void TestCertificates::setUp()
{
    if (!folder().isValid())
        std::abort();
    // The address is given as a subjectAltName because browsers match the host against that and
    // not against the common name.
    run(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
            QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
            QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
            QStringLiteral("-keyout"), serverKeyFile(), QStringLiteral("-out"), serverCertificateFile() });
    run(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
            QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + clientCommonName(),
            QStringLiteral("-keyout"), file("client-key.pem"), QStringLiteral("-out"), file("client.pem") });
    // The arguments go to the program without a shell, so spaces and signs in the password need no
    // quoting.
    run(QStringLiteral("openssl"),
        { QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
            file("client-key.pem"), QStringLiteral("-in"), file("client.pem"), QStringLiteral("-out"),
            clientPkcs12File(), QStringLiteral("-passout"), QStringLiteral("pass:") + clientPassword() });

    const QString home = file(QStringLiteral("home"));
    const QString nssdb = home + QStringLiteral("/.pki/nssdb");
    QDir().mkpath(nssdb);
    // The database has to exist before the next command can add to it.
    run(QStringLiteral("certutil"),
        { QStringLiteral("-N"), QStringLiteral("-d"), QStringLiteral("sql:") + nssdb,
            QStringLiteral("--empty-password") });
    // The flags cover TLS, mail and code signing in that order: "C,," trusts the certificate as an
    // issuer for TLS servers only.
    run(QStringLiteral("certutil"),
        { QStringLiteral("-A"), QStringLiteral("-d"), QStringLiteral("sql:") + nssdb, QStringLiteral("-n"),
            QStringLiteral("servidor-de-teste"), QStringLiteral("-t"), QStringLiteral("C,,"),
            QStringLiteral("-i"), serverCertificateFile() });
    // Changed last, so the tools above still run with the user's own home.
    qputenv("HOME", home.toLocal8Bit());
}

QString TestCertificates::serverCertificateFile()
{
    return file(QStringLiteral("server.pem"));
}

QString TestCertificates::serverKeyFile()
{
    return file(QStringLiteral("server-key.pem"));
}

QString TestCertificates::clientPkcs12File()
{
    return file(QStringLiteral("contador.p12"));
}

QString TestCertificates::clientPassword()
{
    return QStringLiteral("s3nh@ A1!");
}

QString TestCertificates::clientCommonName()
{
    return QStringLiteral("Contador Teste");
}
