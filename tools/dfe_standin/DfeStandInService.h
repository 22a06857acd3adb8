#pragma once

#include "StandInDistribution.h"
#include "StandInEventDesk.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <functional>

class QSslSocket;

// A stand-in of the national environment's distribution and event services for the tests and the demo:
// HTTPS on 127.0.0.1 (HTTP/1.1 POST with Content-Length, connections kept alive), requiring a client
// certificate issued by its own authorities, whose holder's CNPJ (or CPF) it reads as the real service does.
// It serves
//   /NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx   nfeDistDFeInteresse (StandInDistribution's rules)
//   /NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx    nfeRecepcaoEvento (StandInEventDesk's)
// Documents come from a folder (<folder>/<CNPJ>/<NSU>-<schema>.xml, the full notes to release after a
// Ciência as <folder>/<CNPJ>/completas/<chave>.xml) or from a test through the calls below. Every "now" comes
// from the clock it is given, so a test passes an hour without waiting.
class DfeStandInService : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr auto distributionPath = "/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx";
    static constexpr auto eventPath = "/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx";

    // What reached the service, for tests to assert on.
    struct Request
    {
        QString path;
        QString action; // Content-Type's action parameter
        QString certificateHolder; // CNPJ (or CPF) of the client certificate
        QByteArray body;
    };

    DfeStandInService(const QSslCertificate& certificate, const QSslKey& key,
        const QList<QSslCertificate>& authorities, QObject* parent = nullptr);

    // Listens on 127.0.0.1 at port (0: any free one, serverPort() tells which).
    bool start(quint16 port = 0);
    void setClock(std::function<QDateTime()> clock);

    // Reads <folder>/<CNPJ>/<NSU>-<schema>.xml and <folder>/<CNPJ>/completas/<chave>.xml; how many documents.
    int loadFolder(const QString& folder);
    void addDocument(const QString& cnpj, qint64 nsu, const QString& schema, const QByteArray& xml);
    void addRawDocZip(const QString& cnpj, qint64 nsu, const QString& schema, const QByteArray& text);
    void hideFromDistribution(const QString& cnpj, qint64 nsu);
    // The next distribution answer for cnpj has this cStat (137, 656, 589, 593, 217, 236...).
    void forceNextStatus(const QString& cnpj, int status);
    // Every evento for key is rejected with this cStat and xMotivo.
    void rejectEvent(const QString& key, int status, const QString& reason);
    // The procNFe released to the recipient after its Ciência or Confirmação for key.
    void setFullNote(const QString& key, const QByteArray& procNFe);

    const QList<Request>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // TCP connections accepted so far: a client that keeps its connection alive makes one for many requests.
    int connectionsAccepted() const { return m_connections; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Parsed;
    void readFrom(QSslSocket* socket);
    bool serveOne(QSslSocket* socket, QByteArray& buffer);
    QByteArray answerFor(const Parsed& request, const QString& holder, int* status);
    static void reply(QSslSocket* socket, int status, const QByteArray& contentType, const QByteArray& body,
        bool keepAlive);

    QSslConfiguration m_configuration;
    std::function<QDateTime()> m_clock;
    StandInDistribution m_distribution;
    StandInEventDesk m_events;
    QHash<QSslSocket*, QByteArray> m_buffers;
    QList<Request> m_requests;
    int m_connections = 0;
};
