/*
 * Serves small HTML pages over TLS on a loopback port and logs who asked for them. The constructor
 * sets up the certificate and hooks the accepted sockets to answer(), which checks the request
 * line, appends the client's common name to a list and writes the page that m_page selects. The
 * length of that list is the request count, so tests can wait on it. The certificate files are
 * read in the constructor and must exist by then.
 */
#include "PortalTestServer.h"

#include "TestCertificates.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace {
QByteArray readFile(const QString& path)
{
    // A file that cannot be opened gives an empty array, and so a null certificate or key instead
    // of an error here.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray page(const QByteArray& body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Consulta Completa</title></head>"
           "<body><form>"
        + body + "</form></body></html>";
}

const QByteArray keyField = "<textarea name=\"ctl00$ContentPlaceHolder3$chaveAcesso\"></textarea>"
                            "<textarea name=\"ctl00$ContentPlaceHolder3$chaveAcesso\"></textarea>";
const QByteArray focusField = "<input type=\"text\" name=\"ctl00$ContentPlaceHolder3$intercepta\">"
                              "<input type=\"text\" name=\"ctl00$ContentPlaceHolder3$intercepta\">";
// Stands first in each page, so the first input of the form is not one of the fields the tests
// look for.
const QByteArray otherField = "<input type=\"text\" name=\"outro\">";
}

PortalTestServer::PortalTestServer(bool askForClientCertificate, QObject* parent)
    : QObject(parent)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(readFile(TestCertificates::serverCertificateFile())));
    configuration.setPrivateKey(QSslKey(readFile(TestCertificates::serverKeyFile()), QSsl::Rsa));
    // QueryPeer lets the handshake go on without a client certificate, or with one that does not
    // verify, such as the self-signed one of the tests.
    configuration.setPeerVerifyMode(askForClientCertificate ? QSslSocket::QueryPeer : QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* connection = m_server.nextPendingConnection()) {
            auto* socket = qobject_cast<QSslSocket*>(connection);
            // openConnections() finds the sockets among this object's children.
            socket->setParent(this);
            connect(socket, &QIODevice::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // With no port given the system picks a free one, which host() reads back.
    m_server.listen(QHostAddress::LocalHost);
}

QString PortalTestServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
}

int PortalTestServer::openConnections() const
{
    int open = 0;
    // A disconnected socket stays a child until its deleteLater() runs, so the state is checked
    // too.
    for (const QSslSocket* socket : findChildren<QSslSocket*>())
        open += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return open;
}

QByteArray PortalTestServer::formPage()
{
    return page(otherField + keyField + focusField);
}

void PortalTestServer::answer(QSslSocket* socket)
{
    const QByteArray request = socket->readAll();
    // The space at the end closes the request target: a longer query, or another path the browser
    // asks for by itself, gets a 404 and is not counted.
    if (!request.startsWith("GET /portal/FormularioDePesquisa.aspx?tipoconsulta=completa ")) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    // Without a certificate value(0) gives an empty string, which is still appended and keeps the
    // count right.
    m_clientCertificates << socket->peerCertificate().subjectInfo(QSslCertificate::CommonName).value(0);

    QByteArray body;
    switch (m_page) {
    case Page::Form:
    case Page::NeverCompletes:
        body = formPage();
        break;
    case Page::WithoutKeyField:
        body = page(otherField + focusField);
        break;
    case Page::WithoutFocusField:
        body = page(otherField + keyField);
        break;
    }
    // Promises twice the body and sends half of it: for 400 bytes, 800 are announced and 200 sent.
    // The socket stays open, so the browser goes on waiting.
    if (m_page == Page::NeverCompletes) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(body.size() * 2) + "\r\n\r\n" + body.left(body.size() / 2));
        return;
    }
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                  "Content-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // The socket closes only after the bytes still queued have been written.
    socket->disconnectFromHost();
}
