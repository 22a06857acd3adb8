#pragma once

#include "authenticity/NoteAuthenticity.h"
#include "received/ReceivedStore.h"

#include <QList>
#include <QString>

class QWidget;

// The authenticity check over received notes, as the main window's check runs over the portal's: each
// note's stored nfeProc against what the store says of it (issuer, key, value, day), with a progress window
// that can cancel. The store keeps no protocol apart from the XML, so the protocol's number is the one the
// XML carries; a summary counts as a note without XML.
class ReceivedAuthenticity
{
public:
    static NoteAuthenticity::Batch check(const ReceivedStore& store, const QString& recipientCnpj,
        const QList<ReceivedStore::NoteRow>& notes, QWidget* parent);
    // nfeProc/protNFe/infProt/nProt, empty when the XML has none.
    static QString protocolOf(const QByteArray& xml);
};
