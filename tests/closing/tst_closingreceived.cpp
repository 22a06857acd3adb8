// The month closing with the received notes: a company's own notes of January 2026 from the portal
// database, and beside them, in <MMYYYY>/Recebidas, its received notes of the month whose whole document the
// embedded store holds, each followed by its events; in the ZIP, never in the DANFE PDF. A summary alone
// and a note of another month stay out. A second run writes nothing.
#include "ClosingFixture.h"
#include "closing/MonthClosingRun.h"
#include "database/Connection.h"
#include "database/Settings.h"
#include "received/ReceivedStore.h"
#include "support/FolderTree.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace ClosingFixture;
using Output = MonthClosingSummary::Output;

namespace {

const QString recipient = QStringLiteral("11111111000191"); // padaria()'s CNPJ as the store keeps it
const QString supplier = QStringLiteral("22222222000272");

// A file that is missing or cannot be opened reads as empty, so comparing it with a document's XML
// fails at that comparison and needs no check for existence first.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the external unzip, whose -Z1 prints one entry name per line, so the tool must be on the
// PATH. If it cannot start, the output and the list are empty, and the checks for received names
// fail.
QStringList zipNames(const QString& zip)
{
    QProcess process;
    process.start(QStringLiteral("unzip"), { QStringLiteral("-Z1"), zip });
    process.waitForFinished(60000);
    QStringList names
        = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort();
    return names;
}

// The note's number is cut out of its key: in the 44-digit NF-e access key, nine digits of number
// follow the first 25 (state 2, year and month 4, CNPJ 14, model 2, series 3).
ReceivedDocument wholeNote(qint64 nsu, const QString& key, const QDate& day)
{
    ReceivedDocument document;
    document.nsu = nsu;
    document.schema = QStringLiteral("procNFe_v4.00");
    document.kind = ReceivedDocument::Kind::FullNote;
    document.key = key;
    document.issuerCnpj = supplier;
    document.issuerName = QStringLiteral("Fornecedor Ltda");
    document.number = key.mid(25, 9);
    document.value = QStringLiteral("100.00");
    // Ten o'clock UTC is seven in Brasília, still the same calendar day, so the notes of 31
    // January and 1 February fall in their own months whichever of the two clocks the day is read
    // by.
    document.issuedAt = QDateTime(day, QTime(10, 0), Qt::UTC);
    document.authorizedAt = document.issuedAt.addSecs(5);
    document.situation = ReceivedDocument::Situation::Complete;
    document.xml = xmlOf(key, QStringLiteral("Fornecedor Ltda"));
    document.received = document.xml.toBase64();
    return document;
}

// Takes everything from wholeNote() and then changes schema, kind, situation and XML, so issuer,
// value and dates are those of a note that would be closed; being a summary is what must keep it
// out.
ReceivedDocument summaryOnly(qint64 nsu, const QString& key, const QDate& day)
{
    ReceivedDocument document = wholeNote(nsu, key, day);
    document.schema = QStringLiteral("resNFe_v1.01");
    document.kind = ReceivedDocument::Kind::NoteSummary;
    document.situation = ReceivedDocument::Situation::Summary;
    document.xml = "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>"
        + key.toLatin1() + "</chNFe></resNFe>";
    return document;
}

// Carries the key of the note it cancels, which is its only tie to that note. The test looks for
// it under that same key, with -evento-1 at the end.
ReceivedDocument cancellation(qint64 nsu, const QString& key, const QDate& day)
{
    ReceivedDocument document;
    document.nsu = nsu;
    document.schema = QStringLiteral("procEventoNFe_v1.00");
    document.kind = ReceivedDocument::Kind::FullEvent;
    document.key = key;
    document.issuerCnpj = supplier;
    document.authorizedAt = QDateTime(day, QTime(18, 0), Qt::UTC);
    document.eventType = QStringLiteral("110111");
    document.eventSequence = 1;
    document.eventDescription = QStringLiteral("Cancelamento");
    document.xml = "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><chNFe>"
        + key.toLatin1() + "</chNFe><tpEvento>110111</tpEvento></procEventoNFe>";
    document.received = document.xml.toBase64();
    return document;
}

} // namespace

// Each test starts from a freshly filled portal database and a new store file holding five
// received documents; closePadaria() then runs the closing over both, and the test reads its
// summary and the folder it wrote.
class TestClosingReceived : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Settings::setCurrent(TestDatabase::appSettings());
    }

    void init()
    {
        TestDatabase::resetPortal();
        TestDatabase::exec(insertSql(linkedCompanies(), notes()));
        m_connection = std::make_unique<Connection>();
        m_connection->setParams(TestDatabase::appParams());
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        QVERIFY(QDir().mkpath(target()));
        ReceivedStore::Location location;
        location.sqliteFile = m_folder->filePath(QStringLiteral("recebidas.sqlite"));
        m_store = std::make_unique<ReceivedStore>(location);
        // Two notes of January must come in, one of them on the month's last day; 503 is in the
        // month but only a summary, and 504 is whole but dated the first day after it.
        m_kept = keyOf(supplier, 1, 501, QDate(2026, 1, 10));
        m_cancelled = keyOf(supplier, 1, 502, QDate(2026, 1, 31));
        m_summary = keyOf(supplier, 1, 503, QDate(2026, 1, 20));
        m_february = keyOf(supplier, 1, 504, QDate(2026, 2, 1));
        m_store->storeDocument(recipient, wholeNote(1, m_kept, QDate(2026, 1, 10)));
        m_store->storeDocument(recipient, wholeNote(2, m_cancelled, QDate(2026, 1, 31)));
        // The cancellation is dated 1 February, yet it must be filed with the January note it
        // belongs to: an event goes by its note's month, not by its own day.
        m_store->storeDocument(recipient, cancellation(3, m_cancelled, QDate(2026, 2, 1)));
        m_store->storeDocument(recipient, summaryOnly(4, m_summary, QDate(2026, 1, 20)));
        m_store->storeDocument(recipient, wholeNote(5, m_february, QDate(2026, 2, 1)));
    }

    void cleanup()
    {
        // The store goes before the folder, because its SQLite file lies inside the temporary
        // directory that is removed last.
        m_store.reset();
        m_connection.reset();
        m_folder.reset();
    }

    void receivedBesideTheOwnNotes()
    {
        const MonthClosingSummary::Company first = closePadaria();
        QCOMPARE(first.status, MonthClosingSummary::Status::Done);
        // Notes and events are counted apart: two notes and one event make the three files
        // expected in Recebidas below.
        QCOMPARE(first.receivedNotes, std::optional<int>(2));
        QCOMPARE(first.receivedEvents, 1);

        const QString monthFolder
            = target() + QLatin1Char('/') + padaria().folder + QStringLiteral("/012026/");
        QCOMPARE(readAll(monthFolder + QStringLiteral("Recebidas/") + m_kept + QStringLiteral("-Nfe.xml")),
            xmlOf(m_kept, QStringLiteral("Fornecedor Ltda")));
        QCOMPARE(
            readAll(monthFolder + QStringLiteral("Recebidas/") + m_cancelled + QStringLiteral("-Nfe.xml")),
            xmlOf(m_cancelled, QStringLiteral("Fornecedor Ltda")));
        QVERIFY(readAll(
            monthFolder + QStringLiteral("Recebidas/") + m_cancelled + QStringLiteral("-evento-1.xml"))
                    .contains("110111"));
        QStringList received
            = QDir(monthFolder + QStringLiteral("Recebidas")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(received.size(), 3); // neither the summary nor February's note

        const QStringList inZip = zipNames(target() + QLatin1Char('/') + padaria().folder + QLatin1Char('/')
            + padaria().folder + QStringLiteral("-012026.zip"));
        for (const QString& name : std::as_const(received))
            QVERIFY2(inZip.contains(QStringLiteral("Recebidas/") + name), qPrintable(name));
        // The written count takes in the received files along with the company's own, and the ZIP
        // holds exactly that many entries. An entry for anything else would break the equality.
        QCOMPARE(inZip.size(), first.written);

        // The same month again: nothing new, the ZIP left as it is.
        const MonthClosingSummary::Company again = closePadaria();
        QCOMPARE(again.written, 0);
        QCOMPARE(again.zip, Output::Unchanged);
        QCOMPARE(again.receivedNotes, std::optional<int>(2));
    }

    void withoutTheOptionNothingReceived()
    {
        // The store is handed to the run here too, so the option alone decides. No value, as
        // opposed to 0, means that received notes were not asked for.
        const MonthClosingSummary::Company line = closePadaria(false);
        QCOMPARE(line.receivedNotes, std::nullopt);
        QVERIFY(!QFileInfo::exists(
            target() + QLatin1Char('/') + padaria().folder + QStringLiteral("/012026/Recebidas")));
    }

private:
    QString target() const { return m_folder->filePath(QStringLiteral("fechamento")); }

    // The run borrows the connection and the store, which the test keeps until cleanup(). Should
    // the summary list no company, value(0) gives a default one instead of reading past the end.
    MonthClosingSummary::Company closePadaria(bool received = true)
    {
        MonthClosingRun::Options options;
        options.zip = true;
        options.received = received;
        MonthClosingRun run(*m_connection, target(), month, options);
        run.setReceivedStore(m_store.get());
        const MonthClosingSummary summary = run.run({ { padaria().cnpj, padaria().name } });
        return summary.companies.value(0);
    }

    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ReceivedStore> m_store;
    QString m_kept;
    QString m_cancelled;
    QString m_summary;
    QString m_february;
};

QTEST_MAIN(TestClosingReceived)
#include "tst_closingreceived.moc"
