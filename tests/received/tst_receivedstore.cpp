// The embedded store on both engines: SQLite in a temporary folder and MariaDB on the tests' private server
// (a database of its own, emptied before each test). Every behaviour runs once per engine.
#include "components/core/Clock.h"
#include "components/core/Failure.h"
#include "database/Settings.h"
#include "received/ReceivedStore.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Engine = ReceivedStore::Location::Engine;
using Kind = ReceivedDocument::Kind;
using Situation = ReceivedDocument::Situation;
// QTest columns and QFETCH need their types known to the metatype system, and these macros must
// stand at global scope. Declaring ReceivedDocument also makes QList<ReceivedDocument> usable as a
// column, since Qt handles a QList of a declared type by itself.
Q_DECLARE_METATYPE(Engine)
Q_DECLARE_METATYPE(ReceivedDocument)

namespace {

// Pasted into SQL text without quoting, so it must stay a plain identifier. It differs from
// quelbor_recebidas, the name locationFromSettings expects by default, because the tests drop this
// database.
const QString testDatabase = QStringLiteral("quelbor_recebidas_teste");
const QString recipient = QStringLiteral("11222333000181");
// Eleven digits against the fourteen of recipient, so the store is also tried with the shorter
// form. Tests write under both to show that one recipient's rows do not reach the other's.
const QString otherRecipient = QStringLiteral("12345678909");
const QString certificate = QStringLiteral("ab12cd34ef56");
// Shared by document() and answer(), so samples with different NSUs belong to one note unless a
// test sets another key. The digits contain 11111111000191, the same issuer that document() fills
// in.
const QString key = QStringLiteral("35250111111111000191550010000012341000012348");

// The offset written in the text stays with the result, so "-03:00" gives a moment at that offset
// and not one converted to local time. Text that does not parse gives an invalid QDateTime.
QDateTime at(const QString& iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}

// Builds a sample from nothing but its arguments, so a second call with the same ones gives equal
// content and can serve as the expected value. The NSU is written into the received bytes and the
// XML, which shows which document the store kept: document(2, Kind::FullNote) has the XML
// <nfeProc>2</nfeProc>.
ReceivedDocument document(qint64 nsu, Kind kind)
{
    ReceivedDocument d;
    d.nsu = nsu;
    d.kind = kind;
    d.key = key;
    d.received = "H4sI" + QByteArray::number(nsu);
    switch (kind) {
    case Kind::NoteSummary:
        d.schema = QStringLiteral("resNFe_v1.01");
        d.issuerCnpj = QStringLiteral("11111111000191");
        // Unlike the full note's "Nome da nota", so a note row's issuer name tells which of the
        // two documents it was taken from.
        d.issuerName = QStringLiteral("Nome do resumo");
        d.value = QStringLiteral("10.00");
        d.issuedAt = at(QStringLiteral("2025-01-10T09:00:00-03:00"));
        d.situation = Situation::Summary;
        d.xml = "<resNFe>" + QByteArray::number(nsu) + "</resNFe>";
        break;
    case Kind::FullNote:
        d.schema = QStringLiteral("procNFe_v4.00");
        d.issuerCnpj = QStringLiteral("11111111000191");
        d.issuerName = QStringLiteral("Nome da nota");
        d.number = QStringLiteral("1234");
        d.value = QStringLiteral("1234.56");
        // The same day as the summary's, so a query for 2025-01-10 alone finds the note whichever
        // document came first.
        d.issuedAt = at(QStringLiteral("2025-01-10T09:00:00-03:00"));
        d.authorizedAt = at(QStringLiteral("2025-01-10T09:01:00-03:00"));
        d.situation = Situation::Complete;
        d.xml = "<nfeProc>" + QByteArray::number(nsu) + "</nfeProc>";
        break;
    case Kind::EventSummary:
    // Both event kinds carry the note's key but no issuer, value or issue date, so an event cannot
    // date a note by itself.
    case Kind::FullEvent:
        d.schema = kind == Kind::FullEvent ? QStringLiteral("procEventoNFe_v1.00")
                                           : QStringLiteral("resEvento_v1.01");
        d.eventType = QStringLiteral("110111");
        d.eventSequence = 1;
        d.eventDescription = QStringLiteral("Cancelamento");
        d.authorizedAt = at(QStringLiteral("2025-01-11T10:00:00-03:00"));
        d.xml = "<procEventoNFe>" + QByteArray::number(nsu) + "</procEventoNFe>";
        break;
    case Kind::Unreadable:
        // The key was set before the switch, so it has to be taken out again. What remains is the
        // received bytes, the schema and the problem; there is no XML.
        d.key.clear();
        d.schema = QStringLiteral("desconhecido_v9.99");
        d.problem = QStringLiteral("Esquema desconhecido");
        break;
    }
    return d;
}

// Takes its document by value, so the samples shared by several cases stay as they were.
ReceivedDocument withSituation(ReceivedDocument d, Situation situation)
{
    d.situation = situation;
    return d;
}

// Changes the type code alone: the description still says "Cancelamento". A case that expects no
// cancellation therefore also shows that the description does not decide it.
ReceivedDocument withEvent(ReceivedDocument d, const QString& type)
{
    d.eventType = type;
    return d;
}

// The status is repeated in the reason and in both XMLs, so a stored answer can be traced to its
// call: 596 gives "Motivo 596" and <evento>596</evento>. A protocol is filled in for 135 and left
// empty for other statuses.
Manifestation::Answer answer(Manifestation::Type type, int status)
{
    Manifestation::Answer a;
    a.key = key;
    a.type = type;
    a.status = status;
    a.reason = QStringLiteral("Motivo %1").arg(status);
    a.protocol = status == 135 ? QStringLiteral("135250000000001") : QString();
    a.registeredAt = at(QStringLiteral("2025-01-12T08:00:00-03:00"));
    a.eventXml = "<evento>" + QByteArray::number(status) + "</evento>";
    a.answerXml = "<retEvento>" + QByteArray::number(status) + "</retEvento>";
    return a;
}

}

// QtTest finds the slots by name: initTestCase runs once, init before each data row,
// cleanupTestCase at the end, and a test takes its rows from the slot with the same name plus
// _data. A test and its _data slot must be renamed together. Because init runs per row, no row may
// count on data left by another.
class tst_ReceivedStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void oddTextComesBackByteForByte_data();
    void oddTextComesBackByteForByte();
    void duplicateNsuIsIgnored_data();
    void duplicateNsuIsIgnored();
    void noteFollowsItsDocumentsInAnyOrder_data();
    void noteFollowsItsDocumentsInAnyOrder();
    void cursorsAreKeptPerCnpjAndCertificate_data();
    void cursorsAreKeptPerCnpjAndCertificate();
    void missingNsus_data();
    void missingNsus();
    void notesOfAPeriod_data();
    void notesOfAPeriod();
    void momentsComeBackAsStored_data();
    void momentsComeBackAsStored();
    void manifestationsKeepEveryAnswer_data();
    void manifestationsKeepEveryAnswer();
    void certificateFiles_data();
    void certificateFiles();
    void reopenedStoreKeepsEverything_data();
    void reopenedStoreKeepsEverything();
    void newerStoreIsRefused_data();
    void newerStoreIsRefused();

    // These three are tied to one engine or to none: a file path for SQLite, a server for MariaDB,
    // and the choice between them from the settings. They do not use addEngines.
    void fileThatCannotBeOpened_data();
    void fileThatCannotBeOpened();
    void serverThatRefuses_data();
    void serverThatRefuses();
    void locationFromSettings_data();
    void locationFromSettings();

private:
    void addEngines();
    ReceivedStore::Location location(Engine engine) const;
    std::unique_ptr<ReceivedStore> open(Engine engine) const;

    // Holds the SQLite file of the current row. QTemporaryDir deletes its folder when destroyed,
    // so putting a new one here in init also removes the file of the row before.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void tst_ReceivedStore::initTestCase()
{
    QUELBOR_REQUIRE_DATABASE();
    // Code that asks Clock for the time gets this moment instead of the machine's, so results do
    // not depend on the day the tests run.
    Clock::setFixedForTests(at(QStringLiteral("2025-01-15T12:00:00-03:00")));
    const QString app = TestDatabase::appSettings().userName;
    TestDatabase::exec(
        QStringLiteral("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1 CHARACTER SET latin1;"
                       " GRANT ALL ON %1.* TO '%2'@'127.0.0.1'; GRANT ALL ON %1.* TO '%2'@'localhost'")
            .arg(testDatabase, app));
}

void tst_ReceivedStore::cleanupTestCase()
{
    // QtTest calls this slot even when initTestCase has skipped or failed, so the server may not
    // be there.
    if (TestDatabase::available())
        TestDatabase::exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(testDatabase));
}

void tst_ReceivedStore::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Tables are dropped, not just emptied, so the next store opened has to create them again.
    // store_version must be among them: newerStoreIsRefused leaves 99 in it, and later rows would
    // be refused. A table added to the store has to be added here too, or its rows would pass from
    // one test row to the next.
    TestDatabase::exec(
        QStringLiteral("DROP TABLE IF EXISTS %1.manifestations, %1.notes, %1.documents, %1.cursors,"
                       " %1.certificate_files, %1.store_version")
            .arg(testDatabase));
}

// For tests in which nothing but the engine varies. Tables with cases of their own loop over the
// two engines themselves and put the engine's name in front of the row's.
void tst_ReceivedStore::addEngines()
{
    QTest::addColumn<Engine>("engine");
    QTest::newRow("sqlite") << Engine::Sqlite;
    QTest::newRow("mariadb") << Engine::MariaDb;
}

ReceivedStore::Location tst_ReceivedStore::location(Engine engine) const
{
    ReceivedStore::Location location;
    location.engine = engine;
    if (engine == Engine::Sqlite) {
        // The name is fixed within a row's folder, so a second open() in the same test reaches the
        // same data. The tests that reopen the store or open it twice depend on this.
        location.sqliteFile = m_folder->filePath(QStringLiteral("notas-recebidas.sqlite"));
        return location;
    }
    // Connects with the application's account, the one given its rights in initTestCase.
    const Settings app = TestDatabase::appSettings();
    location.host = QStringLiteral("127.0.0.1");
    location.port = app.port;
    location.database = testDatabase;
    location.userName = app.userName;
    location.password = app.password;
    return location;
}

// The constructor does the opening and reports trouble by throwing Failure, which passes through
// here to the test. There is no null result to check for.
std::unique_ptr<ReceivedStore> tst_ReceivedStore::open(Engine engine) const
{
    return std::make_unique<ReceivedStore>(location(engine));
}

void tst_ReceivedStore::oddTextComesBackByteForByte_data()
{
    addEngines();
}

// Accents, 4-byte UTF-8 and every byte but NUL, in the texts, the received bytes and the XML; the server's
// database is latin1 by default, as an office's may be.
void tst_ReceivedStore::oddTextComesBackByteForByte()
{
    QFETCH(Engine, engine);
    // Holds 255 bytes, from 1 to 255. They do not form valid UTF-8, so a store that passed them
    // through text on the way in or out would bring them back changed.
    QByteArray everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte.append(char(b));
    ReceivedDocument note = document(7, Kind::FullNote);
    note.issuerName
        = QStringLiteral("Açúcar & Café Ltda ") + QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E");
    note.received = everyByte + everyByte;
    // A readable start followed by bytes that are not UTF-8: the XML has to be kept as bytes, and
    // it is not parsed again on reading.
    note.xml = QStringLiteral("<nfeProc><xNome>Ação \U0001F600</xNome></nfeProc>").toUtf8() + everyByte;
    ReceivedDocument unreadable = document(8, Kind::Unreadable);
    unreadable.received = everyByte;
    unreadable.problem = QStringLiteral("Não é XML: “aspas” e \U0001D11E");

    auto store = open(engine);
    QVERIFY(store->storeDocument(recipient, note));
    QVERIFY(store->storeDocument(recipient, unreadable));

    const std::optional<ReceivedDocument> back = store->document(recipient, 7);
    QVERIFY(back);
    QCOMPARE(back->issuerName, note.issuerName);
    QCOMPARE(back->received, note.received);
    QCOMPARE(back->xml, note.xml);
    QCOMPARE(back->kind, Kind::FullNote);
    QCOMPARE(back->schema, note.schema);
    QCOMPARE(back->issuedAt, note.issuedAt);
    // Comparing two QDateTime values compares the instants and ignores the offset, so the line
    // above would pass for a moment returned in UTC. This one asks for the offset itself, -10800
    // seconds.
    QCOMPARE(back->issuedAt.offsetFromUtc(), -3 * 3600);
    QCOMPARE(back->authorizedAt, note.authorizedAt);
    QCOMPARE(back->value, note.value);
    QCOMPARE(store->noteXml(recipient, key), note.xml);

    const std::optional<ReceivedDocument> kept = store->document(recipient, 8);
    QVERIFY(kept);
    QCOMPARE(kept->kind, Kind::Unreadable);
    QCOMPARE(kept->received, everyByte);
    QVERIFY(kept->xml.isEmpty());
    QCOMPARE(kept->problem, unreadable.problem);
    // An NSU that was not stored gives an empty optional, not a failure.
    QVERIFY(!store->document(recipient, 9));

    const QList<ReceivedStore::NoteRow> rows = store->notes(recipient, QDate(2025, 1, 1), QDate(2025, 1, 31));
    // Two documents were stored but one note is listed: the unreadable one has no key and makes no
    // row.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].issuerName, note.issuerName);
}

void tst_ReceivedStore::duplicateNsuIsIgnored_data()
{
    addEngines();
}

void tst_ReceivedStore::duplicateNsuIsIgnored()
{
    QFETCH(Engine, engine);
    auto store = open(engine);
    const ReceivedDocument first = document(5, Kind::NoteSummary);
    // Shares NSU 5 with the first document but is of another kind and has other XML, so an
    // overwrite would show in both lookups below.
    ReceivedDocument sameNsu = document(5, Kind::FullNote);
    QVERIFY(store->storeDocument(recipient, first));
    QVERIFY(!store->storeDocument(recipient, first));
    // A different document under a stored NSU changes nothing: the first one stays.
    QVERIFY(!store->storeDocument(recipient, sameNsu));
    QCOMPARE(store->document(recipient, 5)->xml, first.xml);
    // The refused full note must not reach the note through another way either: a document that is
    // turned away leaves the note's XML and situation alone.
    QVERIFY(store->noteXml(recipient, key).isEmpty());
    // NSUs are counted per recipient: the same number for another is another document.
    QVERIFY(store->storeDocument(otherRecipient, sameNsu));
    QCOMPARE(store->noteXml(otherRecipient, key), sameNsu.xml);
    // value(0) gives a default-made row when the list is empty, where an index would read past its
    // end.
    QCOMPARE(store->notes(recipient, QDate(2025, 1, 1), QDate(2025, 1, 31)).value(0).situation,
        Situation::Summary);

    // In one answer's list: a stored NSU and one repeated inside the list are left alone.
    const QList<ReceivedDocument> lot { document(5, Kind::FullNote), document(6, Kind::FullNote),
        document(6, Kind::NoteSummary), document(7, Kind::Unreadable) };
    // The result has one flag per document, in the order given: 5 is already stored, the first 6
    // is new, the second 6 repeats it, and 7 is new.
    QCOMPARE(store->storeDocuments(recipient, lot), QList<bool>({ false, true, false, true }));
    // Within one list the first document of an NSU wins, so the summary that repeats 6 does not
    // replace the full note.
    QCOMPARE(store->document(recipient, 6)->kind, Kind::FullNote);
    QCOMPARE(store->noteXml(recipient, key), document(6, Kind::FullNote).xml);
    QCOMPARE(store->storeDocuments(recipient, lot), QList<bool>(4, false));

    // Documents whose NSU could not be read are all kept, each under a number of its own below 0, and
    // the same one again is a duplicate; none of them is a gap to ask for.
    const QList<qint64> gapsBefore = store->missingNsus(recipient, 7);
    // NSU 0 stands for a number that could not be read. The store files such a document under the
    // number that keptNsuOf gives.
    ReceivedDocument noNsu = document(0, Kind::Unreadable);
    noNsu.received = "bad base64 !!";
    ReceivedDocument otherNoNsu = noNsu;
    // The received bytes are all that tells these two documents apart, so the different numbers
    // expected below must come from those bytes.
    otherNoNsu.received = "another bad one";
    QVERIFY(store->storeDocument(recipient, noNsu));
    QCOMPARE(store->storeDocuments(recipient, { otherNoNsu, noNsu }), QList<bool>({ true, false }));
    // Negative numbers cannot meet a real NSU, and the same document gives the same number again,
    // which is how its second arrival is found to be a duplicate.
    QVERIFY(ReceivedStore::keptNsuOf(noNsu) < 0);
    QVERIFY(ReceivedStore::keptNsuOf(noNsu) != ReceivedStore::keptNsuOf(otherNoNsu));
    QCOMPARE(store->document(recipient, ReceivedStore::keptNsuOf(otherNoNsu))->received, otherNoNsu.received);
    QCOMPARE(store->missingNsus(recipient, 7), gapsBefore);
}

void tst_ReceivedStore::noteFollowsItsDocumentsInAnyOrder_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QList<ReceivedDocument>>("documents");
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<int>("fullNsu"); // whose XML is the note's; 0 none
    QTest::addColumn<QString>("issuerName");
    QTest::addColumn<int>("events"); // procEventoNFe kept for the note

    // The shared samples take NSUs 1 to 4, and those made inside a case start at 5. NSUs within a
    // case must differ, since a repeated one would be ignored and the test expects each document
    // to be stored.
    const ReceivedDocument summary = document(1, Kind::NoteSummary);
    const ReceivedDocument full = document(2, Kind::FullNote);
    const ReceivedDocument cancelSummary = document(3, Kind::EventSummary);
    const ReceivedDocument cancelEvent = document(4, Kind::FullEvent);
    const QString summaryName = summary.issuerName;
    const QString fullName = full.issuerName;
    struct Case
    {
        const char* name;
        QList<ReceivedDocument> documents;
        Situation situation;
        int fullNsu;
        QString issuerName;
        int events;
    };
    // The rules behind the table: a full note gives the name and XML whether it comes before or
    // after a summary, and a cancellation holds whatever arrives later. In "cancellation before
    // the full note" the event has NSU 4 and the note NSU 7, so the note ends Cancelled with the
    // XML of 7 and one event. Types 110111 and 110112 cancel; 110110 and 210210 do not.
    const QList<Case> cases {
        { "summary alone", { summary }, Situation::Summary, 0, summaryName, 0 },
        { "summary then full note", { summary, full }, Situation::Complete, 2, fullName, 0 },
        { "full note then a late summary", { full, document(5, Kind::NoteSummary) }, Situation::Complete, 2,
            fullName, 0 },
        { "cancellation before the summary", { cancelSummary, document(6, Kind::NoteSummary) },
            Situation::Cancelled, 0, summaryName, 0 },
        { "cancellation after the summary", { summary, cancelSummary }, Situation::Cancelled, 0, summaryName,
            0 },
        { "cancellation before the full note", { cancelEvent, document(7, Kind::FullNote) },
            Situation::Cancelled, 7, fullName, 1 },
        { "cancellation after the full note", { full, cancelEvent }, Situation::Cancelled, 2, fullName, 1 },
        { "full note after summary and cancellation", { summary, cancelSummary, document(8, Kind::FullNote) },
            Situation::Cancelled, 8, fullName, 0 },
        { "summary saying cancelled", { withSituation(summary, Situation::Cancelled) }, Situation::Cancelled,
            0, summaryName, 0 },
        { "late summary saying cancelled",
            { full, withSituation(document(9, Kind::NoteSummary), Situation::Cancelled) },
            Situation::Cancelled, 2, fullName, 0 },
        { "denied note", { withSituation(full, Situation::Denied) }, Situation::Denied, 2, fullName, 0 },
        { "cancellation by substitution", { full, withEvent(cancelEvent, QStringLiteral("110112")) },
            Situation::Cancelled, 2, fullName, 1 },
        { "correction letter does not cancel", { full, withEvent(cancelEvent, QStringLiteral("110110")) },
            Situation::Complete, 2, fullName, 1 },
        { "awareness does not cancel", { summary, withEvent(cancelSummary, QStringLiteral("210210")) },
            Situation::Summary, 0, summaryName, 0 },
    };
    for (const Engine engine : { Engine::Sqlite, Engine::MariaDb }) {
        for (const Case& c : cases) {
            QTest::addRow("%s: %s", engine == Engine::Sqlite ? "sqlite" : "mariadb", c.name)
                << engine << c.documents << c.situation << c.fullNsu << c.issuerName << c.events;
        }
    }
}

void tst_ReceivedStore::noteFollowsItsDocumentsInAnyOrder()
{
    QFETCH(Engine, engine);
    QFETCH(QList<ReceivedDocument>, documents);
    QFETCH(Situation, situation);
    QFETCH(int, fullNsu);
    QFETCH(QString, issuerName);
    QFETCH(int, events);

    // One by one for a recipient, as one answer's list for the other: the same note either way.
    auto store = open(engine);
    for (const ReceivedDocument& d : documents)
        QVERIFY(store->storeDocument(recipient, d));
    // The expected list of true flags also shows that the documents stored for the first recipient
    // do not make these duplicates.
    QCOMPARE(store->storeDocuments(otherRecipient, documents), QList<bool>(documents.size(), true));
    for (const QString& whose : { recipient, otherRecipient }) {
        // First and last day are the same, so the period includes both of its ends.
        const QList<ReceivedStore::NoteRow> rows
            = store->notes(whose, QDate(2025, 1, 10), QDate(2025, 1, 10));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].key, key);
        QCOMPARE(rows[0].situation, situation);
        QCOMPARE(rows[0].issuerName, issuerName);
        QCOMPARE(rows[0].hasFullXml, fullNsu != 0);
        // The NSU inside the XML shows which document supplied it: 7 expects <nfeProc>7</nfeProc>.
        // Without a full note the XML is empty, and a summary's own XML is not offered in its
        // place.
        QCOMPARE(store->noteXml(whose, key),
            fullNsu != 0 ? "<nfeProc>" + QByteArray::number(fullNsu) + "</nfeProc>" : QByteArray());
        // Counts the full events alone. A cancellation known from its summary changes the
        // situation but adds nothing here, which is why those cases expect 0.
        QCOMPARE(store->eventsOf(whose, key).size(), events);
    }
}

void tst_ReceivedStore::cursorsAreKeptPerCnpjAndCertificate_data()
{
    addEngines();
}

void tst_ReceivedStore::cursorsAreKeptPerCnpjAndCertificate()
{
    QFETCH(Engine, engine);
    auto store = open(engine);
    // A pair without a row is not an error: the cursor comes back with stored false, position 0
    // and no waiting time.
    const ReceivedStore::Cursor fresh = store->cursor(recipient, certificate);
    QVERIFY(!fresh.stored);
    QCOMPARE(fresh.lastNsu, qint64(0));
    QVERIFY(!fresh.nextAllowed.isValid());

    // Copied from the fetched cursor because saveCursor takes no recipient or certificate: the
    // pair it saves under has to come from the cursor itself.
    ReceivedStore::Cursor cursor = fresh;
    // This is 2^53 + 1. Passed through a double it would come back as 9007199254740992, so the
    // comparison fails if a driver or a column handles NSUs as floating point.
    cursor.lastNsu = 9007199254740993LL; // beyond a double's exact integers
    cursor.maxNsu = 9007199254740999LL;
    cursor.lastQuery = at(QStringLiteral("2025-01-15T12:00:00.123-03:00"));
    cursor.nextAllowed = at(QStringLiteral("2025-01-15T13:00:00.123-03:00"));
    cursor.lastStatus = 138;
    cursor.lastReason = QStringLiteral("Documento(s) localizado(s)");
    store->saveCursor(cursor);
    ReceivedStore::Cursor back = store->cursor(recipient, certificate);
    QVERIFY(back.stored);
    QCOMPARE(back.lastNsu, cursor.lastNsu);
    QCOMPARE(back.maxNsu, cursor.maxNsu);
    QCOMPARE(back.lastQuery, cursor.lastQuery);
    // A cursor's moments come back in UTC, unlike a note's issue date, which keeps its offset. The
    // instant is the same: 12:00:00.123 at -03:00 is 15:00:00.123 in UTC.
    QCOMPARE(back.lastQuery.timeSpec(), Qt::UTC);
    QCOMPARE(back.nextAllowed, cursor.nextAllowed);
    QCOMPARE(back.lastStatus, 138);
    QCOMPARE(back.lastReason, cursor.lastReason);

    // Saving it again unchanged, then changed, updates the one row.
    store->saveCursor(back);
    // Far below the saved position, so saving has to accept a step backwards and not keep the
    // higher number.
    back.lastNsu = 50;
    // An invalid moment must clear the stored one. If it were skipped on saving, the old waiting
    // time would remain.
    back.nextAllowed = QDateTime();
    store->saveCursor(back);
    QCOMPARE(store->cursor(recipient, certificate).lastNsu, qint64(50));
    QVERIFY(!store->cursor(recipient, certificate).nextAllowed.isValid());

    QVERIFY(!store->cursor(recipient, QStringLiteral("outro")).stored);
    QVERIFY(!store->cursor(otherRecipient, certificate).stored);
}

void tst_ReceivedStore::missingNsus_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QList<qint64>>("stored");
    QTest::addColumn<qint64>("upTo");
    QTest::addColumn<QList<qint64>>("missing");
    struct Case
    {
        const char* name;
        QList<qint64> stored;
        qint64 upTo;
        QList<qint64> missing;
    };
    // Counting starts at the lowest stored NSU and includes upTo. With 3, 5 and 8 stored and upTo
    // 8, the gaps are 4, 6 and 7, while 1 and 2 are not reported. With nothing stored there is no
    // starting point, and so no gap.
    const QList<Case> cases {
        { "nothing stored", {}, 10, {} },
        { "contiguous", { 3, 4, 5 }, 5, {} },
        { "holes inside", { 3, 5, 8 }, 8, { 4, 6, 7 } },
        { "above the last stored", { 3, 4 }, 6, { 5, 6 } },
        { "up to below the holes", { 3, 5, 8 }, 5, { 4 } },
        { "another recipient's do not count", { 1, 3 }, 3, { 2 } },
    };
    for (const Engine engine : { Engine::Sqlite, Engine::MariaDb }) {
        for (const Case& c : cases) {
            QTest::addRow("%s: %s", engine == Engine::Sqlite ? "sqlite" : "mariadb", c.name)
                << engine << c.stored << c.upTo << c.missing;
        }
    }
}

void tst_ReceivedStore::missingNsus()
{
    QFETCH(Engine, engine);
    QFETCH(QList<qint64>, stored);
    QFETCH(qint64, upTo);
    QFETCH(QList<qint64>, missing);
    auto store = open(engine);
    // Unreadable documents are enough here: an NSU counts as stored even when its content could
    // not be understood.
    for (const qint64 nsu : stored)
        QVERIFY(store->storeDocument(recipient, document(nsu, Kind::Unreadable)));
    // The other recipient has NSU 2 in all the cases. In the last one the recipient holds 1 and 3,
    // and 2 must still be missing.
    QVERIFY(store->storeDocument(otherRecipient, document(2, Kind::Unreadable)));
    QCOMPARE(store->missingNsus(recipient, upTo), missing);
}

void tst_ReceivedStore::notesOfAPeriod_data()
{
    addEngines();
}

void tst_ReceivedStore::notesOfAPeriod()
{
    QFETCH(Engine, engine);
    auto store = open(engine);
    // Gives each note its own key. With the shared one, the five documents would end up as a
    // single note.
    const auto issued = [](qint64 nsu, const QString& iso, const QString& noteKey) {
        ReceivedDocument d = document(nsu, Kind::NoteSummary);
        d.issuedAt = at(iso);
        d.key = noteKey;
        return d;
    };
    // The period is the note's own date: 23:30 at -03:00 is still the 31st, though already February in UTC.
    QVERIFY(store->storeDocument(recipient, issued(1, QStringLiteral("2025-01-31T23:30:00-03:00"), "K3")));
    // The first instant of the period, which belongs to it. K0, one second before this, and K4, at
    // the midnight after the last day, fall outside.
    QVERIFY(store->storeDocument(recipient, issued(2, QStringLiteral("2025-01-01T00:00:00-03:00"), "K1")));
    QVERIFY(store->storeDocument(recipient, issued(3, QStringLiteral("2025-01-15T08:00:00-03:00"), "K2")));
    QVERIFY(store->storeDocument(recipient, issued(4, QStringLiteral("2025-02-01T00:00:00-03:00"), "K4")));
    QVERIFY(store->storeDocument(recipient, issued(5, QStringLiteral("2024-12-31T23:59:59-03:00"), "K0")));
    QVERIFY(
        store->storeDocument(otherRecipient, issued(1, QStringLiteral("2025-01-15T08:00:00-03:00"), "KX")));
    // An event alone says nothing of the note's date: no row until the note comes.
    ReceivedDocument orphan = document(6, Kind::FullEvent);
    orphan.key = QStringLiteral("K9");
    QVERIFY(store->storeDocument(recipient, orphan));

    QStringList keys;
    for (const ReceivedStore::NoteRow& row : store->notes(recipient, QDate(2025, 1, 1), QDate(2025, 1, 31)))
        keys << row.key;
    // K3 was stored first and is listed last, so the order is not that of arrival. K9, which has
    // an event but no note, is absent.
    QCOMPARE(keys, QStringList({ "K1", "K2", "K3" }));
    QVERIFY(store->notes(recipient, QDate(2025, 3, 1), QDate(2025, 3, 31)).isEmpty());
}

void tst_ReceivedStore::momentsComeBackAsStored_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QDateTime>("moment");
    const QDate day(2025, 1, 20);
    // The offsets move the UTC day in opposite directions. 23:30 on the 20th at -03:00 is 02:30 on
    // the 21st in UTC, and 00:15 on the 20th at +05:45 is 18:30 on the 19th. A store that kept the
    // UTC day alone would lose the first two.
    const QList<std::pair<const char*, QDateTime>> moments {
        { "west of UTC", QDateTime(day, QTime(23, 30, 5, 120), Qt::OffsetFromUTC, -3 * 3600) },
        { "east of UTC", QDateTime(day, QTime(0, 15), Qt::OffsetFromUTC, 5 * 3600 + 45 * 60) },
        { "UTC", QDateTime(day, QTime(12, 0, 0, 999), Qt::UTC) },
        { "local time", QDateTime(day, QTime(8, 0)) },
    };
    for (const Engine engine : { Engine::Sqlite, Engine::MariaDb }) {
        for (const auto& [name, moment] : moments) {
            QTest::addRow("%s, %s", engine == Engine::Sqlite ? "sqlite" : "mariadb", name)
                << engine << moment;
        }
    }
}

// A note's moment reads back as the same instant at the same offset, so its day stays the one it showed.
void tst_ReceivedStore::momentsComeBackAsStored()
{
    QFETCH(Engine, engine);
    QFETCH(QDateTime, moment);
    auto store = open(engine);
    ReceivedDocument note = document(1, Kind::NoteSummary);
    note.issuedAt = moment;
    QVERIFY(store->storeDocument(recipient, note));
    // Asks for the moment's own day and no other, so a note filed under its UTC day would not be
    // found.
    const QList<ReceivedStore::NoteRow> rows = store->notes(recipient, moment.date(), moment.date());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].issuedAt, moment);
    // Needed beside the comparison above, which looks at the instant alone. With the offset kept
    // as well, the date and time read the same as those stored.
    QCOMPARE(rows[0].issuedAt.offsetFromUtc(), moment.offsetFromUtc());
    QCOMPARE(rows[0].issuedAt.date(), moment.date());
    QCOMPARE(rows[0].issuedAt.time(), moment.time());
}

void tst_ReceivedStore::manifestationsKeepEveryAnswer_data()
{
    addEngines();
}

void tst_ReceivedStore::manifestationsKeepEveryAnswer()
{
    QFETCH(Engine, engine);
    auto store = open(engine);
    QVERIFY(store->storeDocument(recipient, document(1, Kind::NoteSummary)));
    // Reads the note again on each call, so it shows what the store holds after the last answer
    // and not an earlier copy of the row.
    const auto shown = [&] {
        return store->notes(recipient, QDate(2025, 1, 10), QDate(2025, 1, 10)).value(0).manifestation;
    };
    QCOMPARE(shown(), QString());
    store->recordManifestation(recipient, answer(Manifestation::Type::Awareness, 135));
    QCOMPARE(shown(), QStringLiteral("Ciência da Operação"));
    // A refused answer is kept but does not replace what was registered.
    Manifestation::Answer refused = answer(Manifestation::Type::NotPerformed, 596);
    refused.justification = QStringLiteral("Mercadoria não entregue — devolvida");
    store->recordManifestation(recipient, refused);
    QCOMPARE(shown(), QStringLiteral("Ciência da Operação"));
    // 573 counts as registered just as 135 does, so the confirmation takes the place of the
    // awareness in the note's row, even though this answer has no protocol.
    store->recordManifestation(recipient, answer(Manifestation::Type::Confirmation, 573));
    QCOMPARE(shown(), QStringLiteral("Confirmação da Operação"));

    // Answers are listed in the order they were recorded, the refused one included, so the indexes
    // below follow the three calls above.
    const QList<Manifestation::Answer> answers = store->manifestationsOf(recipient, key);
    QCOMPARE(answers.size(), 3);
    QCOMPARE(answers[0].type, Manifestation::Type::Awareness);
    QCOMPARE(answers[0].status, 135);
    QCOMPARE(answers[0].protocol, QStringLiteral("135250000000001"));
    QCOMPARE(answers[0].registeredAt, at(QStringLiteral("2025-01-12T08:00:00-03:00")));
    QCOMPARE(answers[0].eventXml, QByteArray("<evento>135</evento>"));
    QCOMPARE(answers[0].answerXml, QByteArray("<retEvento>135</retEvento>"));
    QCOMPARE(answers[1].type, Manifestation::Type::NotPerformed);
    QCOMPARE(answers[1].justification, refused.justification);
    QCOMPARE(answers[1].reason, QStringLiteral("Motivo 596"));
    QCOMPARE(answers[2].type, Manifestation::Type::Confirmation);
    // The key alone is not enough to find answers: under the other recipient the same note has
    // none.
    QVERIFY(store->manifestationsOf(otherRecipient, key).isEmpty());

    // An answer for a note the store has not seen yet is kept all the same.
    Manifestation::Answer early = answer(Manifestation::Type::Awareness, 135);
    early.key = QStringLiteral("K-sem-nota");
    store->recordManifestation(recipient, early);
    QCOMPARE(store->manifestationsOf(recipient, early.key).size(), 1);
}

void tst_ReceivedStore::certificateFiles_data()
{
    addEngines();
}

void tst_ReceivedStore::certificateFiles()
{
    QFETCH(Engine, engine);
    auto store = open(engine);
    QCOMPARE(store->certificateFile(recipient), QString());
    // The accents and the space must survive. Nothing creates this file, so the store keeps the
    // path as text without needing the file to exist.
    store->setCertificateFile(recipient, QStringLiteral("/home/contador/certificados/Açaí Ltda.pfx"));
    store->setCertificateFile(otherRecipient, QStringLiteral("/outro.p12"));
    QCOMPARE(store->certificateFile(recipient), QStringLiteral("/home/contador/certificados/Açaí Ltda.pfx"));
    // A second path for the same recipient replaces the first and leaves the other recipient's
    // alone.
    store->setCertificateFile(recipient, QStringLiteral("/novo.pfx"));
    QCOMPARE(store->certificateFile(recipient), QStringLiteral("/novo.pfx"));
    QCOMPARE(store->certificateFile(otherRecipient), QStringLiteral("/outro.p12"));
}

void tst_ReceivedStore::reopenedStoreKeepsEverything_data()
{
    addEngines();
}

// Two stores at once over the same data (the window and a capture), then a store opened afresh.
void tst_ReceivedStore::reopenedStoreKeepsEverything()
{
    QFETCH(Engine, engine);
    auto first = open(engine);
    // Opened before the first one writes anything, so both stores have set themselves up on the
    // same data when the storing begins.
    auto second = open(engine);
    QVERIFY(first->storeDocument(recipient, document(1, Kind::NoteSummary)));
    // The second store has to see what the first has just written; a list of known NSUs held in
    // memory would miss it.
    QVERIFY(!second->storeDocument(recipient, document(1, Kind::NoteSummary)));
    QVERIFY(second->storeDocument(recipient, document(2, Kind::FullNote)));
    ReceivedStore::Cursor cursor = first->cursor(recipient, certificate);
    cursor.lastNsu = 2;
    first->saveCursor(cursor);
    // Both are closed before the next opening, so what is read afterwards comes from the saved
    // data and not from a store still open.
    first.reset();
    second.reset();

    auto again = open(engine);
    QCOMPARE(again->cursor(recipient, certificate).lastNsu, qint64(2));
    QCOMPARE(again->noteXml(recipient, key), document(2, Kind::FullNote).xml);
    QCOMPARE(again->missingNsus(recipient, 2), QList<qint64>());
}

void tst_ReceivedStore::newerStoreIsRefused_data()
{
    addEngines();
}

void tst_ReceivedStore::newerStoreIsRefused()
{
    QFETCH(Engine, engine);
    {
        // The inner block closes the store before its version is changed from outside. It has
        // created the tables by then, so the update has a row to change.
        auto store = open(engine);
        QVERIFY(store->storeDocument(recipient, document(1, Kind::NoteSummary)));
    }
    if (engine == Engine::MariaDb) {
        TestDatabase::exec(QStringLiteral("UPDATE %1.store_version SET version = 99").arg(testDatabase));
    } else {
        ReceivedStore::Location sqlite = location(engine);
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(sqlite.sqliteFile);
        QVERIFY(raw.open());
        QVERIFY(QSqlQuery(raw).exec(QStringLiteral("UPDATE store_version SET version = 99")));
        raw.close();
        // Qt wants no handle left on a connection when it is removed, so raw is replaced by an
        // empty one first. The query in the update was a temporary and is already gone.
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }
    try {
        open(engine);
        QFAIL("a store of a newer version was opened");
    } catch (const Failure& failure) {
        // The message has to state the version that was found, so a Failure with some other cause
        // does not pass for this one.
        QVERIFY2(failure.message().contains(QStringLiteral("versão 99")), qPrintable(failure.message()));
    }
}

void tst_ReceivedStore::fileThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("name"); // inside the test's folder
    QTest::addColumn<QByteArray>("contents"); // what the file holds before; empty: no file
    QTest::newRow("folder missing") << QStringLiteral("nao-existe/notas.sqlite") << QByteArray();
    QTest::newRow("a folder in its place") << QStringLiteral("pasta") << QByteArray();
    // The text runs to several thousand bytes, far beyond the 100-byte header of an SQLite file,
    // so it is turned down for what it contains and not for being short.
    QTest::newRow("not a database") << QStringLiteral(
        "planilha.sqlite") << QByteArray("Isto não é um banco SQLite, é texto comum.\n").repeated(200);
}

// The failure names the file and says why in Portuguese and the driver's words; a file that is something
// else is left exactly as it was.
void tst_ReceivedStore::fileThatCannotBeOpened()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    const QString path = m_folder->filePath(name);
    // The row's name decides the preparation: "pasta" becomes a real folder where the file should
    // be. For the path inside nao-existe nothing is made, so the missing parent folder is what
    // stops the opening.
    if (name == QLatin1String("pasta"))
        QVERIFY(QDir().mkpath(path));
    if (!contents.isEmpty()) {
        // The inner block closes the file, and so writes it out in full, before the store tries to
        // open it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    ReceivedStore::Location location;
    // Just the file is set; the engine stays at the default of Location.
    location.sqliteFile = path;
    try {
        ReceivedStore store(location);
        QFAIL("the store opened");
    } catch (const Failure& failure) {
        QVERIFY2(failure.message().startsWith(
                     QStringLiteral("Não foi possível abrir o banco das notas recebidas")),
            qPrintable(failure.message()));
        QVERIFY2(failure.message().contains(path), qPrintable(failure.message()));
    }
    if (!contents.isEmpty()) {
        // Compares the whole content, so a header or a table written before the refusal would
        // show.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
    }
}

void tst_ReceivedStore::serverThatRefuses_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("driverWords");
    // An empty password in a row means keeping the right one, so each row has a single thing wrong
    // with it.
    QTest::newRow("wrong password") << QStringLiteral("Senha-Errada-9f3k") << testDatabase
                                    << QStringLiteral("Access denied");
    // The words looked for are the name itself: the message has to say which database was asked
    // for.
    QTest::newRow("no such database")
        << QString() << QStringLiteral("quelbor_nao_existe") << QStringLiteral("quelbor_nao_existe");
}

void tst_ReceivedStore::serverThatRefuses()
{
    QFETCH(QString, password);
    QFETCH(QString, database);
    QFETCH(QString, driverWords);
    ReceivedStore::Location refused = location(Engine::MariaDb);
    if (!password.isEmpty())
        refused.password = password;
    refused.database = database;
    try {
        ReceivedStore store(refused);
        QFAIL("the store opened");
    } catch (const Failure& failure) {
        const QString message = failure.message();
        // The expected text stops at the colon because the port is that of the tests' server and
        // can vary.
        QVERIFY2(message.startsWith(QStringLiteral("O servidor MariaDB das notas recebidas (127.0.0.1:")),
            qPrintable(message));
        QVERIFY2(message.contains(driverWords), qPrintable(message));
        // Holds for the wrong password in the first row and for the real one in the second. The
        // password must not be empty, since contains() is true for an empty string.
        QVERIFY2(!message.contains(refused.password), qPrintable(message));
    }
}

void tst_ReceivedStore::locationFromSettings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("socket");
    QTest::addColumn<Engine>("engine");
    QTest::newRow("nothing set: the user's data folder")
        << QString() << QString() << QString() << Engine::Sqlite;
    QTest::newRow("a file") << QStringLiteral("/srv/quelbor/recebidas.sqlite") << QString() << QString()
                            << Engine::Sqlite;
    // File and host are both set, and the host wins. In the next row a socket without a host is
    // enough to choose the server.
    QTest::newRow("a server") << QStringLiteral("/ignorado.sqlite") << QStringLiteral("db.escritorio")
                              << QString() << Engine::MariaDb;
    QTest::newRow("a socket") << QString() << QString() << QStringLiteral("/run/mysqld/mysqld.sock")
                              << Engine::MariaDb;
}

void tst_ReceivedStore::locationFromSettings()
{
    QFETCH(QString, file);
    QFETCH(QString, host);
    QFETCH(QString, socket);
    QFETCH(Engine, engine);
    // Must come before the folder is asked for: in test mode Qt returns a separate location, so
    // the removal below does not touch the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Removed so that finding the folder at the end proves that fromSettings() created it.
    QDir(dataFolder).removeRecursively();
    const Settings saved = Settings::current();
    Settings settings;
    settings.receivedStoreFile = file;
    settings.receivedStoreHost = host;
    settings.receivedStoreSocket = socket;
    settings.receivedStorePort = 3307;
    settings.receivedStoreUser = QStringLiteral("contador");
    settings.receivedStorePassword = QStringLiteral("segredo");
    Settings::setCurrent(settings);
    const ReceivedStore::Location location = ReceivedStore::Location::fromSettings();
    // Put back before the first check, because a failed QCOMPARE leaves the function at once and
    // would carry these settings into whatever runs next.
    Settings::setCurrent(saved);

    QCOMPARE(location.engine, engine);
    if (engine == Engine::MariaDb) {
        QCOMPARE(location.host, host);
        QCOMPARE(location.socket, socket);
        QCOMPARE(location.port, 3307);
        // No database name is set above, so this is the default one.
        QCOMPARE(location.database, QStringLiteral("quelbor_recebidas"));
        QCOMPARE(location.userName, QStringLiteral("contador"));
        QCOMPARE(location.password, QStringLiteral("segredo"));
    } else if (file.isEmpty()) {
        QCOMPARE(location.sqliteFile, dataFolder + QStringLiteral("/notas-recebidas.sqlite"));
        QVERIFY(QFileInfo(dataFolder).isDir());
    } else {
        // A path given in the settings is used as it stands, without being moved into the data
        // folder.
        QCOMPARE(location.sqliteFile, file);
    }
}

// Runs on QCoreApplication, so no display is needed. The include after it brings in the moc code,
// which a Q_OBJECT class defined in a .cpp file needs after its definition.
QTEST_GUILESS_MAIN(tst_ReceivedStore)
#include "tst_receivedstore.moc"
