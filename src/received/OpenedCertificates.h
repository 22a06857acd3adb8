#pragma once

#include "received/ServiceCertificate.h"

#include <QString>

#include <map>

class QWidget;

// The PKCS#12 files opened while a window lives, each opened once: the password comes from the workstation's
// keyring when the user let it be remembered, otherwise it is asked (with "Lembrar"), used at once and kept
// only in the keyring when so ticked. A remembered password that no longer opens the file is forgotten and
// asked again. The keyring names a password by the SHA-256 of the file's bytes: a file replaced by another
// certificate never gets the old one's password.
class OpenedCertificates
{
public:
    explicit OpenedCertificates(QWidget* parent = nullptr);

    // The certificate of the file, asking for its password when needed. Throws Failure in Portuguese: the
    // file cannot be read, the password does not open it, the user declined to give it.
    const ServiceCertificate& open(const QString& file);
    // The certificate when it was opened already or its password is remembered; nullptr otherwise. Never
    // asks; throws Failure like open() when the file cannot be read.
    const ServiceCertificate* openWithoutAsking(const QString& file);

    static QString keyringName(const QByteArray& fileBytes);

private:
    QByteArray readFile(const QString& file) const;
    const ServiceCertificate* openRemembered(const QString& file, const QByteArray& bytes);
    const ServiceCertificate& keep(const QString& file, ServiceCertificate certificate);

    QWidget* m_parent;
    std::map<QString, ServiceCertificate> m_opened; // by the file's path
};
