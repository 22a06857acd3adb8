/*
 * Checks ManifestationXml both ways: a Lot of note keys becomes a SOAP envelope of signed events,
 * and the service's answer is read back into one result per note. initTestCase must come first,
 * since it issues the certificates and fixes the clock that the signing tests rely on. Envelopes
 * are read again with XmlFields, and signatures are verified both by SignedXml and by the xmlsec1
 * program, which must be installed. Answers are built from a template with placeholders, using the
 * same keyOf numbers as lotOf, so that the two sides match.
 */
#include "components/core/Clock.h"
#include "components/core/Failure.h"
#include "nfe/SignedXml.h"
#include "received/ManifestationXml.h"
#include "received/ReceivedFixture.h"
#include "received/XmlFields.h"
#include "support/SignedNoteFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

Q_DECLARE_METATYPE(Manifestation::Type)

namespace {

// The CNPJ that the first certificate is issued to and that lotOf puts in each lot, so signer and
// event author agree.
const QString recipient = QStringLiteral("44555666000199");
// Paths for XmlFields start below the root Envelope. The closing slash lets an element name be
// added; an attribute needs it gone, hence chopped(1) before "@Id".
const QString envEvento = QStringLiteral("Body/nfeDadosMsg/envEvento/");
const QString infEvento = QStringLiteral("Body/nfeDadosMsg/envEvento/evento/infEvento/");

// Keys of notes 1, 2, 3...: readable, as the layout places them.
QString keyOf(int number)
{
    // 25 fixed digits, the number padded to nine, then ten fixed digits make the 44 of an access
    // key. For note 2 the middle is 000000002; keys differ only there.
    return QStringLiteral("3526121122233300018155001")
        + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0')) + QStringLiteral("1000012345");
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One note's answer. The status is text so that a row can pass a broken one such as 1x5, and it
// also ends the protocol: 135 gives 891270000000135, which lets the test tell whose protocol was
// read. No namespace is declared here; it comes from the element around it.
QByteArray retEvento(const QString& key, const QByteArray& status, const QByteArray& reason)
{
    return "<retEvento "
           "versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>AN_1.0</verAplic><cOrgao>91</cOrgao>"
           "<cStat>"
        + status + "</cStat><xMotivo>" + reason + "</xMotivo><chNFe>" + key.toLatin1()
        + "</chNFe><tpEvento>210210</tpEvento><nSeqEvento>1</nSeqEvento>"
          "<dhRegEvento>2027-01-04T10:11:15-03:00</dhRegEvento><nProt>891270000000"
        + status + "</nProt></infEvento></retEvento>";
}

QByteArray answerOf(const QByteArray& lotStatus, const QByteArray& lotReason, const QByteArray& events)
{
    return ReceivedFixture::file(QStringLiteral("retenvevento.xml"))
        .replace("@LOTE@", lotStatus)
        .replace("@MOTIVO@", lotReason)
        .replace("@RETEVENTOS@", events);
}

} // namespace

class ManifestationXmlTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void writesOneSignedEventPerNote_data();
    void writesOneSignedEventPerNote();
    void signaturesHoldForTheCommandToo();
    void refusesALotTheServiceWould_data();
    void refusesALotTheServiceWould();
    void refusesKeysThatCannotSign();
    void readsEachNotesAnswer_data();
    void readsEachNotesAnswer();
    void refusesWhatIsNotTheAnswer_data();
    void refusesWhatIsNotTheAnswer();

private:
    ManifestationXml::Lot lotOf(int notes, Manifestation::Type type = Manifestation::Type::Awareness) const;
    ManifestationXml::SignedLot sign(const ManifestationXml::Lot& lot) const;

    // Declared before m_fixture, which is given this folder's path: members are destroyed in
    // reverse order, so the folder goes after the fixture.
    QTemporaryDir m_folder;
    std::unique_ptr<SignedNoteFixture> m_fixture;
    SignedNoteFixture::Certificate m_certificate;
    SignedNoteFixture::Certificate m_otherCertificate;
    QByteArray m_key;
    QByteArray m_certificatePem;
};

void ManifestationXmlTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_fixture = std::make_unique<SignedNoteFixture>(m_folder.path());
    QVERIFY2(m_fixture->isReady(), qPrintable(m_fixture->error()));
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime until(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
    m_certificate = m_fixture->issue(QStringLiteral("COMPRADORA DE ENSAIO SA"), recipient, from, until);
    m_otherCertificate
        = m_fixture->issue(QStringLiteral("OUTRA EMPRESA"), QStringLiteral("77888999000155"), from, until);
    QVERIFY2(!m_certificate.isNull() && !m_otherCertificate.isNull(), qPrintable(m_fixture->error()));
    m_key = readFile(m_certificate.keyFile);
    m_certificatePem = readFile(m_certificate.certificateFile);
    // The fixed instant falls within the certificates' validity, 2026 to 2030, and must come out
    // as dhEvento with its offset.
    Clock::setFixedForTests(QDateTime(QDate(2027, 1, 4), QTime(10, 11, 12), QTimeZone(-3 * 3600)));
}

void ManifestationXmlTest::cleanupTestCase()
{
    // The clock setting is not a member of this object, so it does not end with it and is reset
    // here.
    Clock::setFixedForTests(QDateTime());
}

ManifestationXml::Lot ManifestationXmlTest::lotOf(int notes, Manifestation::Type type) const
{
    // With 1 to 20 notes this is a lot that must be accepted; the refusal rows start from one and
    // spoil a field. The sequence is left at its default, which the tests expect to be 1.
    ManifestationXml::Lot lot;
    lot.id = 7;
    lot.environment = 2;
    lot.cnpj = recipient;
    lot.type = type;
    if (type == Manifestation::Type::NotPerformed)
        lot.justification = QStringLiteral("Mercadoria devolvida na portaria");
    for (int i = 1; i <= notes; ++i)
        lot.keys << keyOf(i);
    return lot;
}

ManifestationXml::SignedLot ManifestationXmlTest::sign(const ManifestationXml::Lot& lot) const
{
    return ManifestationXml::eventEnvelope(lot, m_key, m_certificatePem);
}

void ManifestationXmlTest::writesOneSignedEventPerNote_data()
{
    QTest::addColumn<Manifestation::Type>("type");
    QTest::addColumn<int>("notes");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("justification");
    QTest::newRow("Ciência, one note") << Manifestation::Type::Awareness << 1 << "210210"
                                       << "Ciencia da Operacao" << QString();
    QTest::newRow("Confirmação, three") << Manifestation::Type::Confirmation << 3 << "210200"
                                        << "Confirmacao da Operacao" << QString();
    QTest::newRow("Desconhecimento, twenty") << Manifestation::Type::Unknown << 20 << "210220"
                                             << "Desconhecimento da Operacao" << QString();
    QTest::newRow("Operação não Realizada") << Manifestation::Type::NotPerformed << 2 << "210240"
                                            << "Operacao nao Realizada"
                                            << "Mercadoria devolvida na portaria";
}

void ManifestationXmlTest::writesOneSignedEventPerNote()
{
    QFETCH(Manifestation::Type, type);
    QFETCH(int, notes);
    QFETCH(QString, code);
    const ManifestationXml::Lot lot = lotOf(notes, type);
    const ManifestationXml::SignedLot sent = sign(lot);
    QTEST(sent.justification, "justification");

    // texts() gives one entry per event, so a value that is the same in all of them is repeated
    // once per note.
    const auto times = [notes](const QString& text) { return QStringList(notes, text); };
    const XmlFields fields(sent.envelope,
        { QStringLiteral("Body/nfeDadosMsg/envEvento@versao"), envEvento + QStringLiteral("idLote"),
            envEvento + QStringLiteral("evento@versao"), infEvento.chopped(1) + QStringLiteral("@Id"),
            infEvento + QStringLiteral("cOrgao"), infEvento + QStringLiteral("tpAmb"),
            infEvento + QStringLiteral("CNPJ"), infEvento + QStringLiteral("chNFe"),
            infEvento + QStringLiteral("dhEvento"), infEvento + QStringLiteral("tpEvento"),
            infEvento + QStringLiteral("nSeqEvento"), infEvento + QStringLiteral("verEvento"),
            infEvento + QStringLiteral("detEvento@versao"),
            infEvento + QStringLiteral("detEvento/descEvento"),
            infEvento + QStringLiteral("detEvento/xJust") });
    QCOMPARE(fields.problem(), XmlFields::Problem::None);
    QCOMPARE(fields.rootNamespace(), QStringLiteral("http://www.w3.org/2003/05/soap-envelope"));
    QCOMPARE(fields.text(QStringLiteral("Body/nfeDadosMsg/envEvento@versao")), QStringLiteral("1.00"));
    QCOMPARE(fields.text(envEvento + QStringLiteral("idLote")), QStringLiteral("7"));
    QCOMPARE(fields.texts(envEvento + QStringLiteral("evento@versao")), times(QStringLiteral("1.00")));
    QStringList ids;
    // "ID", the six-digit event code, the 44-digit key and a two-digit sequence: 54 characters.
    // For Ciência on note 1 that is ID210210, the key, then 01.
    for (const QString& key : lot.keys)
        ids << QStringLiteral("ID") + code + key + QStringLiteral("01");
    QCOMPARE(fields.texts(infEvento.chopped(1) + QStringLiteral("@Id")), ids);
    QCOMPARE(fields.texts(infEvento + QStringLiteral("cOrgao")), times(QStringLiteral("91")));
    QCOMPARE(fields.texts(infEvento + QStringLiteral("tpAmb")), times(QStringLiteral("2")));
    QCOMPARE(fields.texts(infEvento + QStringLiteral("CNPJ")), times(recipient));
    QCOMPARE(fields.texts(infEvento + QStringLiteral("chNFe")), lot.keys);
    QCOMPARE(fields.texts(infEvento + QStringLiteral("dhEvento")),
        times(QStringLiteral("2027-01-04T10:11:12-03:00")));
    QCOMPARE(fields.texts(infEvento + QStringLiteral("tpEvento")), times(code));
    QCOMPARE(fields.texts(infEvento + QStringLiteral("nSeqEvento")), times(QStringLiteral("1")));
    QCOMPARE(fields.texts(infEvento + QStringLiteral("verEvento")), times(QStringLiteral("1.00")));
    QCOMPARE(fields.texts(infEvento + QStringLiteral("detEvento@versao")), times(QStringLiteral("1.00")));
    QFETCH(QString, description);
    QCOMPARE(fields.texts(infEvento + QStringLiteral("detEvento/descEvento")), times(description));
    QFETCH(QString, justification);
    QCOMPARE(fields.texts(infEvento + QStringLiteral("detEvento/xJust")),
        justification.isEmpty() ? QStringList() : times(justification));

    // Each event is kept as sent, signed over its own infEvento.
    QCOMPARE(sent.events.size(), notes);
    for (int i = 0; i < notes; ++i) {
        // The stored event must be in the envelope byte for byte; a copy serialised again could
        // differ from what was signed and sent.
        QVERIFY(sent.envelope.contains(sent.events.at(i)));
        SignedXml event(sent.events.at(i));
        // XML alone does not say which attribute is an identifier. Without this, the signature's
        // "#ID..." reference would have nothing to point to.
        QVERIFY(event.declareId(event.root().child("infEvento"), "Id"));
        const SignedXml::Element signature
            = event.root().child("Signature", "http://www.w3.org/2000/09/xmldsig#");
        QCOMPARE(
            signature.at({ "SignedInfo", "Reference" }).attribute("URI"), QStringLiteral("#") + ids.at(i));
        const SignedXml::Verification verification = event.verify(signature);
        QCOMPARE(verification.outcome, SignedXml::Verification::Outcome::Valid);
        QVERIFY(!verification.certificateDer.isEmpty());
        // No blank between tags, which the service refuses, and every base64 value on one line.
        QVERIFY(!sent.events.at(i).contains('\n'));
        QVERIFY(!sent.events.at(i).contains("> <"));
    }
}

// The command line's own check, on an event alone and on the lot as the service takes it out of the envelope;
// an event changed after signing fails it.
void ManifestationXmlTest::signaturesHoldForTheCommandToo()
{
    const ManifestationXml::SignedLot sent = sign(lotOf(2, Manifestation::Type::NotPerformed));
    const qsizetype start = sent.envelope.indexOf("<envEvento");
    // 12 is the length of "</envEvento>", so the slice ends just after that tag. Once cut out of
    // the envelope as text, the lot has to carry the namespaces it needs by itself.
    const qsizetype end = sent.envelope.indexOf("</envEvento>") + 12;
    const QByteArray lot = sent.envelope.mid(start, end - start);
    QByteArray tampered = sent.events.at(1);
    // Both phrases have 20 characters, so the event stays well formed and keeps its length; only
    // the signed content differs.
    tampered.replace("Mercadoria devolvida", "Mercadoria recusada!");
    const auto verified = [this](const QByteArray& xml, const QString& name) {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
            return -1;
        file.close();
        QProcess process;
        // --id-attr does for xmlsec1 what declareId does for SignedXml, and --trusted-pem makes it
        // check the signer's certificate against the fixture's authority too.
        process.start(QStringLiteral("xmlsec1"),
            { QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), m_fixture->authorityFile(),
                QStringLiteral("--id-attr:Id"),
                QStringLiteral("http://www.portalfiscal.inf.br/nfe:infEvento"), path });
        process.waitForFinished(60000);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    QCOMPARE(verified(sent.events.at(0), QStringLiteral("evento.xml")), 0);
    QCOMPARE(verified(lot, QStringLiteral("envEvento.xml")), 0);
    QVERIFY(verified(tampered, QStringLiteral("alterado.xml")) != 0);

    // A non-zero exit does not say why; this pins the reason, which is that the content no longer
    // matches its digest.
    SignedXml changed(tampered);
    QVERIFY(changed.declareId(changed.root().child("infEvento"), "Id"));
    QCOMPARE(changed.verify(changed.root().child("Signature", "http://www.w3.org/2000/09/xmldsig#")).outcome,
        SignedXml::Verification::Outcome::DigestMismatch);
}

void ManifestationXmlTest::refusesALotTheServiceWould_data()
{
    // An empty message marks a lot that must be accepted, and then the justification column is the
    // text the event must hold. Otherwise the message is a piece of the expected Failure.
    QTest::addColumn<ManifestationXml::Lot>("lot");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("justification"); // written when accepted
    const ManifestationXml::Lot notPerformed = lotOf(1, Manifestation::Type::NotPerformed);
    const QString fifteen = QStringLiteral("Nota sem pedido");
    ManifestationXml::Lot lot = notPerformed;
    // 20 characters as typed, 14 once trimmed. The minimum of 15 is counted after trimming, so
    // blanks cannot make up the length.
    lot.justification = QStringLiteral("   Nota s/ pedido   ");
    QTest::newRow("14 characters once trimmed") << lot << "tem 14" << QString();
    lot.justification = QStringLiteral("  ") + fifteen + QStringLiteral("\n");
    QTest::newRow("15 characters once trimmed") << lot << QString() << fifteen;
    lot.justification = QString(255, u'j');
    QTest::newRow("255 characters") << lot << QString() << QString(255, u'j');
    lot.justification = QString(256, u'j');
    QTest::newRow("256 characters") << lot << "tem 256" << QString();
    // The newline and the tab each become one space; dropping them would run the words together.
    lot.justification = QStringLiteral("Nota sem\npedido\tde compra");
    QTest::newRow("line breaks become spaces")
        << lot << QString() << QStringLiteral("Nota sem pedido de compra");
    // The space after \x01 also ends the escape: in "\x01de" the d and e are hex digits and would
    // be read as part of the same character.
    lot.justification = QStringLiteral("Nota sem pedido \x01 de compra");
    QTest::newRow("a control character") << lot << "caractere de controle" << QString();
    // These characters must be escaped when written, so that reading the envelope back gives the
    // same text and not new tags.
    lot.justification = QStringLiteral("Mercadoria <devolvida> & \"recusada\"");
    QTest::newRow("markup is text") << lot << QString() << lot.justification;
    lot.justification.clear();
    QTest::newRow("no justification") << lot << "tem 0" << QString();
    lot = lotOf(1);
    // Five characters would be too few for NotPerformed, but for this type the text is dropped
    // without complaint: the row expects a signed lot with no justification.
    lot.justification = QStringLiteral("curta");
    QTest::newRow("Ciência takes none") << lot << QString() << QString();
    QTest::newRow("no note") << lotOf(0) << "ao menos uma nota" << QString();
    QTest::newRow("twenty-one notes") << lotOf(21) << "no máximo 20 notas; foram escolhidas 21" << QString();
    lot = lotOf(2);
    // 40 digits instead of 44, and in the second place, so that checking the first key alone would
    // not be enough.
    lot.keys[1] = keyOf(2).left(40);
    QTest::newRow("a short key") << lot << "chave de acesso" << QString();
    lot = lotOf(1);
    lot.cnpj = QStringLiteral("445556660001");
    QTest::newRow("a short CNPJ") << lot << "\"445556660001\"" << QString();
    lot = lotOf(1);
    lot.id = 0;
    QTest::newRow("lot number 0") << lot << "lote 0" << QString();
    lot = lotOf(1);
    // The event Id has two digits for the sequence, so 100 does not fit.
    lot.sequence = 100;
    QTest::newRow("sequence 100") << lot << "sequência" << QString();
}

void ManifestationXmlTest::refusesALotTheServiceWould()
{
    QFETCH(ManifestationXml::Lot, lot);
    QFETCH(QString, message);
    QFETCH(QString, justification);
    // Serves both kinds of row: with an empty message a Failure fails the test, and with a message
    // set a lot that gets signed does.
    try {
        const ManifestationXml::SignedLot sent = sign(lot);
        QVERIFY2(message.isEmpty(), "the lot was signed");
        QCOMPARE(sent.justification, justification);
        const XmlFields fields(sent.envelope, { infEvento + QStringLiteral("detEvento/xJust") });
        QCOMPARE(fields.text(infEvento + QStringLiteral("detEvento/xJust")), justification);
    } catch (const Failure& failure) {
        QVERIFY2(!message.isEmpty() && failure.message().contains(message), qPrintable(failure.message()));
    }
}

void ManifestationXmlTest::refusesKeysThatCannotSign()
{
    const ManifestationXml::Lot lot = lotOf(1);
    const QByteArray otherCertificate = readFile(m_otherCertificate.certificateFile);
    // Pairs and messages go by index: pair i must fail with message i. The third has a readable
    // certificate that belongs to another key; in the last both are empty, and it is the key that
    // is reported.
    const QList<std::pair<QByteArray, QByteArray>> pairs { { QByteArray("not a key"), m_certificatePem },
        { m_key, QByteArray("not a certificate") }, { m_key, otherCertificate },
        { QByteArray(), QByteArray() } };
    const QStringList messages { QStringLiteral("chave privada"),
        QStringLiteral("certificado não pôde ser lido"), QStringLiteral("não é o da chave privada"),
        QStringLiteral("chave privada") };
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        try {
            ManifestationXml::eventEnvelope(lot, pairs.at(i).first, pairs.at(i).second);
            QFAIL(qPrintable(QStringLiteral("signed with pair %1").arg(i)));
        } catch (const Failure& failure) {
            QVERIFY2(failure.message().startsWith(QStringLiteral("O evento não pôde ser assinado")),
                qPrintable(failure.message()));
            QVERIFY2(failure.message().contains(messages.at(i)), qPrintable(failure.message()));
        }
    }
}

void ManifestationXmlTest::readsEachNotesAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("lotStatus");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QList<bool>>("registered");
    QTest::addColumn<bool>("eachOwnAnswer");
    // The answers come as notes 3, 1, 2 and are expected as 1, 2, 3, so they must be matched by
    // key and not by position. 573, a duplicate event, counts as registered.
    QTest::newRow("135, 136 and 573 in any order")
        << answerOf("128", "Lote de evento processado",
               retEvento(keyOf(3), "573", "Rejeicao: Duplicidade de evento")
                   + retEvento(keyOf(1), "135", "Evento registrado e vinculado a NF-e")
                   + retEvento(keyOf(2), "136", "Evento registrado, mas nao vinculado a NF-e"))
        << 128 << QList<int> { 135, 136, 573 } << QList<bool> { true, true, true } << true;
    QTest::newRow("one rejected") << answerOf("128", "Lote de evento processado",
        retEvento(keyOf(1), "135", "Evento registrado")
            + retEvento(keyOf(2), "650", "Rejeicao: Evento de \"Ciencia\" ja informado")
            + retEvento(keyOf(3), "135", "Evento registrado"))
                                  << 128 << QList<int> { 135, 650, 135 } << QList<bool> { true, false, true }
                                  << true;
    // Note 2 has no retEvento. It must still get an entry, with status 0 and not registered,
    // rather than let note 3 move into its place.
    QTest::newRow("one not answered") << answerOf("128", "Lote de evento processado",
        retEvento(keyOf(1), "135", "Evento registrado") + retEvento(keyOf(3), "135", "Evento registrado"))
                                      << 128 << QList<int> { 135, 0, 135 }
                                      << QList<bool> { true, false, true } << false;
    // A refused lot brings no retEvento, so each note takes the status of the lot.
    QTest::newRow("lot refused, 215")
        << answerOf("215", "Rejeicao: Falha no schema XML", QByteArray()) << 215
        << QList<int> { 215, 215, 215 } << QList<bool> { false, false, false } << false;
    QTest::newRow("lot refused, 225")
        << answerOf("225", "Rejeicao: Falha no Schema XML do lote de NFe", QByteArray()) << 225
        << QList<int> { 225, 225, 225 } << QList<bool> { false, false, false } << false;
}

void ManifestationXmlTest::readsEachNotesAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QList<int>, statuses);
    QFETCH(QList<bool>, registered);
    QFETCH(bool, eachOwnAnswer);
    const ManifestationXml::Lot lot = lotOf(3);
    const ManifestationXml::SignedLot sent = sign(lot);
    const ManifestationXml::LotAnswer read = ManifestationXml::readAnswer(answer, lot, sent);
    QTEST(read.status, "lotStatus");
    QVERIFY(!read.reason.isEmpty());
    QCOMPARE(read.answers.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const Manifestation::Answer& note = read.answers.at(i);
        QCOMPARE(note.key, lot.keys.at(i));
        QCOMPARE(note.type, Manifestation::Type::Awareness);
        QCOMPARE(note.status, statuses.at(i));
        QCOMPARE(note.registered(), registered.at(i));
        QCOMPARE(note.eventXml, sent.events.at(i));
        QVERIFY(!note.reason.isEmpty());
        // In the rows, these statuses come in a retEvento of the note's own. The others, 0, 215
        // and 225, belong to notes without one, which keep the whole retEnvEvento as their answer.
        if (note.status == 135 || note.status == 136 || note.status == 573 || note.status == 650) {
            QVERIFY(note.answerXml.startsWith("<retEvento") && note.answerXml.endsWith("</retEvento>"));
            QVERIFY(note.answerXml.contains(note.key.toLatin1()));
            // Kept alone, it is still the NF-e's retEvento.
            const XmlFields kept(note.answerXml, {});
            QCOMPARE(kept.problem(), XmlFields::Problem::None);
            // retEvento() writes no namespace, so a plain cut of its bytes would report none here;
            // it has to be added when the piece is taken out.
            QCOMPARE(kept.rootNamespace(), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
            QCOMPARE(note.protocol, QStringLiteral("891270000000") + QString::number(note.status));
            // 10:11:15 at -03:00 is 13:11:15 in UTC; comparing in UTC keeps the computer's own
            // time zone out of it.
            QCOMPARE(note.registeredAt.toUTC(), QDateTime(QDate(2027, 1, 4), QTime(13, 11, 15), Qt::UTC));
        } else {
            QVERIFY(note.answerXml.startsWith("<retEnvEvento"));
            QVERIFY(note.protocol.isEmpty());
            if (read.status != ManifestationXml::processedLot)
                QCOMPARE(note.reason, read.reason);
        }
    }
    if (eachOwnAnswer)
        QVERIFY(read.answers.at(0).answerXml != read.answers.at(1).answerXml);
}

void ManifestationXmlTest::refusesWhatIsNotTheAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("fault") << QByteArray(
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><s:Fault>"
        "<s:Reason><s:Text>Erro interno</s:Text></s:Reason></s:Fault></s:Body>"
        "</s:Envelope>") << "falha: Erro interno";
    QTest::newRow("a distribution answer")
        << ReceivedFixture::file(QStringLiteral("retdistdfeint.xml")) << "retEnvEvento";
    // 12 is a number but has only two digits; the row shows that such a cStat is refused as well.
    QTest::newRow("lot status not a number") << answerOf("12", "Lote", QByteArray()) << "cStat";
    // One unreadable event status refuses the whole answer, even when the lot itself was
    // processed.
    QTest::newRow("event status not a number")
        << answerOf("128", "Lote", retEvento(keyOf(1), "1x5", "Registrado")) << "cStat";
    // The array stops at the zero byte, so it holds 1f 8b 08; 8b cannot begin a UTF-8 character.
    QTest::newRow("binary") << QByteArray("\x1f\x8b\x08\x00\xff\xfe") << "UTF-8";
    QTest::newRow("text") << QByteArray("Bad Gateway <") << "não pôde ser lida";
}

void ManifestationXmlTest::refusesWhatIsNotTheAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    const ManifestationXml::Lot lot = lotOf(1);
    // Signed outside the try, so that a Failure from signing is not taken for a refused answer.
    const ManifestationXml::SignedLot sent = sign(lot);
    try {
        ManifestationXml::readAnswer(answer, lot, sent);
        QFAIL("read as an answer");
    } catch (const Failure& failure) {
        QVERIFY2(failure.message().contains(message), qPrintable(failure.message()));
    }
}

// No window is needed, so a QCoreApplication is enough, also for QProcess. The .moc include has to
// follow because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(ManifestationXmlTest)
#include "tst_manifestationxml.moc"
