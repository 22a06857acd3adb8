/*
 * Drives SoapTransport over real sockets, against the local TLS service of StandInFixture or
 * against a bare QTcpServer that takes connections and never answers. initTestCase() prepares two
 * client certificates with the same name and CNPJ, one from the authority the service knows and
 * one from a stranger. init() restarts the service and loads its documents before each test and
 * each data row. Tests that expect a fault mostly get its text through failureOf(), and the
 * service's own record of requests shows what reached it.
 */
#include "ReceivedSamples.h"
#include "StandInFixture.h"

#include "components/core/Failure.h"
#include "received/SoapTransport.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The same CNPJ goes into both certificates, the stored documents and the queries, so the service
// can match them.
const QString company = QStringLiteral("12345678000195");
const QString action
    = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse");

} // namespace

class TestSoapTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void postsWithTheCompanyCertificate();
    void faultsAreToldInPortuguese_data();
    void faultsAreToldInPortuguese();
    void soapFaultIsTheAnswer();
    void silentServiceTimesOut();
    void abortEndsTheWait();

private:
    ServiceCertificate certificateOf(const StandInFixture::Company& holder) const;
    SoapTransport::Options trusting() const;
    // The failure's text, or empty when post() answered.
    static QString failureOf(SoapTransport& transport, const QUrl& url);

    QTemporaryDir m_folder;
    std::unique_ptr<StandInFixture> m_standIn;
    StandInFixture::Company m_company;
    std::unique_ptr<SignedNoteFixture> m_stranger;
    // Filled in by hand from m_stranger, where m_company comes ready from the fixture.
    // certificateOf() needs only the file and the password.
    StandInFixture::Company m_impostor;
};

void TestSoapTransport::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_standIn = std::make_unique<StandInFixture>(m_folder.path());
    QVERIFY2(m_standIn->isReady(), qPrintable(m_standIn->error()));
    m_company = m_standIn->company(QStringLiteral("EMPRESA TESTE"), company);
    QVERIFY2(!m_company.pkcs12File.isEmpty(), qPrintable(m_standIn->error()));
    // The same company's name and CNPJ, issued by an authority the service does not know.
    const QString strangerFolder = m_folder.filePath(QStringLiteral("estranha"));
    // The second authority works in a subfolder, so its files stay apart from those m_standIn
    // keeps in the parent folder.
    QVERIFY(QDir().mkpath(strangerFolder));
    m_stranger = std::make_unique<SignedNoteFixture>(strangerFolder, QStringLiteral("AC Estranha"));
    // The long validity, 2020 to 2040, keeps the dates from being the reason for a refusal: what
    // must count is the issuer.
    m_impostor.certificate = m_stranger->issue(QStringLiteral("EMPRESA TESTE"), company,
        QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC));
    m_impostor.password = QStringLiteral("x");
    m_impostor.pkcs12File = m_stranger->exportPkcs12(m_impostor.certificate, m_impostor.password);
    QVERIFY2(!m_impostor.pkcs12File.isEmpty(), qPrintable(m_stranger->error()));
}

void TestSoapTransport::init()
{
    QVERIFY(m_standIn->restart());
    // Twenty documents leave something to return for both queries of
    // postsWithTheCompanyCertificate(): after 0 there are 1 to 20, after 10 there are 11 to 20.
    for (qint64 nsu = 1; nsu <= 20; ++nsu) {
        m_standIn->service().addDocument(company, nsu, QStringLiteral("resNFe_v1.01"),
            ReceivedSamples::noteSummary(
                ReceivedSamples::accessKey(QStringLiteral("11222333000181"), int(nsu))));
    }
}

ServiceCertificate TestSoapTransport::certificateOf(const StandInFixture::Company& holder) const
{
    return ServiceCertificate::fromFile(holder.pkcs12File, holder.password);
}

// Options for an exchange that should succeed. Tests change single fields of the copy they get; 20
// seconds is the limit that abortEndsTheWait() has to beat.
SoapTransport::Options TestSoapTransport::trusting() const
{
    SoapTransport::Options options;
    options.waitSeconds = 20;
    options.authorityFile = m_standIn->authorityFile();
    return options;
}

// Catches only Failure; another exception would leave the test. Since an answer gives an empty
// string, a test that expects a message fails when post() succeeds.
QString TestSoapTransport::failureOf(SoapTransport& transport, const QUrl& url)
{
    try {
        transport.post(url, action, ReceivedSamples::fromLastNsu(company, 0));
        return {};
    } catch (const Failure& failure) {
        return failure.message();
    }
}

void TestSoapTransport::postsWithTheCompanyCertificate()
{
    SoapTransport transport(certificateOf(m_company), trusting());
    // One transport makes both posts, which is what lets the connection count at the end show that
    // the connection was kept.
    for (qint64 from : { 0, 10 }) {
        const QByteArray answer = transport.post(
            m_standIn->distributionUrl(), action, ReceivedSamples::fromLastNsu(company, from));
        // The tag is left without its closing bracket, so attributes may follow the name.
        QVERIFY(answer.contains("<retDistDFeInt"));
        QVERIFY(answer.contains("<cStat>138</cStat>"));
    }
    const QList<DfeStandInService::Request>& requests = m_standIn->service().requests();
    // The exact counts need a service that enters the test with nothing recorded; init() restarts
    // it beforehand.
    QCOMPARE(requests.size(), 2);
    // The holder's CNPJ, as the service recorded it, shows that the client certificate was
    // presented in the TLS handshake.
    QCOMPARE(requests.first().certificateHolder, company);
    QCOMPARE(requests.first().action, action);
    QCOMPARE(requests.last().body, ReceivedSamples::fromLastNsu(company, 10));
    // The second exchange went over the first one's connection.
    QCOMPARE(m_standIn->service().connectionsAccepted(), 1);
}

void TestSoapTransport::faultsAreToldInPortuguese_data()
{
    QTest::addColumn<QString>("url"); // %1: the service's port
    QTest::addColumn<bool>("impostor");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<qint64>("largestAnswer");
    QTest::addColumn<QString>("message");
    const QString distribution
        = QStringLiteral("https://127.0.0.1:%1") + QLatin1String(DfeStandInService::distributionPath);
    // 64 MiB, or 67108864 bytes, far above these answers. It also marks the rows that do not test
    // the limit, so it must equal the constant of the same name in the test.
    const qint64 large = 64 * 1024 * 1024;
    QTest::newRow("plain http") << QStringLiteral(
        "http://127.0.0.1:%1/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx")
                                << false << true << large
                                << QStringLiteral("não é seguro: o serviço só é consultado por https");
    // A fixed port and no %1: the test leaves this address as it stands.
    QTest::newRow("nothing listening")
        << QStringLiteral("https://127.0.0.1:1/x") << false << true << large
        << QStringLiteral("O serviço em 127.0.0.1:1 recusou a conexão (fora do ar");
    // Without the authority file it is the client that turns the service down; in the next row the
    // service turns the client down.
    QTest::newRow("service of an unknown authority")
        << distribution << false << false << large
        << QStringLiteral("emitido por uma autoridade desconhecida");
    QTest::newRow("certificate of an unknown authority")
        << distribution << true << true << large << QStringLiteral("recusou a conexão segura");
    QTest::newRow("no such service") << QStringLiteral("https://127.0.0.1:%1/nada.asmx") << false << true
                                     << large
                                     << QStringLiteral("erro HTTP 404 Not Found, sem uma resposta SOAP");
    // The request does arrive here, and it is the answer, longer than 2048 bytes, that is given
    // up.
    QTest::newRow("answer over the limit")
        << distribution << false << true << qint64(2048) << QStringLiteral("A resposta do serviço passou de");
}

void TestSoapTransport::faultsAreToldInPortuguese()
{
    const qint64 large = 64 * 1024 * 1024;
    QFETCH(QString, url);
    QFETCH(bool, impostor);
    QFETCH(bool, trusted);
    QFETCH(qint64, largestAnswer);
    QFETCH(QString, message);
    SoapTransport::Options options = trusting();
    if (!trusted)
        options.authorityFile.clear();
    options.largestAnswer = largestAnswer;
    SoapTransport transport(certificateOf(impostor ? m_impostor : m_company), options);
    // The port is filled in here because the data function runs before init() restarts the
    // service. Addresses without %1 skip arg(), which would warn about the missing marker.
    const QString failure = failureOf(transport,
        QUrl(url.contains(QLatin1String("%1")) ? url.arg(m_standIn->service().serverPort()) : url));
    QVERIFY2(failure.contains(message), qPrintable(failure));
    // A failure must also end the waiting state, whichever way post() was left.
    QVERIFY(!transport.isWaiting());
    // Only a service that was reached, over TLS with the client certificate, saw the request.
    const bool reached = largestAnswer < large || url.contains(QLatin1String("nada.asmx"));
    // Two of the six rows get as far as a request: the one with the 2048 limit and the one for
    // nada.asmx. The other four must leave the list empty.
    QCOMPARE(m_standIn->service().requests().isEmpty(), !reached);
}

void TestSoapTransport::soapFaultIsTheAnswer()
{
    SoapTransport transport(certificateOf(m_company), trusting());
    QByteArray answer;
    try {
        // An unclosed element with no envelope around it. The service answers with a SOAP fault,
        // which post() must return as an answer and not throw as a Failure.
        answer = transport.post(m_standIn->distributionUrl(), action, "<nfeDadosMsg>");
    } catch (const Failure& failure) {
        QFAIL(qPrintable(failure.message()));
    }
    // Matching from "Fault>" accepts whatever namespace prefix the service puts before the name.
    QVERIFY(answer.contains("Fault>"));
    QVERIFY(answer.contains("O pedido não é um envelope SOAP 1.2"));
}

void TestSoapTransport::silentServiceTimesOut()
{
    // The connection is accepted but no byte comes back, so the TLS handshake never completes and
    // the time limit has to cover that stage too.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    SoapTransport::Options options = trusting();
    options.waitSeconds = 1;
    SoapTransport transport(certificateOf(m_company), options);
    const QString failure
        = failureOf(transport, QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(silent.serverPort())));
    // Compared whole, to hold the singular "1 segundo" as well as the host and port.
    QCOMPARE(failure,
        QStringLiteral("O serviço em 127.0.0.1:%1 não respondeu em 1 segundo.").arg(silent.serverPort()));
}

void TestSoapTransport::abortEndsTheWait()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    SoapTransport transport(certificateOf(m_company), trusting());
    // The cancel comes from another handler while post() waits: here, the one told of the connection.
    connect(&silent, &QTcpServer::newConnection, &transport, &SoapTransport::abort);
    // The server and the transport live in this thread, so the signal can arrive only if post()
    // runs the event loop while it waits.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(failureOf(transport, QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(silent.serverPort()))),
        QStringLiteral("Consulta cancelada."));
    // Ten seconds is half the limit set by trusting(), so a wait that merely ran out could not
    // pass here.
    QVERIFY(clock.elapsed() < 10000);
    // The transport serves the next exchange as before.
    QVERIFY(transport.post(m_standIn->distributionUrl(), action, ReceivedSamples::fromLastNsu(company, 0))
                .contains("<cStat>138</cStat>"));
}

QTEST_GUILESS_MAIN(TestSoapTransport)
#include "tst_soaptransport.moc"
