// The month's taxes read from where the notes are: a company's authorised notes of January 2026 from the
// portal database in its fifteen-day windows (the first and last day, the windows' boundary; the months
// around it, a cancelled note, one without XML and one unreadable), and its received notes from the store
// of received notes on SQLite (a whole note, a summary, a cancelled one), each source alone and both. A
// cancel after the first note keeps what was read; a line that breaks fails the run, not the next.
#include "TaxNoteXml.h"
#include "database/Connection.h"
#include "database/DbError.h"
#include "database/Settings.h"
#include "received/ReceivedStore.h"
#include "support/ServerRelay.h"
#include "support/TestDatabase.h"
#include "taxes/MonthTaxAnalysis.h"

#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

using namespace TaxNoteXml;

namespace {

// The punctuated form goes into the CNPJ column and into run(), while the store of received notes
// and the notes' keys take the digits alone. The received tests therefore depend on the analysis
// matching one form to the other.
const QString company = QStringLiteral("11.111.111/0001-91"); // as the register writes it
const QString companyDigits = QStringLiteral("11111111000191");
const QString supplier = QStringLiteral("22222222000272");
const QDate january(2026, 1, 1);

// Makes an SQL string literal for a server that reads the backslash as an escape character:
// backslashes and apostrophes are doubled, then the whole is wrapped in apostrophes, so d'Oeste
// becomes 'd''Oeste'.
QString quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// The key is worked out from issuer, number and day, so two calls with the same arguments describe
// the same note. The item comes back without vICMS, which tenTimes must fill in.
Note saleOf(const QString& issuer, qint64 number, const QDate& day, const QString& vProd)
{
    Note note;
    note.issuerCnpj = issuer;
    note.number = QString::number(number);
    note.day = day;
    note.key = keyOf(issuer, number, day);
    Item sold = item(vProd, QStringLiteral("18.00"), sumOf({}));
    sold.vICMS = QString(); // filled below from the value
    note.items = { sold };
    return note;
}

// 10,00 at 18%: ICMS 1,80, IBS UF 0,01, CBS 0,09; every note of the test is one such item times n.
Note tenTimes(const QString& issuer, qint64 number, const QDate& day, int n)
{
    Note note = saleOf(issuer, number, day, QString::number(n * 10) + QStringLiteral(".00"));
    // A reference, so the lines below change the item inside the note that is returned; a copy
    // would leave it without ICMS and without its reform group.
    Item& sold = note.items[0];
    // The taxes are added up n times rather than worked out from a rate, which keeps them exact: n
    // = 5 gives vProd 50.00, ICMS 9.00, IBS UF 0.05 and CBS 0.45.
    sold.vICMS = sumOf(QStringList(n, QStringLiteral("1.80")));
    sold.reform = reform(sold.vProd, sumOf(QStringList(n, QStringLiteral("0.01"))), QStringLiteral("0.00"),
        sumOf(QStringList(n, QStringLiteral("0.09"))));
    return note;
}

// Builds the insert for one issued note. VALOR is '0,00' in every row, so the totals the tests
// expect can come only from the XML. Without an XML the column gets a bare NULL, not a quoted
// text.
QString rowSql(
    const Note& note, const QString& status, const QString& hour, const std::optional<QByteArray>& xml)
{
    // One arg() call with all seven values replaces the markers in a single pass, so a percent
    // sign inside a value is not taken for a marker. %1 to %3 and %7 arrive as finished literals;
    // the date, hour and number get their apostrophes here.
    return QStringLiteral(
        "insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, "
        "RECIBO, XML) values (%1, %2, '0,00', %3, '%4', '%5', '1', '%6', '1', %7)")
        .arg(quoted(company), quoted(note.key), quoted(status), note.day.toString(Qt::ISODate), hour,
            note.number, xml ? TestDatabase::hexLiteral(*xml) : QStringLiteral("NULL"));
}

// Builds what the store keeps for a supplier's note. The kind decides three things together: the
// schema, the situation and the XML, which is the whole note for FullNote and otherwise a summary
// holding just the key. The note needs at least one item, since its vProd becomes the document's
// value, and should be issued by the supplier, whose CNPJ is written whatever the note says.
ReceivedDocument receivedOf(qint64 nsu, const Note& note, ReceivedDocument::Kind kind)
{
    ReceivedDocument document;
    document.nsu = nsu;
    document.kind = kind;
    document.schema = kind == ReceivedDocument::Kind::FullNote ? QStringLiteral("procNFe_v4.00")
                                                               : QStringLiteral("resNFe_v1.01");
    document.key = note.key;
    document.issuerCnpj = supplier;
    document.issuerName = note.issuerName;
    document.number = note.number;
    document.value = note.items.constFirst().vProd;
    document.issuedAt = QDateTime(note.day, QTime(13, 0), Qt::UTC);
    document.authorizedAt = document.issuedAt.addSecs(5);
    document.situation = kind == ReceivedDocument::Kind::FullNote ? ReceivedDocument::Situation::Complete
                                                                  : ReceivedDocument::Situation::Summary;
    document.xml = kind == ReceivedDocument::Kind::FullNote
        ? xmlOf(note)
        : "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" + note.key.toLatin1()
            + "</chNFe></resNFe>";
    document.received = document.xml.toBase64();
    return document;
}

// The event is tied to its note by the key alone and carries no amounts. It is authorised at
// 18:00, after the 13:00:05 that receivedOf gives the note, so the two stay in a believable order.
ReceivedDocument cancellationOf(qint64 nsu, const Note& note)
{
    ReceivedDocument document;
    document.nsu = nsu;
    document.schema = QStringLiteral("procEventoNFe_v1.00");
    document.kind = ReceivedDocument::Kind::FullEvent;
    document.key = note.key;
    document.issuerCnpj = supplier;
    document.authorizedAt = QDateTime(note.day, QTime(18, 0), Qt::UTC);
    document.eventType = QStringLiteral("110111");
    document.eventSequence = 1;
    document.eventDescription = QStringLiteral("Cancelamento");
    document.xml = "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><chNFe>"
        + note.key.toLatin1() + "</chNFe><tpEvento>110111</tpEvento></procEventoNFe>";
    document.received = document.xml.toBase64();
    return document;
}

// Keeps the order of taxes.notes, so comparing with a list checks the sorting as well as which
// notes are there.
QStringList numbersOf(const MonthTaxes& taxes)
{
    QStringList numbers;
    for (const TaxNote& note : taxes.notes)
        numbers << note.number;
    return numbers;
}

// Keeps order and repeats, so two unreadable notes must show up as two entries.
QList<TaxCheck::Kind> kindsOf(const MonthTaxes& taxes)
{
    QList<TaxCheck::Kind> kinds;
    for (const TaxCheck& check : taxes.checks)
        kinds << check.kind;
    return kinds;
}

} // namespace

// Every test starts from the same month: init fills the portal table and a new SQLite store, the
// test runs its own MonthTaxAnalysis over the two, and cleanup drops them. The expected numbers
// and sums in the tests follow from the rows init writes, so a change there has to be carried into
// them.
class TestMonthTaxAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        Settings::setCurrent(TestDatabase::appSettings());
    }

    // Runs before each test function. The portal is emptied first, otherwise the rows of the
    // previous test would be counted again.
    void init()
    {
        TestDatabase::resetPortal();
        QStringList rows;
        // Issued: 1 on the first day, 2 on the 15th (the first window's last), 3 on the 16th, 4 on the
        // 31st; 5 cancelled; 6 without XML; 7 unreadable; December's and February's around them.
        rows << rowSql(tenTimes(companyDigits, 1, QDate(2026, 1, 1), 1), QStringLiteral("APROVADA"),
            QStringLiteral("00:00:00"), xmlOf(tenTimes(companyDigits, 1, QDate(2026, 1, 1), 1)));
        // The hour is the last second of the day, so a window whose upper bound stopped at
        // midnight of the 15th or the 31st would lose notes 2 and 4. Note 1 at 00:00:00 tries the
        // lower bound in the same way.
        for (const auto& [number, day, n] :
            { std::tuple(2, 15, 2), std::tuple(3, 16, 3), std::tuple(4, 31, 4) }) {
            const Note note = tenTimes(companyDigits, number, QDate(2026, 1, day), n);
            rows << rowSql(note, QStringLiteral("APROVADA"), QStringLiteral("23:59:59"), xmlOf(note));
        }
        // Notes that must stay out are made with n = 100, that is 1000.00 each, so one that
        // slipped in would be plain to see against the expected total of 100.00.
        const Note cancelled = tenTimes(companyDigits, 5, QDate(2026, 1, 10), 100);
        rows << rowSql(cancelled, QStringLiteral("CANCELADA"), QStringLiteral("10:00:00"), xmlOf(cancelled));
        rows << rowSql(tenTimes(companyDigits, 6, QDate(2026, 1, 11), 100), QStringLiteral("APROVADA"),
            QStringLiteral("10:00:00"), std::nullopt);
        // The XML is present but its tags are never closed, which is a different road to
        // Unreadable from the NULL of note 6.
        rows << rowSql(tenTimes(companyDigits, 7, QDate(2026, 1, 12), 100), QStringLiteral("APROVADA"),
            QStringLiteral("10:00:00"), QByteArray("<nfeProc><NFe>"));
        // The days touch the month on both sides. Both notes are number 8, so either of them would
        // show as an 8 in the list of numbers.
        for (const QDate& day : { QDate(2025, 12, 31), QDate(2026, 2, 1) }) {
            const Note outside = tenTimes(companyDigits, 8, day, 100);
            rows << rowSql(outside, QStringLiteral("APROVADA"), QStringLiteral("12:00:00"), xmlOf(outside));
        }
        TestDatabase::exec(rows.join(QStringLiteral(";\n")));

        // A new connection for each test, because one test cuts the session and another points the
        // parameters at a relay.
        m_connection = std::make_unique<Connection>();
        m_connection->setParams(TestDatabase::appParams());
        // The store's file lives in a folder of its own, so received notes do not carry over from
        // one test to the next.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        ReceivedStore::Location location;
        location.sqliteFile = m_folder->filePath(QStringLiteral("recebidas.sqlite"));
        m_store = std::make_unique<ReceivedStore>(location);
        // Received: 501 whole (five times), 502 a summary only, 503 whole but cancelled, 504 of February.
        Note whole = tenTimes(supplier, 501, QDate(2026, 1, 20), 5);
        // Name and recipient are set before receivedOf is called, since it writes the XML from the
        // note as it stands at that moment.
        whole.issuerName = QStringLiteral("Fornecedor Ltda");
        whole.recipientCnpj = companyDigits;
        m_store->storeDocument(companyDigits, receivedOf(1, whole, ReceivedDocument::Kind::FullNote));
        // The summary has no items, hence no taxes to add. The tests expect 502 neither among the
        // notes nor among the checks.
        m_store->storeDocument(companyDigits,
            receivedOf(
                2, tenTimes(supplier, 502, QDate(2026, 1, 21), 100), ReceivedDocument::Kind::NoteSummary));
        const Note cancelledReceived = tenTimes(supplier, 503, QDate(2026, 1, 22), 100);
        // 503 goes in as a complete note; it is the event stored next, under the same key, that
        // makes it cancelled.
        m_store->storeDocument(
            companyDigits, receivedOf(3, cancelledReceived, ReceivedDocument::Kind::FullNote));
        m_store->storeDocument(companyDigits, cancellationOf(4, cancelledReceived));
        m_store->storeDocument(companyDigits,
            receivedOf(5, tenTimes(supplier, 504, QDate(2026, 2, 2), 100), ReceivedDocument::Kind::FullNote));
    }

    // The store goes before the folder, because QTemporaryDir deletes its directory when destroyed
    // and the SQLite file should be closed by then. QtTest calls this after a failed test too.
    void cleanup()
    {
        m_store.reset();
        m_connection.reset();
        m_folder.reset();
    }

    void issuedNotesOfTheMonth()
    {
        MonthTaxAnalysis analysis(*m_connection, m_store.get());
        int progressed = 0;
        analysis.setProgress([&progressed](int read) { progressed = read; });
        const MonthTaxes taxes = analysis.run(company, january, MonthTaxAnalysis::Source::Issued);
        QCOMPARE(numbersOf(taxes), QStringList({ "1", "2", "3", "4" }));
        // The callback keeps the last count it was given. Seven is the four good notes plus the
        // cancelled one and the two unreadable ones, so progress counts notes read and not notes
        // accepted; those of December and February are not in it.
        QCOMPARE(progressed, 7);
        QVERIFY(!taxes.cancelled);
        // 10 + 20 + 30 + 40 = 100.00, ten times the basic item, so ICMS is 18.00, IBS UF 0.10 and
        // CBS 0.90.
        QCOMPARE(taxes.wholeMonth.vProd.toFixed(2), QStringLiteral("100.00"));
        QCOMPARE(taxes.wholeMonth.vICMS.toFixed(2), QStringLiteral("18.00"));
        QCOMPARE(taxes.wholeMonth.vIBSUF.toFixed(2), QStringLiteral("0.10"));
        QCOMPARE(taxes.wholeMonth.vCBS.toFixed(2), QStringLiteral("0.90"));
        // A cancelled note leaves two traces, this count and a check, but no amounts. An
        // unreadable one leaves just its check.
        QCOMPARE(taxes.cancelledLeftOut, 1);
        QCOMPARE(kindsOf(taxes),
            QList<TaxCheck::Kind>({ TaxCheck::Kind::CancelledLeftOut, TaxCheck::Kind::Unreadable,
                TaxCheck::Kind::Unreadable }));
        QCOMPARE(taxes.checks.at(1).number, QStringLiteral("6"));
        QCOMPARE(taxes.checks.at(2).number, QStringLiteral("7"));
        for (const TaxNote& note : taxes.notes) {
            QCOMPARE(note.side, TaxNote::Side::Issued);
            // The notes here do not set a recipient, so the expected CNPJ is the one the
            // TaxNoteXml helpers put in.
            QCOMPARE(note.counterpartCnpj, QStringLiteral("99888777000161"));
        }
    }

    void receivedNotesOfTheMonth()
    {
        MonthTaxAnalysis analysis(*m_connection, m_store.get());
        const MonthTaxes taxes = analysis.run(company, january, MonthTaxAnalysis::Source::Received);
        QCOMPARE(numbersOf(taxes), QStringList({ "501" }));
        const TaxNote& note = taxes.notes.constFirst();
        QCOMPARE(note.side, TaxNote::Side::Received);
        // For a received note the counterpart is the issuer, where for an issued one it is the
        // recipient.
        QCOMPARE(note.counterpartCnpj, supplier);
        QCOMPARE(note.counterpartName, QStringLiteral("Fornecedor Ltda"));
        // Five times the basic item: 5 × 10.00 = 50.00 and 5 × 0.09 = 0.45.
        QCOMPARE(taxes.wholeMonth.vProd.toFixed(2), QStringLiteral("50.00"));
        QCOMPARE(taxes.wholeMonth.vCBS.toFixed(2), QStringLiteral("0.45"));
        QCOMPARE(kindsOf(taxes), QList<TaxCheck::Kind>({ TaxCheck::Kind::CancelledLeftOut }));
        QCOMPARE(taxes.checks.constFirst().number, QStringLiteral("503"));
    }

    void bothInDateOrder()
    {
        MonthTaxAnalysis analysis(*m_connection, m_store.get());
        const MonthTaxes taxes = analysis.run(company, january, MonthTaxAnalysis::Source::Both);
        // 501 is of the 20th, so it falls between 3 (the 16th) and 4 (the 31st): the two sources
        // are merged by date, not set one after the other.
        QCOMPARE(numbersOf(taxes), QStringList({ "1", "2", "3", "501", "4" }));
        QCOMPARE(taxes.wholeMonth.vProd.toFixed(2), QStringLiteral("150.00"));
        QCOMPARE(taxes.wholeMonth.notes, 5);
        QCOMPARE(taxes.cancelledLeftOut, 2);
        // An item's note field is the index of its note in taxes.notes. As every note here has one
        // item, item 3 must point at note 3, which is 501; indexes left from before the merge
        // would point elsewhere.
        QCOMPARE(taxes.items.at(3).note, 3);
        QCOMPARE(taxes.items.at(3).vProd.toFixed(2), QStringLiteral("50.00"));

        // Without a store only the issued notes are there.
        MonthTaxAnalysis issuedOnly(*m_connection, nullptr);
        QCOMPARE(numbersOf(issuedOnly.run(company, january, MonthTaxAnalysis::Source::Both)),
            QStringList({ "1", "2", "3", "4" }));
    }

    // The cancel comes from inside the progress callback, while run() is still reading. The note
    // just reported is kept, and the received source adds nothing, although Both was asked for.
    void cancelKeepsWhatWasRead()
    {
        MonthTaxAnalysis analysis(*m_connection, m_store.get());
        analysis.setProgress([&analysis](int read) {
            if (read == 1)
                analysis.cancel();
        });
        const MonthTaxes taxes = analysis.run(company, january, MonthTaxAnalysis::Source::Both);
        QVERIFY(taxes.cancelled);
        QCOMPARE(numbersOf(taxes), QStringList({ "1" }));
        QCOMPARE(taxes.wholeMonth.vProd.toFixed(2), QStringLiteral("10.00"));

        // The session was cut; the next run opens another and reads the whole month.
        analysis.setProgress({});
        // With the callback still set, this run would cancel itself at its first note too. That it
        // reads four notes also shows that a cancel does not outlast the run it stopped.
        QCOMPARE(analysis.run(company, january, MonthTaxAnalysis::Source::Issued).notes.size(), 4);
    }

    // The line to the server breaks after the first note: the failure comes through with the client
    // library's words, and the next run, on a new session, reads the whole month.
    void lineBreaksMidMonth()
    {
        ConnectionParams params = TestDatabase::appParams();
        ServerRelay line;
        QVERIFY(line.start(params.port));
        // The relay can cut only what passes through it, so the port becomes the relay's and the
        // local socket is cleared, to keep the client from going around it.
        params.port = line.port();
        params.socket.clear();
        m_connection->setParams(params);
        MonthTaxAnalysis analysis(*m_connection, nullptr);
        analysis.setProgress([&line](int read) {
            if (read == 1)
                line.breakLine();
        });
        // Unlike a cancel, a broken line returns no partial month: the exception is the result.
        QVERIFY_THROWS_EXCEPTION(DbError, analysis.run(company, january, MonthTaxAnalysis::Source::Issued));
        analysis.setProgress({});
        // The parameters still name the relay, so this run also needs the relay to take a new
        // connection after breakLine().
        QCOMPARE(numbersOf(analysis.run(company, january, MonthTaxAnalysis::Source::Issued)),
            QStringList({ "1", "2", "3", "4" }));
    }

private:
    // Members are destroyed in reverse order, so the store goes before the folder even where
    // cleanup has not run.
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ReceivedStore> m_store;
};

QTEST_MAIN(TestMonthTaxAnalysis)
#include "tst_monthtaxanalysis.moc"
