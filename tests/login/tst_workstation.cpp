/*
 * Checks how the workstation's name is shortened, which local IPv4 address is chosen and how the
 * external address is fetched over HTTP. Most cases run on substitutes: fakeMachine() supplies
 * resolver and interface addresses to IpLocal, and EchoServer plays the HTTP host for IpExterno; a
 * few ask the real machine and so check rules instead of exact values. The two lookups fail
 * differently: IpLocal throws a Failure, while IpExterno returns the reason as its result.
 * EchoServer lives in the test's own thread, so it can answer only while events are processed
 * there during the call.
 */
#include "components/core/Failure.h"
#include "database/Settings.h"
#include "login/Workstation.h"

#include <QByteArrayList>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QPointer>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// A stand-in for the echo service: answers every request with the given pieces, one piece per gap, or stays
// silent (connection open, nothing sent) when there are none. Remembers the last request head it read.
class EchoServer : public QObject
{
public:
    explicit EchoServer(QByteArrayList pieces = {}, int gapMs = 0)
        : m_pieces(std::move(pieces))
        , m_gapMs(gapMs)
    {
        // Port 0 lets the system pick a free port, so parallel runs do not collide; host() then
        // reports the one it got.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, &EchoServer::accept);
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    const QByteArray& lastRequest() const { return m_lastRequest; }

private:
    void accept()
    {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // emptied each time.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket* socket)
    {
        // A request may arrive in several reads, so the bytes are gathered per socket until the
        // blank line that ends the head.
        QByteArray& head = m_heads[socket];
        head += socket->readAll();
        if (!head.contains("\r\n\r\n") || m_answered.contains(socket))
            return;
        // Marked before sending, so bytes that arrive later on the same connection do not start a
        // second answer.
        m_answered.insert(socket);
        m_lastRequest = head;
        send(socket, 0);
    }

    // Sends one piece and schedules the next. The QPointer turns null if the socket is deleted
    // during a gap, which ends the chain. With no pieces, index 0 is already past the end, so
    // nothing is sent and the connection stays open: the silent server.
    void send(QPointer<QTcpSocket> socket, qsizetype index)
    {
        if (!socket || index >= m_pieces.size())
            return;
        socket->write(m_pieces.at(index));
        if (index + 1 == m_pieces.size()) {
            // Closes only after the pending bytes are written, so the last piece still arrives.
            socket->disconnectFromHost();
            return;
        }
        // With this object as context, a pending timer is dropped when the server is destroyed.
        QTimer::singleShot(m_gapMs, this, [this, socket, index] { send(socket, index + 1); });
    }

    QTcpServer m_server;
    QByteArrayList m_pieces;
    int m_gapMs;
    // Request bytes so far, per connection; m_answered holds the connections whose answer has
    // begun.
    QHash<QTcpSocket*, QByteArray> m_heads;
    QSet<QTcpSocket*> m_answered;
    QByteArray m_lastRequest;
};

// The status line comes without its line end, which is added here. The length is taken from the
// body, so a row can change its text without counting.
QByteArray answer(const QByteArray& statusLine, const QByteArray& body)
{
    return statusLine + "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray ok(const QByteArray& body)
{
    return answer("HTTP/1.1 200 OK", body);
}

// Tests the characters only, not the form, so an empty text counts as an address too. A failure
// that came back empty is therefore refused as well.
bool looksLikeAddress(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

// A port on which nothing listens: one the system just handed out and took back.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    // Read before close(), because a server that is not listening reports port 0.
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

QList<QHostAddress> addresses(const QStringList& texts)
{
    QList<QHostAddress> list;
    for (const QString& text : texts)
        list.append(QHostAddress(text));
    return list;
}

// A machine whose resolver and interfaces give exactly these addresses, in this order.
Workstation::AddressSource fakeMachine(const QStringList& resolved, const QStringList& interfaces)
{
    // Both lambdas hold copies of the lists, as the source is used after this function has
    // returned. The empty second part of the resolution means that the resolver reported no error.
    return { [resolved](const QString&) {
                return Workstation::AddressSource::Resolution { addresses(resolved), {} };
            },
        [interfaces] { return addresses(interfaces); } };
}

// Rows are built before any server or port exists, so they name only the kind of target and the
// test turns it into a host.
enum class Target { EchoServer, ClosedPort, UnknownHost };

} // namespace

// Lets Target be the type of a data column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Target)

class TestWorkstation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void nomeMaquinaShortensTheHostName_data();
    void nomeMaquinaShortensTheHostName();
    void nomeMaquinaOfThisMachine();

    void ipLocalResolvesToTheFirstIpv4Address();
    void ipLocalPrefersAnAddressOnTheNetwork_data();
    void ipLocalPrefersAnAddressOnTheNetwork();
    void ipLocalFailsForAnUnresolvableName_data();
    void ipLocalFailsForAnUnresolvableName();
    void ipLocalFailsWhenTheResolverFailsWhateverTheInterfacesHave();
    void ipLocalOfThisMachine();

    void ipExternoKeepsDigitsAndStopsOrReportsTheFailure_data();
    void ipExternoKeepsDigitsAndStopsOrReportsTheFailure();
    void ipExternoAsksTheConfiguredHostWithAPlainGet();
};

void TestWorkstation::initTestCase()
{
    // The echo service is reached directly; a proxy from the environment must not be used for it. Qt leaves
    // local addresses out of such a proxy by itself, so the unknown-host case is the one that shows it.
    qputenv("http_proxy", "http://127.0.0.1:9");
    // Set in both spellings, since programs differ in which one they read, and before any test
    // makes a request.
    qputenv("HTTP_PROXY", "http://127.0.0.1:9");
}

void TestWorkstation::nomeMaquinaShortensTheHostName_data()
{
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("short name") << "estacao01"
                                << "estacao01";
    QTest::newRow("domain cut at the first dot") << "estacao01.escritorio.local"
                                                 << "estacao01";
    // Fifteen is the limit: "contabilidade" has 13 letters, so two digits fit and a third
    // character makes the next row lose its last.
    QTest::newRow("15 characters whole") << "contabilidade15"
                                         << "contabilidade15";
    QTest::newRow("16 characters cut to 15") << "contabilidade016"
                                             << "contabilidade01";
    // The domain goes first, then the length: 20 letters are left before the dot and the first 15
    // are kept.
    QTest::newRow("long name with domain") << "contabilidadecentral.lan"
                                           << "contabilidadece";
    QTest::newRow("unreadable name") << ""
                                     << "";
}

void TestWorkstation::nomeMaquinaShortensTheHostName()
{
    QFETCH(QString, hostName);
    QFETCH(QString, expected);
    QCOMPARE(Workstation::NomeMaquina(hostName), expected);
}

// The real name is unknown here, so only the rules are checked: not empty, at most 15 characters,
// no dot.
void TestWorkstation::nomeMaquinaOfThisMachine()
{
    const QString name = Workstation::NomeMaquina();
    QVERIFY(!name.isEmpty());
    QVERIFY2(name.size() <= 15, qPrintable(name));
    QVERIFY2(!name.contains(QLatin1Char('.')), qPrintable(name));
}

void TestWorkstation::ipLocalResolvesToTheFirstIpv4Address()
{
    // The system's resolver, on a machine without an active interface: "localhost" is all loopback, and its
    // IPv4 address is what is left.
    Workstation::AddressSource source = Workstation::AddressSource::system();
    // Only the interfaces are replaced; the name still goes through the system's resolver.
    source.activeInterfaceAddresses = [] { return QList<QHostAddress>(); };
    QCOMPARE(Workstation::IpLocal(QStringLiteral("localhost"), source), QStringLiteral("127.0.0.1"));
}

void TestWorkstation::ipLocalPrefersAnAddressOnTheNetwork_data()
{
    QTest::addColumn<QStringList>("resolved"); // what the resolver gives for the host name, in order
    QTest::addColumn<QStringList>("interfaces"); // the addresses of the active interfaces, in order
    QTest::addColumn<QString>("expected");

    QTest::newRow("loopback first, then the LAN address")
        << QStringList { "127.0.1.1", "192.168.0.10" } << QStringList { "10.0.0.5" } << "192.168.0.10";
    QTest::newRow("several LAN addresses: the resolver's first")
        << QStringList { "192.168.0.10", "10.0.0.5" } << QStringList {} << "192.168.0.10";
    QTest::newRow("IPv6 first, then IPv4")
        << QStringList { "2001:db8::10", "::1", "192.168.0.10" } << QStringList {} << "192.168.0.10";
    QTest::newRow("only loopback: the interface's IPv4 address")
        << QStringList { "127.0.1.1" } << QStringList { "fe80::1", "2001:db8::10", "192.168.0.10" }
        << "192.168.0.10";
    QTest::newRow("only IPv6: the interface's address")
        << QStringList { "::1", "2001:db8::10" } << QStringList { "192.168.0.10" } << "192.168.0.10";
    QTest::newRow("nothing but loopback: the resolver's")
        << QStringList { "::1", "127.0.1.1" } << QStringList { "2001:db8::10" } << "127.0.1.1";
    QTest::newRow("no IPv4 address anywhere") << QStringList { "::1" } << QStringList {} << "127.0.0.1";

    // Addresses beginning with 169.254 are what a machine gives itself when no one assigns it one,
    // so the interface's address wins although the resolver is asked first.
    QTest::newRow("link-local from the resolver, routable on an interface")
        << QStringList { "169.254.10.20" } << QStringList { "192.168.0.10" } << "192.168.0.10";
    QTest::newRow("link-local listed before the routable interface address")
        << QStringList { "127.0.1.1" } << QStringList { "169.254.10.20", "192.168.0.10" } << "192.168.0.10";
    QTest::newRow("link-local rather than loopback")
        << QStringList { "127.0.1.1" } << QStringList { "169.254.10.20" } << "169.254.10.20";
    QTest::newRow("link-local: the resolver's before the interface's")
        << QStringList { "127.0.1.1", "169.254.1.1" } << QStringList { "169.254.2.2" } << "169.254.1.1";
}

void TestWorkstation::ipLocalPrefersAnAddressOnTheNetwork()
{
    QFETCH(QStringList, resolved);
    QFETCH(QStringList, interfaces);
    QFETCH(QString, expected);
    // The fake resolver ignores the name, so the result depends on the two lists alone.
    QCOMPARE(Workstation::IpLocal(QStringLiteral("estacao01"), fakeMachine(resolved, interfaces)), expected);
}

void TestWorkstation::ipLocalFailsForAnUnresolvableName_data()
{
    QTest::addColumn<QString>("hostName");
    // The ending .invalid is reserved and never resolves, so the row needs no particular network.
    QTest::newRow("unknown name") << "nao-existe.invalid";
    QTest::newRow("empty name") << "";
}

void TestWorkstation::ipLocalFailsForAnUnresolvableName()
{
    QFETCH(QString, hostName);
    try {
        const QString address = Workstation::IpLocal(hostName);
        QFAIL(qPrintable(QStringLiteral("no failure, got \"%1\"").arg(address)));
    } catch (const Failure& failure) {
        // The resolver's wording depends on the system, so the fixed beginning is compared and the
        // rest only has to be there.
        const QString prefix
            = QStringLiteral("Não foi possível obter o endereço IP local da máquina \"%1\": ").arg(hostName);
        QVERIFY2(failure.message().startsWith(prefix), qPrintable(failure.message()));
        // The resolver's own words follow.
        QVERIFY2(failure.message().size() > prefix.size(), qPrintable(failure.message()));
    }
}

void TestWorkstation::ipLocalFailsWhenTheResolverFailsWhateverTheInterfacesHave()
{
    // A name the resolver does not know is a broken set-up worth reporting, not something to paper over.
    Workstation::AddressSource source = fakeMachine({}, { QStringLiteral("192.168.0.10") });
    source.resolve = [](const QString&) {
        return Workstation::AddressSource::Resolution { {}, QStringLiteral("Nome ou serviço desconhecido") };
    };
    try {
        const QString address = Workstation::IpLocal(QStringLiteral("estacao01"), source);
        QFAIL(qPrintable(QStringLiteral("no failure, got \"%1\"").arg(address)));
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(),
            QStringLiteral("Não foi possível obter o endereço IP local da máquina \"estacao01\": Nome ou "
                           "serviço desconhecido"));
    }
}

void TestWorkstation::ipLocalOfThisMachine()
{
    const QString address = Workstation::IpLocal();
    const QHostAddress parsed(address);
    QCOMPARE(parsed.protocol(), QAbstractSocket::IPv4Protocol);
    // Reading the text and writing it again must give the same characters, which refuses shortened
    // or padded forms.
    QCOMPARE(parsed.toString(), address);

    // Whatever the host name resolves to, a machine on a network is not logged as loopback.
    bool onANetwork = false;
    // Works out independently whether the machine has an interface that is up, running and not
    // loopback, with an IPv4 address. Link-local addresses count, in line with the rule that they
    // go before loopback.
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        const auto flags = networkInterface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
                onANetwork = true;
        }
    }
    // Without such an interface a loopback result is accepted.
    if (onANetwork)
        QVERIFY2(!parsed.isLoopback(), qPrintable(address));
}

void TestWorkstation::ipExternoKeepsDigitsAndStopsOrReportsTheFailure_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QByteArrayList>("pieces"); // what the echo server sends; none: it stays silent
    QTest::addColumn<int>("gapMs");
    // Limits the silence between pieces, not the whole answer. The slow row sends four pieces 150
    // ms apart, so the last leaves 450 ms after the first, as long as the time-out itself, and the
    // request still succeeds.
    QTest::addColumn<int>("readTimeoutMs");
    QTest::addColumn<QString>("expected"); // the address, when the request succeeds
    QTest::addColumn<QString>("failureContains"); // a part of the message, when it fails

    // A null string, not merely an empty one: the test takes the success path when failureContains
    // is null. In rows that fail, the expected address is not looked at.
    const QString none;
    QTest::newRow("plain text") << Target::EchoServer << QByteArrayList { ok("203.0.113.7") } << 0 << 3000
                                << "203.0.113.7" << none;
    QTest::newRow("plain text and line end") << Target::EchoServer << QByteArrayList { ok("203.0.113.7\r\n") }
                                             << 0 << 3000 << "203.0.113.7" << none;
    QTest::newRow("markup around the address")
        << Target::EchoServer << QByteArrayList { ok("<html><body>Seu IP: <b>203.0.113.7</b></body></html>") }
        << 0 << 3000 << "203.0.113.7" << none;
    QTest::newRow("no digits") << Target::EchoServer
                               << QByteArrayList { ok("<html><body>Sem resposta</body></html>") } << 0 << 3000
                               << "" << none;
    QTest::newRow("empty body") << Target::EchoServer << QByteArrayList { ok("") } << 0 << 3000 << "" << none;
    // Digits and dots are kept wherever they stand, so the 4 of "IPv4" is put before 203.0.113.7.
    // In the next row the 1 of "consulta 1" is put after it in the same way.
    QTest::newRow("digit before the address")
        << Target::EchoServer << QByteArrayList { ok("<b>IPv4</b> <p>203.0.113.7</p>") } << 0 << 3000
        << "4203.0.113.7" << none;
    QTest::newRow("digit after the address")
        << Target::EchoServer << QByteArrayList { ok("Seu IP: 203.0.113.7 (consulta 1)") } << 0 << 3000
        << "203.0.113.71" << none;
    // The chunk sizes are digits of the framing, not of the body: they must not reach the result.
    QTest::newRow("chunked body")
        << Target::EchoServer
        << QByteArrayList { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                            "6\r\n203.0.\r\n5\r\n113.7\r\n0\r\n\r\n" }
        << 0 << 3000 << "203.0.113.7" << none;
    // Each piece comes well within the read time-out although the whole answer takes longer than it.
    QTest::newRow("slow answer, never idle for the time-out")
        << Target::EchoServer
        << QByteArrayList { "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\n", "203.",
               "0.11", "3.7" }
        << 150 << 450 << "203.0.113.7" << none;

    QTest::newRow("not found") << Target::EchoServer
                               << QByteArrayList { answer(
                                      "HTTP/1.1 404 Not Found", "<h1>404 Not Found</h1>") }
                               << 0 << 3000 << none << "Not Found";
    // The body looks like an address on purpose: with an error status it must be ignored and the
    // reason returned.
    QTest::newRow("server error") << Target::EchoServer
                                  << QByteArrayList { answer(
                                         "HTTP/1.1 500 Internal Server Error", "1.2.3.4") }
                                  << 0 << 3000 << none << "Internal Server Error";
    // With no reason phrase to show, the status code itself has to appear in the message.
    QTest::newRow("error status without reason phrase")
        << Target::EchoServer << QByteArrayList { answer("HTTP/1.1 503 ", "") } << 0 << 3000 << none << "503";
    // The short time-out keeps this row quick, since it always waits for all of it.
    QTest::newRow("silent server") << Target::EchoServer << QByteArrayList {} << 0 << 300 << none
                                   << "Tempo de leitura esgotado";
    QTest::newRow("nothing listening")
        << Target::ClosedPort << QByteArrayList {} << 0 << 3000 << none << "Connection refused";
    QTest::newRow("unknown host") << Target::UnknownHost << QByteArrayList {} << 0 << 3000 << none
                                  << "nao-existe.invalid";
}

void TestWorkstation::ipExternoKeepsDigitsAndStopsOrReportsTheFailure()
{
    QFETCH(Target, target);
    QFETCH(QByteArrayList, pieces);
    QFETCH(int, gapMs);
    QFETCH(int, readTimeoutMs);
    QFETCH(QString, expected);
    QFETCH(QString, failureContains);

    // Built for every row, though the other two targets do not contact it. It has to live until
    // IpExterno returns, because it answers during that call.
    EchoServer server(pieces, gapMs);
    QString host;
    switch (target) {
    case Target::EchoServer:
        host = server.host();
        break;
    case Target::ClosedPort:
        host = QStringLiteral("127.0.0.1:%1").arg(closedPort());
        break;
    case Target::UnknownHost:
        host = QStringLiteral("nao-existe.invalid");
        break;
    }

    const QString result = Workstation::IpExterno(host, readTimeoutMs);
    // Success is compared exactly; a failure only has to contain the given part, as the
    // surrounding words may vary.
    if (failureContains.isNull()) {
        QCOMPARE(result, expected);
    } else {
        QVERIFY2(result.contains(failureContains), qPrintable(result));
        // A failure must never pass for an address in the log.
        QVERIFY2(!looksLikeAddress(result), qPrintable(result));
    }
}

void TestWorkstation::ipExternoAsksTheConfiguredHostWithAPlainGet()
{
    EchoServer server({ ok("Seu IP: 198.51.100.23") });
    // Starts from a copy of the current settings, so only the echo host changes. The call without
    // arguments below must then take its host from there.
    Settings settings = Settings::current();
    settings.echoHost = server.host();
    Settings::setCurrent(settings);

    QCOMPARE(Workstation::IpExterno(), QStringLiteral("198.51.100.23"));
    const QByteArray request = server.lastRequest();
    // The line ends are part of both comparisons, so the request line and the Host header must
    // match whole, including the port.
    QVERIFY2(request.startsWith("GET / HTTP/1.1\r\n"), request.constData());
    QVERIFY2(request.contains("\r\nHost: " + server.host().toLatin1() + "\r\n"), request.constData());
}

// No widgets are used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestWorkstation)
#include "tst_workstation.moc"
