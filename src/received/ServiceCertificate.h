#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A company's or the office's A1 certificate, read from its PKCS#12 file by OpenSSL: the private key and the
// certificate (with the chain the file carries) as PEM, for the TLS client certificate and for signing
// events, and whose it is (CNPJ or CPF, as the NF-e signing certificates name it).
//
// The password opens the file and is forgotten at once: it is neither kept nor logged. Every fault (wrong
// password, a file that cannot be read or is not PKCS#12, no private key) throws Failure in Portuguese.
class ServiceCertificate
{
public:
    static ServiceCertificate fromFile(const QString& file, const QString& password);
    // The file's bytes already read; fileName only names it in the messages.
    static ServiceCertificate fromPkcs12(
        const QByteArray& pkcs12, const QString& password, const QString& fileName);

    const QByteArray& privateKeyPem() const { return m_keyPem; } // unencrypted PKCS#8
    bool isRsaKey() const { return m_rsa; }
    const QByteArray& certificatePem() const { return m_certificatePem; }
    const QByteArray& certificateDer() const { return m_certificateDer; }
    const QList<QByteArray>& chainPem() const { return m_chainPem; } // the authorities the file carries
    const QString& holderName() const { return m_holderName; } // the subject's common name
    const QString& cnpj() const { return m_cnpj; } // 14 characters, empty when the certificate names a CPF
    const QString& cpf() const { return m_cpf; }
    const QDateTime& notBefore() const { return m_notBefore; } // UTC
    const QDateTime& notAfter() const { return m_notAfter; } // UTC
    // SHA-256 of the certificate's DER, lower-case hex: how the store and the keyring name it.
    const QString& fingerprint() const { return m_fingerprint; }

    // Empty while the certificate is valid for more than 30 days after now; otherwise the sentence for the
    // window: expired on, or expires on, that day (in the workstation's time).
    QString expiryNotice(const QDateTime& now) const;

private:
    ServiceCertificate() = default;

    QByteArray m_keyPem;
    bool m_rsa = true;
    QByteArray m_certificatePem;
    QByteArray m_certificateDer;
    QList<QByteArray> m_chainPem;
    QString m_holderName;
    QString m_cnpj;
    QString m_cpf;
    QDateTime m_notBefore;
    QDateTime m_notAfter;
    QString m_fingerprint;
};
