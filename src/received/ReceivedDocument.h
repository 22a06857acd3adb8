#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One document the distribution service handed over for a company, as the store keeps it: what it is, the
// note it concerns and the bytes exactly as they came. A document that could not be decoded or read is kept
// all the same (kind Unreadable, problem saying why), so that nothing received is ever dropped.
struct ReceivedDocument
{
    enum class Kind {
        NoteSummary, // resNFe: the note's summary, before the recipient's "Ciência"
        FullNote, // procNFe: the whole nfeProc
        EventSummary, // resEvento
        FullEvent, // procEventoNFe
        Unreadable, // not decoded, not XML, an unknown schema or for another recipient: see problem
    };
    // What the store says of the note itself; events change it (a cancellation makes it Cancelled).
    enum class Situation { None, Summary, Complete, Cancelled, Denied };

    qint64 nsu = 0;
    QString schema; // the docZip's schema attribute as received, "resNFe_v1.01"
    Kind kind = Kind::Unreadable;
    QString key; // chNFe, 44 characters; empty when not read
    QString issuerCnpj; // CNPJ (or CPF) of the note's issuer
    QString issuerName;
    QString number; // nNF (empty for a summary, which has none: taken from the key)
    QString value; // vNF as written in the XML, "1234.56"; empty for events
    QDateTime issuedAt; // dhEmi
    QDateTime authorizedAt; // dhRecbto of the note's protocol, or of the event's
    Situation situation
        = Situation::None; // of the note (resNFe cSitNFe, procNFe's protocol); None for events
    QString eventType; // tpEvento for events ("110111" cancellation, "210210" Ciência...)
    int eventSequence = 0; // nSeqEvento
    QString eventDescription; // descEvento / xEvento
    QByteArray received; // the docZip element's text exactly as received (base64 of gzip)
    QByteArray xml; // the decoded document; empty when it could not be decoded
    QString problem; // why it is Unreadable, in Portuguese; empty otherwise
};
