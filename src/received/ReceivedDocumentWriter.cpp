/*
 * Stores a batch of received documents for one recipient and brings the notes table up to date
 * with them. It first loads which NSUs are already stored and the present state of the notes
 * concerned, then goes through the documents in the order given, inserting each new one and
 * applying it to its note. The two caches, m_storedNsus and m_notes, are updated along the way, so
 * a later document in the batch sees the effect of an earlier one without another query.
 */
#include "received/ReceivedDocumentWriter.h"

#include "components/core/Clock.h"
#include "received/ReceivedStoreCodes.h"
#include "received/ReceivedStoreSession.h"
#include "received/ReceivedStoreValues.h"

using namespace ReceivedStoreValues;

namespace {

// An answer holds at most 50 documents; a longer list is looked up in slices of that size.
constexpr qsizetype slice = 50;

// The note's issuer, number, value and dates as the document says them; NULL when it does not speak for
// the note (an event coming first).
QVariantList noteFields(const ReceivedDocument& document, bool takesFields)
{
    // Seven NULLs, one for each value of the list returned below; both lists must keep the length
    // and order of the columns from issuer_document to authorized_at in applyToNote().
    if (!takesFields)
        return QVariantList(7, nullText());
    // The period is the note's own issue date, as written in its time zone.
    const QVariant issuedDate
        = document.issuedAt.isValid() ? QVariant(document.issuedAt.date().toString(Qt::ISODate)) : nullText();
    return { document.issuerCnpj, document.issuerName, document.number, document.value,
        time(document.issuedAt), issuedDate, time(document.authorizedAt) };
}

// The four values that open both the INSERT and the UPDATE statements on notes, in their column
// order: the resulting situation, the note's own situation, the cancelled flag and the NSU of the
// full note.
QVariantList stateFields(const ReceivedNoteState& state)
{
    return { ReceivedStoreCodes::situation(state.situation()),
        ReceivedStoreCodes::situation(state.noteSituation), state.cancelled ? 1 : 0, nsu(state.fullNsu) };
}

}

ReceivedDocumentWriter::ReceivedDocumentWriter(ReceivedStoreSession& session, const QString& recipient)
    : m_session(session)
    , m_recipient(recipient)
{
}

// Returns one flag per document, in the same order, true when it was inserted now. An NSU repeated
// within the list counts once: 7, 8, 7 on an empty store gives true, true, false.
QList<bool> ReceivedDocumentWriter::write(const QList<ReceivedDocument>& documents)
{
    readStoredNsus(documents);
    readNotes(documents);
    // Taken once, so the documents of one call share the same stored_at.
    m_storedAt = time(Clock::now().toUTC());
    QList<bool> stored;
    for (const ReceivedDocument& document : documents) {
        const bool fresh = !m_storedNsus.contains(document.nsu);
        if (fresh) {
            insertDocument(document);
            m_storedNsus.insert(document.nsu);
            // Runs only for new documents, so receiving the same one again does not touch its
            // note.
            applyToNote(document);
        }
        stored.append(fresh);
    }
    return stored;
}

void ReceivedDocumentWriter::readStoredNsus(const QList<ReceivedDocument>& documents)
{
    // 120 documents make three queries, of 50, 50 and 20 numbers. An empty list runs none.
    for (qsizetype from = 0; from < documents.size(); from += slice) {
        const QList<ReceivedDocument> part = documents.mid(from, slice);
        // The recipient comes first because its placeholder precedes those of the IN list.
        QVariantList values { m_recipient };
        for (const ReceivedDocument& document : part)
            values.append(document.nsu);
        QSqlQuery& query = run(QStringLiteral("SELECT nsu FROM documents WHERE recipient = ? AND nsu IN (%1)")
                                   .arg(placeholders(part.size())),
            values);
        while (query.next())
            m_storedNsus.insert(query.value(0).toLongLong());
        // Releases the result set, since the query belongs to the session and is only borrowed
        // here.
        query.finish();
    }
}

void ReceivedDocumentWriter::readNotes(const QList<ReceivedDocument>& documents)
{
    QStringList keys;
    for (const ReceivedDocument& document : documents) {
        // Several documents may concern one note, such as a summary and its event, so each key is
        // asked for once.
        if (ReceivedNoteState::concernsNote(document) && !keys.contains(document.key))
            keys.append(document.key);
    }
    for (qsizetype from = 0; from < keys.size(); from += slice) {
        const QStringList part = keys.mid(from, slice);
        QVariantList values { m_recipient };
        for (const QString& key : part)
            values.append(key);
        QSqlQuery& query
            = run(QStringLiteral("SELECT note_key, note_situation, cancelled, full_nsu FROM notes"
                                 " WHERE recipient = ? AND note_key IN (%1)")
                      .arg(placeholders(part.size())),
                values);
        while (query.next()) {
            ReceivedNoteState state;
            state.noteSituation = ReceivedStoreCodes::situationOf(query.value(1).toString());
            state.cancelled = query.value(2).toInt() != 0;
            state.fullNsu = query.value(3).toLongLong();
            // Only notes with a row in the table get an entry; applyToNote() takes a missing entry
            // to mean that the note must be inserted.
            m_notes.insert(query.value(0).toString(), state);
        }
        query.finish();
    }
}

// The values follow the column list one by one, ending in the shared stored_at; a column added to
// one must be added at the same place in the other. Unreadable documents go in the same way, with
// their problem text.
void ReceivedDocumentWriter::insertDocument(const ReceivedDocument& document)
{
    run(QStringLiteral(
            "INSERT INTO documents (recipient, nsu, kind, schema_name, note_key, issuer_document,"
            " issuer_name, note_number, note_value, issued_at, authorized_at, situation, event_type,"
            " event_sequence, event_description, problem, received, xml, stored_at)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { m_recipient, document.nsu, ReceivedStoreCodes::kind(document.kind), document.schema, document.key,
            document.issuerCnpj, document.issuerName, document.number, document.value,
            time(document.issuedAt), time(document.authorizedAt),
            ReceivedStoreCodes::situation(document.situation), document.eventType, document.eventSequence,
            document.eventDescription, document.problem, document.received, document.xml, m_storedAt });
}

void ReceivedDocumentWriter::applyToNote(const ReceivedDocument& document)
{
    if (!ReceivedNoteState::concernsNote(document))
        return;
    const auto found = m_notes.constFind(document.key);
    const bool hasRow = found != m_notes.cend();
    ReceivedNoteState state = hasRow ? *found : ReceivedNoteState();
    // apply() does two things: it moves the state on and tells whether this document's issuer,
    // number, value and dates should be written to the note.
    const bool takesFields = state.apply(document);
    // These two values come last in all three statements, which is why the INSERT also names
    // recipient and note_key at the end.
    const QVariantList where { m_recipient, document.key };
    if (!hasRow) {
        run(QStringLiteral(
                "INSERT INTO notes (situation, note_situation, cancelled, full_nsu, issuer_document,"
                " issuer_name, note_number, note_value, issued_at, issued_date, authorized_at,"
                " recipient, note_key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            stateFields(state) + noteFields(document, takesFields) + where);
    } else if (takesFields) {
        run(QStringLiteral(
                "UPDATE notes SET situation = ?, note_situation = ?, cancelled = ?, full_nsu = ?,"
                " issuer_document = ?, issuer_name = ?, note_number = ?, note_value = ?, issued_at = ?,"
                " issued_date = ?, authorized_at = ? WHERE recipient = ? AND note_key = ?"),
            stateFields(state) + noteFields(document, true) + where);
    } else {
        // The document does not speak for the note's own fields, so only the state changes and the
        // issuer, value and dates already in the row stay.
        run(QStringLiteral("UPDATE notes SET situation = ?, note_situation = ?, cancelled = ?, full_nsu = ?"
                           " WHERE recipient = ? AND note_key = ?"),
            stateFields(state) + where);
    }
    // Without this a second document of the same new note in the batch would try to insert the row
    // again. It comes after the statement, so a write that throws leaves the cache as it was.
    m_notes.insert(document.key, state);
}

// The reference returned is to the session's own query, so a caller reads its rows before running
// another statement.
QSqlQuery& ReceivedDocumentWriter::run(const QString& sql, const QVariantList& values)
{
    QSqlQuery& query = m_session.statement(sql);
    bind(query, values);
    m_session.run(query);
    return query;
}
