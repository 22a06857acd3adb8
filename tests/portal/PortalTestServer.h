#pragma once

#include <QObject>
#include <QSslServer>
#include <QStringList>

// The national portal as the tests see it: an HTTPS server on 127.0.0.1 with a certificate the tests made,
// serving the search page in one of several shapes. It counts the requests for the search page and records,
// for each, the holder of the client certificate the browser sent ("" for none).
class PortalTestServer : public QObject
{
    Q_OBJECT
public:
    enum class Page {
        Form, // both elements, each twice: only the first of each may be touched
        WithoutKeyField,
        WithoutFocusField,
        NeverCompletes, // headers and half a page, then silence
    };

    // askForClientCertificate: the server asks each connection for a client certificate (without requiring
    // one).
    explicit PortalTestServer(bool askForClientCertificate = false, QObject* parent = nullptr);

    QString host() const; // "127.0.0.1:port"
    void setPage(Page page) { m_page = page; }
    int searchRequests() const { return m_clientCertificates.size(); }
    QStringList clientCertificates() const { return m_clientCertificates; }
    int openConnections() const;

    static QByteArray formPage(); // the page with both elements

private:
    void answer(QSslSocket* socket);

    QSslServer m_server;
    Page m_page = Page::Form;
    QStringList m_clientCertificates;
};
