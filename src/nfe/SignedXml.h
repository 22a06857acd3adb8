#pragma once

#include "nfe/StoredXmlLimit.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>
#include <memory>

class SigningCertificate;
struct _xmlDoc;
struct _xmlNode;

// An XML document read once by libxml2 and the check (or the making) of an enveloped XML signature in it by
// libxmlsec1 (OpenSSL back end), so the rest of the program never sees either library.
//
// Reading is for documents of unknown origin: no network, no external entities, no DTD loading, and a
// document with a DOCTYPE, or larger than largestDocument, is refused before it is parsed. The signature is
// checked with the algorithms of the NF-e layout only (canonical XML 1.0, enveloped-signature, SHA-1,
// RSA-SHA1), against a same-document reference, with the one key the signature carries: the X.509 certificate
// in its KeyInfo. That certificate is not judged here (chain, validity, owner): the caller gets its DER and
// decides.
//
// libxmlsec1 is initialised once per process, on first use, and never again; an object is meant for one
// thread at a time.
class SignedXml
{
public:
    // Real notes stay under 2 MB; anything past this is refused unread, so a hostile file costs no memory.
    static constexpr qsizetype largestDocument = StoredXmlLimit::largestBytes;

    enum class Problem {
        None,
        Empty, // no byte other than blanks
        TooLarge, // over largestDocument
        Doctype, // a DOCTYPE declaration, which could make up text the document does not show
        NotXml, // not well-formed
    };

    // A read-only view of one element of the document; valid while the SignedXml lives.
    class Element
    {
    public:
        Element() = default;
        bool isNull() const { return m_node == nullptr; }
        QString name() const; // the local name
        QString namespaceUri() const;
        // The first child element of that local name in this element's own namespace (or the one given).
        Element child(const char* localName) const;
        Element child(const char* localName, const char* namespaceUri) const;
        // Children by children in this element's namespace: at({"ide", "nNF"}).
        Element at(std::initializer_list<const char*> path) const;
        // The child elements of that local name in this element's namespace, in the document's order.
        QList<Element> children(const char* localName) const;
        // How many child elements of that local name, in any namespace.
        int childCount(const char* localName) const;
        Element parent() const;
        // The text inside, blanks around it trimmed; empty for a null element.
        QString text() const;
        QString attribute(const char* name) const;
        bool hasAttribute(const char* name) const;
        bool operator==(const Element& other) const { return m_node == other.m_node; }

    private:
        friend class SignedXml;
        explicit Element(_xmlNode* node)
            : m_node(node)
        {
        }
        _xmlNode* m_node = nullptr;
    };

    struct Verification
    {
        enum class Outcome {
            Valid,
            DigestMismatch, // the referenced content is not what was signed
            SignatureMismatch, // SignedInfo does not match SignatureValue under the certificate's key
            Error, // the signature could not be checked at all; detail says why
        };
        Outcome outcome = Outcome::Error;
        QString detail; // why it could not check, in Portuguese
        // The outcome in the accountant's words, with why when it could not check.
        QString reason() const;
        QByteArray digestValue; // the Reference's DigestValue, decoded from base64
        QByteArray certificateDer; // the certificate whose key checked the signature
        std::shared_ptr<const SigningCertificate> certificate; // the same, already read
        QList<QByteArray> otherCertificatesDer; // further certificates of X509Data (a chain, when given)
    };

    explicit SignedXml(const QByteArray& xml);
    ~SignedXml();
    SignedXml(const SignedXml&) = delete;
    SignedXml& operator=(const SignedXml&) = delete;

    Problem problem() const { return m_problem; }
    // What was wrong, in the accountant's words (where and why the parser stopped, when not well-formed);
    // empty if none.
    QString problemText() const { return m_problemText; }

    Element root() const;
    // Elements of that local name anywhere in the document, in any namespace.
    int count(const char* localName) const;
    // Makes the attribute of element an XML ID, so "#value" references reach that element. Only IDs declared
    // so are resolved: a reference to anything else fails. False when the value is empty or already taken.
    bool declareId(const Element& element, const char* attribute);

    // Checks the signature element (dsig:Signature). Needs a parsed document.
    Verification verify(const Element& signature) const;

    // Signs element as the layout's events and notes are signed: its Id attribute is made an XML ID, and a
    // Signature (canonical XML 1.0, enveloped-signature, SHA-1, RSA-SHA1, the certificate in KeyInfo, base64
    // on one line, no blanks between its tags) referring to "#<Id>" is appended to its parent, after it. The
    // private key and certificate are PEM bytes (the key not encrypted). The new signature is checked before
    // it is kept: throws Failure, in Portuguese, when the key or the certificate cannot be read, when they do
    // not belong together, or when element has no Id or is not of a read document.
    void sign(const Element& element, const QByteArray& privateKeyPem, const QByteArray& certificatePem);
    // The element and everything in it as UTF-8 text, without an XML declaration.
    QByteArray xmlOf(const Element& element) const;

private:
    struct DocumentFree
    {
        void operator()(_xmlDoc* document) const;
    };

    std::unique_ptr<_xmlDoc, DocumentFree> m_document;
    Problem m_problem = Problem::None;
    QString m_problemText;
};
