/*
 * Accepts TLS connections, cuts HTTP requests out of each socket's byte buffer and passes them to
 * one of two services, chosen by path. Data arrives in readFrom, serveOne takes out one complete
 * request at a time, answerFor picks the service and reply writes the result. The buffers are kept
 * per socket because a request may arrive in pieces, or several may arrive at once. Both services
 * share one clock and one store of documents, so an event accepted on one path can change what the
 * other path gives next.
 */
#include "DfeStandInService.h"

#include "StandInXml.h"

#include "nfe/SigningCertificate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSslSocket>

// One request as serveOne reads it; keepAlive starts true because HTTP/1.1 connections persist
// unless a Connection: close header says otherwise.
struct DfeStandInService::Parsed
{
    QByteArray method;
    QByteArray path;
    QByteArray contentType;
    QByteArray body;
    bool keepAlive = true;
};

namespace {

// Applies while the blank line that ends the header has not arrived, so a client that never sends
// it cannot grow the buffer without end.
constexpr qsizetype largestHeader = 16 * 1024;
constexpr qsizetype largestBody = 8 * 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 500:
        return "Internal Server Error";
    default:
        return "Error";
    }
}

QString actionOf(const QByteArray& contentType)
{
    // The quotes are optional: both action="abc" and action=abc; give abc. Without an action
    // parameter the capture is empty.
    static const QRegularExpression action(QStringLiteral("action\\s*=\\s*\"?([^\";]*)\"?"));
    return action.match(QString::fromLatin1(contentType)).captured(1);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

DfeStandInService::DfeStandInService(const QSslCertificate& certificate, const QSslKey& key,
    const QList<QSslCertificate>& authorities, QObject* parent)
    : QTcpServer(parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
    , m_distribution([this] { return m_clock(); })
    , m_events(m_distribution, [this] { return m_clock(); })
{
    // The clock is passed on as a lambda that reads m_clock at each call, not as a copy, so a
    // later setClock reaches both services. m_distribution is declared before m_events and so is
    // built by the time m_events receives it by reference.
    m_configuration = QSslConfiguration::defaultConfiguration();
    m_configuration.setLocalCertificate(certificate);
    m_configuration.setPrivateKey(key);
    m_configuration.setCaCertificates(authorities);
    // VerifyPeer has to be set explicitly: the default mode of a server socket asks for a client
    // certificate but does not insist on one.
    m_configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

bool DfeStandInService::start(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

void DfeStandInService::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

int DfeStandInService::loadFolder(const QString& folder)
{
    // At most 15 digits, which fit a qint64. For example 000000000000012-resNFe_v1.01.xml gives
    // NSU 12 and schema resNFe_v1.01; names of another form are skipped and not counted.
    static const QRegularExpression documentName(QStringLiteral("^(\\d{1,15})-(.+)\\.xml$"));
    int loaded = 0;
    const QDir root(folder);
    for (const QString& cnpj : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir recipient(root.filePath(cnpj));
        for (const QString& name : recipient.entryList({ QStringLiteral("*.xml") }, QDir::Files)) {
            const QRegularExpressionMatch match = documentName.match(name);
            if (!match.hasMatch())
                continue;
            addDocument(
                cnpj, match.captured(1).toLongLong(), match.captured(2), readFile(recipient.filePath(name)));
            ++loaded;
        }
        // Full notes get no NSU here and are not in the returned count. They wait in the event
        // desk under their file name, which must be the access key.
        const QDir full(recipient.filePath(QStringLiteral("completas")));
        for (const QFileInfo& note : full.entryInfoList({ QStringLiteral("*.xml") }, QDir::Files))
            setFullNote(note.completeBaseName(), readFile(note.filePath()));
    }
    return loaded;
}

void DfeStandInService::addDocument(
    const QString& cnpj, qint64 nsu, const QString& schema, const QByteArray& xml)
{
    m_distribution.add(cnpj, nsu, schema, xml);
}

void DfeStandInService::addRawDocZip(
    const QString& cnpj, qint64 nsu, const QString& schema, const QByteArray& text)
{
    m_distribution.addRaw(cnpj, nsu, schema, text);
}

void DfeStandInService::hideFromDistribution(const QString& cnpj, qint64 nsu)
{
    m_distribution.hideFromDistribution(cnpj, nsu);
}

void DfeStandInService::forceNextStatus(const QString& cnpj, int status)
{
    m_distribution.forceNextStatus(cnpj, status);
}

void DfeStandInService::rejectEvent(const QString& key, int status, const QString& reason)
{
    m_events.rejectKey(key, status, reason);
}

void DfeStandInService::setFullNote(const QString& key, const QByteArray& procNFe)
{
    m_events.setFullNote(key, procNFe);
}

void DfeStandInService::incomingConnection(qintptr descriptor)
{
    // Counted before the handshake, so a client turned away for its certificate is counted too.
    ++m_connections;
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setSslConfiguration(m_configuration);
    m_buffers.insert(socket, QByteArray());
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
    // The buffer goes with the connection. The socket is deleted later, not here, because it is
    // still emitting this signal.
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        m_buffers.remove(socket);
        socket->deleteLater();
    });
    // A handshake that fails (no certificate, or one of another authority) ends the connection.
    connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
    // Started last, once the configuration is set and the handlers are connected, so that no
    // handshake error or data goes unhandled.
    socket->startServerEncryption();
}

void DfeStandInService::readFrom(QSslSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One readyRead may carry several requests, so the loop runs until serveOne finds none
    // complete or closes the connection. A closing reply can emit disconnected at once and remove
    // this buffer from m_buffers, which is why serveOne returns false after it without touching
    // the buffer again.
    while (serveOne(socket, buffer)) { }
}

// One whole request from the buffer, answered and taken out; false while it is not all there (or the
// connection was closed over it).
bool DfeStandInService::serveOne(QSslSocket* socket, QByteArray& buffer)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buffer.size() > largestHeader) {
            reply(socket, 400, "text/plain", "cabecalho grande demais", false);
        }
        return false;
    }
    // Splitting at the line feed leaves a carriage return at the end of each line; trimmed() takes
    // it off.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    Parsed request;
    // Minus one means that no Content-Length was seen, which is answered 411; an explicit 0 is a
    // valid empty body.
    qsizetype length = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Header names are case-insensitive in HTTP, so they are compared in lower case.
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "content-type")
            request.contentType = value;
        else if (name == "connection")
            request.keepAlive = value.toLower() != "close";
    }
    if (requestLine.size() != 3) {
        reply(socket, 400, "text/plain", "pedido ilegivel", false);
        return false;
    }
    // Checked before the body is awaited, so an oversized request is refused on its header alone.
    if (length < 0 || length > largestBody) {
        reply(socket, length < 0 ? 411 : 413, "text/plain", "tamanho do corpo", false);
        return false;
    }
    // The 4 is the blank line's CR LF CR LF. With the header ending at 200 and a length of 1000,
    // the request is whole at 1204 bytes; until then the buffer stays as it is and is parsed again
    // when more data comes.
    if (buffer.size() < headerEnd + 4 + length)
        return false;
    request.method = requestLine[0];
    request.path = requestLine[1];
    request.body = buffer.mid(headerEnd + 4, length);
    // Takes out only this request; bytes after it are the start of the next one.
    buffer.remove(0, headerEnd + 4 + length);

    const SigningCertificate holder(socket->peerCertificate().toDer());
    const QString holderId = holder.cnpj().isEmpty() ? holder.cpf() : holder.cnpj();
    // Recorded before it is answered, so requests refused with 404, 405 or 415 appear in
    // requests() too, while those refused above for their framing do not.
    m_requests.append(
        { QString::fromLatin1(request.path), actionOf(request.contentType), holderId, request.body });
    int status = 200;
    const QByteArray body = answerFor(request, holderId, &status);
    // A 500 carries a SOAP fault, so it is XML like a 200; the other statuses carry a short plain
    // text.
    const bool soap = status == 200 || status == 500;
    reply(
        socket, status, soap ? "application/soap+xml; charset=utf-8" : "text/plain", body, request.keepAlive);
    return request.keepAlive;
}

// Leaves status untouched on success, so the caller must set it to 200 first. A refusal by the
// service's own rules is also a 200, with its cStat inside the envelope.
QByteArray DfeStandInService::answerFor(const Parsed& request, const QString& holder, int* status)
{
    if (request.path != distributionPath && request.path != eventPath) {
        *status = 404;
        return "servico inexistente";
    }
    if (request.method != "POST") {
        *status = 405;
        return "somente POST";
    }
    // Only the start is compared, since charset and action parameters may follow.
    if (!request.contentType.startsWith("application/soap+xml")) {
        *status = 415;
        return "esperado application/soap+xml";
    }
    if (!StandInXml::isSoapEnvelope(request.body)) {
        *status = 500;
        return StandInXml::senderFault(QStringLiteral("O pedido não é um envelope SOAP 1.2 legível."));
    }
    if (request.path == distributionPath) {
        return StandInXml::envelope(
            QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe"),
            QStringLiteral("nfeDistDFeInteresseResponse"), QStringLiteral("nfeDistDFeInteresseResult"),
            m_distribution.answer(request.body, holder));
    }
    // The event desk is not given the certificate's holder: it checks each event's author against
    // the certificate of the event's signature.
    return StandInXml::envelope(QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4"),
        QString(), QStringLiteral("nfeResultMsg"), m_events.answer(request.body));
}

void DfeStandInService::reply(
    QSslSocket* socket, int status, const QByteArray& contentType, const QByteArray& body, bool keepAlive)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    socket->write(head + body);
    // disconnectFromHost lets the pending data go out before it closes, so the client still
    // receives the answer.
    if (!keepAlive)
        socket->disconnectFromHost();
}
