/*
 * Checks the verdict on whether a stored NF-e XML is authentic: its signature, the element signed,
 * the protocol, the certificate and the agreement with the database row. Setup creates test
 * authorities, issues certificates and signs variants of one fixture note, and the later slots
 * reuse these. Most tests change one thing in a signed note or in the stored row, run the check
 * and compare the exact Portuguese sentences. Others cover missing or malformed XML, folders of
 * trusted roots and the signature wrapper by itself. Setup has to finish first, since the data
 * tables are built from the notes it signs.
 */
#include "closing/ZipArchive.h"
#include "nfe/AccessKey.h"
#include "nfe/NfeAuthenticity.h"
#include "nfe/SignedXml.h"
#include "nfe/TrustedRoots.h"
#include "support/NfeFixture.h"
#include "support/SignedNoteFixture.h"

#include <QtTest>

#include <functional>
#include <memory>

// The stored row travels through test columns and QFETCH, so the metatype system must know it. The
// macro belongs at global scope, before the unnamed namespace.
Q_DECLARE_METATYPE(NfeStoredNote)

namespace {

using Outcome = NfeAuthenticityCheck::Outcome;
// The checks in the verdict's order.
enum CheckIndex { SignatureCheck, SignedElementCheck, ProtocolCheck, CertificateCheck, DatabaseCheck };

// Cut 35 2603 48291357000100 55 001 000004321 1 73019284 3, the key carries the emitter, the
// number 4321 and the check digit 3 that the helpers below look for in the note.
const QByteArray keyA = "35260348291357000100550010000043211730192843";
const QByteArray emitterCnpj = "48291357000100";
const QByteArray protocolA = "135260001234567";

// xml with every `from` replaced by `to`; a `from` it does not hold is a mistake of the test.
QByteArray replaced(const QByteArray& xml, const QByteArray& from, const QByteArray& to)
{
    // A silent miss would leave the note unchanged, and a row meant to show a fault would then
    // examine the intact note. Stopping the run also works in a helper that returns a value, where
    // the QVERIFY macros cannot be used because they leave by a plain return.
    if (!xml.contains(from))
        qFatal("the note has no \"%s\"", from.constData());
    // QByteArray::replace edits in place, so a copy is made and the caller's note stays intact for
    // the next row.
    return QByteArray(xml).replace(from, to);
}

QByteArray elementText(const QByteArray& xml, const QByteArray& name)
{
    // The opening mark is sought without its ">", so that attributes may follow the name. A longer
    // name with the same beginning would match too, so the wanted element has to be the first such
    // hit.
    const qsizetype start = xml.indexOf("<" + name);
    const qsizetype end = xml.indexOf("</" + name + ">", start);
    if (start < 0 || end < 0)
        qFatal("the note has no <%s>", name.constData());
    // The 3 covers the "</" and ">" around the name: for "NFe" the closing mark is 3 + 3 = 6
    // characters long, and the result includes it.
    return xml.mid(start, end + name.size() + 3 - start);
}

// An access key of the fixture's shape for another issuer or number, with its check digit.
QByteArray keyOf(const QByteArray& issuer, qint64 number)
{
    // 6 characters of state and date, 14 of issuer, 5 of model and series, 9 of number and 9 of
    // emission type and code make 43. The number is padded with zeros, so 4322 becomes 000004322.
    const QString first43 = QStringLiteral("352603") + QString::fromLatin1(issuer) + QStringLiteral("55001")
        + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0')) + QStringLiteral("173019284");
    return (first43 + QString::number(AccessKey::checkDigitOf(first43))).toLatin1();
}

// The fixture note made into another one: another number (and so key and protocol), or another emitter.
QByteArray noteOf(const QByteArray& base, const QByteArray& issuer, qint64 number)
{
    // The whole key is exchanged before the emitter: keyA contains the emitter's CNPJ, and
    // changing that first would leave no keyA to find.
    const QByteArray key = keyOf(issuer, number);
    QByteArray xml = replaced(base, keyA, key);
    xml = replaced(xml, "<nNF>4321</nNF>", "<nNF>" + QByteArray::number(number) + "</nNF>");
    // The note states its key's check digit in a field of its own, so it has to follow the new
    // key; 3 is keyA's digit.
    xml = replaced(xml, "<cDV>3</cDV>", "<cDV>" + key.right(1) + "</cDV>");
    // Eight fixed digits and the number padded to seven keep the protocol's 15 digits: number 4322
    // gives 135260000004322.
    xml = replaced(xml, protocolA, "13526000" + QByteArray::number(number).rightJustified(7, '0'));
    return issuer == emitterCnpj ? xml : replaced(xml, emitterCnpj, issuer);
}

QDateTime utc(int year, int month, int day)
{
    // Certificate periods are set in UTC while the expected sentences show a clock three hours
    // behind, so midnight on 1 January 2020 reads 31/12/2019 21:00.
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC);
}

const NfeAuthenticityCheck& checkAt(const NfeAuthenticityVerdict& verdict, int index)
{
    // The index is a CheckIndex value and relies on checks() giving the checks in that same order;
    // a reordering on either side would make rows look at the wrong check.
    return *verdict.checks().at(index);
}

QByteArray derOfPem(const QByteArray& pem)
{
    // The 27 is the length of the BEGIN line. The text up to the first END line is decoded, so a
    // file with several certificates yields the first alone; line breaks inside the Base64 are
    // skipped by fromBase64.
    const qsizetype start = pem.indexOf("-----BEGIN CERTIFICATE-----") + 27;
    return QByteArray::fromBase64(pem.mid(start, pem.indexOf("-----END CERTIFICATE-----") - start));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// These sentences are compared word for word and shared by several tests, so a change of wording
// in the checks has to be made here too.
const QString authenticSignature = QStringLiteral("Assinatura digital válida sobre o grupo infNFe");
const QString authenticElement
    = QStringLiteral("A assinatura cobre o único infNFe do XML, o da chave gravada");
const QString authenticProtocol
    = QStringLiteral("O protocolo 135260001234567 autoriza esta NF-e (cStat 100)");
const QString authenticDatabase
    = QStringLiteral("Emitente, valor, data, número e série conferem com o banco");
// This is appended whenever no folder of roots is given. The certificate check still passes then,
// but its sentence says that the chain was not looked at.
const QString chainNotChecked
    = QStringLiteral("; cadeia até a raiz ICP-Brasil não conferida (nenhuma pasta de "
                     "raízes confiáveis configurada)");
const QString contentAltered = QStringLiteral(
    "O conteúdo de infNFe foi alterado depois de assinado: o resumo (DigestValue) não confere");

} // namespace

class TestNfeAuthenticity : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others and before their _data slots, and a failure in it
    // keeps the rest from running.
    void initTestCase();
    void authenticNote();
    void authenticVariants_data();
    void authenticVariants();
    void verdicts_data();
    void verdicts();
    void noXml();
    void unreadableXml_data();
    void unreadableXml();
    void trustedRoots_data();
    void trustedRoots();
    void chainThroughIntermediates_data();
    void chainThroughIntermediates();
    void everyCertificateFault_data();
    void everyCertificateFault();
    void verifierGivesDigestAndCertificate();

private:
    // Members are destroyed in reverse order, so the fixtures below go before the folder they work
    // in is removed. They are pointers because they can be built only once that folder has its
    // subfolders.
    QTemporaryDir m_folder;
    std::unique_ptr<SignedNoteFixture> m_fixture;
    std::unique_ptr<SignedNoteFixture> m_otherAuthority;
    std::unique_ptr<SignedNoteFixture> m_intermediate; // issued by m_fixture's authority
    QByteArray m_signedUnderIntermediate; // note A signed by a certificate of m_intermediate
    SignedNoteFixture::Certificate m_emitter;
    QByteArray m_base; // the fixture note, its fake signature still in it
    QByteArray m_signed; // note A signed by its emitter
    QByteArray m_otherNote; // note B of the same emitter, signed
    // Keyed by the names given in the setup; the data tables must use exactly the same text to
    // find a note.
    QMap<QString, QByteArray> m_signedBy; // note A signed with the certificates of the rows below
    QByteArray m_alphanumeric; // a note of an alphanumeric CNPJ, signed by its head office
    QByteArray m_partlySigned; // note A whose signature covers only infAdic
    QByteArray m_signedEvent; // a cancellation event of note A, signed over its infEvento
    NfeStoredNote m_row;
};

void TestNfeAuthenticity::initTestCase()
{
    // The signing is done by outside commands, so their absence is reported first, with what to
    // install, instead of surfacing as an obscure failure later.
    if (const QStringList missing = SignedNoteFixture::missingCommands(); !missing.isEmpty()) {
        QFAIL(qPrintable(
            QStringLiteral("the signed fixtures need the command(s) %1: install the Debian packages "
                           "openssl and xmlsec1")
                .arg(missing.join(QStringLiteral(", ")))));
    }
    QVERIFY(m_folder.isValid());
    // Each authority gets a folder of its own, made before the fixture that uses it, so that their
    // files do not mix.
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("ac")));
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("outra-ac")));
    m_fixture = std::make_unique<SignedNoteFixture>(m_folder.filePath(QStringLiteral("ac")));
    QVERIFY2(m_fixture->isReady(), qPrintable(m_fixture->error()));
    // A second, unrelated authority: its root is a perfectly readable certificate that did not
    // issue the signers' certificates, which the failing chain rows need.
    m_otherAuthority = std::make_unique<SignedNoteFixture>(
        m_folder.filePath(QStringLiteral("outra-ac")), QStringLiteral("AC Desconhecida"));
    QVERIFY2(m_otherAuthority->isReady(), qPrintable(m_otherAuthority->error()));
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("ac-intermediaria")));
    // Passing the first fixture makes this authority one that it issued, giving the chain root,
    // intermediate, signer. The first fixture therefore has to be ready before this line.
    m_intermediate
        = std::make_unique<SignedNoteFixture>(m_folder.filePath(QStringLiteral("ac-intermediaria")),
            QStringLiteral("AC Intermediaria Teste"), *m_fixture);
    QVERIFY2(m_intermediate->isReady(), qPrintable(m_intermediate->error()));

    // Each certificate comes from the first authority. A failure ends the run through qFatal,
    // because a lambda that returns a certificate cannot use QVERIFY.
    const auto issue = [this](const QString& name, const QByteArray& cnpj, const QDateTime& from,
                           const QDateTime& until, SignedNoteFixture::Naming naming) {
        const SignedNoteFixture::Certificate certificate
            = m_fixture->issue(name, QString::fromLatin1(cnpj), from, until, naming);
        if (certificate.isNull())
            qFatal("%s", qPrintable(m_fixture->error()));
        return certificate;
    };
    // idElement names the element whose Id the signature refers to. It is infNFe unless a case
    // deliberately signs something else, as the event and the partly signed note do.
    const auto sign = [this](const QByteArray& xml, const SignedNoteFixture::Certificate& certificate,
                          const QByteArray& idElement = "infNFe") {
        const QByteArray signedXml = m_fixture->sign(xml, certificate, idElement);
        if (signedXml.isEmpty())
            qFatal("%s", qPrintable(m_fixture->error()));
        return signedXml;
    };
    using Naming = SignedNoteFixture::Naming;
    // This period, 2025 to the start of 2027, surrounds the note's emission on 10 March 2026, so
    // certificates issued with it are valid at emission.
    const QDateTime from = utc(2025, 1, 1);
    const QDateTime until = utc(2027, 1, 1);

    m_base = NfeFixture::read(QStringLiteral("nfe-completa.xml"));
    m_emitter
        = issue(QStringLiteral("COMERCIAL TRES MARIAS LTDA"), emitterCnpj, from, until, Naming::FieldAndName);
    m_signed = sign(m_base, m_emitter);
    // Same emitter and certificate but number 4322: a genuine signature and protocol that belong
    // to another key, used later as foreign parts.
    m_otherNote = sign(noteOf(m_base, emitterCnpj, 4322), m_emitter);
    m_signedBy[QStringLiteral("outra empresa")] = sign(m_base,
        issue(QStringLiteral("OUTRA EMPRESA SA"), "11222333000181", from, until, Naming::FieldAndName));
    // The period ended in 2021, years before the emission, while holder and signature are right,
    // so the date is the only fault.
    m_signedBy[QStringLiteral("vencido")] = sign(m_base,
        issue(QStringLiteral("COMERCIAL TRES MARIAS LTDA"), emitterCnpj, utc(2020, 1, 1), utc(2021, 1, 1),
            Naming::FieldAndName));
    m_signedBy[QStringLiteral("outra empresa, vencido")] = sign(m_base,
        issue(QStringLiteral("OUTRA EMPRESA SA"), "11222333000181", utc(2020, 1, 1), utc(2021, 1, 1),
            Naming::FieldAndName));
    // Here the period starts on 1 June 2026, after the emission in March, and the certificate
    // names no CNPJ at all: two faults at once, one of them a date too late rather than too early.
    m_signedBy[QStringLiteral("sem CNPJ, ainda não válido")] = sign(m_base,
        issue(QStringLiteral("EMPRESA SEM CNPJ"), emitterCnpj, utc(2026, 6, 1), utc(2028, 1, 1),
            Naming::Neither));
    m_signedBy[QStringLiteral("só o campo ICP-Brasil")] = sign(m_base,
        issue(QStringLiteral("COMERCIAL TRES MARIAS LTDA"), emitterCnpj, from, until, Naming::FieldOnly));
    m_signedBy[QStringLiteral("só o nome")] = sign(m_base,
        issue(QStringLiteral("COMERCIAL TRES MARIAS LTDA"), emitterCnpj, from, until, Naming::NameOnly));
    // 48291357000280 shares its first eight digits, 48291357, with the emitter's 48291357000100
    // and differs only in the establishment, so this certificate must be accepted.
    m_signedBy[QStringLiteral("filial")] = sign(m_base,
        issue(QStringLiteral("COMERCIAL TRES MARIAS LTDA"), "48291357000280", from, until,
            Naming::FieldAndName));
    m_signedBy[QStringLiteral("sem CNPJ")]
        = sign(m_base, issue(QStringLiteral("EMPRESA SEM CNPJ"), emitterCnpj, from, until, Naming::Neither));
    const SignedNoteFixture::Certificate underIntermediate = m_intermediate->issue(
        QStringLiteral("COMERCIAL TRES MARIAS LTDA"), QString::fromLatin1(emitterCnpj), from, until);
    QVERIFY2(!underIntermediate.isNull(), qPrintable(m_intermediate->error()));
    // The certificate comes from the intermediate authority though the first fixture does the
    // signing; the chain depends on who issued the certificate, not on who ran the signing.
    m_signedUnderIntermediate = sign(m_base, underIntermediate);
    // Emitter 12ABC34501DE35 and certificate holder 12ABC345000190 share 12ABC345, which repeats
    // the head office case with letters in the CNPJ.
    m_alphanumeric = sign(noteOf(m_base, "12ABC34501DE35", 4321),
        issue(QStringLiteral("EMPRESA ALFA"), "12ABC345000190", from, until, Naming::FieldAndName));
    // infAdic is given an Id and signed in place of infNFe, so the signature is a real one whose
    // reference, "#ref-outra", covers a small part of the note.
    m_partlySigned = sign(
        replaced(m_base, "<infAdic>", "<infAdic Id=\"ref-outra\">"), m_emitter, QByteArrayLiteral("infAdic"));

    // Signed inside an NFe (where the fixture puts signatures), then made the event it is: the canonical
    // form of infEvento is the same under either parent, so the signature stays valid.
    const QByteArray eventInNfe = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infEvento Id=\"ID110111"
        + keyA + "01\"><cOrgao>35</cOrgao><tpAmb>1</tpAmb><CNPJ>" + emitterCnpj + "</CNPJ><chNFe>" + keyA
        + "</chNFe><dhEvento>2026-03-11T09:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
          "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
          "<descEvento>Cancelamento</descEvento><nProt>"
        + protocolA + "</nProt><xJust>Pedido cancelado pelo cliente</xJust></detEvento></infEvento></NFe>";
    // The outer tags are exchanged after signing, so the signature ends up inside evento beside
    // infEvento. The new parent declares the same default namespace, which the signed form depends
    // on.
    m_signedEvent
        = replaced(replaced(sign(eventInNfe, m_emitter, "infEvento"),
                       "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">",
                       "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                       "<evento versao=\"1.00\">"),
            "</NFe>",
            "</evento><retEvento versao=\"1.00\"><infEvento><cStat>135</cStat></infEvento></retEvento>"
            "</procEventoNFe>");
    // The event is verified here on its own, so that when the verdict later refuses it, the cause
    // is its root element and not a signature damaged by the exchange of tags.
    SignedXml event(m_signedEvent);
    const SignedXml::Element evento = event.root().child("evento");
    // The attribute has to be declared as an ID before verify(), or the signature's "#ID..."
    // reference finds nothing.
    QVERIFY(event.declareId(evento.child("infEvento"), "Id"));
    QCOMPARE(event.verify(evento.child("Signature", "http://www.w3.org/2000/09/xmldsig#")).outcome,
        SignedXml::Verification::Outcome::Valid);

    // The stored row agrees with note A in company, key, protocol, value and date, though
    // punctuated as a database may hold them. Rows with a single fault start from a copy of it.
    m_row = { QStringLiteral("48.291.357/0001-00"), QString::fromLatin1(keyA), QString::fromLatin1(protocolA),
        QStringLiteral("4062,94"), QDate(2026, 3, 10) };
}

void TestNfeAuthenticity::authenticNote()
{
    // No roots are passed, so the certificate sentence must end with the remark that the chain was
    // not checked, while the outcome is still Passed.
    const NfeAuthenticityVerdict verdict = NfeAuthenticity::check(m_signed, m_row);
    QCOMPARE(verdict.signature.sentence, authenticSignature);
    QCOMPARE(verdict.signedElement.sentence, authenticElement);
    QCOMPARE(verdict.protocol.sentence, authenticProtocol);
    QCOMPARE(verdict.certificate.sentence,
        QStringLiteral("Certificado do emitente (48.291.357/0001-00), válido na emissão") + chainNotChecked);
    QCOMPARE(verdict.database.sentence, authenticDatabase);
    for (const NfeAuthenticityCheck* check : verdict.checks())
        QCOMPARE(check->outcome, Outcome::Passed);
    QCOMPARE(verdict.state, NfeAuthenticityVerdict::State::Authentic);
    QCOMPARE(verdict.summary, QStringLiteral("XML autêntico"));
    QCOMPARE(NfeAuthenticityVerdict::stateText(verdict.state), QStringLiteral("Autêntico"));
}

// Notes that are authentic though they differ from the plain case: every check passes.
void TestNfeAuthenticity::authenticVariants_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<NfeStoredNote>("row");
    QTest::addColumn<QString>("certificateSentence");

    const QString ours
        = QStringLiteral("Certificado do emitente (48.291.357/0001-00), válido na emissão") + chainNotChecked;
    // The holder's CNPJ may come from the ICP-Brasil field or from the end of the name; this row
    // and the next leave just one of the two sources.
    QTest::newRow("CNPJ só no campo ICP-Brasil")
        << m_signedBy[QStringLiteral("só o campo ICP-Brasil")] << m_row << ours;
    QTest::newRow("CNPJ só no nome") << m_signedBy[QStringLiteral("só o nome")] << m_row << ours;
    // A head office's e-CNPJ signs for its branches: the first eight characters are the company.
    QTest::newRow("certificado de outro estabelecimento")
        << m_signedBy[QStringLiteral("filial")] << m_row
        << QStringLiteral("Certificado do emitente (48.291.357/0002-80), válido na emissão")
            + chainNotChecked;
    NfeStoredNote alphanumeric = m_row;
    // Document, key and protocol all have to follow the changed note, because noteOf() derives the
    // key and the protocol 135260000004321 from its issuer and number.
    alphanumeric.companyDocument = QStringLiteral("12.ABC.345/01DE-35");
    alphanumeric.accessKey = QString::fromLatin1(keyOf("12ABC34501DE35", 4321));
    alphanumeric.protocol = QStringLiteral("135260000004321");
    QTest::newRow("CNPJ alfanumérico")
        << m_alphanumeric << alphanumeric
        << QStringLiteral("Certificado do emitente (12.ABC.345/0001-90), válido na "
                          "emissão")
            + chainNotChecked;
    // 4062.94 and 4062,940 must both equal the note's 4062.94: the comparison is one of amounts,
    // not of text.
    NfeStoredNote pointValue = m_row;
    pointValue.value = QStringLiteral("4062.94");
    QTest::newRow("VALOR gravado com ponto") << m_signed << pointValue << ours;
    NfeStoredNote longValue = m_row;
    longValue.value = QStringLiteral("4062,940");
    QTest::newRow("VALOR com três decimais") << m_signed << longValue << ours;
    // Punctuation in the stored company must not matter: the bare 14 digits name the same emitter
    // as 48.291.357/0001-00.
    NfeStoredNote paddedCompany = m_row;
    paddedCompany.companyDocument = QStringLiteral("48291357000100");
    QTest::newRow("empresa sem pontuação") << m_signed << paddedCompany << ours;
}

void TestNfeAuthenticity::authenticVariants()
{
    QFETCH(QByteArray, xml);
    QFETCH(NfeStoredNote, row);
    QFETCH(QString, certificateSentence);
    const NfeAuthenticityVerdict verdict = NfeAuthenticity::check(xml, row);
    QCOMPARE(verdict.certificate.sentence, certificateSentence);
    // The loop shows the sentence of whichever check fails, which says more than a bare comparison
    // of outcomes.
    for (const NfeAuthenticityCheck* check : verdict.checks())
        QVERIFY2(check->passed(), qPrintable(check->sentence));
    QCOMPARE(verdict.summary, QStringLiteral("XML autêntico"));
}

// Each row: a note or a stored row with one fault, the check that must catch it and what it says. Where the
// fault lies outside what the other checks look at, they must all still pass.
void TestNfeAuthenticity::verdicts_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<NfeStoredNote>("row");
    // Held as int because the columns carry plain numbers; that is why the rows convert the
    // CheckIndex value explicitly.
    QTest::addColumn<int>("check");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("sentence");
    // False makes no claim about the other checks, it does not say that they fail. True is for
    // faults that must leave the other four untouched.
    QTest::addColumn<bool>("othersPass");

    const QByteArray keyB = keyOf(emitterCnpj, 4322);
    // Each call copies the good row and changes the copy, so a fault set for one row cannot leak
    // into the next.
    const auto row = [this](const std::function<void(NfeStoredNote&)>& change) {
        NfeStoredNote changed = m_row;
        change(changed);
        return changed;
    };

    // Edits of the signed content.
    QTest::newRow("valor alterado") << replaced(m_signed, "<vNF>4062.94</vNF>", "<vNF>4162.94</vNF>") << m_row
                                    << int(SignatureCheck) << Outcome::Failed << contentAltered << false;
    QTest::newRow("item alterado") << replaced(m_signed, "Açúcar cristal a granel", "Açúcar refinado")
                                   << m_row << int(SignatureCheck) << Outcome::Failed << contentAltered
                                   << false;
    // A single blank between elements is part of the canonical text that is hashed, so it breaks
    // the digest although no field of the note changes.
    QTest::newRow("espaço dentro do infNFe")
        << replaced(m_signed, "<cUF>35</cUF>", "<cUF>35</cUF> ") << m_row << int(SignatureCheck)
        << Outcome::Failed << contentAltered << false;
    const QByteArray signatureValue = elementText(m_signed, "SignatureValue");
    // "<SignatureValue>" is 16 characters long, so the replacement overwrites the first four of
    // the value itself. The length stays the same and infNFe is not touched: the digest still
    // fits, but the signature value does not.
    QTest::newRow("SignatureValue alterado")
        << replaced(m_signed, signatureValue, QByteArray(signatureValue).replace(16, 4, "AAAA")) << m_row
        << int(SignatureCheck) << Outcome::Failed
        << QStringLiteral(
               "O valor da assinatura (SignatureValue) não confere com o certificado que a acompanha: a "
               "assinatura foi alterada")
        << false;
    // Only the end of the algorithm's name is exchanged, so the expected sentence repeats the URI
    // with its earlier beginning. The algorithm is refused by name, before the question of whether
    // the value fits.
    QTest::newRow("algoritmo fora do leiaute")
        << replaced(m_signed, "xmldsig#rsa-sha1", "xmldsig-more#rsa-sha256") << m_row << int(SignatureCheck)
        << Outcome::Failed
        << QStringLiteral("A assinatura usa em SignatureMethod o algoritmo \"http://www.w3.org/2000/09/"
                          "xmldsig-more#rsa-sha256\", que o leiaute da NF-e não admite")
        << false;
    // The element is present but empty. That is reported as a missing certificate, unlike the next
    // rows, where there is content that cannot be read as one.
    QTest::newRow("sem certificado na assinatura")
        << replaced(m_signed, elementText(m_signed, "X509Certificate"), "<X509Certificate/>") << m_row
        << int(SignatureCheck) << Outcome::Failed
        << QStringLiteral("A assinatura não traz o certificado digital (X509Certificate)") << false;

    // Base64 that decodes to no certificate: libxmlsec1 cannot check, and the certificate cannot be read.
    QTest::newRow("certificado ilegível: assinatura")
        << replaced(
               m_signed, elementText(m_signed, "X509Certificate"), "<X509Certificate>QUJD</X509Certificate>")
        << m_row << int(SignatureCheck) << Outcome::Failed
        << QStringLiteral(
               "A assinatura digital não pôde ser conferida: o certificado ou a chave da assinatura "
               "não pôde ser lido")
        << false;
    // Same note as in the row before, looked at from the certificate check. A row names one check,
    // so a fault that two checks report needs two rows.
    QTest::newRow("certificado ilegível")
        << replaced(
               m_signed, elementText(m_signed, "X509Certificate"), "<X509Certificate>QUJD</X509Certificate>")
        << m_row << int(CertificateCheck) << Outcome::Failed
        << QStringLiteral("O certificado digital da assinatura não pôde ser lido") << false;

    // A signature, but not this note's.
    const QByteArray foreignSignature = replaced(
        m_signed, SignedNoteFixture::signatureOf(m_signed), SignedNoteFixture::signatureOf(m_otherNote));
    // Note A carries note B's whole signature. It is genuine in itself but refers to "#NFe" with
    // key B, so it is refused for what it refers to, not for its digest.
    QTest::newRow("assinatura de outra nota: assinatura")
        << foreignSignature << m_row << int(SignatureCheck) << Outcome::Failed
        << QStringLiteral("A assinatura não se refere ao grupo infNFe desta NF-e (referência \"#NFe%1\")")
               .arg(QString::fromLatin1(keyB))
        << false;
    QTest::newRow("assinatura de outra nota: elemento assinado")
        << foreignSignature << m_row << int(SignedElementCheck) << Outcome::Failed
        << QStringLiteral("A assinatura aponta para \"#NFe%1\", não para o infNFe desta NF-e (#NFe%2)")
               .arg(QString::fromLatin1(keyB), QString::fromLatin1(keyA))
        << false;
    // The signed part, infAdic, is intact, so a mere test of the signature would succeed. The
    // reference must be the infNFe's own Id for the signature to say anything about the note.
    QTest::newRow("referência a outro Id: assinatura")
        << m_partlySigned << m_row << int(SignatureCheck) << Outcome::Failed
        << QStringLiteral("A assinatura não se refere ao grupo infNFe desta NF-e (referência \"#ref-outra\")")
        << false;
    QTest::newRow("referência a outro Id: elemento assinado")
        << m_partlySigned << m_row << int(SignedElementCheck) << Outcome::Failed
        << QStringLiteral("A assinatura aponta para \"#ref-outra\", não para o infNFe desta NF-e (#NFe%1)")
               .arg(QString::fromLatin1(keyA))
        << false;
    // Signature wrapping: the signed infNFe kept out of the reader's way, an edited copy where it reads.
    const QByteArray infNfe = elementText(m_signed, "infNFe");
    // The edited copy, with 62.94 instead of 4062.94, takes the place under NFe, and the signed
    // original moves into an Object inside the Signature. There the default namespace is the
    // signature's, so the moved element declares the note's namespace itself to remain an NF-e
    // infNFe.
    const QByteArray wrapped
        = replaced(replaced(m_signed, infNfe, replaced(infNfe, "<vNF>4062.94</vNF>", "<vNF>62.94</vNF>")),
            "</Signature>",
            "<Object>" + replaced(infNfe, "<infNFe ", "<infNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" ")
                + "</Object></Signature>");
    QTest::newRow("dois infNFe: elemento assinado")
        << wrapped << m_row << int(SignedElementCheck) << Outcome::Failed
        << QStringLiteral(
               "O XML tem 2 grupos infNFe; uma NF-e tem um só, e o que se lê pode não ser o que foi "
               "assinado")
        << false;
    // The digest is expected to fail because the reference must be resolved to the infNFe under
    // NFe, the copy that is read, and not to the original inside the Object.
    QTest::newRow("dois infNFe: assinatura")
        << wrapped << m_row << int(SignatureCheck) << Outcome::Failed << contentAltered << false;
    QTest::newRow("sem assinatura: assinatura")
        << SignedNoteFixture::withoutSignature(m_signed) << m_row << int(SignatureCheck) << Outcome::Failed
        << QStringLiteral("A NF-e não tem assinatura digital (Signature)") << false;
    // With no signature there is nothing to judge here, so the outcome is NotChecked. The verdict
    // as a whole still has problems, because the signature check fails.
    QTest::newRow("sem assinatura: elemento assinado")
        << SignedNoteFixture::withoutSignature(m_signed) << m_row << int(SignedElementCheck)
        << Outcome::NotChecked << QStringLiteral("Não conferido: a NF-e não tem assinatura digital") << false;
    // The protocol's digVal is compared with the signature's DigestValue, so removing the
    // signature makes this check fail too, although the protocol itself is unchanged.
    QTest::newRow("sem assinatura: protocolo")
        << SignedNoteFixture::withoutSignature(m_signed) << m_row << int(ProtocolCheck) << Outcome::Failed
        << QStringLiteral(
               "O digVal do protocolo não pôde ser comparado: a NF-e não tem o resumo da assinatura "
               "(DigestValue)")
        << false;

    // The certificate.
    QTest::newRow("certificado de outra empresa")
        << m_signedBy[QStringLiteral("outra empresa")] << m_row << int(CertificateCheck) << Outcome::Failed
        << QStringLiteral(
               "O certificado da assinatura é de 11.222.333/0001-81, não do emitente (48.291.357/0001-00)")
        << true;
    // The period issued as 1 January 2020 to 1 January 2021 in UTC is told in the emission's local
    // time, three hours earlier, hence 31/12/2019 21:00 to 31/12/2020 21:00.
    QTest::newRow("certificado vencido na emissão")
        << m_signedBy[QStringLiteral("vencido")] << m_row << int(CertificateCheck) << Outcome::Failed
        << QStringLiteral("O certificado da assinatura não era válido na emissão (10/03/2026 14:22): vale de "
                          "31/12/2019 21:00 a 31/12/2020 21:00")
        << true;
    // The common name without ":CNPJ" and no field: nothing says whose it is.
    QTest::newRow("certificado sem CNPJ")
        << m_signedBy[QStringLiteral("sem CNPJ")] << m_row << int(CertificateCheck) << Outcome::Failed
        << QStringLiteral(
               "O certificado da assinatura (\"EMPRESA SEM CNPJ\") não traz o CNPJ do titular, nem no "
               "campo ICP-Brasil nem no fim do nome")
        << true;

    // The protocol.
    QTest::newRow("protocolo de outra nota")
        << replaced(m_signed, elementText(m_signed, "protNFe"), elementText(m_otherNote, "protNFe")) << m_row
        << int(ProtocolCheck) << Outcome::Failed
        << QStringLiteral("O protocolo é da chave %1, não da chave desta nota (%2)")
               .arg(QString::fromLatin1(keyB), QString::fromLatin1(keyA))
        << true;
    // The protocol group lies outside infNFe, so changing it leaves the signature valid. Only the
    // comparison with DigestValue shows that the authorisation was given for other content.
    QTest::newRow("digVal alterado") << SignedNoteFixture::withDigVal(
        m_signed, "AAAAAAAAAAAAAAAAAAAAAAAAAAA=")
                                     << m_row << int(ProtocolCheck) << Outcome::Failed
                                     << QStringLiteral(
                                            "O digVal do protocolo não é o resumo (DigestValue) da "
                                            "assinatura: a SEFAZ autorizou outro conteúdo")
                                     << true;
    QTest::newRow("sem protocolo") << replaced(m_signed, elementText(m_signed, "protNFe"), QByteArray())
                                   << m_row << int(ProtocolCheck) << Outcome::Failed
                                   << QStringLiteral("O XML não tem o protocolo de autorização (protNFe)")
                                   << true;
    // Code and reason are both changed because the sentence quotes the two together.
    QTest::newRow("uso denegado") << replaced(replaced(m_signed, "<cStat>100</cStat>", "<cStat>110</cStat>"),
        "Autorizado o uso da NF-e", "Uso Denegado")
                                  << m_row << int(ProtocolCheck) << Outcome::Failed
                                  << QStringLiteral(
                                         "O protocolo não autoriza o uso da NF-e (cStat 110: Uso Denegado)")
                                  << true;
    // The one row here that expects Passed: cStat 150 authorises the note as 100 does, and the
    // sentence quotes the code found.
    QTest::newRow("autorizado fora de prazo")
        << replaced(m_signed, "<cStat>100</cStat>", "<cStat>150</cStat>") << m_row << int(ProtocolCheck)
        << Outcome::Passed
        << QStringLiteral("O protocolo 135260001234567 autoriza esta NF-e "
                          "(cStat 150)")
        << true;
    // Key, status and digest of the protocol are all right in this case; its number alone differs
    // from the one stored.
    QTest::newRow("protocolo gravado diferente")
        << m_signed << row([](NfeStoredNote& r) { r.protocol = QStringLiteral("135260009999999"); })
        << int(ProtocolCheck) << Outcome::Failed
        << QStringLiteral("O número do protocolo no XML (135260001234567) difere do gravado no banco "
                          "(135260009999999)")
        << true;

    // The stored row against the XML.
    QTest::newRow("VALOR diferente") << m_signed
                                     << row([](NfeStoredNote& r) { r.value = QStringLiteral("4000,00"); })
                                     << int(DatabaseCheck) << Outcome::Failed
                                     << QStringLiteral(
                                            "O XML difere do banco: valor 4.062,94 no XML, 4.000,00 no banco")
                                     << true;
    // A value with a dot for thousands is not interpreted. It counts as unreadable and is quoted
    // as stored, where a readable one such as 4000,00 is shown as 4.000,00.
    QTest::newRow("VALOR ilegível") << m_signed
                                    << row([](NfeStoredNote& r) { r.value = QStringLiteral("1.234,50"); })
                                    << int(DatabaseCheck) << Outcome::Failed
                                    << QStringLiteral(
                                           "O XML difere do banco: valor 4.062,94 no XML, \"1.234,50\" no "
                                           "banco")
                                    << true;
    QTest::newRow("DATA diferente") << m_signed << row([](NfeStoredNote& r) { r.date = QDate(2026, 3, 11); })
                                    << int(DatabaseCheck) << Outcome::Failed
                                    << QStringLiteral(
                                           "O XML difere do banco: data 10/03/2026 no XML, 11/03/2026 no "
                                           "banco")
                                    << true;
    // The certificate is held against the emitter in the XML, not against the stored company, so
    // this difference shows in the database check while the certificate still passes.
    QTest::newRow("outra empresa escolhida")
        << m_signed << row([](NfeStoredNote& r) { r.companyDocument = QStringLiteral("11.222.333/0001-81"); })
        << int(DatabaseCheck) << Outcome::Failed
        << QStringLiteral(
               "O XML difere do banco: emitente 48.291.357/0001-00 no XML, empresa 11.222.333/0001-81 "
               "no banco")
        << true;
    // Differences are gathered into one sentence, separated by "; ", and a null date is told as
    // none in the database instead of being skipped.
    QTest::newRow("várias diferenças")
        << m_signed << row([](NfeStoredNote& r) {
               r.value = QStringLiteral("1,00");
               r.date = QDate();
           })
        << int(DatabaseCheck) << Outcome::Failed
        << QStringLiteral(
               "O XML difere do banco: valor 4.062,94 no XML, 1,00 no banco; data 10/03/2026 no XML, "
               "nenhuma no banco")
        << true;
    // Only the key is another note's. The signed element check sees that the Id does not fit it,
    // and the database check compares the number inside the key, 4322, with the note's 4321.
    const NfeStoredNote rowOfB = row([&](NfeStoredNote& r) { r.accessKey = QString::fromLatin1(keyB); });
    QTest::newRow("chave de outra nota: elemento assinado")
        << m_signed << rowOfB << int(SignedElementCheck) << Outcome::Failed
        << QStringLiteral("O Id do infNFe (\"NFe%1\") não corresponde à chave gravada (%2)")
               .arg(QString::fromLatin1(keyA), QString::fromLatin1(keyB))
        << false;
    QTest::newRow("chave de outra nota: banco")
        << m_signed << rowOfB << int(DatabaseCheck) << Outcome::Failed
        << QStringLiteral("O XML difere do banco: número 4321 no XML, 4322 "
                          "na chave")
        << false;

    // What is no NF-e at all, refused before anything is checked.
    QTest::newRow("não é XML") << QByteArray("isto não é uma NF-e") << m_row << int(SignatureCheck)
                               << Outcome::Failed
                               << QStringLiteral("O arquivo não é um XML bem formado (linha 1, coluna 1: o "
                                                 "documento não começa por um elemento)")
                               << false;
    // The declaration is well-formed XML, so this row shows that a DOCTYPE is refused for being
    // there, before the note's content is read.
    QTest::newRow("DOCTYPE") << replaced(
        m_signed, "<nfeProc ", "<!DOCTYPE nfeProc [<!ENTITY e \"x\">]><nfeProc ")
                             << m_row << int(SignatureCheck) << Outcome::Failed
                             << QStringLiteral(
                                    "O XML tem uma declaração DOCTYPE, que nenhuma NF-e tem; ele não foi "
                                    "lido")
                             << false;
    // Documents of the national layout that are no note, each with a valid signature of its own: an event
    // (signed over its infEvento) and a lot holding the signed note. They are told what they are.
    QTest::newRow("evento (procEventoNFe)")
        << m_signedEvent << m_row << int(SignatureCheck) << Outcome::Failed
        << QStringLiteral("O XML não é de uma NF-e nem de uma NFC-e (elemento raiz \"procEventoNFe\")")
        << false;
    // The NFe element with its signature, without the surrounding nfeProc and protocol, serves as
    // the content of the two lots and of the namespace case.
    const QByteArray signedNfe = elementText(m_signed, "NFe");
    QTest::newRow("lote (enviNFe)")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
           "versao=\"4.00\"><idLote>1</idLote><indSinc>1</indSinc>"
            + signedNfe + "</enviNFe>"
        << m_row << int(SignatureCheck) << Outcome::Failed
        << QStringLiteral("O XML não é de uma NF-e nem de uma NFC-e (elemento raiz \"enviNFe\")") << false;
    // When the root is not an NF-e, the failure is told once, by the signature check, and the
    // checks after it report NotChecked.
    QTest::newRow("lote: elemento assinado")
        << "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" + signedNfe + "</enviNFe>"
        << m_row << int(SignedElementCheck) << Outcome::NotChecked
        << QStringLiteral("Não conferido: o XML não é de uma NF-e") << false;
    // The layout's namespace is removed before the other one is added, because two xmlns
    // attributes on one tag would be a fault of form. The local name is still NFe, so only the
    // namespace can give it away.
    QTest::newRow("NFe fora do espaço de nomes")
        << replaced(replaced(SignedNoteFixture::withoutSignature(signedNfe),
                        " xmlns=\"http://www.portalfiscal.inf.br/nfe\"", ""),
               "<NFe", "<NFe xmlns=\"http://example.com/nfe\"")
        << m_row << int(SignatureCheck) << Outcome::Failed
        << QStringLiteral("O XML não é de uma NF-e nem de uma NFC-e (elemento raiz \"NFe\" fora do espaço de "
                          "nomes http://www.portalfiscal.inf.br/nfe)")
        << false;
    const qsizetype sixtyFourMiB = 64 * 1024 * 1024;
    // The comment marks "<!--" and "-->" take 4 + 3 = 7 bytes, so the filler brings the file to
    // exactly 64 MiB, the 67.108.864 bytes that the sentence quotes.
    QTest::newRow("64 MiB") << m_signed + "<!--" + QByteArray(sixtyFourMiB - m_signed.size() - 7, 'x') + "-->"
                            << m_row << int(SignatureCheck) << Outcome::Failed
                            << QStringLiteral(
                                   "O XML tem 67.108.864 bytes, acima do limite de 16.777.216 bytes (16 "
                                   "MiB); nenhuma NF-e chega perto disso e ele não foi lido")
                            << false;
}

void TestNfeAuthenticity::verdicts()
{
    QFETCH(QByteArray, xml);
    QFETCH(NfeStoredNote, row);
    QFETCH(int, check);
    QFETCH(Outcome, outcome);
    QFETCH(QString, sentence);
    QFETCH(bool, othersPass);

    const NfeAuthenticityVerdict verdict = NfeAuthenticity::check(xml, row);
    // The sentence is compared before the outcome, so that a failing row shows what the check
    // really said.
    QCOMPARE(checkAt(verdict, check).sentence, sentence);
    QCOMPARE(checkAt(verdict, check).outcome, outcome);
    // The condition contains othersPass, so rows that make no claim about the other checks skip
    // the loop altogether.
    for (int i = 0; othersPass && i < verdict.checks().size(); ++i) {
        if (i != check)
            QVERIFY2(checkAt(verdict, i).passed(), qPrintable(checkAt(verdict, i).sentence));
    }
    if (outcome == Outcome::Passed) {
        QCOMPARE(verdict.state, NfeAuthenticityVerdict::State::Authentic);
        return;
    }
    // Rows expecting NotChecked arrive here as well: the state must show problems because another
    // check has failed.
    QCOMPARE(verdict.state, NfeAuthenticityVerdict::State::Problems);
    QCOMPARE(NfeAuthenticityVerdict::stateText(verdict.state), QStringLiteral("Com problemas"));
    // The summary is the first failure, in the checks' order.
    for (const NfeAuthenticityCheck* each : verdict.checks()) {
        // Checks that were not made are stepped over; the summary must equal the first one that
        // failed.
        if (each->failed()) {
            QCOMPARE(verdict.summary, each->sentence);
            break;
        }
    }
}

void TestNfeAuthenticity::noXml()
{
    // Nothing at all and mere white space are treated alike: a note without XML is a state of its
    // own, not a malformed document, and no check counts as failed.
    for (const QByteArray& xml : { QByteArray(), QByteArray(" \r\n\t") }) {
        const NfeAuthenticityVerdict verdict = NfeAuthenticity::check(xml, m_row);
        QCOMPARE(verdict.state, NfeAuthenticityVerdict::State::NoXml);
        QCOMPARE(NfeAuthenticityVerdict::stateText(verdict.state), QStringLiteral("Sem XML"));
        QCOMPARE(verdict.summary, QStringLiteral("A nota não tem XML gravado"));
        for (const NfeAuthenticityCheck* check : verdict.checks())
            QCOMPARE(check->outcome, Outcome::NotChecked);
    }
}

// What the XML parser finds wrong reaches the accountant in Portuguese, with where it stopped; a fault
// without a sentence of its own gets the general one, never the parser's English.
void TestNfeAuthenticity::unreadableXml_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("sentence"); // inside "O arquivo não é um XML bem formado (...)"

    // The lines and columns expected in this table depend on how the fixture is laid out: adding a
    // line near its top, or changing how signing formats the file, shifts them.
    QTest::newRow("cortado dentro do infNFe")
        << m_signed.left(m_signed.indexOf("<natOp>"))
        << QStringLiteral("linha 8, coluna 9: o XML terminou antes do fim do elemento <ide>");
    QTest::newRow("marca de fim trocada") << replaced(m_signed, "</nNF>", "</nNf>")
                                          << QStringLiteral("linha 11, coluna 24: a marca de fim </nNf> não "
                                                            "corresponde ao elemento aberto <nNF>");
    // The hexadecimal escape ends at "<", which is no hexadecimal digit, so exactly one control
    // character goes into the element.
    QTest::newRow("caractere proibido") << replaced(m_signed, "<mod>55</mod>",
        "<mod>5\x01</mod>") << QStringLiteral("linha 9, coluna 15: há um caractere que o XML não admite");
    // The literal is split because "ca" would be read as more digits of the escape \xfa. The two
    // bytes are ç and ú in Latin-1, which is not valid UTF-8 in a document declared as such.
    QTest::newRow("texto fora de UTF-8")
        << replaced(m_signed, "Açúcar cristal",
               "A\xe7\xfa"
               "car cristal")
        << QStringLiteral("linha 245, coluna 19: há bytes que não formam texto na codificação declarada");
    QTest::newRow("conteúdo depois do fim") << m_signed
            + "<outra/>" << QStringLiteral("linha 457, coluna 1: há conteúdo depois do fim do documento");
    // &ccedil; is known from HTML, but XML itself predefines only five entities, so without a
    // declaration it does not exist.
    QTest::newRow("entidade inexistente")
        << replaced(m_signed, "Açúcar cristal", "A&ccedil;úcar cristal")
        << QStringLiteral("linha 245, coluna 27: a entidade \"&ccedil;\" não existe");
    // infNFe already has a versao attribute after its Id, so inserting one in front makes it
    // double, and the fault is reported on the second.
    QTest::newRow("atributo repetido")
        << replaced(m_signed, "<infNFe Id=", "<infNFe versao=\"4.00\" Id=")
        << QStringLiteral("linha 4, coluna 93: o atributo \"versao\" aparece duas vezes no mesmo elemento");
    // An odd value for standalone serves as a fault that has no sentence of its own, so the
    // general one with the parser's code number is expected.
    QTest::newRow("sem sentença própria")
        << replaced(m_signed, "encoding=\"UTF-8\"?>", "encoding=\"UTF-8\" standalone=\"talvez\"?>")
        << QStringLiteral("linha 1, coluna 50: erro de sintaxe (código 78 do leitor de XML)");
}

void TestNfeAuthenticity::unreadableXml()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, sentence);
    const NfeAuthenticityVerdict verdict = NfeAuthenticity::check(xml, m_row);
    // A parser fault is told through the signature check, the first in order, and so becomes the
    // summary too.
    QCOMPARE(verdict.signature.sentence,
        QStringLiteral("O arquivo não é um XML bem formado (") + sentence + QLatin1Char(')'));
    QCOMPARE(verdict.signature.outcome, Outcome::Failed);
    QCOMPARE(verdict.summary, verdict.signature.sentence);
}

// The chain is checked only against a folder of trusted roots: the fixture's own authority (PEM or DER)
// passes, another authority or a folder without certificates fails.
void TestNfeAuthenticity::trustedRoots_data()
{
    QTest::addColumn<QString>("rootFile"); // copied into the folder as "raiz.crt"; empty for none
    // With true the authority's PEM file is converted before being written, so both encodings are
    // tried under the same name, raiz.crt, and the reader cannot go by the extension.
    QTest::addColumn<bool>("der");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("sentence"); // %1: the folder

    QTest::newRow("raiz da autoridade (PEM)")
        << m_fixture->authorityFile() << false << Outcome::Passed
        << QStringLiteral(
               "Certificado do emitente (48.291.357/0001-00), válido na emissão e emitido por autoridade "
               "das raízes confiáveis");
    QTest::newRow("raiz da autoridade (DER)")
        << m_fixture->authorityFile() << true << Outcome::Passed
        << QStringLiteral(
               "Certificado do emitente (48.291.357/0001-00), válido na emissão e emitido por autoridade "
               "das raízes confiáveis");
    // The folder does hold a readable root here, so the complaint is about the missing issuer,
    // unlike the next row, where no certificate can be read at all.
    QTest::newRow("raiz de outra autoridade")
        << m_otherAuthority->authorityFile() << false << Outcome::Failed
        << QStringLiteral("O certificado da assinatura não vem de uma autoridade das raízes confiáveis "
                          "(falta na pasta a "
                          "autoridade que emitiu o certificado da assinatura)");
    QTest::newRow("pasta sem certificados")
        << QString() << false << Outcome::Failed
        << QStringLiteral(
               "A cadeia do certificado não pôde ser conferida: a pasta de raízes confiáveis \"%1\" não "
               "tem certificados legíveis");
}

void TestNfeAuthenticity::trustedRoots()
{
    QFETCH(QString, rootFile);
    QFETCH(bool, der);
    QFETCH(Outcome, outcome);
    QFETCH(QString, sentence);

    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile notes(folder.filePath(QStringLiteral("LEIAME.txt"))); // not a certificate: passed over
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("Raízes ICP-Brasil\n");
    notes.close();
    // The file object ends with this block, which closes it and writes out its buffer before the
    // folder is read below.
    if (!rootFile.isEmpty()) {
        QFile root(folder.filePath(QStringLiteral("raiz.crt")));
        QVERIFY(root.open(QIODevice::WriteOnly));
        root.write(der ? derOfPem(readAll(rootFile)) : readAll(rootFile));
    }
    const TrustedRoots roots = TrustedRoots::fromFolder(folder.path());
    // The count is compared first, so a root that was not read shows up here and not as a puzzling
    // chain failure. The text file must not be counted.
    QCOMPARE(roots.count(), rootFile.isEmpty() ? 0 : 1);

    const NfeAuthenticityVerdict verdict = NfeAuthenticity::check(m_signed, m_row, &roots);
    // The folder's path is known only at run time. arg() is called only where %1 stands, since Qt
    // prints a warning when there is no place to fill.
    QCOMPARE(verdict.certificate.sentence,
        sentence.contains(QLatin1String("%1")) ? sentence.arg(folder.path()) : sentence);
    QCOMPARE(verdict.certificate.outcome, outcome);
    // With roots given, the chain decides the whole verdict: the same good note becomes one with
    // problems when its issuer is not in the folder.
    QCOMPARE(verdict.state,
        outcome == Outcome::Passed ? NfeAuthenticityVerdict::State::Authentic
                                   : NfeAuthenticityVerdict::State::Problems);
}

// A note carries only its own certificate; the folder holds the chain as the authority publishes it (the root
// and the intermediate authority as PEM or DER files, or all of them in one ZIP) and the path is built from
// it. An intermediate is trusted for nothing by itself: without its root the chain fails.
void TestNfeAuthenticity::chainThroughIntermediates_data()
{
    QTest::addColumn<QStringList>(
        "files"); // raiz.pem, raiz.der, intermediaria.pem, intermediaria.der, outra.pem
    QTest::addColumn<bool>("zipped"); // the files inside one ZIP (with a text file and a folder entry)
    QTest::addColumn<int>("roots");
    QTest::addColumn<int>("intermediates");
    QTest::addColumn<QString>("sentence"); // %1: the folder; empty for the passing sentence

    const QStringList chainPem = { QStringLiteral("raiz.pem"), QStringLiteral("intermediaria.pem") };
    const QStringList chainDer = { QStringLiteral("raiz.der"), QStringLiteral("intermediaria.der") };
    QTest::newRow("raiz e intermediária (PEM)") << chainPem << false << 1 << 1 << QString();
    QTest::newRow("raiz e intermediária (DER)") << chainDer << false << 1 << 1 << QString();
    // One file holds both certificates, so the reader has to go on after the first PEM block.
    QTest::newRow("as duas num arquivo PEM")
        << QStringList { QStringLiteral("cadeia.pem") } << false << 1 << 1 << QString();
    // Two roots and one intermediate in mixed encodings: the unrelated root raises the count to 2
    // but must not disturb the path to the right one.
    QTest::newRow("ZIP da cadeia") << QStringList { QStringLiteral("raiz.der"),
        QStringLiteral("intermediaria.pem"), QStringLiteral("outra.pem") }
                                   << true << 2 << 1 << QString();
    // The root alone is not enough, because the note does not bring the intermediate that links
    // its certificate to that root.
    QTest::newRow("só a raiz") << QStringList { QStringLiteral("raiz.pem") } << false << 1 << 0
                               << QStringLiteral(
                                      "O certificado da assinatura não vem de uma autoridade das raízes "
                                      "confiáveis (falta na pasta a autoridade que emitiu o certificado "
                                      "da assinatura)");
    // An intermediate was read, so the folder is not called empty; the sentence says instead that
    // a self-signed root is wanting.
    QTest::newRow("intermediária sem raiz")
        << QStringList { QStringLiteral("intermediaria.pem") } << false << 0 << 1
        << QStringLiteral(
               "A cadeia do certificado não pôde ser conferida: a pasta de raízes confiáveis \"%1\" só "
               "tem certificados intermediários, nenhuma raiz (autoassinada)");
    // The signer's issuer is found this time and the path breaks one step higher, so the sentence
    // names the intermediate as the certificate whose issuer is missing.
    QTest::newRow("intermediária e a raiz de outra autoridade")
        << QStringList { QStringLiteral("intermediaria.der"), QStringLiteral("outra.pem") } << true << 1 << 1
        << QStringLiteral(
               "O certificado da assinatura não vem de uma autoridade das raízes confiáveis (falta na "
               "pasta a autoridade que emitiu o certificado da autoridade \"AC Intermediaria Teste\")");
}

void TestNfeAuthenticity::chainThroughIntermediates()
{
    QFETCH(QStringList, files);
    QFETCH(bool, zipped);
    QFETCH(int, roots);
    QFETCH(int, intermediates);
    QFETCH(QString, sentence);

    const QByteArray rootPem = readAll(m_fixture->authorityFile());
    const QByteArray intermediatePem = readAll(m_intermediate->authorityFile());
    // File names stand for contents here, so a table row can list what the folder should hold.
    // cadeia.pem puts the intermediate before the root, so the order inside a file must not
    // matter.
    const QMap<QString, QByteArray> contents
        = { { QStringLiteral("raiz.pem"), rootPem }, { QStringLiteral("raiz.der"), derOfPem(rootPem) },
              { QStringLiteral("intermediaria.pem"), intermediatePem },
              { QStringLiteral("intermediaria.der"), derOfPem(intermediatePem) },
              { QStringLiteral("cadeia.pem"), intermediatePem + rootPem },
              { QStringLiteral("outra.pem"), readAll(m_otherAuthority->authorityFile()) } };
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (zipped) {
        ZipArchive zip(folder.filePath(QStringLiteral("ACcompactado.zip")));
        // The text file and the subfolder make the reader pick the certificates out of an ordinary
        // archive, wherever they lie in it.
        zip.addBytes(QStringLiteral("LEIAME.txt"), "Cadeia de teste\n");
        for (const QString& file : files)
            zip.addBytes(QStringLiteral("certificados/") + file, contents.value(file));
        // The archive is committed before the folder is read, and a failure to write it ends the
        // test here.
        QVERIFY(zip.commit());
    } else {
        for (const QString& file : files) {
            QFile written(folder.filePath(file));
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.write(contents.value(file));
        }
    }
    const TrustedRoots trusted = TrustedRoots::fromFolder(folder.path());
    // Roots and intermediates are counted apart, which shows that each certificate was sorted into
    // the right kind before the chain is tried.
    QCOMPARE(trusted.count(), roots);
    QCOMPARE(trusted.intermediateCount(), intermediates);

    // This note is signed by a certificate of the intermediate authority, so the path from signer
    // to root must pass through that authority.
    const NfeAuthenticityVerdict verdict = NfeAuthenticity::check(m_signedUnderIntermediate, m_row, &trusted);
    if (sentence.isEmpty()) {
        QCOMPARE(verdict.certificate.sentence,
            QStringLiteral("Certificado do emitente (48.291.357/0001-00), válido na emissão e emitido por "
                           "autoridade das raízes confiáveis"));
        QCOMPARE(verdict.state, NfeAuthenticityVerdict::State::Authentic);
    } else {
        QCOMPARE(verdict.certificate.sentence,
            sentence.contains(QLatin1String("%1")) ? sentence.arg(folder.path()) : sentence);
        QCOMPARE(verdict.certificate.outcome, Outcome::Failed);
    }
}

// A certificate with several faults is told every one of them, in one sentence that names it once; a fault
// of the folder of roots is told beside the certificate's own.
void TestNfeAuthenticity::everyCertificateFault_data()
{
    QTest::addColumn<QString>("signedBy");
    QTest::addColumn<QString>("roots"); // "", "outra" (another authority's root), "vazia" (no certificate)
    QTest::addColumn<QString>("sentence"); // %1: the folder of roots

    // The first fault is worded as a full sentence with its subject; those that follow, like the
    // next constant, start at the verb so that "; " can join them.
    const QString otherCompany = QStringLiteral(
        "O certificado da assinatura é de 11.222.333/0001-81, não do emitente (48.291.357/0001-00)");
    const QString expired = QStringLiteral(
        "não era válido na emissão (10/03/2026 14:22): vale de 31/12/2019 21:00 a 31/12/2020 21:00");
    QTest::newRow("de outra empresa e vencido") << QStringLiteral("outra empresa, vencido") << QString()
                                                << otherCompany + QStringLiteral("; ") + expired;
    QTest::newRow("de outra empresa, vencido e de outra autoridade")
        << QStringLiteral("outra empresa, vencido") << QStringLiteral("outra")
        << otherCompany + QStringLiteral("; ") + expired
            + QStringLiteral(
                "; não vem de uma autoridade das raízes confiáveis (falta na pasta a autoridade que "
                "emitiu o certificado da assinatura)");
    // The period from 1 June 2026 to 1 January 2028 in UTC appears three hours earlier, as
    // 31/05/2026 21:00 to 31/12/2027 21:00.
    QTest::newRow("sem CNPJ e ainda não válido")
        << QStringLiteral("sem CNPJ, ainda não válido") << QString()
        << QStringLiteral(
               "O certificado da assinatura (\"EMPRESA SEM CNPJ\") não traz o CNPJ do titular, nem "
               "no campo ICP-Brasil nem no fim do nome; não era válido na emissão (10/03/2026 "
               "14:22): vale de 31/05/2026 21:00 a 31/12/2027 21:00");
    QTest::newRow("de outra empresa, pasta sem certificados")
        << QStringLiteral("outra empresa") << QStringLiteral("vazia")
        << otherCompany
            + QStringLiteral("; a cadeia do certificado não pôde ser conferida: a pasta de raízes confiáveis "
                             "\"%1\" não tem certificados legíveis");
}

void TestNfeAuthenticity::everyCertificateFault()
{
    QFETCH(QString, signedBy);
    QFETCH(QString, roots);
    QFETCH(QString, sentence);

    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Only "outra" puts a root into the folder. For "vazia" it stays empty, which makes the folder
    // itself the fault.
    if (roots == QLatin1String("outra"))
        QVERIFY(QFile::copy(m_otherAuthority->authorityFile(), folder.filePath(QStringLiteral("raiz.crt"))));
    const TrustedRoots trusted = TrustedRoots::fromFolder(folder.path());
    // An empty name passes a null pointer, so the chain is not checked at all, which differs from
    // checking it against an empty folder. A signedBy name unknown to the map would yield empty
    // XML, and the comparison below would fail.
    const NfeAuthenticityVerdict verdict
        = NfeAuthenticity::check(m_signedBy[signedBy], m_row, roots.isEmpty() ? nullptr : &trusted);
    QCOMPARE(verdict.certificate.sentence,
        sentence.contains(QLatin1String("%1")) ? sentence.arg(folder.path()) : sentence);
    QCOMPARE(verdict.certificate.outcome, Outcome::Failed);
    // The other checks must hold for these notes, since their signatures are genuine; the
    // certificate sentence is then the first failure and becomes the summary.
    QCOMPARE(verdict.summary, verdict.certificate.sentence);
}

// The wrapper on its own: what it hands the checks above.
void TestNfeAuthenticity::verifierGivesDigestAndCertificate()
{
    SignedXml document(m_signed);
    QCOMPARE(document.problem(), SignedXml::Problem::None);
    const SignedXml::Element nfe = document.root().child("NFe");
    // XML read without a schema does not know which attribute is an ID, so it must be declared
    // before verify() can follow the "#NFe..." reference.
    QVERIFY(document.declareId(nfe.child("infNFe"), "Id"));
    const SignedXml::Element signature = nfe.child("Signature", "http://www.w3.org/2000/09/xmldsig#");
    const SignedXml::Verification verification = document.verify(signature);
    QCOMPARE(verification.outcome, SignedXml::Verification::Outcome::Valid);
    QCOMPARE(verification.reason(), QStringLiteral("Assinatura digital válida"));
    // The wrapper hands out the digest as raw bytes, while the note holds it as Base64 text, so
    // the text is decoded for the comparison.
    QCOMPARE(verification.digestValue, QByteArray::fromBase64(SignedNoteFixture::digestValueOf(m_signed)));
    QCOMPARE(verification.digestValue.size(), 20); // SHA-1
    // The certificate is compared byte for byte with the one issued to the emitter, since the
    // checks above read holder and period from these bytes.
    QCOMPARE(verification.certificateDer, derOfPem(readAll(m_emitter.certificateFile)));
    // The note brings just the signer's certificate; the rest of a chain has to come from the
    // folder of roots.
    QVERIFY(verification.otherCertificatesDer.isEmpty());

    // Without the ID declared, "#NFe..." reaches nothing: libxmlsec1 cannot check, and says so.
    SignedXml undeclared(m_signed);
    const SignedXml::Verification unresolved = undeclared.verify(
        undeclared.root().child("NFe").child("Signature", "http://www.w3.org/2000/09/xmldsig#"));
    // A reference that leads nowhere is an Error, not an invalid signature: nothing could be
    // compared, so nothing is said about the content.
    QCOMPARE(unresolved.outcome, SignedXml::Verification::Outcome::Error);
    QVERIFY(!unresolved.detail.isEmpty());
    QVERIFY2(unresolved.reason().startsWith(QStringLiteral("A assinatura digital não pôde ser conferida: ")),
        qPrintable(unresolved.reason()));
    // In Portuguese, never the library's English.
    QCOMPARE(unresolved.detail,
        QStringLiteral("a biblioteca de assinaturas não conseguiu ler uma parte do XML assinado"));
}

// A core application without any graphical part is created, so the tests can run where there is no
// display.
QTEST_GUILESS_MAIN(TestNfeAuthenticity)
#include "tst_nfeauthenticity.moc"
