#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

class TrustedRoots;

// What the database holds for a note, next to its XML: the chosen company's key (its CNPJ or CPF as the
// register writes it) and the columns CHAVE, PROTOCOLO, VALOR (the text as stored, "1234,50" or "1234.50")
// and DATA.
struct NfeStoredNote
{
    QString companyDocument;
    QString accessKey;
    QString protocol;
    QString value;
    QDate date;
};

struct NfeAuthenticityCheck
{
    enum class Outcome { Passed, Failed, NotChecked };
    Outcome outcome = Outcome::NotChecked;
    QString sentence; // what was found, in the accountant's words

    bool passed() const { return outcome == Outcome::Passed; }
    bool failed() const { return outcome == Outcome::Failed; }
};

struct NfeAuthenticityVerdict
{
    enum class State { Authentic, Problems, NoXml };

    NfeAuthenticityCheck signature; // the XML signature holds over infNFe
    NfeAuthenticityCheck
        signedElement; // what is signed is the one infNFe the program reads, of the stored key
    NfeAuthenticityCheck protocol; // the authorisation is for this note and this very content
    NfeAuthenticityCheck certificate; // the signing certificate is the emitter's and was valid at issue
    NfeAuthenticityCheck database; // the stored row says what the XML says
    State state = State::NoXml;
    QString summary; // "XML autêntico", or the first failure's sentence

    // "Autêntico", "Com problemas", "Sem XML".
    static QString stateText(State state);
    // The five in the order above.
    QList<const NfeAuthenticityCheck*> checks() const
    {
        return { &signature, &signedElement, &protocol, &certificate, &database };
    }
};

// Checks a stored NF-e the way a verifier of the national layout would, offline: each of the five checks of
// NfeAuthenticityVerdict with its own verdict. Whatever the bytes are it returns, without parsing more than
// once: an empty XML is State::NoXml; one over SignedXml::largestDocument (16 MiB) is refused unread.
//
// The certificate's chain to the ICP-Brasil roots is checked only when roots are given (and usable, or the
// check fails saying why); otherwise the certificate's sentence says it was not checked.
class NfeAuthenticity
{
public:
    static NfeAuthenticityVerdict check(
        const QByteArray& xml, const NfeStoredNote& note, const TrustedRoots* roots = nullptr);
};
