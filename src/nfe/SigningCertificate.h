#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class TrustedRoots;
struct x509_st;

// The certificate an NF-e was signed with, read by OpenSSL: whose it is and when it was valid.
//
// Whose: an ICP-Brasil e-CNPJ names its company in the subject alternative name, otherName 2.16.76.1.3.3,
// whose value holds the CNPJ (14 characters, digits or the alphanumeric kind); an e-CPF holds the CPF in
// otherName 2.16.76.1.3.1 after the holder's birth date. Certificates that lack the field name the holder in
// the common name, "EMPRESA X:11111111000191", and the suffix after the last ':' is taken instead.
class SigningCertificate
{
public:
    explicit SigningCertificate(const QByteArray& der);
    // A certificate OpenSSL has already decoded (libxmlsec1's, for one), shared instead of decoded again:
    // decoding a certificate costs OpenSSL 3 about a sixth of a whole signature check.
    static SigningCertificate sharing(x509_st* certificate);
    ~SigningCertificate();
    SigningCertificate(SigningCertificate&&) noexcept;
    SigningCertificate& operator=(SigningCertificate&&) noexcept;

    bool isReadable() const { return m_certificate != nullptr; }
    const QString& commonName() const { return m_commonName; }
    const QString& cnpj() const { return m_cnpj; } // 14 characters, empty when none is named
    const QString& cpf() const { return m_cpf; } // 11 digits, empty when none is named
    const QDateTime& notBefore() const { return m_notBefore; } // UTC
    const QDateTime& notAfter() const { return m_notAfter; } // UTC
    bool isValidAt(const QDateTime& moment) const;

    struct ChainCheck
    {
        bool trusted = false;
        QString detail; // when it is not: every fault of the chain, in Portuguese
    };
    // The chain from this certificate to one of roots, as it stood at moment (a note signed before its
    // certificate expired stays good), built through the intermediates of roots and the further
    // certificates the signature carried (intermediatesDer), none of them trusted by itself.
    ChainCheck chainTo(const TrustedRoots& roots, const QDateTime& moment,
        const QList<QByteArray>& intermediatesDer = {}) const;

private:
    SigningCertificate() = default;
    void readFields();

    struct CertificateFree
    {
        void operator()(x509_st* certificate) const;
    };

    std::unique_ptr<x509_st, CertificateFree> m_certificate;
    QString m_commonName;
    QString m_cnpj;
    QString m_cpf;
    QDateTime m_notBefore;
    QDateTime m_notAfter;
};
