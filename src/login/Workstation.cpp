#include "login/Workstation.h"

#include "components/core/Failure.h"
#include "components/core/MessagePump.h"
#include "database/Settings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#ifdef _MSC_VER
#pragma comment(lib, "ws2_32.lib")
#endif
#else
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// Windows wants its sockets layer started before gethostname and the resolver, and released after; elsewhere
// there is nothing to start.
class SocketsLayer
{
public:
#ifdef Q_OS_WIN
    SocketsLayer()
    {
        WSADATA data;
        m_started = WSAStartup(MAKEWORD(2, 0), &data) == 0;
    }
    ~SocketsLayer()
    {
        if (m_started)
            WSACleanup();
    }

private:
    bool m_started = false;
#endif
};

struct AddrInfoDeleter
{
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

QString resolverText(int code)
{
#ifdef Q_OS_WIN
    return QString::fromLocal8Bit(gai_strerrorA(code));
#else
    // EAI_SYSTEM leaves the real cause in errno.
    if (code == EAI_SYSTEM)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromLocal8Bit(gai_strerror(code));
#endif
}

[[noreturn]] void failLocalAddress(const QString& hostName, const QString& reason)
{
    throw Failure(QStringLiteral("Não foi possível obter o endereço IP local da máquina \"%1\": %2")
                      .arg(hostName, reason));
}

// What the HTTP client says went wrong. Qt names an error status by the server's reason phrase; a server that
// sends none would leave the text without any trace of the status, so the code is added then.
QString requestFailureText(const QNetworkReply& reply)
{
    QString text = reply.errorString();
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    if (status.isValid() && status.toInt() >= 400 && reason.isEmpty())
        text += QStringLiteral(" (HTTP %1)").arg(status.toInt());
    return text;
}

QString digitsAndStops(const QByteArray& body)
{
    QString kept;
    for (const char c : body) {
        if ((c >= '0' && c <= '9') || c == '.')
            kept += QLatin1Char(c);
    }
    return kept;
}

bool isIpv4(const QHostAddress& address)
{
    return address.protocol() == QAbstractSocket::IPv4Protocol;
}

// An address others on the network can reach this machine by: what the access log is after.
bool isRoutableIpv4(const QHostAddress& address)
{
    return isIpv4(address) && !address.isLoopback() && !address.isLinkLocal();
}

// 169.254.x.x: the machine gave itself an address because no server handed one out. Still better than
// loopback, which says nothing about the workstation.
bool isLinkLocalIpv4(const QHostAddress& address)
{
    return isIpv4(address) && address.isLinkLocal();
}

const QHostAddress* firstOf(const QList<QHostAddress>& addresses, bool (*accepts)(const QHostAddress&))
{
    const auto found = std::find_if(addresses.begin(), addresses.end(), accepts);
    return found == addresses.end() ? nullptr : &*found;
}

// Many systems map their own host name to a loopback address (Debian writes 127.0.1.1 into /etc/hosts), so
// the resolver's first answer is not taken blindly: its loopback addresses come last, after the interfaces'.
// The interfaces are only asked when the resolver has no routable address.
QHostAddress localAddress(
    const QList<QHostAddress>& resolved, const std::function<QList<QHostAddress>()>& activeInterfaceAddresses)
{
    if (const QHostAddress* address = firstOf(resolved, isRoutableIpv4))
        return *address;
    const QList<QHostAddress> interfaces = activeInterfaceAddresses();
    if (const QHostAddress* address = firstOf(interfaces, isRoutableIpv4))
        return *address;
    if (const QHostAddress* address = firstOf(resolved, isLinkLocalIpv4))
        return *address;
    if (const QHostAddress* address = firstOf(interfaces, isLinkLocalIpv4))
        return *address;
    // Nothing but loopback is left of the resolver's IPv4 addresses.
    if (const QHostAddress* address = firstOf(resolved, isIpv4))
        return *address;
    return QHostAddress(QHostAddress::LocalHost);
}

Workstation::AddressSource::Resolution resolveWithTheSystem(const QString& hostName)
{
    Workstation::AddressSource::Resolution resolution;
    // An empty name means "this computer" to some resolvers (Windows') and nothing to others; it is no name
    // here either way.
    if (hostName.isEmpty()) {
        resolution.failure = QStringLiteral("o nome está vazio");
        return resolution;
    }

    [[maybe_unused]] SocketsLayer sockets;
    addrinfo hints = {};
    // Every family: a name that only has IPv6 addresses is no failure, the interfaces may still have IPv4.
    hints.ai_family = AF_UNSPEC;
    // One entry per address rather than one per socket type; the order of the addresses is the resolver's.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int code = getaddrinfo(hostName.toLocal8Bit().constData(), nullptr, &hints, &found);
    const std::unique_ptr<addrinfo, AddrInfoDeleter> list(found);
    if (code != 0) {
        resolution.failure = resolverText(code);
        return resolution;
    }
    for (const addrinfo* entry = list.get(); entry; entry = entry->ai_next) {
        if (entry->ai_addr && (entry->ai_family == AF_INET || entry->ai_family == AF_INET6))
            resolution.addresses.append(QHostAddress(entry->ai_addr));
    }
    return resolution;
}

QList<QHostAddress> activeInterfaceAddressesOfTheSystem()
{
    QList<QHostAddress> addresses;
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        const auto flags = networkInterface.flags();
        if ((flags & wanted) != wanted || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries())
            addresses.append(entry.ip());
    }
    return addresses;
}

// The HTTP client of the echo requests, made on first use and kept for the application's life: each client
// starts a thread of its own for its first request, which would cost the login more than the request does.
// Each request still asks the service anew; nothing of an answer is kept.
QNetworkAccessManager& echoClient()
{
    static QPointer<QNetworkAccessManager> client;
    if (!client) {
        client = new QNetworkAccessManager(QCoreApplication::instance());
        // The echo service must see this machine, not a proxy named in the environment.
        client->setProxy(QNetworkProxy::NoProxy);
    }
    return *client;
}

} // namespace

Workstation::AddressSource Workstation::AddressSource::system()
{
    return { resolveWithTheSystem, activeInterfaceAddressesOfTheSystem };
}

QString Workstation::NomeMaquina()
{
#ifdef Q_OS_WIN
    // The NetBIOS name: up to 15 characters and the terminator.
    char buffer[16] = {};
    DWORD size = sizeof(buffer);
    if (!GetComputerNameA(buffer, &size))
        return QString();
    return QString::fromLocal8Bit(buffer, static_cast<qsizetype>(size));
#else
    return NomeMaquina(QSysInfo::machineHostName());
#endif
}

QString Workstation::NomeMaquina(const QString& hostName)
{
    // Cut like a NetBIOS name so the log holds the same kind of value whatever system the login ran on.
    return hostName.section(QLatin1Char('.'), 0, 0).left(15);
}

QString Workstation::IpLocal()
{
    [[maybe_unused]] SocketsLayer sockets;
    // 255 characters and room for a terminator that gethostname leaves out when it has to cut the name.
    char buffer[256] = {};
    if (gethostname(buffer, 255) != 0) {
#ifdef Q_OS_WIN
        const QString reason = qt_error_string(WSAGetLastError());
#else
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
#endif
        throw Failure(
            QStringLiteral("Não foi possível obter o endereço IP local: o nome da máquina não pôde ser "
                           "lido (%1)")
                .arg(reason));
    }
    return IpLocal(QString::fromLocal8Bit(buffer));
}

QString Workstation::IpLocal(const QString& hostName, const AddressSource& source)
{
    const AddressSource::Resolution resolution = source.resolve(hostName);
    if (!resolution.failure.isNull())
        failLocalAddress(hostName, resolution.failure);

    const QHostAddress chosen = localAddress(resolution.addresses, source.activeInterfaceAddresses);
    MessagePump::processPending();
    return chosen.toString();
}

QString Workstation::IpExterno()
{
    return IpExterno(Settings::current().echoHost);
}

QString Workstation::IpExterno(const QString& echoHost, int readTimeoutMs)
{
    const QUrl url(QStringLiteral("http://") + echoHost + QLatin1Char('/'));
    QString result;
    {
        const std::unique_ptr<QNetworkReply> reply(echoClient().get(QNetworkRequest(url)));

        // Qt's transfer timeout also counts the time spent connecting and reports itself as a plain
        // cancellation. The read time-out here only runs once the request is out, restarts on every piece of
        // the answer, and says what happened.
        QTimer readTimer;
        readTimer.setSingleShot(true);
        readTimer.setInterval(readTimeoutMs);
        bool timedOut = false;
        if (readTimeoutMs > 0) {
            const auto restart = [&readTimer] { readTimer.start(); };
            QObject::connect(reply.get(), &QNetworkReply::requestSent, &readTimer, restart);
            QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &readTimer, restart);
            QObject::connect(reply.get(), &QNetworkReply::readyRead, &readTimer, restart);
            QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &readTimer, restart);
            QObject::connect(&readTimer, &QTimer::timeout, reply.get(), [&timedOut, &reply] {
                timedOut = true;
                reply->abort();
            });
        }

        // The login waits for the answer, but the window keeps painting meanwhile; the user's clicks wait
        // too, so the login cannot be started a second time inside itself.
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        readTimer.stop();

        if (timedOut) {
            result = QStringLiteral("Tempo de leitura esgotado: %1 não respondeu em %2 ms")
                         .arg(url.toDisplayString())
                         .arg(readTimeoutMs);
        } else if (reply->error() != QNetworkReply::NoError) {
            result = requestFailureText(*reply);
        } else {
            result = digitsAndStops(reply->readAll());
        }
    }
    MessagePump::processPending();
    return result;
}
