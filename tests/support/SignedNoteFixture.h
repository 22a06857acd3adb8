#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <utility>

// Really signed notes for tests, made with the openssl and xmlsec1 commands in a folder the test owns: a
// certificate authority of its own, e-CNPJ-like certificates it issues (fixed dates, so the tests do not
// depend on today), and notes signed as an emitter signs them (enveloped signature over infNFe, canonical XML
// 1.0, RSA-SHA1, SHA-1, the certificate in KeyInfo), their protocol's digVal set to the new digest.
//
// Every step returns empty (or false) when a command is missing or fails; error() then says what happened,
// for the test's QFAIL.
class SignedNoteFixture
{
public:
    struct Certificate
    {
        QString keyFile; // PEM private key
        QString certificateFile; // PEM certificate
        bool isNull() const { return certificateFile.isEmpty(); }
    };

    enum class Naming {
        FieldAndName, // the ICP-Brasil otherName 2.16.76.1.3.3 and "NAME:CNPJ" as the common name
        FieldOnly, // the otherName; the common name is the bare company name
        NameOnly, // "NAME:CNPJ" only
        Neither, // the bare company name: nothing says whose the certificate is
    };

    // The authority is made in folder (which must exist and be writable), named commonName, valid from 2020
    // to 2040.
    explicit SignedNoteFixture(
        const QString& folder, const QString& authorityName = QStringLiteral("AC Teste"));
    // An intermediate authority instead, issued by issuer (valid as long), as ICP-Brasil's are by its roots.
    SignedNoteFixture(const QString& folder, const QString& authorityName, SignedNoteFixture& issuer);

    bool isReady() const { return m_ready; }
    const QString& error() const { return m_error; }
    // The authority's certificate (PEM), for a folder of trusted roots.
    QString authorityFile() const;

    // A certificate of this authority for the company (cnpj: its 14 characters), valid from..until.
    Certificate issue(const QString& companyName, const QString& cnpj, const QDateTime& from,
        const QDateTime& until, Naming naming = Naming::FieldAndName);

    // A TLS server certificate of this authority for the address (an IP address: "127.0.0.1"), named in the
    // subject alternative name as clients check it, valid from 2020 to 2040.
    Certificate issueServer(const QString& address = QStringLiteral("127.0.0.1"));

    // The certificate, its key and this authority's certificate as a PKCS#12 file (.pfx) sealed with
    // password, as an office receives its A1; empty when openssl failed.
    QString exportPkcs12(const Certificate& certificate, const QString& password);

    // The note with whatever Signature its NFe had replaced by a fresh one made with certificate, and its
    // protocol's digVal (when it has one) set to the new DigestValue. The signature refers to the Id of the
    // first idElement (infNFe, as NF-e notes do; another name makes a signature over something else) and is
    // put as the last child of the last enclosing element (an event's is "evento" over "infEvento").
    QByteArray sign(const QByteArray& xml, const Certificate& certificate,
        const QByteArray& idElement = "infNFe", const QByteArray& enclosing = "NFe");

    // The commands the fixture runs; a test fails (not skips) when one is missing.
    static QStringList missingCommands();

    // Pieces of a signed note, for making tampered copies.
    static QByteArray signatureOf(const QByteArray& xml); // "<Signature ...>...</Signature>", or empty
    static QByteArray withoutSignature(const QByteArray& xml);
    static QByteArray digestValueOf(const QByteArray& xml); // the Reference's DigestValue text
    static QByteArray withDigVal(const QByteArray& xml, const QByteArray& digVal);

private:
    bool run(const QString& program, const QStringList& arguments,
        const QList<std::pair<QString, QString>>& environment = {});
    bool startAuthority(const QString& authorityName);
    QString path(const QString& name) const;

    QString m_folder;
    bool m_ready = false;
    QString m_error;
    int m_issued = 0;
};
