#pragma once

#include "received/ReceivedDocument.h"
#include "received/ReceivedNoteState.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class ReceivedStoreSession;

// Writes one recipient's documents inside the caller's transaction: one look-up for the NSUs already
// stored and one for the notes they concern, then per document its row and its note's row. A stored NSU
// (or one repeated in the list) is left alone and reported false.
class ReceivedDocumentWriter
{
public:
    ReceivedDocumentWriter(ReceivedStoreSession& session, const QString& recipient);

    QList<bool> write(const QList<ReceivedDocument>& documents);

private:
    void readStoredNsus(const QList<ReceivedDocument>& documents);
    void readNotes(const QList<ReceivedDocument>& documents);
    void insertDocument(const ReceivedDocument& document);
    void applyToNote(const ReceivedDocument& document);
    QSqlQuery& run(const QString& sql, const QVariantList& values);

    ReceivedStoreSession& m_session;
    QString m_recipient;
    QVariant m_storedAt; // one moment for the whole list, written once
    QSet<qint64> m_storedNsus;
    QHash<QString, ReceivedNoteState> m_notes; // the notes that have a row, as they stand
};
