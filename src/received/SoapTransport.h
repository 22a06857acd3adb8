#pragma once

#include "received/ServiceCertificate.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>
#include <QUrl>

class QNetworkReply;
struct Settings;

// One SOAP 1.2 exchange at a time with a national service: the envelope POSTed over HTTPS (never plain
// http) with the company's certificate as the TLS client certificate, the service trusted through the
// system's authorities plus the one the settings name (AutoridadeServico). post() waits in a local event
// loop, so the window stays alive and a handler may call abort() meanwhile.
//
// Every fault throws Failure in Portuguese: refused or unknown address, a service whose certificate is not
// trusted, a refused client certificate, no answer within the wait, an answer over the size limit, an HTTP
// status other than 200 that carries no SOAP envelope (a SOAP fault comes back as the answer, for the
// caller to read), cancellation.
//
// Each transport keeps its own connections, so a connection made with one company's certificate is never
// reused for another's: make one transport per certificate.
class SoapTransport : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int waitSeconds = 60;
        QString authorityFile; // a PEM file of further trusted authorities; empty: the system's only
        qint64 largestAnswer = 64 * 1024 * 1024;
        static Options fromSettings(const Settings& settings);
    };

    SoapTransport(const ServiceCertificate& certificate, const Options& options, QObject* parent = nullptr);
    ~SoapTransport() override;

    // The answer's body; action is the SOAP 1.2 action of the operation (Content-Type's action parameter).
    QByteArray post(const QUrl& url, const QString& action, const QByteArray& envelope);
    bool isWaiting() const { return !m_reply.isNull(); }

public slots:
    // Ends the exchange under way: post() throws the cancellation. Nothing happens when none is waiting.
    void abort();

private:
    enum class Stop { None, Cancelled, TimedOut, TooLarge };
    QByteArray answerOf(QNetworkReply* reply, const QUrl& url) const;
    void watchSize(QNetworkReply* reply);
    QString trustFault() const;

    QNetworkAccessManager m_manager;
    QSslConfiguration m_configuration;
    Options m_options;
    QPointer<QNetworkReply> m_reply;
    Stop m_stop = Stop::None;
    QList<QSslError> m_sslErrors;
};
