/*
 * Feeds ReceivedDocumentReader packed samples and checks the ReceivedDocument it returns. Two
 * tables drive it: one of documents that must be read, one of documents that must come back as
 * Unreadable with a reason. Most rows start from a sample file and alter one fragment, then the
 * test packs the XML with docZip and hands it over with a schema name and the CNPJ or CPF that
 * asks. In both outcomes the received text, the NSU and the schema must survive, so that nothing
 * delivered is lost.
 */
#include "received/ReceivedDocumentReader.h"
#include "received/ReceivedFixture.h"

#include <QTest>

using Kind = ReceivedDocument::Kind;
using Situation = ReceivedDocument::Situation;

// Qt Test keeps table cells as QVariant, so addColumn needs both enums known to the meta-type
// system.
Q_DECLARE_METATYPE(ReceivedDocument::Kind)
Q_DECLARE_METATYPE(ReceivedDocument::Situation)

namespace {

// The key carries the number the notes are expected to show: its digits 26 to 34 are 000001234,
// read as "1234".
const QString key = QStringLiteral("35261211222333000181550010000012341000012345");
const QString recipient = QStringLiteral("44555666000199");

// Replaces each occurrence of the fragment in a copy of the sample. When the fragment is not found
// the sample comes back unaltered, with no error, so the fragments here must match the spelling of
// the sample files.
QByteArray changed(const QString& file, const QByteArray& from, const QByteArray& to)
{
    return ReceivedFixture::file(file).replace(from, to);
}

} // namespace

class ReceivedDocumentReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void readsEachKind_data();
    void readsEachKind();
    void keepsWhatItCannotRead_data();
    void keepsWhatItCannotRead();
    void keepsTextThatIsNotDecoded();
};

// Columns that do not apply to a kind hold an empty text or 0, and the test compares those as
// well: a note must have no event type, and an event no number or value.
void ReceivedDocumentReaderTest::readsEachKind_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("asking");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("issuedAt");
    QTest::addColumn<QString>("authorizedAt");
    QTest::addColumn<QString>("eventType");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<QString>("description");

    const QString resNFe = QStringLiteral("resnfe.xml");
    const QString nfeProc = QStringLiteral("nfeproc.xml");
    // Expected times are in UTC, since the test converts what was read before comparing; the
    // offset written in the sample does not matter.
    const QString issued = QStringLiteral("2026-12-10T12:30:00Z");
    const QString authorized = QStringLiteral("2026-12-10T12:31:05Z");
    QTest::newRow("resNFe authorised") << "resNFe_v1.01" << ReceivedFixture::file(resNFe) << recipient
                                       << Kind::NoteSummary << Situation::Summary << "1234"
                                       << "1500.10" << issued << authorized << QString() << 0 << QString();
    // The cSitNFe of a summary decides its situation: 1 gives Summary, 2 Denied and 3 Cancelled.
    // The kind stays NoteSummary.
    QTest::newRow("resNFe denied") << "resNFe_v1.01" << changed(resNFe, "<cSitNFe>1<", "<cSitNFe>2<")
                                   << recipient << Kind::NoteSummary << Situation::Denied << "1234"
                                   << "1500.10" << issued << authorized << QString() << 0 << QString();
    QTest::newRow("resNFe cancelled") << "resNFe_v1.01" << changed(resNFe, "<cSitNFe>1<", "<cSitNFe>3<")
                                      << recipient << Kind::NoteSummary << Situation::Cancelled << "1234"
                                      << "1500.10" << issued << authorized << QString() << 0 << QString();
    // The value stays text from end to end. Turned into a number and back, 1500.10 could lose its
    // last zero.
    QTest::newRow("resNFe value with many places kept as written")
        << "resNFe_v1.01" << changed(resNFe, "<vNF>1500.10<", "<vNF>9999999999999.99<") << recipient
        << Kind::NoteSummary << Situation::Summary << "1234"
        << "9999999999999.99" << issued << authorized << QString() << 0 << QString();
    QTest::newRow("nfeProc to the recipient")
        << "procNFe_v4.00" << ReceivedFixture::file(nfeProc) << recipient << Kind::FullNote
        << Situation::Complete << "1234"
        << "1500.10" << issued << authorized << QString() << 0 << QString();
    // A note need not be addressed to whoever asks: being listed in autXML is enough, by a CNPJ of
    // 14 digits here or a CPF of 11 in the next row.
    QTest::newRow("nfeProc to a CNPJ of autXML")
        << "procNFe_v4.00" << ReceivedFixture::file(nfeProc) << "77888999000155" << Kind::FullNote
        << Situation::Complete << "1234"
        << "1500.10" << issued << authorized << QString() << 0 << QString();
    QTest::newRow("nfeProc to a CPF of autXML")
        << "procNFe_v4.00" << ReceivedFixture::file(nfeProc) << "12345678909" << Kind::FullNote
        << Situation::Complete << "1234"
        << "1500.10" << issued << authorized << QString() << 0 << QString();
    // 150 counts as an authorisation just as 100 does, so the note is Complete.
    QTest::newRow("nfeProc authorised late (150)")
        << "procNFe_v4.00" << changed(nfeProc, "<cStat>100<", "<cStat>150<") << recipient << Kind::FullNote
        << Situation::Complete << "1234"
        << "1500.10" << issued << authorized << QString() << 0 << QString();
    // For a whole note the situation comes from the cStat of the protocol. A denied one is still a
    // FullNote, with its number, value and dates read.
    QTest::newRow("nfeProc denied (302)") << "procNFe_v4.00" << changed(nfeProc, "<cStat>100<", "<cStat>302<")
                                          << recipient << Kind::FullNote << Situation::Denied << "1234"
                                          << "1500.10" << issued << authorized << QString() << 0 << QString();
    QTest::newRow("nfeProc denied (110)") << "procNFe_v4.00" << changed(nfeProc, "<cStat>100<", "<cStat>110<")
                                          << recipient << Kind::FullNote << Situation::Denied << "1234"
                                          << "1500.10" << issued << authorized << QString() << 0 << QString();
    // Events have no situation of their own and no date of issue; their one date goes into
    // authorizedAt.
    QTest::newRow("resEvento") << "resEvento_v1.01" << ReceivedFixture::file(QStringLiteral("resevento.xml"))
                               << recipient << Kind::EventSummary << Situation::None << QString() << QString()
                               << QString() << "2026-12-11T11:00:04Z"
                               << "110111" << 1 << "Cancelamento";
    QTest::newRow("procEventoNFe") << "procEventoNFe_v1.00"
                                   << ReceivedFixture::file(QStringLiteral("proceventonfe.xml")) << recipient
                                   << Kind::FullEvent << Situation::None << QString() << QString()
                                   << QString() << "2026-12-11T11:00:04Z"
                                   << "110111" << 1 << "Cancelamento";
}

// One body for the readable kinds. An empty problem is checked first, so a document that could not
// be read fails with its reason shown instead of a mismatch further down.
void ReceivedDocumentReaderTest::readsEachKind()
{
    QFETCH(QString, schema);
    QFETCH(QByteArray, xml);
    QFETCH(QString, asking);
    const QByteArray text = ReceivedFixture::docZip(xml);
    const ReceivedDocument document = ReceivedDocumentReader::read(52, schema, text, asking);
    QCOMPARE(document.problem, QString());
    QTEST(document.kind, "kind");
    QCOMPARE(document.nsu, qint64(52));
    QCOMPARE(document.schema, schema);
    QCOMPARE(document.key, key);
    QTEST(document.situation, "situation");
    QTEST(document.number, "number");
    QTEST(document.value, "value");
    // An invalid date turns into an empty text, which is how the event rows expect issuedAt to be
    // missing.
    QTEST(document.issuedAt.toUTC().toString(Qt::ISODate), "issuedAt");
    QTEST(document.authorizedAt.toUTC().toString(Qt::ISODate), "authorizedAt");
    QTEST(document.eventType, "eventType");
    QTEST(document.eventSequence, "sequence");
    QTEST(document.eventDescription, "description");
    // The issuer is checked for notes alone; the rows for events leave it open.
    if (document.kind == Kind::NoteSummary || document.kind == Kind::FullNote) {
        QCOMPARE(document.issuerCnpj, QStringLiteral("11222333000181"));
        QCOMPARE(document.issuerName, QStringLiteral("Fornecedora de Ensaio Ltda"));
    }
    // The packed text and the unpacked XML are both kept byte for byte, whatever was read out of
    // them.
    QCOMPARE(document.received, text);
    QCOMPARE(document.xml, xml);
}

// The problem column holds only a fragment of the expected message. keptKey tells how far the
// reading got: the key is kept when the fault lies elsewhere, and empty when the document failed
// before a valid key was found.
void ReceivedDocumentReaderTest::keepsWhatItCannotRead_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("asking");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("keptKey");

    const QString resNFe = QStringLiteral("resnfe.xml");
    const QString nfeProc = QStringLiteral("nfeproc.xml");
    QTest::newRow("whole note for another CNPJ")
        << "procNFe_v4.00" << ReceivedFixture::file(nfeProc) << "99888777000166"
        << "destinada a outro CNPJ" << key;
    // Being the issuer does not make the CNPJ a recipient, although it does appear in the note.
    QTest::newRow("whole note naming the CNPJ only as issuer")
        << "procNFe_v4.00" << ReceivedFixture::file(nfeProc) << "11222333000181"
        << "destinada a outro CNPJ" << key;
    // 204 is neither among the authorising codes nor the denying ones, so no situation is guessed
    // from it. The key was already found and is kept.
    QTest::newRow("protocol neither authorising nor denying")
        << "procNFe_v4.00" << changed(nfeProc, "<cStat>100<", "<cStat>204<") << recipient << "situação 204"
        << key;
    QTest::newRow("unknown schema") << "resCTe_v1.00" << ReceivedFixture::file(resNFe) << recipient
                                    << "esquema \"resCTe_v1.00\"" << QString();
    QTest::newRow("no schema") << QString() << ReceivedFixture::file(resNFe) << recipient << "não é conhecido"
                               << QString();
    // The schema name given with the document must agree with its root element. The message names
    // the root that was found.
    QTest::newRow("schema of another root")
        << "resEvento_v1.01" << ReceivedFixture::file(resNFe) << recipient << "é um resNFe" << QString();
    QTest::newRow("root outside the NF-e namespace")
        << "resNFe_v1.01" << changed(resNFe, "xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "") << recipient
        << "namespace da NF-e" << QString();
    QTest::newRow("not XML") << "resNFe_v1.01" << QByteArray("isto não é um XML") << recipient
                             << "não é um XML bem formado" << QString();
    // Nothing is read out of a note's items, yet a fault among them still makes the note unreadable.
    QTest::newRow("whole note broken inside an item")
        << "procNFe_v4.00" << changed(nfeProc, "</prod></det>", "</prdo></det>") << recipient
        << "não é um XML bem formado" << QString();
    // The first 200 bytes end before the root is closed; the message must tell the line of the
    // fault.
    QTest::newRow("cut in the middle")
        << "resNFe_v1.01" << ReceivedFixture::file(resNFe).left(200) << recipient << "linha" << QString();
    // This XML is well formed and the entity is never used, yet the mere presence of a DOCTYPE is
    // enough to refuse it.
    QTest::newRow("DOCTYPE") << "resNFe_v1.01"
                             << changed(resNFe, "<resNFe",
                                    "<!DOCTYPE resNFe [<!ENTITY x \"Fornecedora\">]>\n<resNFe")
                             << recipient << "DOCTYPE" << QString();
    // The byte E1 is "á" in Latin-1, but followed by a plain "i" it is no valid UTF-8 sequence.
    QTest::newRow("not UTF-8") << "resNFe_v1.01" << changed(resNFe, "Ensaio", "Ens\xe1io") << recipient
                               << "UTF-8" << QString();
    // The letter takes the place of two digits, so the key is wrong in both its characters and its
    // length.
    QTest::newRow("summary without key") << "resNFe_v1.01" << changed(resNFe, "<chNFe>35", "<chNFe>x")
                                         << recipient << "chave de acesso" << QString();
    QTest::newRow("key of 43 characters")
        << "resNFe_v1.01" << changed(resNFe, "12345</chNFe>", "1234</chNFe>") << recipient
        << "chave de acesso" << QString();
    QTest::newRow("summary of unknown situation")
        << "resNFe_v1.01" << changed(resNFe, "<cSitNFe>1<", "<cSitNFe>9<") << recipient << "\"9\"" << key;
    QTest::newRow("summary without date of issue")
        << "resNFe_v1.01" << changed(resNFe, "<dhEmi>2026", "<dhEmi>ontem") << recipient << "dhEmi" << key;
    // The key stands in two places of a whole note, and both are spoiled: the Id loses its NFe
    // prefix and chNFe drops from 44 digits to 41. Spoiling one alone would leave a good key in
    // the other.
    QTest::newRow("whole note without key")
        << "procNFe_v4.00"
        << changed(nfeProc, "Id=\"NFe3526", "Id=\"X3526").replace("<chNFe>3526", "<chNFe>3") << recipient
        << "chave de acesso" << QString();
    QTest::newRow("event without sequence")
        << "resEvento_v1.01" << changed(QStringLiteral("resevento.xml"), "<nSeqEvento>1<", "<nSeqEvento>um<")
        << recipient << "nSeqEvento" << key;
    // The fragment runs on to verEvento so that it matches only a tpEvento with these neighbours.
    QTest::newRow("event of a type not of six digits")
        << "procEventoNFe_v1.00"
        << changed(QStringLiteral("proceventonfe.xml"),
               "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>",
               "<tpEvento>1101</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>")
        << recipient << "tpEvento" << key;
}

// A document that cannot be read is returned, not thrown: the caller gets the kind Unreadable, the
// reason, and the whole of what arrived.
void ReceivedDocumentReaderTest::keepsWhatItCannotRead()
{
    QFETCH(QString, schema);
    QFETCH(QByteArray, xml);
    QFETCH(QString, asking);
    QFETCH(QString, problem);
    const QByteArray text = ReceivedFixture::docZip(xml);
    const ReceivedDocument document = ReceivedDocumentReader::read(7, schema, text, asking);
    QCOMPARE(document.kind, Kind::Unreadable);
    QVERIFY2(document.problem.contains(problem), qPrintable(document.problem));
    QCOMPARE(document.nsu, qint64(7));
    QCOMPARE(document.schema, schema);
    QCOMPARE(document.received, text);
    QCOMPARE(document.xml, xml);
    QTEST(document.key, "keptKey");
    QCOMPARE(document.situation, Situation::None);
    // No half-read note: these stay empty even where the fault came late, as with the summary of
    // situation 9, whose number and value are sound.
    QVERIFY(document.number.isEmpty() && document.value.isEmpty() && !document.issuedAt.isValid());
}

// Here the failure comes before there is any XML. The exclamation marks are outside the base64
// alphabet, so xml stays empty and only the received text is kept.
void ReceivedDocumentReaderTest::keepsTextThatIsNotDecoded()
{
    const QByteArray text = "H4sI!!!não é base64";
    const ReceivedDocument document
        = ReceivedDocumentReader::read(9, QStringLiteral("resNFe_v1.01"), text, recipient);
    QCOMPARE(document.kind, Kind::Unreadable);
    QVERIFY2(document.problem.contains(QStringLiteral("base64")), qPrintable(document.problem));
    QCOMPARE(document.received, text);
    QVERIFY(document.xml.isEmpty());
    QCOMPARE(document.nsu, qint64(9));
}

QTEST_GUILESS_MAIN(ReceivedDocumentReaderTest)
#include "tst_receiveddocumentreader.moc"
