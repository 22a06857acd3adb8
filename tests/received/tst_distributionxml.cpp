/*
 * Checks both directions of DistributionXml: the SOAP request written from a DistributionRequest,
 * and the service's answer read into a DistributionAnswer with its documents. Requests are parsed
 * again into an outline and compared field by field; answers are built from fixture files by
 * replacing pieces of their text, so a fixture and the exact strings replaced here must change
 * together. A request or answer that can't be accepted as a whole must end in a Failure, while one
 * bad document inside a good answer is kept as Unreadable beside its neighbours. The last test
 * cuts and garbles an answer to hold the reader to those two endings.
 */
#include "components/core/Failure.h"
#include "received/DistributionXml.h"
#include "received/ReceivedFixture.h"

#include <QRandomGenerator>
#include <QTest>
#include <QXmlStreamReader>

Q_DECLARE_METATYPE(DistributionRequest::Mode)

namespace {

const QString recipient = QStringLiteral("44555666000199");
// The key the tests expect from resnfe.xml. It has 44 digits, so key.left(43) further down is one
// digit short of a whole key.
const QString key = QStringLiteral("35261211222333000181550010000012341000012345");

// Writes the values as given, with no escaping or check, so a test can also put in an NSU that is
// no number.
QByteArray docZipElement(const QByteArray& nsu, const QByteArray& schema, const QByteArray& text)
{
    return "<docZip NSU=\"" + nsu + "\" schema=\"" + schema + "\">" + text + "</docZip>";
}

// The service's answer with the lot given.
QByteArray answerWith(const QByteArray& lot)
{
    // The status, ultNSU 52 and maxNSU 60 come from the fixture whatever the lot holds. An empty
    // lot leaves the loteDistDFeInt element there with nothing in it.
    return ReceivedFixture::file(QStringLiteral("retdistdfeint.xml")).replace("@DOCZIPS@", lot);
}

// A summary, a whole note and a text that can't be read, with NSUs 50 to 52. The last NSU agrees
// with the ultNSU of the fixture.
QByteArray threeDocuments()
{
    return answerWith(docZipElement("000000000000050", "resNFe_v1.01",
                          ReceivedFixture::docZip(ReceivedFixture::file(QStringLiteral("resnfe.xml"))))
        + docZipElement("000000000000051", "procNFe_v4.00",
            ReceivedFixture::docZip(ReceivedFixture::file(QStringLiteral("nfeproc.xml"))))
        + docZipElement("000000000000052", "resCTe_v1.00", "H4sIAAAAAAAAA"));
}

// Each element of the request under distDFeInt, "path=text", and the namespaces on the way.
struct RequestOutline
{
    // In document order, so comparing the lists checks the order of the elements as well as their
    // values.
    QStringList fields;
    QString envelopeNamespace;
    QString operationNamespace;
    QString messageNamespace;
    QString version;
};

// Keeps the local names of the open elements in path, pushed at a start tag and popped at an end
// tag, so text can be named by where it stands. Prefixes are ignored; the namespaces are recorded
// apart.
RequestOutline outlineOf(const QByteArray& soap)
{
    RequestOutline outline;
    QXmlStreamReader reader(soap);
    QStringList path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path << reader.name().toString();
            // A path of one name is the root element, so this takes the envelope's own namespace.
            if (path.size() == 1)
                outline.envelopeNamespace = reader.namespaceUri().toString();
            if (reader.name() == u"nfeDistDFeInteresse")
                outline.operationNamespace = reader.namespaceUri().toString();
            if (reader.name() == u"distDFeInt") {
                outline.messageNamespace = reader.namespaceUri().toString();
                outline.version = reader.attributes().value(QStringLiteral("versao")).toString();
            }
        } else if (reader.isCharacters() && !reader.isWhitespace() && path.size() > 5) {
            // Text belongs to the innermost open element. The five outer names, down to
            // distDFeInt, are dropped, which leaves "distNSU/ultNSU=000000000000052". Whitespace
            // between elements gives no field.
            outline.fields << path.mid(5).join(u'/') + u'=' + reader.text().toString();
        } else if (reader.isEndElement()) {
            path.removeLast();
        }
    }
    // atEnd() also turns true on a parse error, so the loop ends on bad XML. The error goes in as
    // one more field, so that the comparison fails and shows it.
    if (reader.hasError())
        outline.fields << QStringLiteral("error: ") + reader.errorString();
    return outline;
}

} // namespace

// The tests share no state: each builds its own input from the helpers above, so there is no
// init() and their order doesn't matter.
class DistributionXmlTest : public QObject
{
    Q_OBJECT

private slots:
    void writesTheRequest_data();
    void writesTheRequest();
    void refusesARequestTheServiceWould_data();
    void refusesARequestTheServiceWould();
    void readsTheAnswerAndItsDocuments();
    void readsAnswersWithoutDocuments_data();
    void readsAnswersWithoutDocuments();
    void refusesWhatIsNotTheAnswer_data();
    void refusesWhatIsNotTheAnswer();
    void keepsADocumentWithoutNsu();
    void readsAnAnswerThatInheritsItsNamespace_data();
    void readsAnAnswerThatInheritsItsNamespace();
    void survivesCutAndGarbledAnswers();
};

// The rows are copies of fromLast with the mode, number or identity changed. An NSU is written
// with 15 digits, zeros in front: 52 becomes 000000000000052, and the 0 of a first question
// becomes fifteen zeros.
void DistributionXmlTest::writesTheRequest_data()
{
    QTest::addColumn<DistributionRequest>("request");
    QTest::addColumn<QStringList>("fields");
    DistributionRequest fromLast;
    fromLast.environment = 2;
    fromLast.authorUf = QStringLiteral("35");
    fromLast.cnpj = recipient;
    fromLast.nsu = 52;
    QTest::newRow("from the last NSU")
        << fromLast
        << QStringList { "tpAmb=2", "cUFAutor=35", "CNPJ=44555666000199", "distNSU/ultNSU=000000000000052" };
    DistributionRequest first = fromLast;
    first.nsu = 0;
    first.environment = 1;
    QTest::newRow("first from zero") << first
                                     << QStringList { "tpAmb=1", "cUFAutor=35", "CNPJ=44555666000199",
                                            "distNSU/ultNSU=000000000000000" };
    DistributionRequest one = fromLast;
    one.mode = DistributionRequest::Mode::OneNsu;
    // Fifteen nines fill the field exactly. One more is the 16-digit number that
    // refusesARequestTheServiceWould_data() expects to be refused.
    one.nsu = 999'999'999'999'999;
    QTest::newRow("one NSU, the largest")
        << one
        << QStringList { "tpAmb=2", "cUFAutor=35", "CNPJ=44555666000199", "consNSU/NSU=999999999999999" };
    DistributionRequest byKey = fromLast;
    byKey.mode = DistributionRequest::Mode::OneKey;
    byKey.key = key;
    QTest::newRow("one key") << byKey
                             << QStringList { "tpAmb=2", "cUFAutor=35", "CNPJ=44555666000199",
                                    "consChNFe/chNFe=" + key };
    DistributionRequest person = fromLast;
    // The CNPJ is cleared so that the CPF is the one identity given; its element then stands where
    // the CNPJ stood.
    person.cnpj.clear();
    person.cpf = QStringLiteral("12345678909");
    QTest::newRow("a CPF") << person
                           << QStringList { "tpAmb=2", "cUFAutor=35", "CPF=12345678909",
                                  "distNSU/ultNSU=000000000000052" };
    DistributionRequest alphanumeric = fromLast;
    // Letters are allowed in a CNPJ and must come out unchanged, so the check can't simply ask for
    // 14 digits.
    alphanumeric.cnpj = QStringLiteral("12ABC34501DE35");
    QTest::newRow("an alphanumeric CNPJ")
        << alphanumeric
        << QStringList { "tpAmb=2", "cUFAutor=35", "CNPJ=12ABC34501DE35", "distNSU/ultNSU=000000000000052" };
}

void DistributionXmlTest::writesTheRequest()
{
    QFETCH(DistributionRequest, request);
    const RequestOutline outline = outlineOf(DistributionXml::requestEnvelope(request));
    QTEST(outline.fields, "fields");
    QCOMPARE(outline.envelopeNamespace, QStringLiteral("http://www.w3.org/2003/05/soap-envelope"));
    QCOMPARE(outline.operationNamespace, QString::fromLatin1(DistributionXml::wsdlNamespace));
    QCOMPARE(outline.messageNamespace, QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    QCOMPARE(outline.version, QStringLiteral("1.01"));
    // SOAP 1.2 carries the action as a parameter of the content type and not in a header of its
    // own, so the two constants have to agree.
    QVERIFY(QByteArray(DistributionXml::contentType).contains(QByteArray(DistributionXml::soapAction)));
}

// Each row spoils one thing in a good request, so the refusal can come from that alone. The
// message column holds a piece of the expected text that names the fault.
void DistributionXmlTest::refusesARequestTheServiceWould_data()
{
    QTest::addColumn<DistributionRequest>("request");
    // The rows give plain literals for this column; QTest turns a const char* into a QString.
    QTest::addColumn<QString>("message");
    DistributionRequest good;
    good.environment = 2;
    good.authorUf = QStringLiteral("35");
    good.cnpj = recipient;
    DistributionRequest request = good;
    request.environment = 3;
    QTest::newRow("environment 3") << request << "ambiente";
    request = good;
    request.authorUf = QStringLiteral("SP");
    QTest::newRow("state by letters") << request << "UF \"SP\"";
    request = good;
    // Punctuation is refused, not stripped: the caller has to pass the bare number.
    request.cnpj = QStringLiteral("44.555.666/0001-99");
    QTest::newRow("CNPJ with punctuation") << request << "\"44.555.666/0001-99\"";
    request = good;
    // Thirteen digits and then a closing tag. Written as it is, it would end the CNPJ element
    // early, so the value must be refused before any XML is made.
    request.cnpj = QStringLiteral("4455566600019</CNPJ>");
    QTest::newRow("CNPJ with markup") << request << "não é válido";
    request = good;
    request.cnpj.clear();
    QTest::newRow("neither CNPJ nor CPF") << request << "CNPJ ou CPF";
    request = good;
    request.nsu = -1;
    QTest::newRow("negative NSU") << request << "NSU -1";
    request = good;
    request.mode = DistributionRequest::Mode::OneNsu;
    request.nsu = 1'000'000'000'000'000;
    QTest::newRow("NSU of 16 digits") << request << "NSU 1000000000000000";
    request = good;
    request.mode = DistributionRequest::Mode::OneKey;
    request.key = key.left(43);
    QTest::newRow("short key") << request << "chave de acesso";
}

void DistributionXmlTest::refusesARequestTheServiceWould()
{
    QFETCH(DistributionRequest, request);
    QFETCH(QString, message);
    try {
        DistributionXml::requestEnvelope(request);
        // Reached only if no exception came. Another type than Failure isn't caught below and
        // fails the test as well.
        QFAIL("the request was written");
    } catch (const Failure& failure) {
        QVERIFY2(failure.message().contains(message), qPrintable(failure.message()));
    }
}

// The three documents come back in the order of the lot, each with its own NSU. The unreadable
// third one doesn't keep the two before it from being read.
void DistributionXmlTest::readsTheAnswerAndItsDocuments()
{
    const DistributionAnswer answer = DistributionXml::readAnswer(threeDocuments(), recipient);
    QCOMPARE(answer.status, 138);
    QCOMPARE(answer.reason, QStringLiteral("Documento localizado"));
    // Compared in UTC, so the offset written in the fixture doesn't matter as long as the instant
    // is the same.
    QCOMPARE(answer.answeredAt.toUTC(), QDateTime(QDate(2027, 1, 4), QTime(13, 0), Qt::UTC));
    QCOMPARE(answer.lastNsu, qint64(52));
    QCOMPARE(answer.maxNsu, qint64(60));
    QCOMPARE(answer.documents.size(), 3);
    QCOMPARE(answer.documents.at(0).nsu, qint64(50));
    QCOMPARE(answer.documents.at(0).kind, ReceivedDocument::Kind::NoteSummary);
    QCOMPARE(answer.documents.at(0).key, key);
    QCOMPARE(answer.documents.at(1).nsu, qint64(51));
    QCOMPARE(answer.documents.at(1).schema, QStringLiteral("procNFe_v4.00"));
    QCOMPARE(answer.documents.at(1).kind, ReceivedDocument::Kind::FullNote);
    // The whole note has to come out byte for byte as the file that was packed, not as XML written
    // anew.
    QCOMPARE(answer.documents.at(1).xml, ReceivedFixture::file(QStringLiteral("nfeproc.xml")));
    QCOMPARE(answer.documents.at(2).nsu, qint64(52));
    QCOMPARE(answer.documents.at(2).kind, ReceivedDocument::Kind::Unreadable);
    // The text of an unreadable document is kept exactly as it arrived, next to its NSU.
    QCOMPARE(answer.documents.at(2).received, QByteArray("H4sIAAAAAAAAA"));

    // The whole note is read for the asking CNPJ: another one gets it kept, unreadable.
    const DistributionAnswer forOther = DistributionXml::readAnswer(threeDocuments(), "99888777000166");
    QCOMPARE(forOther.documents.at(1).kind, ReceivedDocument::Kind::Unreadable);
    QVERIFY(forOther.documents.at(1).problem.contains(QStringLiteral("outro CNPJ")));
}

// The nsus column is the piece of XML put in place of the fixture's two elements. When it is
// empty, as in the 593 row, both numbers must be read as 0 and the answer still accepted.
void DistributionXmlTest::readsAnswersWithoutDocuments_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QByteArray>("nsus");
    QTest::addColumn<qint64>("lastNsu");
    QTest::addColumn<qint64>("maxNsu");
    const QByteArray bothNsus = "<ultNSU>000000000000060</ultNSU><maxNSU>000000000000060</maxNSU>";
    QTest::newRow("137 nothing found") << QByteArray("137") << QByteArray("Nenhum documento localizado")
                                       << bothNsus << qint64(60) << qint64(60);
    QTest::newRow("656 excessive use") << QByteArray("656") << QByteArray("Rejeicao: Consumo Indevido")
                                       << bothNsus << qint64(60) << qint64(60);
    QTest::newRow("593 without NSUs")
        << QByteArray("593") << QByteArray("Rejeicao: CNPJ-Base consultado difere do certificado")
        << QByteArray() << qint64(0) << qint64(0);
    QTest::newRow("589 reason with an entity")
        << QByteArray("589") << QByteArray("Rejeicao: NSU &gt; maior NSU") << bothNsus << qint64(60)
        << qint64(60);
}

void DistributionXmlTest::readsAnswersWithoutDocuments()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, reason);
    QFETCH(QByteArray, nsus);
    QByteArray soap = ReceivedFixture::file(QStringLiteral("retdistdfeint.xml"));
    // These replacements look for exact text and do nothing when it isn't found. Here the lot
    // element is removed altogether, unlike answerWith() with an empty lot.
    soap.replace("<cStat>138</cStat>", "<cStat>" + status + "</cStat>")
        .replace("<xMotivo>Documento localizado</xMotivo>", "<xMotivo>" + reason + "</xMotivo>")
        .replace("<ultNSU>000000000000052</ultNSU><maxNSU>000000000000060</maxNSU>", nsus)
        .replace("<loteDistDFeInt>@DOCZIPS@</loteDistDFeInt>", "");
    const DistributionAnswer answer = DistributionXml::readAnswer(soap, recipient);
    QCOMPARE(answer.status, status.toInt());
    // The reason column is raw XML, so its one entity is undone by hand: "NSU &gt; maior NSU" has
    // to be read as "NSU > maior NSU".
    QCOMPARE(answer.reason, QString::fromUtf8(reason).replace(QStringLiteral("&gt;"), QStringLiteral(">")));
    QTEST(answer.lastNsu, "lastNsu");
    QTEST(answer.maxNsu, "maxNsu");
    QVERIFY(answer.documents.isEmpty());
}

// The message column tells which check must refuse the row, so a refusal for another reason fails
// the test. The rows made from good change it in one place and, apart from those meant to break
// the XML, stay well formed.
void DistributionXmlTest::refusesWhatIsNotTheAnswer_data()
{
    QTest::addColumn<QByteArray>("soap");
    QTest::addColumn<QString>("message");
    const QByteArray good = answerWith(QByteArray());
    // The two SOAP versions put the words of a fault in different elements, Reason/Text here and
    // faultstring in the next row. Both must reach the message in the same form.
    QTest::newRow("SOAP 1.2 fault") << QByteArray(
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><s:Fault>"
        "<s:Code><s:Value>s:Receiver</s:Value></s:Code><s:Reason><s:Text xml:lang=\"pt\">"
        "Servidor indisponível</s:Text></s:Reason></s:Fault></s:Body></s:Envelope>")
                                    << "falha: Servidor indisponível";
    QTest::newRow("SOAP 1.1 fault") << QByteArray(
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
        "<faultcode>s:Client</faultcode><faultstring>Certificado recusado</faultstring></s:Fault>"
        "</s:Body></s:Envelope>") << "falha: Certificado recusado";
    QTest::newRow("empty") << QByteArray() << "não pôde ser lida";
    // This page is well-formed XML, so it gets as far as the check of the root element. The plain
    // text in the next row already fails in the parser.
    QTest::newRow("an HTML page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << "Envelope";
    QTest::newRow("plain text") << QByteArray("Service Unavailable") << "não pôde ser lida";
    // Replaces the name in the start and end tags alike, so the XML stays well formed and the name
    // alone is wrong.
    QTest::newRow("another answer") << QByteArray(good).replace("retDistDFeInt", "retConsSitNFe")
                                    << "retDistDFeInt";
    // The element names stay the same here: the right name without the namespace isn't enough.
    QTest::newRow("answer outside the NF-e namespace")
        << QByteArray(good).replace("xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "") << "retDistDFeInt";
    QTest::newRow("answer outside the Body")
        << QByteArray(good).replace("<soap:Body>", "<soap:Header>").replace("</soap:Body>", "</soap:Header>")
        << "retDistDFeInt";
    QTest::newRow("no cStat") << QByteArray(good).replace("<cStat>138</cStat>", "") << "cStat";
    QTest::newRow("cStat not a number") << QByteArray(good).replace("<cStat>138<", "<cStat>ok<") << "cStat";
    QTest::newRow("ultNSU not a number")
        << QByteArray(good).replace("<ultNSU>000000000000052<", "<ultNSU>52a<") << "ultNSU";
    // One digit more than the 15 an NSU may have, the same limit as for the requests.
    QTest::newRow("maxNSU of 16 digits")
        << QByteArray(good).replace("<maxNSU>000000000000060<", "<maxNSU>1000000000000000<") << "maxNSU";
    // Without its last 40 bytes the envelope is never closed. The answer must be refused as a
    // whole, not returned with what was read up to there.
    QTest::newRow("cut short") << good.left(good.size() - 40) << "não pôde ser lida";
    // The old start of the file is dropped, since a DOCTYPE must stand between the XML declaration
    // and the root element. Expanded, b is just 10 times 10 letters: the DOCTYPE itself is
    // refused, whatever its size.
    QTest::newRow("entity expansion")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                      "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>")
            + good.mid(good.indexOf("<soap:Envelope")).replace("Documento localizado", "&b;")
        << "DOCTYPE";
    // A lone byte E9 is é in Latin-1, but in UTF-8 it would need continuation bytes, and a space
    // follows it.
    QTest::newRow("not UTF-8") << QByteArray(good).replace("Documento", "Documento \xe9") << "UTF-8";
}

void DistributionXmlTest::refusesWhatIsNotTheAnswer()
{
    QFETCH(QByteArray, soap);
    QFETCH(QString, message);
    try {
        DistributionXml::readAnswer(soap, recipient);
        QFAIL("read as an answer");
    } catch (const Failure& failure) {
        QVERIFY2(failure.message().contains(message), qPrintable(failure.message()));
    }
}

// All three carry the same readable summary; the first has no NSU attribute and the second has
// "x1". The NSU is thus the sole reason the first two are unreadable, and their text is still
// kept.
void DistributionXmlTest::keepsADocumentWithoutNsu()
{
    const QByteArray text = ReceivedFixture::docZip(ReceivedFixture::file(QStringLiteral("resnfe.xml")));
    const DistributionAnswer answer
        = DistributionXml::readAnswer(answerWith("<docZip schema=\"resNFe_v1.01\">" + text + "</docZip>"
                                          + docZipElement("x1", "resNFe_v1.01", text)
                                          + docZipElement("000000000000052", "resNFe_v1.01", text)),
            recipient);
    QCOMPARE(answer.documents.size(), 3);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(answer.documents.at(i).kind, ReceivedDocument::Kind::Unreadable);
        QVERIFY2(answer.documents.at(i).problem.contains(QStringLiteral("NSU inválido")),
            qPrintable(answer.documents.at(i).problem));
        QCOMPARE(answer.documents.at(i).received, text);
    }
    // The attributes stay with their own docZip when one lacks them.
    QCOMPARE(answer.documents.at(2).nsu, qint64(52));
    QCOMPARE(answer.documents.at(2).kind, ReceivedDocument::Kind::NoteSummary);
}

// Namespaces are inherited in XML, so the same answer may declare its own on an outer element or
// through a prefix. Both rows mean the same as threeDocuments() and must be read alike.
void DistributionXmlTest::readsAnAnswerThatInheritsItsNamespace_data()
{
    QTest::addColumn<QByteArray>("soap");
    const QByteArray good = threeDocuments();
    QTest::newRow("default namespace on the wrapper")
        << QByteArray(good)
               .replace("<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "<retDistDFeInt")
               .replace("<nfeDistDFeInteresseResult>",
                   "<nfeDistDFeInteresseResult xmlns=\"http://www.portalfiscal.inf.br/nfe\">");
    QByteArray prefixed = good;
    const qsizetype start = prefixed.indexOf("<retDistDFeInt");
    // The 16 is the length of "</retDistDFeInt>", so the range includes the end tag.
    const qsizetype end = prefixed.indexOf("</retDistDFeInt>") + 16;
    QByteArray answer = prefixed.mid(start, end - start);
    // Puts the prefix n: on each tag in three steps. "<cStat>138</cStat>" first gets "</n:cStat>"
    // at its end; the next step puts n: after every "<", giving "<n:cStat>138<n:/n:cStat>"; the
    // last turns "<n:/n:" back into "</n:".
    answer.replace(" xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "")
        .replace("</", "</n:")
        .replace("<", "<n:");
    answer.replace("<n:/n:", "</n:");
    // Put back before the envelope is changed, because the longer envelope tag would shift start
    // and end.
    prefixed.replace(start, end - start, answer);
    prefixed.replace("<soap:Envelope ", "<soap:Envelope xmlns:n=\"http://www.portalfiscal.inf.br/nfe\" ");
    QTest::newRow("prefix declared on the envelope") << prefixed;
}

void DistributionXmlTest::readsAnAnswerThatInheritsItsNamespace()
{
    QFETCH(QByteArray, soap);
    const DistributionAnswer answer = DistributionXml::readAnswer(soap, recipient);
    QCOMPARE(answer.status, 138);
    QCOMPARE(answer.lastNsu, qint64(52));
    QCOMPARE(answer.documents.size(), 3);
    QCOMPARE(answer.documents.at(1).kind, ReceivedDocument::Kind::FullNote);
}

// Whatever the line delivers, the reader answers or throws Failure: never a crash, never another exception.
void DistributionXmlTest::survivesCutAndGarbledAnswers()
{
    const QByteArray whole = threeDocuments();
    int answered = 0;
    int refused = 0;
    // QVERIFY in a lambda returns from the lambda alone: a failed check is recorded and the loops
    // go on. An exception other than Failure isn't caught here and ends the test as failed.
    const auto attempt = [&](const QByteArray& soap) {
        try {
            const DistributionAnswer answer = DistributionXml::readAnswer(soap, recipient);
            // Damage may lose documents but must not make more than the three that were sent.
            QVERIFY(answer.documents.size() <= 3);
            ++answered;
        } catch (const Failure& failure) {
            QVERIFY(!failure.message().isEmpty());
            ++refused;
        }
    };
    // Cuts at every seventh byte, beginning with an empty answer and stopping short of the whole
    // one.
    for (qsizetype size = 0; size < whole.size(); size += 7)
        attempt(whole.left(size));
    // A constant seed gives the same 400 garbled answers in each run, so a failure can be
    // repeated.
    QRandomGenerator random(20270104);
    for (int round = 0; round < 400; ++round) {
        QByteArray garbled = whole;
        // One to eight bytes are changed, by the round: round 0 changes one, round 7 eight, round
        // 8 one again. A byte may be given the value it had.
        for (int change = 0; change < 1 + round % 8; ++change) {
            const qsizetype at = random.bounded(garbled.size());
            garbled[at] = char(random.bounded(256));
        }
        attempt(garbled);
    }
    // Both endings must have occurred; if all were refused, or all read, the loops would no longer
    // try both paths.
    QVERIFY(answered > 0);
    QVERIFY(refused > 0);
}

// Needs no GUI or display. The class has its Q_OBJECT in a .cpp, so the moc output has to be
// included after it.
QTEST_GUILESS_MAIN(DistributionXmlTest)
#include "tst_distributionxml.moc"
