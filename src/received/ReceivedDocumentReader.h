#pragma once

#include "received/ReceivedDocument.h"

#include <QByteArray>
#include <QString>

// One docZip of the distribution service read into a ReceivedDocument: decoded by DocZip, then read by its
// root element, which must be the one its schema attribute names: resNFe (a note's summary), nfeProc (the
// whole note, schema procNFe), resEvento, procEventoNFe.
//
// Nothing is dropped: whatever cannot be decoded or read (an unknown schema, not XML, a DOCTYPE, no key, a
// whole note addressed neither to the asking CNPJ/CPF nor naming it in autXML) comes back as Kind::Unreadable
// with a Portuguese problem; `received` is always the text as it came and `xml` the decoded document whenever
// it could be decoded. Values and numbers are kept as written.
class ReceivedDocumentReader
{
public:
    static ReceivedDocument read(
        qint64 nsu, const QString& schema, const QByteArray& received, const QString& askingCnpjOrCpf);
};
