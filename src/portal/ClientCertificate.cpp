/*
 * Reads a PKCS #12 file, asks for its password and puts the certificate with its key into a web
 * profile's client certificate store. One process-wide state governs this: ensureLoaded acts only
 * while it is NotLoaded, and moves it to Loaded on success or Declined when no password is given.
 * Failures leave it unchanged, so a later call tries again.
 */
#include "portal/ClientCertificate.h"

#include "components/widgets/MessageBox.h"
#include "components/widgets/PasswordPrompt.h"
#include "portal/PortalMessages.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslKey>
#include <QWebEngineClientCertificateStore>
#include <QWebEngineProfile>

namespace {
// Kept once for the process and not per profile: after a load or a refusal, ensureLoaded returns
// at once whichever profile it is given.
ClientCertificate::State& runState()
{
    static ClientCertificate::State state = ClientCertificate::State::NotLoaded;
    return state;
}

QString unreadableReason(const QFile& file)
{
    if (!QFileInfo::exists(file.fileName()))
        return QStringLiteral("o arquivo não existe.");
    return QStringLiteral("o arquivo não pôde ser lido (%1).").arg(file.errorString());
}

// Zeroes a secret's bytes before they are given back, so no copy of the password lingers in freed memory.
void wipe(QByteArray& secret)
{
    secret.fill('\0');
    secret.clear();
}
}

void ClientCertificate::ensureLoaded(QWebEngineProfile* profile, const QString& fileName, QWidget* parent)
{
    if (fileName.isEmpty() || runState() != State::NotLoaded)
        return;

    QFile file(fileName);
    // The file is read before the prompt, so no password is asked for a file that cannot be
    // opened.
    if (!file.open(QIODevice::ReadOnly)) {
        MessageBox::warning(PortalMessages::certificadoIlegivel(fileName, unreadableReason(file)), parent);
        return;
    }
    QByteArray contents = file.readAll();
    file.close();

    const std::optional<QString> password = PasswordPrompt::ask(
        parent, { PortalMessages::certificadoTitulo, PortalMessages::certificadoSenha(fileName) });
    // Tests for an absent answer, not an empty one: an empty password goes on to the import.
    if (!password) {
        runState() = State::Declined;
        wipe(contents);
        return;
    }

    QByteArray passPhrase = password->toUtf8();
    // The buffer works directly on contents, so it is closed before contents is wiped further
    // down.
    QBuffer pkcs12(&contents);
    pkcs12.open(QIODevice::ReadOnly);
    QSslKey key;
    QSslCertificate certificate;
    QList<QSslCertificate> chain;
    const bool opened = QSslCertificate::importPkcs12(&pkcs12, &key, &certificate, &chain, passPhrase);
    wipe(passPhrase);
    pkcs12.close();
    wipe(contents);

    // The import also fails on a wrong password, and the state stays NotLoaded so that the user
    // can be asked again.
    if (!opened || certificate.isNull() || key.isNull()) {
        MessageBox::warning(PortalMessages::certificadoInvalido(fileName), parent);
        return;
    }
    profile->clientCertificateStore()->add(certificate, key);
    runState() = State::Loaded;
}

ClientCertificate::State ClientCertificate::state()
{
    return runState();
}

// Store and state are reset together; with the state alone left at Loaded, the next ensureLoaded
// would do nothing and the store would stay empty.
void ClientCertificate::resetForTests(QWebEngineProfile* profile)
{
    profile->clientCertificateStore()->clear();
    runState() = State::NotLoaded;
}
