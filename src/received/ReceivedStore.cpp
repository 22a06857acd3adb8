/*
 * Keeps received documents, the notes they concern, query cursors, manifestation answers and
 * certificate choices in SQLite or MariaDB through one session. Documents go to
 * ReceivedDocumentWriter inside a transaction, under a number keptNsuOf() settles first; a note's
 * row points by full_nsu to the document holding its whole XML. Reads go through Private::run(),
 * whose query belongs to the session, so values are copied out before finish(). Writes that need
 * several statements share a ReceivedStoreTransaction committed last, so an exception on the way
 * skips the commit.
 */
#include "received/ReceivedStore.h"

#include <QCryptographicHash>

#include "components/core/Clock.h"
#include "components/core/Failure.h"
#include "database/Settings.h"
#include "received/ReceivedDocumentWriter.h"
#include "received/ReceivedStoreCodes.h"
#include "received/ReceivedStoreSchema.h"
#include "received/ReceivedStoreSession.h"
#include "received/ReceivedStoreTransaction.h"
#include "received/ReceivedStoreValues.h"

#include <QDir>
#include <QStandardPaths>

using namespace ReceivedStoreValues;

namespace {
using Engine = ReceivedStore::Location::Engine;
}

// Holds the session and the statement helpers. Const methods of the store can still run
// statements, because the unique_ptr does not pass constness on to what it points to.
struct ReceivedStore::Private
{
    explicit Private(const Location& location)
        : session(location)
    {
    }

    ReceivedStoreSession session;

    // Values are given in the order of the question marks in sql. The query returned is a
    // reference from the session, so a caller reads what it needs and finishes it before running
    // the same text again.
    QSqlQuery& run(const QString& sql, const QVariantList& values)
    {
        QSqlQuery& query = session.statement(sql);
        bind(query, values);
        session.run(query);
        return query;
    }

    bool exists(const QString& sql, const QVariantList& values)
    {
        QSqlQuery& query = run(sql, values);
        const bool found = query.next();
        // Drops the result before the caller goes on to write, so that no read stays open.
        query.finish();
        return found;
    }

    // Lets storeDocument() tell a lost race from a real failure: a row under this NSU means the
    // document is already kept.
    bool hasDocument(const QString& recipient, qint64 nsu)
    {
        return exists(
            QStringLiteral("SELECT nsu FROM documents WHERE recipient = ? AND nsu = ?"), { recipient, nsu });
    }

    void ensureNote(const QString& recipient, const QString& key);
    void upsert(const QString& existsSql, const QString& updateSql, const QString& insertSql,
        const QVariantList& key, const QVariantList& values);
};

ReceivedStore::Location ReceivedStore::Location::fromSettings()
{
    const Settings& settings = Settings::current();
    Location location;
    // A host or a socket alone is enough to choose MariaDB, and the SQLite file setting is then
    // not looked at.
    if (!settings.receivedStoreHost.isEmpty() || !settings.receivedStoreSocket.isEmpty()) {
        location.engine = Engine::MariaDb;
        location.host = settings.receivedStoreHost;
        location.port = settings.receivedStorePort;
        location.socket = settings.receivedStoreSocket;
        location.database = settings.receivedStoreDatabase;
        location.userName = settings.receivedStoreUser;
        location.password = settings.receivedStorePassword;
        return location;
    }
    location.sqliteFile = settings.receivedStoreFile;
    if (location.sqliteFile.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // SQLite creates a missing file but not a missing folder, so the folder is made before the
        // session opens the file.
        QDir().mkpath(folder);
        location.sqliteFile = folder + QStringLiteral("/notas-recebidas.sqlite");
    }
    return location;
}

ReceivedStore::ReceivedStore(const Location& location)
    : d(std::make_unique<Private>(location))
{
    // Comes before any other method can run, since they all count on the tables being there.
    ReceivedStoreSchema::prepare(d->session);
}

// Defined here, where Private is complete, as the unique_ptr needs in order to delete it.
ReceivedStore::~ReceivedStore() = default;

ReceivedStore::Cursor ReceivedStore::cursor(const QString& cnpj, const QString& certificate) const
{
    Cursor cursor;
    cursor.cnpj = cnpj;
    cursor.certificate = certificate;
    QSqlQuery& query
        = d->run(QStringLiteral("SELECT last_nsu, max_nsu, last_query, next_allowed, last_status,"
                                " last_reason FROM cursors WHERE recipient = ? AND certificate = ?"),
            { present(cnpj), present(certificate) });
    if (query.next()) {
        cursor.lastNsu = query.value(0).toLongLong();
        cursor.maxNsu = query.value(1).toLongLong();
        cursor.lastQuery = timeOf(query.value(2)).toUTC();
        cursor.nextAllowed = timeOf(query.value(3)).toUTC();
        cursor.lastStatus = query.value(4).toInt();
        cursor.lastReason = query.value(5).toString();
        // Set only when a row is found, so a caller can tell a pair never saved from one saved
        // with NSU 0; the former comes back with just the asked cnpj and certificate filled in.
        cursor.stored = true;
    }
    query.finish();
    return cursor;
}

// Times are written in UTC and cursor() returns them in UTC, so the next allowed query does not
// shift with the machine's time zone.
void ReceivedStore::saveCursor(const Cursor& cursor)
{
    d->upsert(QStringLiteral("SELECT last_nsu FROM cursors WHERE recipient = ? AND certificate = ?"),
        QStringLiteral("UPDATE cursors SET last_nsu = ?, max_nsu = ?, last_query = ?, next_allowed = ?,"
                       " last_status = ?, last_reason = ? WHERE recipient = ? AND certificate = ?"),
        QStringLiteral("INSERT INTO cursors (last_nsu, max_nsu, last_query, next_allowed, last_status,"
                       " last_reason, recipient, certificate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        { present(cursor.cnpj), present(cursor.certificate) },
        { cursor.lastNsu, cursor.maxNsu, time(cursor.lastQuery.toUTC()), time(cursor.nextAllowed.toUTC()),
            cursor.lastStatus, cursor.lastReason });
}

// Keeps letters and digits only, in capitals: "12.345.678/0001-95" becomes "12345678000195".
// Punctuation and case in the register therefore do not split one company into two recipients.
QString ReceivedStore::recipientOf(const QString& registeredCnpj)
{
    QString plain;
    for (const QChar c : registeredCnpj) {
        if (c.isLetterOrNumber())
            plain += c.toUpper();
    }
    return plain;
}

// A document without a positive NSU gets a negative one from the first six bytes of its SHA-256,
// so the same bytes always get the same number and a repeat is recognised. Bytes 0, 0, 0, 0, 1, 2
// make 258 and give -259. Six bytes fit a qint64 with room to spare, and the added 1 keeps the
// result from being 0, which in ReceivedNoteState means no full note.
qint64 ReceivedStore::keptNsuOf(const ReceivedDocument& document)
{
    if (document.nsu > 0)
        return document.nsu;
    const QByteArray digest = QCryptographicHash::hash(document.received, QCryptographicHash::Sha256);
    qint64 value = 0;
    for (int i = 0; i < 6; ++i)
        value = (value << 8) | quint8(digest.at(i));
    return -(value + 1);
}

// True when this call stored the document, false when its number was already there. The
// transaction object is destroyed before the handler runs, so the look-up there is made outside
// it.
bool ReceivedStore::storeDocument(const QString& recipientCnpj, const ReceivedDocument& received)
{
    ReceivedDocument document = received;
    document.nsu = keptNsuOf(received);
    try {
        ReceivedStoreTransaction transaction(d->session);
        const bool stored = ReceivedDocumentWriter(d->session, recipientCnpj).write({ document }).value(0);
        transaction.commit();
        return stored;
    } catch (const Failure&) {
        // Another program storing the same NSU at the same moment: its row is the one kept.
        if (d->hasDocument(recipientCnpj, document.nsu))
            return false;
        throw;
    }
}

// Gives one answer per document, in the order received. The whole list is tried in a single
// transaction first, and only a failure leads to one transaction for each document.
QList<bool> ReceivedStore::storeDocuments(
    const QString& recipientCnpj, const QList<ReceivedDocument>& received)
{
    QList<ReceivedDocument> documents = received;
    for (ReceivedDocument& document : documents)
        document.nsu = keptNsuOf(document);
    QList<bool> stored;
    try {
        ReceivedStoreTransaction transaction(d->session);
        stored = ReceivedDocumentWriter(d->session, recipientCnpj).write(documents);
        transaction.commit();
    } catch (const Failure&) {
        // One by one, each finds what another program stored meanwhile; a failure of the store itself
        // comes out of the first.
        stored.clear();
        // storeDocument() settles the number again and gets the same one, because it depends on
        // the received bytes alone when the NSU is not positive. If one of these calls throws, the
        // documents before it stay committed.
        for (const ReceivedDocument& document : documents)
            stored.append(storeDocument(recipientCnpj, document));
    }
    return stored;
}

// Gives a manifestation a note to stand on when no document of that note has come yet; without the
// row, the later UPDATE of the notes table would match nothing. An existing row is left untouched.
void ReceivedStore::Private::ensureNote(const QString& recipient, const QString& key)
{
    if (exists(QStringLiteral("SELECT note_key FROM notes WHERE recipient = ? AND note_key = ?"),
            { recipient, key }))
        return;
    const QString none = ReceivedStoreCodes::situation(ReceivedDocument::Situation::None);
    run(QStringLiteral("INSERT INTO notes (recipient, note_key, situation, note_situation, cancelled)"
                       " VALUES (?, ?, ?, ?, ?)"),
        { recipient, key, none, none, 0 });
}

// Both statements are bound with the values first and the key after them, so each must list its
// key columns last and in the same order. The look-up and the write share one transaction.
void ReceivedStore::Private::upsert(const QString& existsSql, const QString& updateSql,
    const QString& insertSql, const QVariantList& key, const QVariantList& values)
{
    ReceivedStoreTransaction transaction(session);
    const bool found = exists(existsSql, key);
    run(found ? updateSql : insertSql, values + key);
    transaction.commit();
}

// Lists the gaps after the first stored NSU, up to and including upTo. With 5, 6 and 9 stored and
// upTo 11 it gives 7, 8, 10 and 11; what lies before 5 is not counted as missing, and with nothing
// stored the list is empty. The negative numbers of keptNsuOf() are left out by the query.
QList<qint64> ReceivedStore::missingNsus(const QString& recipientCnpj, qint64 upTo) const
{
    QSqlQuery& query = d->run(
        QStringLiteral("SELECT nsu FROM documents WHERE recipient = ? AND nsu > 0 AND nsu <= ? ORDER BY nsu"),
        { recipientCnpj, upTo });
    QList<qint64> missing;
    qint64 expected = 0;
    // expected is the NSU that should come next, and 0 until the first row is read, which is why
    // both loops test it.
    while (query.next()) {
        const qint64 nsu = query.value(0).toLongLong();
        for (qint64 gap = expected; expected != 0 && gap < nsu; ++gap)
            missing.append(gap);
        expected = nsu + 1;
    }
    query.finish();
    // The gap after the last stored NSU, which no further row would reveal.
    for (qint64 gap = expected; expected != 0 && gap <= upTo; ++gap)
        missing.append(gap);
    return missing;
}

// nsu is the number the document is kept under, so one that came without its own is found by the
// negative number from keptNsuOf(). The columns are read by position: a change in the SELECT must
// be matched in the indexes below.
std::optional<ReceivedDocument> ReceivedStore::document(const QString& recipientCnpj, qint64 nsu) const
{
    QSqlQuery& query = d->run(
        QStringLiteral(
            "SELECT kind, schema_name, note_key, issuer_document, issuer_name, note_number, note_value,"
            " issued_at, authorized_at, situation, event_type, event_sequence, event_description,"
            " problem, received, xml FROM documents WHERE recipient = ? AND nsu = ?"),
        { recipientCnpj, nsu });
    if (!query.next())
        return std::nullopt;
    ReceivedDocument document;
    document.nsu = nsu;
    document.kind = ReceivedStoreCodes::kindOf(query.value(0).toString());
    document.schema = query.value(1).toString();
    document.key = query.value(2).toString();
    document.issuerCnpj = query.value(3).toString();
    document.issuerName = query.value(4).toString();
    document.number = query.value(5).toString();
    document.value = query.value(6).toString();
    document.issuedAt = timeOf(query.value(7));
    document.authorizedAt = timeOf(query.value(8));
    document.situation = ReceivedStoreCodes::situationOf(query.value(9).toString());
    document.eventType = query.value(10).toString();
    document.eventSequence = query.value(11).toInt();
    document.eventDescription = query.value(12).toString();
    document.problem = query.value(13).toString();
    document.received = query.value(14).toByteArray();
    document.xml = query.value(15).toByteArray();
    query.finish();
    return document;
}

// Both days are included. The order is by day, then time, and the key settles ties so that the
// list comes out the same each time.
QList<ReceivedStore::NoteRow> ReceivedStore::notes(
    const QString& recipientCnpj, const QDate& first, const QDate& last) const
{
    QSqlQuery& query = d->run(
        QStringLiteral("SELECT note_key, issuer_document, issuer_name, note_number, note_value, issued_at,"
                       " situation, manifestation, full_nsu FROM notes"
                       " WHERE recipient = ? AND issued_date >= ? AND issued_date <= ?"
                       " ORDER BY issued_date, issued_at, note_key"),
        { recipientCnpj, first.toString(Qt::ISODate), last.toString(Qt::ISODate) });
    QList<NoteRow> rows;
    while (query.next()) {
        NoteRow row;
        row.recipientCnpj = recipientCnpj;
        row.key = query.value(0).toString();
        row.issuerCnpj = query.value(1).toString();
        row.issuerName = query.value(2).toString();
        row.number = query.value(3).toString();
        row.value = query.value(4).toString();
        row.issuedAt = timeOf(query.value(5));
        row.situation = ReceivedStoreCodes::situationOf(query.value(6).toString());
        Manifestation::Type type;
        // type has no value until the code is recognised, so it is read only then; otherwise the
        // caption stays empty.
        if (ReceivedStoreCodes::manifestationOf(query.value(7).toString(), &type))
            row.manifestation = Manifestation::caption(type);
        // A NULL full_nsu means that no whole note has come, only a summary or less.
        row.hasFullXml = !query.value(8).isNull();
        rows.append(row);
    }
    query.finish();
    return rows;
}

// Empty when the note is unknown and also when it has no full document, since a NULL full_nsu
// joins to no row.
QByteArray ReceivedStore::noteXml(const QString& recipientCnpj, const QString& key) const
{
    QSqlQuery& query = d->run(QStringLiteral("SELECT d.xml FROM notes n JOIN documents d"
                                             " ON d.recipient = n.recipient AND d.nsu = n.full_nsu"
                                             " WHERE n.recipient = ? AND n.note_key = ?"),
        { recipientCnpj, key });
    const QByteArray xml = query.next() ? query.value(0).toByteArray() : QByteArray();
    query.finish();
    return xml;
}

// Event summaries are left out, as only full events are asked for. Events kept under negative
// numbers come before those with an NSU.
QList<QByteArray> ReceivedStore::eventsOf(const QString& recipientCnpj, const QString& key) const
{
    QSqlQuery& query = d->run(QStringLiteral("SELECT xml FROM documents WHERE recipient = ? AND note_key = ?"
                                             " AND kind = ? ORDER BY nsu"),
        { recipientCnpj, key, ReceivedStoreCodes::kind(ReceivedDocument::Kind::FullEvent) });
    QList<QByteArray> events;
    while (query.next())
        events.append(query.value(0).toByteArray());
    query.finish();
    return events;
}

// Every answer is added to the history, refused ones too, but the note's own manifestation changes
// only when the answer was registered. One transaction holds both, so the history and the note
// cannot disagree.
void ReceivedStore::recordManifestation(const QString& recipientCnpj, const Manifestation::Answer& answer)
{
    ReceivedStoreTransaction transaction(d->session);
    d->ensureNote(recipientCnpj, present(answer.key));
    const QString code = Manifestation::code(answer.type);
    d->run(
        QStringLiteral("INSERT INTO manifestations (recipient, note_key, event_type, answer_status, reason,"
                       " event_protocol, registered_at, justification, event_xml, answer_xml, recorded_at)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { recipientCnpj, present(answer.key), code, answer.status, answer.reason, answer.protocol,
            time(answer.registeredAt), answer.justification, answer.eventXml, answer.answerXml,
            time(Clock::now().toUTC()) });
    if (answer.registered()) {
        d->run(QStringLiteral("UPDATE notes SET manifestation = ? WHERE recipient = ? AND note_key = ?"),
            { code, recipientCnpj, present(answer.key) });
    }
    transaction.commit();
}

// Answers come in the order of their ids, including those that were not registered.
QList<Manifestation::Answer> ReceivedStore::manifestationsOf(
    const QString& recipientCnpj, const QString& key) const
{
    QSqlQuery& query
        = d->run(QStringLiteral("SELECT event_type, answer_status, reason, event_protocol,"
                                " registered_at, justification, event_xml, answer_xml"
                                " FROM manifestations WHERE recipient = ? AND note_key = ? ORDER BY id"),
            { recipientCnpj, key });
    QList<Manifestation::Answer> answers;
    while (query.next()) {
        Manifestation::Answer answer;
        answer.key = key;
        ReceivedStoreCodes::manifestationOf(query.value(0).toString(), &answer.type);
        answer.status = query.value(1).toInt();
        answer.reason = query.value(2).toString();
        answer.protocol = query.value(3).toString();
        answer.registeredAt = timeOf(query.value(4));
        answer.justification = query.value(5).toString();
        answer.eventXml = query.value(6).toByteArray();
        answer.answerXml = query.value(7).toByteArray();
        answers.append(answer);
    }
    query.finish();
    return answers;
}

// Empty when no file was chosen for this recipient.
QString ReceivedStore::certificateFile(const QString& recipientCnpj) const
{
    QSqlQuery& query
        = d->run(QStringLiteral("SELECT certificate_file FROM certificate_files WHERE recipient = ?"),
            { recipientCnpj });
    const QString file = query.next() ? query.value(0).toString() : QString();
    query.finish();
    return file;
}

// Replaces an earlier choice, so each recipient has one file at a time.
void ReceivedStore::setCertificateFile(const QString& recipientCnpj, const QString& file)
{
    d->upsert(QStringLiteral("SELECT recipient FROM certificate_files WHERE recipient = ?"),
        QStringLiteral("UPDATE certificate_files SET certificate_file = ? WHERE recipient = ?"),
        QStringLiteral("INSERT INTO certificate_files (certificate_file, recipient) VALUES (?, ?)"),
        { recipientCnpj }, { present(file) });
}
