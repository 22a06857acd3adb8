#include "ReceivedSamples.h"
#include "StandInFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <zlib.h>

namespace {

// A file that cannot be read gives empty bytes, which the callers here turn into a null
// certificate or key.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A client speaking HTTP/1.1 over TLS by hand, so the test sees exactly what the service sends. It waits on
// conditions, never blocking the event loop the service runs on.
class RawClient
{
public:
    // The test authority replaces the system's list of authorities, so the server must present a
    // certificate that chains to it. A null certificate leaves the client anonymous, which
    // clientCertificateIsRequired() relies on.
    RawClient(const QString& authorityFile, const SignedNoteFixture::Certificate& certificate)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates(QSslCertificate::fromData(readFile(authorityFile), QSsl::Pem));
        if (!certificate.isNull()) {
            configuration.setLocalCertificate(
                QSslCertificate(readFile(certificate.certificateFile), QSsl::Pem));
            configuration.setPrivateKey(QSslKey(readFile(certificate.keyFile), QSsl::Rsa, QSsl::Pem));
        }
        m_socket.setSslConfiguration(configuration);
        // These handlers run only while the event loop turns, that is, during the waits of
        // connectTo(), post() or the test itself. They capture this, so the client has to stay
        // where it was constructed.
        QObject::connect(&m_socket, &QSslSocket::readyRead, [this] { m_received += m_socket.readAll(); });
        QObject::connect(&m_socket, &QSslSocket::disconnected, [this] { m_closed = true; });
    }

    QSslSocket& socket() { return m_socket; }
    bool closed() const { return m_closed; }

    // Waits up to ten seconds for either outcome. True does not prove that the server accepted the
    // client's certificate: with TLS 1.3 the client can finish its handshake before the server has
    // judged it. Only an answer to post() proves that.
    bool connectTo(quint16 port)
    {
        m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        return QTest::qWaitFor([this] { return m_socket.isEncrypted() || m_closed; }, 10000) && !m_closed;
    }

    // The status and body of the answer to one POST; status 0 when the connection ended first.
    std::pair<int, QByteArray> post(const QByteArray& path, const QByteArray& body,
        const QByteArray& contentType = "application/soap+xml; charset=utf-8; action=\"teste\"")
    {
        // complete() parses from the first byte, so what is left of the previous answer has to go
        // before the next request. This also means one request at a time on a connection.
        m_received.clear();
        m_socket.write("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType
            + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        std::pair<int, QByteArray> answer { 0, {} };
        // complete() is tried before m_closed, so an answer that arrived whole counts even if the
        // service closed right after it. A timeout gives status 0 as well, so a test that means
        // "refused" should also look at closed().
        if (!QTest::qWaitFor([&] { return complete(&answer) || m_closed; }, 10000))
            return { 0, {} };
        return answer;
    }

private:
    // Called again whenever the wait checks its condition, and writes to answer only once the
    // whole body is there. The status is the three characters after the nine of "HTTP/1.1 ", so
    // "HTTP/1.1 200 OK" gives 200.
    bool complete(std::pair<int, QByteArray>* answer) const
    {
        const qsizetype end = m_received.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        // Header names are case-insensitive in HTTP, hence the lower-case copy; the body is later
        // cut from m_received itself and keeps its case.
        const QByteArray head = m_received.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        // 15 is the length of "content-length:". When that header is missing, at is -1 and the
        // number read here means nothing; the next check discards it.
        const qsizetype length = head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        // With the blank line found at byte 100 and a length of 20, the answer is whole from 124
        // bytes on: the 4 are the blank line's own characters.
        if (at < 0 || m_received.size() < end + 4 + length)
            return false;
        *answer = { m_received.mid(9, 3).toInt(), m_received.mid(end + 4, length) };
        return true;
    }

    QSslSocket m_socket;
    QByteArray m_received;
    bool m_closed = false;
};

// Unpacks a single gzip member of up to 1 MiB. Broken, cut or larger input gives an empty array,
// so a comparison with the expected document fails instead of passing on a part of it.
QByteArray gunzip(const QByteArray& gzipped)
{
    z_stream stream {};
    // 15 is the largest window, and the added 16 makes zlib accept only the gzip wrapper, so a
    // docZip in bare zlib form would fail here.
    inflateInit2(&stream, 15 + 16);
    QByteArray out(1024 * 1024, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzipped.constData()));
    stream.avail_in = uInt(gzipped.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    // Z_FINISH asks for everything in one call; Z_STREAM_END comes back only when the stream
    // ended, its checksum matched and the output had room.
    const int status = inflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

// What an answer says, read back from its XML.
struct Answer
{
    // Stays 0 when no cStat was read; ask() also returns such an Answer when the connection failed
    // or HTTP did not say 200.
    int status = 0;
    QString reason;
    // -1 tells an absent element from a real NSU of 0.
    qint64 lastNsu = -1;
    qint64 maxNsu = -1;
    // nsus, schemas and docZips grow together, one entry for each docZip element, so the same
    // index in the three lists means the same document.
    QList<qint64> nsus;
    QStringList schemas;
    QList<QByteArray> docZips;
    // One entry for each cStat inside the events' results, in the order of the answer, which lets
    // tests compare it with the order of their lot.
    QList<int> eventStatuses;
    QStringList protocols;

    static Answer of(const QByteArray& xml)
    {
        Answer answer;
        QXmlStreamReader in(xml);
        // Tells the lot's own cStat and xMotivo from those of its events. It is never set back, so
        // the lot's own values must come before the first retEvento.
        bool inEvent = false;
        while (!in.atEnd()) {
            // Broken XML ends the loop too, since atEnd() is true after an error; the fields read
            // before that point are kept.
            if (in.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = in.name();
            if (name == QLatin1String("retEvento")) {
                inEvent = true;
            } else if (name == QLatin1String("cStat")) {
                (inEvent ? answer.eventStatuses.emplaceBack() : answer.status) = in.readElementText().toInt();
            } else if (name == QLatin1String("xMotivo") && !inEvent) {
                answer.reason = in.readElementText();
            } else if (name == QLatin1String("ultNSU")) {
                answer.lastNsu = in.readElementText().toLongLong();
            } else if (name == QLatin1String("maxNSU")) {
                answer.maxNsu = in.readElementText().toLongLong();
            } else if (name == QLatin1String("nProt")) {
                answer.protocols << in.readElementText();
            } else if (name == QLatin1String("docZip")) {
                // The attributes are read before the text, because readElementText() moves the
                // reader on to the closing tag and they would be gone.
                answer.nsus << in.attributes().value(QLatin1String("NSU")).toLongLong();
                answer.schemas << in.attributes().value(QLatin1String("schema")).toString();
                answer.docZips << in.readElementText().toUtf8();
            }
        }
        return answer;
    }
};

// The first eight digits are the CNPJ base: company and branch share 12345678, while other has
// 98765432. The service's refusal 593 turns on that difference.
const QString company = QStringLiteral("12345678000195");
const QString branch = QStringLiteral("12345678000276"); // the same CNPJ base
const QString other = QStringLiteral("98765432000198");

} // namespace

class TestDfeStandIn : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once, and init() before each test function and again before each
    // row of its data.
    void initTestCase();
    void init();

    void distributionGoesOnFromTheLastNsu();
    void documentsAreGzipInBase64();
    void nothingNewThenExcessiveUseForAnHour();
    void hiddenNsuIsAGapOnlyConsNsuReturns();
    void refusals_data();
    void refusals();
    void forcedStatusAnswersOnce_data();
    void forcedStatusAnswersOnce();
    void keyQueries_data();
    void keyQueries();
    void rawDocZipIsSentAsGiven();
    void folderOfDocuments();

    void manifestationRegisteredThenDuplicate();
    void manifestationRejections();
    void awarenessReleasesTheWholeNote();

    void httpFraming();
    void clientCertificateIsRequired();
    void programSaysReadyAndServes();

private:
    Answer ask(const QByteArray& request, const SignedNoteFixture::Certificate& certificate);
    QByteArray signedEvent(const StandInFixture::Company& author, const QString& key,
        const QString& type = QStringLiteral("210210"), int sequence = 1);

    // Declared before m_standIn and so destroyed after it: the certificate files stay on disk as
    // long as the fixture that reads them.
    QTemporaryDir m_folder;
    std::unique_ptr<StandInFixture> m_standIn;
    StandInFixture::Company m_company;
    StandInFixture::Company m_other;
    // The service's present time. Tests move it forward instead of waiting for real hours to pass.
    QDateTime m_now;
};

void TestDfeStandIn::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Checked before the fixture is built, so a machine without the tools gets this message rather
    // than a failure to issue a certificate.
    QVERIFY2(SignedNoteFixture::missingCommands().isEmpty(), "openssl and xmlsec1 are needed");
    m_standIn = std::make_unique<StandInFixture>(m_folder.path());
    QVERIFY2(m_standIn->isReady(), qPrintable(m_standIn->error()));
    // Both certificates come from the same authority, so the second differs from the first in its
    // holder, not in its issuer. manifestationRejections() needs exactly that.
    m_company = m_standIn->company(QStringLiteral("EMPRESA TESTE"), company);
    m_other = m_standIn->company(QStringLiteral("OUTRA EMPRESA"), other);
    QVERIFY2(
        !m_company.certificate.isNull() && !m_other.certificate.isNull(), qPrintable(m_standIn->error()));
}

void TestDfeStandIn::init()
{
    // A fresh service for every test, with a clock the test moves; the certificates stay.
    QVERIFY2(m_standIn->restart(), qPrintable(m_standIn->error()));
    // 13:00 UTC is 10:00 at -03:00, the very moment that ReceivedSamples::manifestation() writes
    // in dhEvento. Change one and the other should follow.
    m_now = QDateTime(QDate(2027, 1, 4), QTime(13, 0), Qt::UTC);
    // Has to come after restart(), which makes a new service without this clock. The lambda reads
    // m_now at each call, so changing the member is enough to move the service's time.
    m_standIn->service().setClock([this] { return m_now; });
}

// Uses a new connection for each request, so what one question leaves behind, such as the hour's
// wait, is held by the service and not by the connection. A failure at the TLS or HTTP level shows
// as status 0.
Answer TestDfeStandIn::ask(const QByteArray& request, const SignedNoteFixture::Certificate& certificate)
{
    RawClient client(m_standIn->authorityFile(), certificate);
    if (!client.connectTo(m_standIn->service().serverPort()))
        return {};
    // The request's own content picks the address: a lot of events contains envEvento, and
    // anything else goes to the distribution, broken requests included.
    const QByteArray path
        = request.contains("envEvento") ? DfeStandInService::eventPath : DfeStandInService::distributionPath;
    const auto [status, body] = client.post(path, request);
    return status == 200 ? Answer::of(body) : Answer();
}

// Signs with the author's own certificate, so the CNPJ in the event and the signer agree; a test
// that needs them to differ calls sign() itself. The descEvento text stays at its default whatever
// the type.
QByteArray TestDfeStandIn::signedEvent(
    const StandInFixture::Company& author, const QString& key, const QString& type, int sequence)
{
    return ReceivedSamples::withoutDeclaration(
        m_standIn->authority().sign(ReceivedSamples::manifestation(author.cnpj, key, type, sequence),
            author.certificate, "infEvento", "evento"));
}

void TestDfeStandIn::distributionGoesOnFromTheLastNsu()
{
    // 120 documents at 50 to an answer take three questions, the last one only partly full.
    for (qint64 nsu = 1; nsu <= 120; ++nsu) {
        const QString key = ReceivedSamples::accessKey(QStringLiteral("11222333000181"), int(nsu));
        m_standIn->service().addDocument(
            company, nsu, QStringLiteral("resNFe_v1.01"), ReceivedSamples::noteSummary(key));
    }
    // from is the ultNSU sent; first and last are the NSUs expected back. The question is
    // exclusive: asking from 50 starts at 51.
    struct Step
    {
        qint64 from;
        qint64 first;
        qint64 last;
    };
    for (const Step step : { Step { 0, 1, 50 }, Step { 50, 51, 100 }, Step { 100, 101, 120 } }) {
        const Answer answer = ask(ReceivedSamples::fromLastNsu(company, step.from), m_company.certificate);
        QCOMPARE(answer.status, 138);
        QCOMPARE(answer.nsus.first(), step.first);
        QCOMPARE(answer.nsus.last(), step.last);
        // The NSUs have no gaps here, so the last step must bring 120 - 101 + 1 = 20 documents.
        QCOMPARE(answer.nsus.size(), step.last - step.first + 1);
        // ultNSU is the end of this lot, the value to ask from next, while maxNSU is the end of
        // the whole queue. A client is done when the two meet.
        QCOMPARE(answer.lastNsu, step.last);
        QCOMPARE(answer.maxNsu, 120);
    }
    // A branch of the same company (same CNPJ base) asks with the same certificate, for its own documents.
    m_standIn->service().addDocument(branch, 7, QStringLiteral("resNFe_v1.01"),
        ReceivedSamples::noteSummary(ReceivedSamples::accessKey(QStringLiteral("11222333000181"), 999)));
    const Answer ofBranch = ask(ReceivedSamples::fromLastNsu(branch, 0), m_company.certificate);
    QCOMPARE(ofBranch.status, 138);
    // NSUs count separately for each CNPJ: the branch gets only its 7, and none of the company's
    // 120.
    QCOMPARE(ofBranch.nsus, QList<qint64> { 7 });
    // The service records who holds the certificate, not which CNPJ was asked about.
    QCOMPARE(m_standIn->service().requests().last().certificateHolder, company);
}

void TestDfeStandIn::documentsAreGzipInBase64()
{
    const QByteArray summary = ReceivedSamples::noteSummary(ReceivedSamples::accessKey(other, 5));
    m_standIn->service().addDocument(company, 3, QStringLiteral("resNFe_v1.01"), summary);
    const Answer answer = ask(ReceivedSamples::fromLastNsu(company, 0), m_company.certificate);
    QCOMPARE(answer.schemas, QStringList { QStringLiteral("resNFe_v1.01") });
    // Undoes the two layers in reverse order, base64 first and then gzip, and expects the summary
    // back byte for byte.
    QCOMPARE(gunzip(QByteArray::fromBase64(answer.docZips.first())), summary);
}

void TestDfeStandIn::nothingNewThenExcessiveUseForAnHour()
{
    m_standIn->service().addDocument(company, 1, QStringLiteral("resNFe_v1.01"),
        ReceivedSamples::noteSummary(ReceivedSamples::accessKey(other, 1)));
    QCOMPARE(ask(ReceivedSamples::fromLastNsu(company, 0), m_company.certificate).status, 138);
    // Asking from the largest NSU finds nothing and starts the hour in which another such question
    // is refused.
    const Answer nothing = ask(ReceivedSamples::fromLastNsu(company, 1), m_company.certificate);
    QCOMPARE(nothing.status, 137);
    QCOMPARE(nothing.lastNsu, 1);
    QCOMPARE(nothing.maxNsu, 1);
    // 59 minutes after the 137, still inside the hour.
    m_now = m_now.addSecs(59 * 60);
    const Answer tooSoon = ask(ReceivedSamples::fromLastNsu(company, 1), m_company.certificate);
    QCOMPARE(tooSoon.status, 656);
    QVERIFY(tooSoon.reason.contains(QLatin1String("Consumo Indevido")));
    // A gap asked by its NSU is no excessive use.
    QCOMPARE(ask(ReceivedSamples::oneNsu(company, 1), m_company.certificate).status, 138);
    // 59 minutes and 61 seconds make 60 minutes and 1 second since the 137. Getting 137 again
    // shows that the hour counts from that answer and that the refused question in between did not
    // start it anew.
    m_now = m_now.addSecs(61);
    QCOMPARE(ask(ReceivedSamples::fromLastNsu(company, 1), m_company.certificate).status, 137);
}

void TestDfeStandIn::hiddenNsuIsAGapOnlyConsNsuReturns()
{
    for (qint64 nsu = 1; nsu <= 4; ++nsu) {
        m_standIn->service().addDocument(company, nsu, QStringLiteral("resNFe_v1.01"),
            ReceivedSamples::noteSummary(ReceivedSamples::accessKey(other, int(nsu))));
    }
    // The document is still held; only the distribution skips it.
    m_standIn->service().hideFromDistribution(company, 2);
    const Answer lot = ask(ReceivedSamples::fromLastNsu(company, 0), m_company.certificate);
    QCOMPARE(lot.nsus, (QList<qint64> { 1, 3, 4 }));
    // ultNSU moves past the gap to 4, so a client that only goes on from the last NSU would never
    // meet 2. It has to notice the jump from 1 to 3 and ask for 2 by itself.
    QCOMPARE(lot.lastNsu, 4);
    const Answer gap = ask(ReceivedSamples::oneNsu(company, 2), m_company.certificate);
    QCOMPARE(gap.status, 138);
    QCOMPARE(gap.nsus, QList<qint64> { 2 });
    // 9 is above the largest NSU held, 4, so this is a refusal and not a gap.
    QCOMPARE(ask(ReceivedSamples::oneNsu(company, 9), m_company.certificate).status, 589);
}

// The requests are built without the service. The row that asks from 11 counts on refusals()
// adding a document with NSU 10.
void TestDfeStandIn::refusals_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("another company's CNPJ base") << ReceivedSamples::fromLastNsu(other, 0) << 593;
    QTest::newRow("NSU above the largest") << ReceivedSamples::fromLastNsu(company, 11) << 589;
    QTest::newRow("not distDFeInt") << ReceivedSamples::soapEnvelope("<outra/>") << 215;
    // The right element name but no question inside and a one-digit CNPJ, so recognising
    // distDFeInt is not enough to be accepted.
    QTest::newRow("broken distDFeInt")
        << ReceivedSamples::soapEnvelope("<distDFeInt versao=\"1.01\"><CNPJ>1</CNPJ></distDFeInt>") << 215;
    // The copy is there because replace() changes the array in place. Only distDFeInt carries
    // versao in this request; the XML declaration says version and is left alone.
    QTest::newRow("another version")
        << QByteArray(ReceivedSamples::fromLastNsu(company, 0)).replace("versao=\"1.01\"", "versao=\"1.00\"")
        << 239;
}

void TestDfeStandIn::refusals()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    m_standIn->service().addDocument(company, 10, QStringLiteral("resNFe_v1.01"),
        ReceivedSamples::noteSummary(ReceivedSamples::accessKey(other, 1)));
    // ask() reads a status only from an HTTP 200, so this also checks that a refusal comes as a
    // normal SOAP answer.
    const Answer answer = ask(request, m_company.certificate);
    QCOMPARE(answer.status, status);
    QVERIFY(answer.reason.startsWith(QStringLiteral("Rejeição")));
    QVERIFY(answer.docZips.isEmpty());
}

// reasonPart is a piece of the text that belongs to the status, to show that the service sends the
// matching reason and not just the number.
void TestDfeStandIn::forcedStatusAnswersOnce_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reasonPart");
    QTest::newRow("137") << 137 << QStringLiteral("Nenhum documento");
    QTest::newRow("656") << 656 << QStringLiteral("Consumo Indevido");
    QTest::newRow("589") << 589 << QStringLiteral("NSU");
    QTest::newRow("593") << 593 << QStringLiteral("CNPJ-Base");
    QTest::newRow("217") << 217 << QStringLiteral("não consta");
    QTest::newRow("236") << 236 << QStringLiteral("dígito verificador");
}

void TestDfeStandIn::forcedStatusAnswersOnce()
{
    QFETCH(int, status);
    QFETCH(QString, reasonPart);
    // With this document waiting, an unforced question would get 138, so the other status can only
    // come from forceNextStatus().
    m_standIn->service().addDocument(company, 1, QStringLiteral("resNFe_v1.01"),
        ReceivedSamples::noteSummary(ReceivedSamples::accessKey(other, 1)));
    m_standIn->service().forceNextStatus(company, status);
    const Answer forced = ask(ReceivedSamples::fromLastNsu(company, 0), m_company.certificate);
    QCOMPARE(forced.status, status);
    QVERIFY2(forced.reason.contains(reasonPart), qPrintable(forced.reason));
    QVERIFY(forced.docZips.isEmpty());
    // The same question now gets its true answer: the forced status was used up, and a forced 137
    // or 656 leaves no hour's wait behind.
    QCOMPARE(ask(ReceivedSamples::fromLastNsu(company, 0), m_company.certificate).status, 138);
}

void TestDfeStandIn::keyQueries_data()
{
    // accessKey() gives the same key for the same arguments, so this is the one that keyQueries()
    // stores later.
    const QString held = ReceivedSamples::accessKey(other, 1);
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("schema");
    QTest::newRow("summary") << held << false << 138 << QStringLiteral("resNFe_v1.01");
    QTest::newRow("the whole note before the summary")
        << held << true << 138 << QStringLiteral("procNFe_v4.00");
    // The check digit is right here, so the 217 means that the company does not hold the note; a
    // wrong digit has its own status, 236, in the last row.
    QTest::newRow("unknown") << ReceivedSamples::accessKey(other, 2) << false << 217 << QString();
    QString wrongDigit = held;
    // Index 43 is the last of the 44 digits, the check digit. 9 turns into 0 and any other digit
    // goes up by one, so the result always differs from the right one.
    wrongDigit[43] = QLatin1Char(held[43] == QLatin1Char('9') ? '0' : char(held[43].toLatin1() + 1));
    QTest::newRow("wrong check digit") << wrongDigit << false << 236 << QString();
}

void TestDfeStandIn::keyQueries()
{
    QFETCH(QString, key);
    QFETCH(bool, whole);
    QFETCH(int, status);
    QFETCH(QString, schema);
    const QString held = ReceivedSamples::accessKey(other, 1);
    m_standIn->service().addDocument(
        company, 1, QStringLiteral("resNFe_v1.01"), ReceivedSamples::noteSummary(held));
    // The whole note gets the higher NSU, so an answer that simply took the first document with
    // this key would return the summary and fail the row.
    if (whole) {
        m_standIn->service().addDocument(
            company, 2, QStringLiteral("procNFe_v4.00"), ReceivedSamples::wholeNote(held));
    }
    const Answer answer = ask(ReceivedSamples::oneKey(company, key), m_company.certificate);
    QCOMPARE(answer.status, status);
    // An empty schema in the data stands for an answer without documents.
    QCOMPARE(answer.schemas, schema.isEmpty() ? QStringList() : QStringList { schema });
}

void TestDfeStandIn::rawDocZipIsSentAsGiven()
{
    // Skips the packing that addDocument() gets, so tests can hand a client a docZip that cannot
    // be decoded.
    m_standIn->service().addRawDocZip(company, 1, QStringLiteral("resNFe_v1.01"), "@@ não é base64 @@");
    const Answer answer = ask(ReceivedSamples::fromLastNsu(company, 0), m_company.certificate);
    QCOMPARE(answer.docZips, QList<QByteArray> { QByteArray("@@ não é base64 @@") });
}

// Lays out a folder as the service loads it: one directory for each CNPJ, files named by a
// 15-digit NSU and the schema, and whole notes under completas/ named by their key.
void TestDfeStandIn::folderOfDocuments()
{
    const QString folder = m_folder.filePath(QStringLiteral("documentos"));
    QDir().mkpath(folder + QLatin1Char('/') + company + QStringLiteral("/completas"));
    const QString key = ReceivedSamples::accessKey(other, 3);
    QFile summary(folder + QLatin1Char('/') + company + QStringLiteral("/000000000000001-resNFe_v1.01.xml"));
    QVERIFY(summary.open(QIODevice::WriteOnly));
    summary.write(ReceivedSamples::noteSummary(key));
    // Closing writes out what QFile still buffers; loadFolder() would otherwise find an incomplete
    // file.
    summary.close();
    QFile whole(
        folder + QLatin1Char('/') + company + QStringLiteral("/completas/") + key + QStringLiteral(".xml"));
    QVERIFY(whole.open(QIODevice::WriteOnly));
    whole.write(ReceivedSamples::wholeNote(key));
    whole.close();
    // Only the summary counts: the note under completas/ is held back and has no NSU yet.
    QCOMPARE(m_standIn->service().loadFolder(folder), 1);
    const Answer answer = ask(ReceivedSamples::fromLastNsu(company, 0), m_company.certificate);
    QCOMPARE(answer.nsus, QList<qint64> { 1 });
    QCOMPARE(answer.schemas, QStringList { QStringLiteral("resNFe_v1.01") });
    // The whole note of the folder's completas/ is released by the Ciência.
    QCOMPARE(ask(ReceivedSamples::eventLot(signedEvent(m_company, key)), m_company.certificate).eventStatuses,
        QList<int> { 135 });
    // The earlier question brought a document and not a 137, so no hour's wait stands in the way
    // and the clock can stay where it is.
    QCOMPARE(ask(ReceivedSamples::fromLastNsu(company, 1), m_company.certificate).schemas,
        QStringList { QStringLiteral("procNFe_v4.00") });
}

void TestDfeStandIn::manifestationRegisteredThenDuplicate()
{
    const QString first = ReceivedSamples::accessKey(other, 1);
    const QString second = ReceivedSamples::accessKey(other, 2);
    // The second evento inherits its namespace from envEvento instead of declaring it.
    const QByteArray lot = ReceivedSamples::eventLot(signedEvent(m_company, first)
        + signedEvent(m_company, second, QStringLiteral("210200"))
              .replace("<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" ", "<evento "));
    // replace() binds tighter than the plus sign, so only the second event of the lot lost its
    // namespace declaration. Its signature must still hold, as infEvento is in the same namespace
    // either way.
    const Answer registered = ask(lot, m_company.certificate);
    // 128 is the status of the lot; whether an event was registered is told by its own status, 135
    // here. A client has to read both.
    QCOMPARE(registered.status, 128);
    QCOMPARE(registered.eventStatuses, (QList<int> { 135, 135 }));
    QCOMPARE(registered.protocols.size(), 2);
    QVERIFY(registered.protocols.first() != registered.protocols.last());
    // The same key, type and sequence again is a duplicate; the next sequence is a new event.
    const Answer again = ask(ReceivedSamples::eventLot(signedEvent(m_company, first)
                                 + signedEvent(m_company, first, QStringLiteral("210210"), 2)),
        m_company.certificate);
    // The first event is refused as a duplicate without stopping the second, whose sequence 2
    // makes it new.
    QCOMPARE(again.eventStatuses, (QList<int> { 573, 135 }));
}

void TestDfeStandIn::manifestationRejections()
{
    const QString key = ReceivedSamples::accessKey(other, 1);
    const QString forcedKey = ReceivedSamples::accessKey(other, 2);
    // Set by key: the event signed for forcedKey further down is valid in itself, so its 650 comes
    // from this line.
    m_standIn->service().rejectEvent(forcedKey, 650, QStringLiteral("Rejeição: Evento não permitido"));
    // Changed after signing, so the signature no longer fits the content. The sequence in the Id
    // stays 01.
    QByteArray tampered = signedEvent(m_company, key, QStringLiteral("210220"));
    tampered.replace("<nSeqEvento>1</nSeqEvento>", "<nSeqEvento>3</nSeqEvento>");
    // Signed by another company for this company's CNPJ.
    const QByteArray foreign = ReceivedSamples::withoutDeclaration(
        m_standIn->authority().sign(ReceivedSamples::manifestation(company, key, QStringLiteral("210240")),
            m_other.certificate, "infEvento", "evento"));
    // The order of the lot gives the order of the statuses below: the altered event 297, the
    // foreign signature 213, the forced refusal 650. Type or key differs between the three, so
    // none can be taken for a duplicate of another.
    const Answer answer
        = ask(ReceivedSamples::eventLot(tampered + foreign + signedEvent(m_company, forcedKey)),
            m_company.certificate);
    // The lot itself is still accepted; the refusals belong to the single events, which get no
    // protocol number.
    QCOMPARE(answer.status, 128);
    QCOMPARE(answer.eventStatuses, (QList<int> { 297, 213, 650 }));
    QVERIFY(answer.protocols.isEmpty());
}

void TestDfeStandIn::awarenessReleasesTheWholeNote()
{
    const QString key = ReceivedSamples::accessKey(other, 1);
    const QString notHeld = ReceivedSamples::accessKey(other, 2);
    m_standIn->service().addDocument(
        company, 1, QStringLiteral("resNFe_v1.01"), ReceivedSamples::noteSummary(key));
    // Only makes the whole notes known to the service. They take no NSU until an event releases
    // them.
    m_standIn->service().setFullNote(key, ReceivedSamples::wholeNote(key));
    m_standIn->service().setFullNote(notHeld, ReceivedSamples::wholeNote(notHeld));
    // "Desconhecimento" releases nothing; a note whose summary the company does not hold neither.
    QCOMPARE(ask(ReceivedSamples::eventLot(
                     signedEvent(m_company, key, QStringLiteral("210220")) + signedEvent(m_company, notHeld)),
                 m_company.certificate)
                 .eventStatuses,
        (QList<int> { 135, 135 }));
    // Nothing was added after NSU 1, although both events were registered. This 137 also starts
    // the hour's wait.
    QCOMPARE(ask(ReceivedSamples::fromLastNsu(company, 1), m_company.certificate).status, 137);
    // Exactly one hour, after which the distribution answers again. The next event has the same
    // key and sequence as the first, but another type, so it is no duplicate.
    m_now = m_now.addSecs(3600);
    QCOMPARE(ask(ReceivedSamples::eventLot(signedEvent(m_company, key)), m_company.certificate).eventStatuses,
        QList<int> { 135 });
    const Answer released = ask(ReceivedSamples::fromLastNsu(company, 1), m_company.certificate);
    // The released note joins the end of the queue and takes the next NSU, 2; the summary keeps
    // its own.
    QCOMPARE(released.nsus, QList<qint64> { 2 });
    QCOMPARE(released.schemas, QStringList { QStringLiteral("procNFe_v4.00") });
    QCOMPARE(gunzip(QByteArray::fromBase64(released.docZips.first())), ReceivedSamples::wholeNote(key));
    // A Confirmação afterwards does not release it twice.
    ask(ReceivedSamples::eventLot(signedEvent(m_company, key, QStringLiteral("210200"))),
        m_company.certificate);
    // A second release would have taken NSU 3. Asking by NSU avoids the hour's wait, and 589 says
    // that 3 is above the largest held.
    QCOMPARE(ask(ReceivedSamples::oneNsu(company, 3), m_company.certificate).status, 589);
}

// Sends four requests over one connection, three of them refused, to show that a refusal leaves
// the stream at the right place for the next request.
void TestDfeStandIn::httpFraming()
{
    m_standIn->service().addDocument(company, 1, QStringLiteral("resNFe_v1.01"),
        ReceivedSamples::noteSummary(ReceivedSamples::accessKey(other, 1)));
    RawClient client(m_standIn->authorityFile(), m_company.certificate);
    QVERIFY(client.connectTo(m_standIn->service().serverPort()));
    QCOMPARE(client.post("/outro.asmx", "<x/>").first, 404);
    QCOMPARE(client.post(DfeStandInService::distributionPath, "<x/>", "text/xml").first, 415);
    // What is not a SOAP envelope gets the fault an .asmx service answers, and the connection stays.
    const auto [faultStatus, fault] = client.post(DfeStandInService::distributionPath, "<distDFeInt><CNPJ>");
    // Here the error is in the HTTP status as well, unlike the refusals of a well-formed request,
    // which come with 200 and a cStat.
    QCOMPARE(faultStatus, 500);
    QVERIFY(fault.contains("Fault>") && fault.contains("soap:Sender"));
    // The connection stays open across answers, and the body is read by its Content-Length.
    const auto [status, body]
        = client.post(DfeStandInService::distributionPath, ReceivedSamples::fromLastNsu(company, 0),
            "application/soap+xml; charset=utf-8; action=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
            "NFeDistribuicaoDFe/nfeDistDFeInteresse\"");
    QCOMPARE(status, 200);
    QVERIFY(body.startsWith("<?xml"));
    QVERIFY(body.contains("<nfeDistDFeInteresseResponse"));
    QCOMPARE(Answer::of(body).status, 138);
    QVERIFY(!client.closed());
    const DfeStandInService::Request& request = m_standIn->service().requests().last();
    QCOMPARE(request.path, QLatin1String(DfeStandInService::distributionPath));
    // The action comes from the Content-Type header, where SOAP 1.2 carries it, and is recorded
    // without its quotes.
    QCOMPARE(request.action,
        QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse"));
    // The recorded body equals the sent one byte for byte, so tests of a real client can compare
    // what it asked.
    QCOMPARE(request.body, ReceivedSamples::fromLastNsu(company, 0));
}

void TestDfeStandIn::clientCertificateIsRequired()
{
    RawClient anonymous(m_standIn->authorityFile(), {});
    // The result is left unread on purpose: connecting may seem to work before the refusal
    // arrives. The status 0 of post() is what counts.
    anonymous.connectTo(m_standIn->service().serverPort());
    QCOMPARE(
        anonymous.post(DfeStandInService::distributionPath, ReceivedSamples::fromLastNsu(company, 0)).first,
        0);
    // post() gives 0 after a timeout too; the closed connection shows that the service really
    // refused.
    QTRY_VERIFY(anonymous.closed());

    const QString strangerFolder = m_folder.filePath(QStringLiteral("estranha"));
    QDir().mkpath(strangerFolder);
    SignedNoteFixture stranger(strangerFolder, QStringLiteral("AC Estranha"));
    // Same name, CNPJ and kind of validity as an accepted company, so only the issuing authority
    // can be the reason for the refusal.
    const SignedNoteFixture::Certificate foreign = stranger.issue(QStringLiteral("EMPRESA TESTE"), company,
        QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC));
    QVERIFY2(!foreign.isNull(), qPrintable(stranger.error()));
    RawClient impostor(m_standIn->authorityFile(), foreign);
    impostor.connectTo(m_standIn->service().serverPort());
    QCOMPARE(
        impostor.post(DfeStandInService::distributionPath, ReceivedSamples::fromLastNsu(company, 0)).first,
        0);
    // init() began with an empty service, so this proves that neither client got as far as a
    // recorded request.
    QVERIFY(m_standIn->service().requests().isEmpty());
}

void TestDfeStandIn::programSaysReadyAndServes()
{
    // A further server certificate from the same authority, so RawClient accepts the program with
    // the same authority file as before.
    const SignedNoteFixture::Certificate server = m_standIn->authority().issueServer();
    QVERIFY2(!server.isNull(), qPrintable(m_standIn->authority().error()));
    const QString folder = m_folder.filePath(QStringLiteral("programa"));
    QDir().mkpath(folder + QLatin1Char('/') + company);
    QFile summary(folder + QLatin1Char('/') + company + QStringLiteral("/000000000000004-resNFe_v1.01.xml"));
    QVERIFY(summary.open(QIODevice::WriteOnly));
    summary.write(ReceivedSamples::noteSummary(ReceivedSamples::accessKey(other, 4)));
    summary.close();
    QProcess program;
    // Port 0 lets the system pick a free one, so parallel runs do not collide; the program then
    // has to say which it got.
    program.start(QStringLiteral(QUELBOR_DFE_STANDIN_PROGRAM),
        { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--cert"), server.certificateFile,
            QStringLiteral("--key"), server.keyFile, QStringLiteral("--ca"), m_standIn->authorityFile(),
            QStringLiteral("--folder"), folder });
    QVERIFY(program.waitForStarted());
    // Waits for a whole line, so a port number that is still being written is not read in part.
    QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 10000);
    const QByteArray ready = program.readLine().trimmed();
    QVERIFY2(ready.startsWith("PRONTO "), ready.constData());
    // "PRONTO " has seven characters, so "PRONTO 40123" gives 40123. Text that is no number gives
    // 0, which the next check catches.
    const quint16 port = quint16(ready.mid(7).toUInt());
    QVERIFY(port > 0);
    RawClient client(m_standIn->authorityFile(), m_company.certificate);
    QVERIFY(client.connectTo(port));
    const auto [status, body]
        = client.post(DfeStandInService::distributionPath, ReceivedSamples::fromLastNsu(company, 0));
    QCOMPARE(status, 200);
    // The 4 can only come from the file name, 000000000000004: this shows that the program loaded
    // its folder.
    QCOMPARE(Answer::of(body).nsus, QList<qint64> { 4 });
    // The program serves until it is stopped. Waiting afterwards lets it end before the QProcess
    // object goes.
    program.kill();
    program.waitForFinished();
}

// Runs with a QCoreApplication: an event loop is needed for the sockets, a display is not.
QTEST_GUILESS_MAIN(TestDfeStandIn)
#include "tst_dfestandin.moc"
