#pragma once

#include "nfe/NfeDocument.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Either the document read or, when it could not be, the reason in the words the accountant reads.
struct NfeReadResult
{
    std::optional<NfeDocument> document;
    QString failure; // empty when the document was read

    bool ok() const { return document.has_value(); }
};

// Reads a stored NF-e or NFC-e of layout 4.00 into an NfeDocument, in one pass over the text: an authorised
// note (nfeProc, with NFe and protNFe) or a bare NFe, in the national namespace. Whatever the bytes are, it
// returns: a document that is not XML, not an NF-e, cut short, larger than StoredXmlLimit::largestBytes (16
// MiB) or without what a DANFE cannot do without (key, emitter, items, total) comes back as a failure naming
// what is wrong.
class NfeXmlReader
{
public:
    static NfeReadResult read(const QByteArray& xml);
    // What a document of that root element is not, when it is no note (an event, procEventoNFe, or a lot,
    // enviNFe, say so by their root); empty for an nfeProc or NFe of the national namespace.
    static QString notANote(QStringView rootName, QStringView rootNamespace);
};
