/*
 * Opens PKCS#12 certificates and keeps them by file path, so each path needs its password at most
 * once while this object lives. Opening tries the kept certificates, then the password in the
 * keyring, and only open() goes on to ask the user. A kept certificate is returned without reading
 * the file again.
 */
#include "received/OpenedCertificates.h"

#include "components/core/Failure.h"
#include "components/widgets/PasswordPrompt.h"
#include "received/PasswordKeyring.h"
#include "received/ReceivedGlueMessages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

OpenedCertificates::OpenedCertificates(QWidget* parent)
    : m_parent(parent)
{
}

// The name comes from the file's contents, not its path: a moved file still finds its password,
// and a replaced one doesn't pick up the old one.
QString OpenedCertificates::keyringName(const QByteArray& fileBytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(fileBytes, QCryptographicHash::Sha256).toHex());
}

QByteArray OpenedCertificates::readFile(const QString& file) const
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        throw Failure(
            GlueMessages::certificadoIlegivel.arg(QDir::toNativeSeparators(file), source.errorString()));
    return source.readAll();
}

const ServiceCertificate& OpenedCertificates::keep(const QString& file, ServiceCertificate certificate)
{
    return m_opened.insert_or_assign(file, std::move(certificate)).first->second;
}

// Returns null when a password would have to be asked, but still throws Failure when the file
// can't be read. The pointer refers to the entry held in m_opened.
const ServiceCertificate* OpenedCertificates::openWithoutAsking(const QString& file)
{
    const auto opened = m_opened.find(file);
    if (opened != m_opened.end())
        return &opened->second;
    return openRemembered(file, readFile(file));
}

const ServiceCertificate* OpenedCertificates::openRemembered(const QString& file, const QByteArray& bytes)
{
    std::optional<QString> remembered;
    try {
        remembered = PasswordKeyring::read(keyringName(bytes));
    } catch (const Failure&) {
        return nullptr; // no keyring: the password is asked when the certificate is needed
    }
    if (!remembered)
        return nullptr;
    try {
        return &keep(file, ServiceCertificate::fromPkcs12(bytes, *remembered, file));
    } catch (const Failure&) {
        return nullptr; // the remembered password no longer opens it: open() asks again
    }
}

const ServiceCertificate& OpenedCertificates::open(const QString& file)
{
    const auto opened = m_opened.find(file);
    if (opened != m_opened.end())
        return opened->second;
    const QByteArray bytes = readFile(file);
    if (const ServiceCertificate* remembered = openRemembered(file, bytes))
        return *remembered;
    const QString name = keyringName(bytes);
    // Failing to forget is ignored, since the password is about to be asked anyway.
    try {
        PasswordKeyring::forget(name); // it did not open the file, if there was one
    } catch (const Failure&) {
    }
    const PasswordPrompt::Request request { GlueMessages::senhaTitulo,
        GlueMessages::senhaPergunta.arg(QFileInfo(file).fileName()) };
    const std::optional<PasswordPrompt::Answer> answer
        = PasswordPrompt::askRemembering(m_parent, request, GlueMessages::lembrarSenha);
    if (!answer)
        throw Failure(GlueMessages::senhaNaoInformada.arg(QFileInfo(file).fileName()));
    // The certificate is opened before the password is stored: a wrong one throws here, so it is
    // neither kept nor written to the keyring.
    const ServiceCertificate& certificate
        = keep(file, ServiceCertificate::fromPkcs12(bytes, answer->secret, file));
    if (answer->remember) {
        try {
            PasswordKeyring::write(name, answer->secret);
        } catch (const Failure&) {
            // Not remembered: the keyring said why, and the certificate is open for this window all the same.
        }
    }
    return certificate;
}
