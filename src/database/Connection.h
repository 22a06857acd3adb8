#pragma once

#include "database/ConnectionParams.h"
#include "database/TransactionDesc.h"

#include <QObject>
#include <memory>

struct st_mysql;

// One session with the portal's MariaDB/MySQL server, talking UTF-8 (utf8mb4) so that the server converts
// from and to its Latin-1 tables. Failures throw DbError with the server's or the client library's text.
class Connection : public QObject
{
    Q_OBJECT

public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    void setParams(const ConnectionParams& params);
    const ConnectionParams& params() const { return m_params; }

    // No-op when already open. Tries the hosts of params().host in order, each with the connect timeout; the
    // failure of a list names every host tried with its error.
    void open();
    // Drops the session and opens another one: reopen() starts at the host it was on, failOver() at the next
    // one in the list (coming round to this one last), for a server that is there but cannot serve.
    void reopen();
    void failOver();
    int hostCount() const;
    QString currentHost() const; // "host:port" of the open session's server; empty when closed
    void close() noexcept; // drops the session; a transaction still open is rolled back by the server
    bool connected() const { return m_handle != nullptr; }
    // Cuts the session off at once, also in the middle of a statement's rows: what the server is still
    // sending is not read to its end, as a stopped stream of documents otherwise would be before its
    // statement lets go. Every later call on the session fails; close() it next.
    void abandon() noexcept;

    // Sets the isolation level for the next transaction, then begins it. The server keeps one transaction per
    // session: starting a second one before the first ends throws rather than committing the first silently.
    void startTransaction(const TransactionDesc& desc);
    void commit(const TransactionDesc& desc);
    void rollback(const TransactionDesc& desc);
    bool inTransaction() const;

    // For the statements of this session: the open handle (opening it when needed) and its last error text.
    st_mysql* handle();
    QString lastError() const;
    // The cipher protecting the session, or an empty text for a plain one.
    QString tlsCipher();
    // Whether the session's server is a node of a Galera cluster with replication on; asked of the server
    // once per session. A server that does not know the setting (MySQL) is none.
    bool isGaleraNode();

signals:
    void aboutToClose(); // statements prepared on this session must be released now

private:
    void execute(const char* statement);
    void openFrom(int firstHost);
    void setTlsOptions(st_mysql* handle, const QByteArray& caFile) const;

    struct HandleDeleter
    {
        void operator()(st_mysql* handle) const;
    };

    using Handle = std::unique_ptr<st_mysql, HandleDeleter>;
    Handle newHandle(const QByteArray& caFile) const;
    // The session on one server, or nothing and the library's error in error.
    Handle connectTo(const QString& host, int port, const QByteArray& caFile, QString& error) const;

    ConnectionParams m_params;
    std::unique_ptr<st_mysql, HandleDeleter> m_handle;
    int m_hostIndex = 0;
    QString m_hostLabel;
    enum class Galera { Unknown, Yes, No } m_galera = Galera::Unknown;
};
