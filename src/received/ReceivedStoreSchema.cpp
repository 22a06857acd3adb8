/*
 * Brings a store to the layout this program expects, whether its database is new or already in
 * use. The table definitions are kept once, with markers where SQLite and MariaDB differ; prepare
 * fills the markers for the session's engine and runs the definitions in list order. Only then can
 * it read store_version, to refuse a newer layout or to record the current one in a new store.
 */
#include "received/ReceivedStoreSchema.h"

#include "components/core/Failure.h"
#include "received/ReceivedStoreMessages.h"
#include "received/ReceivedStoreSession.h"

#include <QStringList>

namespace {

// {bytes}: the type of bytes, {row_number}: a generated row number, {options}: the table options.
const QStringList definitions {
    QStringLiteral("CREATE TABLE IF NOT EXISTS store_version (version INTEGER NOT NULL){options}"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS cursors ("
                   " recipient VARCHAR(32) NOT NULL, certificate VARCHAR(128) NOT NULL,"
                   " last_nsu BIGINT NOT NULL, max_nsu BIGINT NOT NULL,"
                   " last_query VARCHAR(40), next_allowed VARCHAR(40),"
                   " last_status INTEGER NOT NULL, last_reason TEXT,"
                   " PRIMARY KEY (recipient, certificate)){options}"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS documents ("
                   " recipient VARCHAR(32) NOT NULL, nsu BIGINT NOT NULL, kind VARCHAR(16) NOT NULL,"
                   " schema_name TEXT, note_key VARCHAR(255), issuer_document TEXT, issuer_name TEXT,"
                   " note_number TEXT, note_value TEXT, issued_at VARCHAR(40), authorized_at VARCHAR(40),"
                   " situation VARCHAR(16), event_type TEXT, event_sequence INTEGER, event_description TEXT,"
                   " problem TEXT, received {bytes}, xml {bytes}, stored_at VARCHAR(40),"
                   " PRIMARY KEY (recipient, nsu)){options}"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS documents_by_key ON documents (recipient, note_key)"),
    QStringLiteral(
        "CREATE TABLE IF NOT EXISTS notes ("
        " recipient VARCHAR(32) NOT NULL, note_key VARCHAR(255) NOT NULL,"
        " situation VARCHAR(16) NOT NULL, note_situation VARCHAR(16) NOT NULL,"
        " cancelled INTEGER NOT NULL, issuer_document TEXT, issuer_name TEXT, note_number TEXT,"
        " note_value TEXT, issued_at VARCHAR(40), issued_date VARCHAR(10), authorized_at VARCHAR(40),"
        " full_nsu BIGINT, manifestation VARCHAR(6),"
        " PRIMARY KEY (recipient, note_key)){options}"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS notes_by_date ON notes (recipient, issued_date)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS manifestations ("
                   " id {row_number}, recipient VARCHAR(32) NOT NULL, note_key VARCHAR(255) NOT NULL,"
                   " event_type VARCHAR(6) NOT NULL, answer_status INTEGER NOT NULL, reason TEXT,"
                   " event_protocol TEXT, registered_at VARCHAR(40), justification TEXT,"
                   " event_xml {bytes}, answer_xml {bytes}, recorded_at VARCHAR(40),"
                   " FOREIGN KEY (recipient, note_key) REFERENCES notes (recipient, note_key)){options}"),
    QStringLiteral(
        "CREATE INDEX IF NOT EXISTS manifestations_by_note ON manifestations (recipient, note_key)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS certificate_files ("
                   " recipient VARCHAR(32) NOT NULL PRIMARY KEY, certificate_file TEXT NOT NULL){options}"),
};

// MAX over an empty table still gives one row, holding NULL, which toInt turns into 0. So 0 means
// that no version was recorded yet, and several equal rows read the same as one.
int storedVersion(ReceivedStoreSession& session)
{
    QSqlQuery& query = session.statement(QStringLiteral("SELECT MAX(version) FROM store_version"));
    session.run(query);
    const int found = query.next() ? query.value(0).toInt() : 0;
    // The session keeps this statement for reuse, so the read must be ended here; left active, it
    // could hold its lock on an SQLite file.
    query.finish();
    return found;
}

}

void ReceivedStoreSchema::prepare(ReceivedStoreSession& session)
{
    const bool sqlite = session.engine() == ReceivedStore::Location::Engine::Sqlite;
    // MariaDB's plain BLOB ends at 64 KB, which a document could exceed; SQLite's BLOB has no such
    // small limit.
    const QString bytes = sqlite ? QStringLiteral("BLOB") : QStringLiteral("LONGBLOB");
    // SQLite accepts AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY, so the marker
    // stands for the whole declaration and not just for the type.
    const QString rowNumber = sqlite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                                     : QStringLiteral("BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY");
    // Keys and names compared byte for byte, every character of the documents kept.
    const QString options
        = sqlite ? QString() : QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin");
    // Each definition is copied, because the list is const and the markers are replaced in place:
    // "xml {bytes}" becomes "xml BLOB" or "xml LONGBLOB". The order matters, as indexes follow
    // their tables and manifestations refers to notes. IF NOT EXISTS lets this run at every
    // opening, but it also means that a column changed in the list does not reach a table that
    // already exists.
    for (QString definition : definitions) {
        definition.replace(QLatin1String("{bytes}"), bytes);
        definition.replace(QLatin1String("{row_number}"), rowNumber);
        definition.replace(QLatin1String("{options}"), options);
        session.execute(definition);
    }

    const int found = storedVersion(session);
    if (found > version)
        throw Failure(ReceivedStoreMessages::versaoNova.arg(found).arg(version));
    // Only a store without a version row gets one; at the next opening 1 is found and nothing is
    // inserted.
    if (found == 0) {
        QSqlQuery& insert
            = session.statement(QStringLiteral("INSERT INTO store_version (version) VALUES (?)"));
        insert.bindValue(0, version);
        session.run(insert);
    }
}
