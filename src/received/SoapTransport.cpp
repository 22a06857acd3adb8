/*
 * Sends a SOAP envelope over https with the company's client certificate and waits for the answer,
 * returning its body or throwing a Failure that says what went wrong. The constructor prepares the
 * TLS configuration once and post() reuses it. While post() waits in a local event loop, the
 * deadline, the size watch and abort() can each end the request; they note why in m_stop, and
 * answerOf() turns that into the message. m_stop, m_sslErrors and m_reply describe the current
 * request, so one transport serves one post() at a time.
 */
#include "received/SoapTransport.h"

#include "components/core/Failure.h"
#include "database/Settings.h"
#include "received/ServiceConnectionMessages.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslKey>
#include <QTimer>

#include <memory>

namespace {

// The system's authorities are read and parsed once per process: that is most of a transport's set-up
// (some 80 ms for Debian's bundle), and the window makes one transport per company and per manifestation.
const QList<QSslCertificate>& systemAuthorities()
{
    static const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    return system;
}

QList<QSslCertificate> authorities(const QString& file)
{
    QList<QSslCertificate> trusted = systemAuthorities();
    if (file.isEmpty())
        return trusted;
    QFile input(file);
    // A file that does not open and one without a PEM certificate both give an empty list, and so
    // the same Failure below.
    const QList<QSslCertificate> extra = input.open(QIODevice::ReadOnly)
        ? QSslCertificate::fromData(input.readAll(), QSsl::Pem)
        : QList<QSslCertificate>();
    if (extra.isEmpty())
        throw Failure(ServiceConnectionMessages::badAuthority(file));
    // The file's authorities are added to the system's and do not replace them.
    return trusted + extra;
}

QSslConfiguration clientConfiguration(const ServiceCertificate& certificate, const QString& authorityFile)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setCaCertificates(authorities(authorityFile));
    // QSslKey does not detect the algorithm by itself: a key that is not RSA is loaded as elliptic
    // curve.
    configuration.setPrivateKey(QSslKey(certificate.privateKeyPem(),
        certificate.isRsaKey() ? QSsl::Rsa : QSsl::Ec, QSsl::Pem, QSsl::PrivateKey));
    configuration.setLocalCertificate(QSslCertificate(certificate.certificatePem(), QSsl::Pem));
    // The client's own certificate must come first, followed by the authorities from its file, so
    // the server can build the path up to one it knows.
    QList<QSslCertificate> chain { configuration.localCertificate() };
    for (const QByteArray& pem : certificate.chainPem())
        chain << QSslCertificate(pem, QSsl::Pem);
    configuration.setLocalCertificateChain(chain);
    return configuration;
}

// A plain search for two strings, not a parse: it only decides whether an error status carries
// something for SoapAnswer to read. An error in the older SOAP 1.1 namespace is not recognised and
// is told as an HTTP status.
bool isSoapEnvelope(const QByteArray& body)
{
    return body.contains("Envelope") && body.contains("http://www.w3.org/2003/05/soap-envelope");
}

// Qt's own words for the usual faults of a service's certificate are English; these are the user's.
QString trustReason(const QSslError& error)
{
    // Several OpenSSL results mean the same to the user and share one text; trustFault() relies on
    // that to drop repeats.
    switch (error.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::CertificateUntrusted:
        return QStringLiteral("emitido por uma autoridade desconhecida");
    case QSslError::HostNameMismatch:
        return QStringLiteral("emitido para outro endereço");
    case QSslError::CertificateExpired:
        return QStringLiteral("vencido");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("ainda não válido");
    case QSslError::CertificateRevoked:
        return QStringLiteral("revogado");
    default:
        return error.errorString();
    }
}

} // namespace

SoapTransport::Options SoapTransport::Options::fromSettings(const Settings& settings)
{
    Options options;
    // Zero or a negative setting gives 60 seconds, since a deadline of 0 would fire at once.
    options.waitSeconds = settings.receivedWaitSeconds > 0 ? settings.receivedWaitSeconds : 60;
    options.authorityFile = settings.receivedServiceCa;
    return options;
}

// Throws Failure when the extra authority file cannot be used, so such a setting shows before any
// request is made.
SoapTransport::SoapTransport(const ServiceCertificate& certificate, const Options& options, QObject* parent)
    : QObject(parent)
    , m_configuration(clientConfiguration(certificate, options.authorityFile))
    , m_options(options)
{
    // Redirects are not followed: an answer that sends the request elsewhere (to plain http, say) is a fault.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

SoapTransport::~SoapTransport()
{
    abort();
}

QByteArray SoapTransport::post(const QUrl& url, const QString& action, const QByteArray& envelope)
{
    // Checked before anything is sent, so the envelope does not leave over plain http.
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        throw Failure(ServiceConnectionMessages::plainHttpRefused(url.toDisplayString()));
    QNetworkRequest request(url);
    request.setSslConfiguration(m_configuration);
    // Qt 6 allows HTTP/2 by default; this keeps the request on HTTP/1.1.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // SOAP 1.2 carries the action as a parameter of the content type, in place of SOAP 1.1's
    // SOAPAction header.
    request.setHeader(QNetworkRequest::ContentTypeHeader,
        QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1\"").arg(action));
    // Cleared for each request; otherwise the reason that ended the previous one would be reported
    // for this one.
    m_stop = Stop::None;
    m_sslErrors.clear();
    // Released through deleteLater because a reply must not be deleted directly while its signals
    // may still be in delivery.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        m_manager.post(request, envelope), [](QNetworkReply* r) { r->deleteLater(); });
    m_reply = reply.get();
    QEventLoop loop;
    // Bounds the whole request, from sending to the last byte, and is not restarted when data
    // arrives.
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, reply.get(), [this, &reply] {
        // Noted before abort(), because the reply itself reports every abort alike, as a cancelled
        // operation.
        m_stop = Stop::TimedOut;
        reply->abort();
    });
    // The errors are only recorded. Since ignoreSslErrors() is not called, Qt ends the connection
    // by itself.
    connect(reply.get(), &QNetworkReply::sslErrors, this,
        [this](const QList<QSslError>& errors) { m_sslErrors = errors; });
    connect(reply.get(), &QNetworkReply::metaDataChanged, this, [this, &reply] { watchSize(reply.get()); });
    connect(reply.get(), &QNetworkReply::readyRead, this, [this, &reply] { watchSize(reply.get()); });
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(m_options.waitSeconds * 1000);
    // A reply already finished has sent its signal before the loop runs; entering the loop would
    // then wait for one that does not come again.
    if (!reply->isFinished())
        loop.exec();
    // From here on abort() finds no reply and leaves m_stop as it is.
    m_reply.clear();
    return answerOf(reply.get(), url);
}

void SoapTransport::abort()
{
    if (m_reply.isNull())
        return;
    m_stop = Stop::Cancelled;
    m_reply->abort();
}

// An answer is refused as soon as it says, or shows, that it is larger than the limit: it is never kept
// whole.
void SoapTransport::watchSize(QNetworkReply* reply)
{
    // The first reason stands: data still signalled after a timeout or a cancel does not turn it
    // into TooLarge.
    if (m_stop != Stop::None)
        return;
    // Without a Content-Length this is 0 and passes; the bytes received then decide. Nothing is
    // read before the end, so bytesAvailable() is the total so far. An answer of exactly the limit
    // is accepted.
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > m_options.largestAnswer || reply->bytesAvailable() > m_options.largestAnswer) {
        m_stop = Stop::TooLarge;
        reply->abort();
    }
}

QByteArray SoapTransport::answerOf(QNetworkReply* reply, const QUrl& url) const
{
    const QString host = url.authority();
    // The transport's own stops come first, then the certificate's errors: both also leave a
    // network error on the reply, which would give a vaguer message further down.
    switch (m_stop) {
    case Stop::Cancelled:
        throw Failure(ServiceConnectionMessages::cancelled());
    case Stop::TimedOut:
        throw Failure(ServiceConnectionMessages::timedOut(host, m_options.waitSeconds));
    case Stop::TooLarge:
        throw Failure(ServiceConnectionMessages::answerTooLarge(m_options.largestAnswer));
    case Stop::None:
        break;
    }
    if (!m_sslErrors.isEmpty())
        throw Failure(ServiceConnectionMessages::serviceNotTrusted(host, trustFault()));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // With a status, the server did answer, so the status and the body decide and not
    // reply->error(), which Qt also sets for 4xx and 5xx. A 500 with a SOAP envelope is returned
    // so that SoapAnswer can tell the Fault's reason; a 302 without one becomes httpStatus.
    if (status.isValid()) {
        const QByteArray body = reply->readAll();
        if (status.toInt() == 200 || isSoapEnvelope(body))
            return body;
        throw Failure(ServiceConnectionMessages::httpStatus(
            status.toInt(), reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
    }
    // Reached only when no HTTP status arrived at all.
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        throw Failure(ServiceConnectionMessages::connectionRefused(host));
    case QNetworkReply::HostNotFoundError:
        throw Failure(ServiceConnectionMessages::hostNotFound(host));
    // A server that does not accept the client's certificate ends the handshake, or (TLS 1.3, where the
    // client finishes first) closes the connection before any answer.
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::RemoteHostClosedError:
        throw Failure(ServiceConnectionMessages::handshakeRefused(host));
    default:
        throw Failure(ServiceConnectionMessages::networkFault(host, reply->errorString()));
    }
}

QString SoapTransport::trustFault() const
{
    QStringList reasons;
    for (const QSslError& error : m_sslErrors) {
        // One bad chain often raises several errors: CertificateUntrusted and
        // UnableToGetLocalIssuerCertificate give the same text, which is then listed once.
        const QString reason = trustReason(error);
        if (!reasons.contains(reason))
            reasons << reason;
    }
    return reasons.join(QStringLiteral(", "));
}
