/*
 * Keeps one MariaDB session, opened on first use, over a local socket or the first server of a
 * host list that answers. Statements reach the session through handle(), which opens it if needed,
 * and failures surface as DbError. The position in the host list outlives close(), so reopen() can
 * begin at the same server and failOver() at the next. What was learnt about the server itself,
 * whether it is a Galera node, is dropped with the session.
 */
#include "database/Connection.h"

#include "database/DbError.h"
#include "database/HostList.h"
#include "database/ServerFault.h"

#include <QStringList>

#include <mysql.h>
#include <mysqld_error.h>

// Also runs for a handle whose connect failed, since mysql_init() allocated it and only
// mysql_close() frees it.
void Connection::HandleDeleter::operator()(MYSQL* handle) const
{
    mysql_close(handle);
}

Connection::Connection(QObject* parent)
    : QObject(parent)
{
}

Connection::~Connection()
{
    close();
}

void Connection::setParams(const ConnectionParams& params)
{
    m_params = params;
}

void Connection::open()
{
    openFrom(0);
}

// The index is read into a local first and openFrom() starts there; open() would start again at
// the first host. If that server is silent, the others are still tried.
void Connection::reopen()
{
    const int current = m_hostIndex;
    close();
    openFrom(current);
}

// The next index may run past the end of the list; openFrom() wraps it. With three hosts and the
// session on index 2, next is 3 and 3 % 3 gives host 0. The failed server is then tried last, so a
// list of one simply reconnects.
void Connection::failOver()
{
    const int next = m_hostIndex + 1;
    close();
    openFrom(next);
}

// A socket takes precedence over the host list and counts as one server, as it does in openFrom().
int Connection::hostCount() const
{
    return m_params.socket.isEmpty() ? int(HostList::parse(m_params.host, m_params.port).hosts().size()) : 1;
}

QString Connection::currentHost() const
{
    return m_handle ? m_hostLabel : QString();
}

// Does nothing while a handle exists, so a caller wanting another server must close() first. The
// index and label are set only after a successful connect; when every host fails, the previous
// index stays for the next attempt.
void Connection::openFrom(int firstHost)
{
    if (m_handle)
        return;
    if (!m_params.settingsProblem.isEmpty())
        throw DbError(m_params.settingsProblem);
    const QByteArray caFile = m_params.tlsCaFile.toLocal8Bit();
    QString error;
    if (!m_params.socket.isEmpty()) {
        m_handle = connectTo(QString(), 0, caFile, error);
        if (!m_handle)
            throw DbError(error);
        m_hostIndex = 0;
        m_hostLabel = m_params.socket;
        return;
    }

    const HostList list = HostList::parse(m_params.host, m_params.port);
    if (!list.problem().isEmpty())
        throw DbError(list.problem());
    const QList<HostList::Host>& hosts = list.hosts();
    QStringList failures;
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        // Goes once round the list from firstHost: with three hosts and firstHost 2 the order is
        // 2, 0, 1.
        const qsizetype index = (firstHost + i) % hosts.size();
        const HostList::Host& host = hosts[index];
        // The library takes a port it cannot use another way (past 65535 it wraps round, 0 becomes its
        // default): the session would reach a server the settings did not name.
        if (host.port < 1 || host.port > 65535)
            throw DbError(QStringLiteral("Configuração inválida: Port deve ser um número de 1 a 65535."));
        m_handle = connectTo(host.name, host.port, caFile, error);
        if (m_handle) {
            m_hostIndex = int(index);
            m_hostLabel = host.label();
            return;
        }
        failures.append(QStringLiteral("%1 (%2)").arg(host.label(), error));
    }
    // One server keeps the library's own words, as the program always showed them.
    if (hosts.size() == 1)
        throw DbError(error);
    throw DbError(QStringLiteral("Nenhum servidor respondeu: %1").arg(failures.join(QStringLiteral("; "))));
}

Connection::Handle Connection::newHandle(const QByteArray& caFile) const
{
    Handle handle(mysql_init(nullptr));
    if (!handle)
        throw DbError(QStringLiteral("MySQL client ran out of memory"));

    // Clamped before the cast, because a negative number turned unsigned would become an enormous
    // timeout.
    const unsigned int timeout = unsigned(qMax(0, m_params.connectTimeoutSeconds));
    mysql_optionsv(handle.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(handle.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Whole XML documents travel as single rows; the library's own ceiling must not be the limit.
    const unsigned long maxPacket = 1024UL * 1024UL * 1024UL;
    mysql_optionsv(handle.get(), MYSQL_OPT_MAX_ALLOWED_PACKET, &maxPacket);
    if (!m_params.socket.isEmpty()) {
        const unsigned int protocol = MYSQL_PROTOCOL_SOCKET;
        mysql_optionsv(handle.get(), MYSQL_OPT_PROTOCOL, &protocol);
    }
    // One second is the least accepted here, and the same limit serves reading and writing.
    const unsigned int readTimeout = unsigned(qMax(1, m_params.readTimeoutSeconds));
    mysql_optionsv(handle.get(), MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_optionsv(handle.get(), MYSQL_OPT_WRITE_TIMEOUT, &readTimeout);
    setTlsOptions(handle.get(), caFile);
    return handle;
}

// A server that cannot be used gives null and a text in error, so openFrom() moves on to the next
// host. Wrong settings throw from newHandle() instead and end the search at once, as they would
// fail on every host.
Connection::Handle Connection::connectTo(
    const QString& host, int port, const QByteArray& caFile, QString& error) const
{
    Handle handle = newHandle(caFile);
    const QByteArray hostName = host.toUtf8();
    const QByteArray socket = m_params.socket.toUtf8();
    const QByteArray user = m_params.user.toUtf8();
    const QByteArray password = m_params.password.toUtf8();
    const QByteArray database = m_params.database.toUtf8();
    const bool viaSocket = !socket.isEmpty();
    if (!mysql_real_connect(handle.get(), viaSocket ? nullptr : hostName.constData(), user.constData(),
            password.constData(), database.isEmpty() ? nullptr : database.constData(),
            viaSocket ? 0 : unsigned(port), viaSocket ? socket.constData() : nullptr, 0)) {
        // The text belongs to the handle, which is freed on return, so it is copied out first.
        error = QString::fromUtf8(mysql_error(handle.get()));
        return nullptr;
    }
    // The client library asked for TLS but settles for a plain session when the server offers none; a mode
    // that requires TLS must not.
    const bool tlsRequired = m_params.tlsMode != ConnectionParams::TlsMode::Off
        && m_params.tlsMode != ConnectionParams::TlsMode::Preferred;
    // No cipher means the session is plain. A socket session is exempt, as it stays on this
    // machine. Returning null closes the session before any statement is sent over it.
    if (tlsRequired && !viaSocket && !mysql_get_ssl_cipher(handle.get())) {
        error = QStringLiteral("O servidor não oferece conexão segura (TLS), exigida pela configuração "
                               "(SSLMode).");
        return nullptr;
    }
    return handle;
}

// Must run before the connect, since the options shape the handshake. Preferred and the stricter
// modes all ask for TLS here; connectTo() decides afterwards whether a plain session is
// acceptable. The CA file is passed on only in the two verifying modes, which refuse to go on
// without it.
void Connection::setTlsOptions(MYSQL* handle, const QByteArray& caFile) const
{
    using Mode = ConnectionParams::TlsMode;
    const Mode mode = m_params.tlsMode;
    if (mode == Mode::Invalid)
        throw DbError(
            QStringLiteral("Configuração inválida: SSLMode deve ser DESATIVADO, PREFERIDO, OBRIGATORIO, "
                           "VERIFICAR_CA ou VERIFICAR_IDENTIDADE."));
    if (mode == Mode::Off)
        return;
    const my_bool on = 1;
    mysql_optionsv(handle, MYSQL_OPT_SSL_ENFORCE, &on);
    if (mode == Mode::VerifyCa || mode == Mode::VerifyIdentity) {
        if (caFile.isEmpty())
            throw DbError(QStringLiteral("Configuração incompleta: SSLCA (o certificado da autoridade) é "
                                         "necessário para verificar o servidor."));
        mysql_optionsv(handle, MYSQL_OPT_SSL_CA, caFile.constData());
    }
    if (mode == Mode::VerifyIdentity)
        mysql_optionsv(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
}

// The signal goes out while the handle is still valid, so listeners can release what depends on
// the session. The Galera answer is forgotten because the next session may reach a different
// server; m_hostIndex is kept for reopen().
void Connection::close() noexcept
{
    if (!m_handle)
        return;
    emit aboutToClose();
    m_handle.reset();
    m_galera = Galera::Unknown;
}

// Breaks the connection but keeps the handle, so open() still sees an open session and does
// nothing. A close() or reopen() has to follow before the object can reach a server again.
void Connection::abandon() noexcept
{
    if (m_handle)
        mariadb_cancel(m_handle.get());
}

// After a close() this connects anew, starting from the first host. The pointer stays owned by
// this object and is valid only until the next close().
MYSQL* Connection::handle()
{
    open();
    return m_handle.get();
}

QString Connection::tlsCipher()
{
    const char* cipher = mysql_get_ssl_cipher(handle());
    return cipher ? QString::fromLatin1(cipher) : QString();
}

// Asks once per session and remembers the answer. A value of "1" means yes; a server that does not
// know the variable returns an error, which counts as no. A lost session throws before anything is
// stored, so the question is put again after reconnecting.
bool Connection::isGaleraNode()
{
    MYSQL* mysql = handle();
    if (m_galera == Galera::Unknown) {
        bool on = false;
        if (mysql_query(mysql, "select @@wsrep_on") == 0) {
            MYSQL_RES* result = mysql_store_result(mysql);
            if (result) {
                const MYSQL_ROW row = mysql_fetch_row(result);
                on = row && row[0] && qstrcmp(row[0], "1") == 0;
                mysql_free_result(result);
            }
        } else if (ServerFault::lostSession(mysql_errno(mysql))) {
            throw DbError(lastError(), mysql_errno(mysql));
        } else {
            // Only a cluster node outside its cluster refuses even this (1047).
            on = mysql_errno(mysql) == ER_UNKNOWN_COM_ERROR;
        }
        m_galera = on ? Galera::Yes : Galera::No;
    }
    return m_galera == Galera::Yes;
}

QString Connection::lastError() const
{
    return m_handle ? QString::fromUtf8(mysql_error(m_handle.get())) : QString();
}

void Connection::execute(const char* statement)
{
    MYSQL* mysql = handle();
    if (mysql_query(mysql, statement) != 0)
        throw DbError(lastError(), mysql_errno(mysql));
}

// Reads the status flags the client library kept from the server's last reply, so it costs no
// round trip and never opens a session.
bool Connection::inTransaction() const
{
    if (!m_handle)
        return false;
    unsigned int status = 0;
    mariadb_get_infov(m_handle.get(), MARIADB_CONNECTION_SERVER_STATUS, &status);
    return (status & SERVER_STATUS_IN_TRANS) != 0;
}

// SET TRANSACTION without a scope applies to the next transaction only and is refused inside a
// running one, hence the check first and START TRANSACTION last. Custom sends no level, leaving
// the session's own in force.
void Connection::startTransaction(const TransactionDesc& desc)
{
    open();
    if (inTransaction())
        throw DbError(QStringLiteral("Já existe uma transação em andamento nesta conexão"));
    switch (desc.isolationLevel) {
    case IsolationLevel::ReadCommitted:
        execute("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
        break;
    case IsolationLevel::RepeatableRead:
        execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        break;
    case IsolationLevel::DirtyRead:
        execute("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
        break;
    case IsolationLevel::Custom:
        break;
    }
    execute("START TRANSACTION");
}

// Ending a transaction on a closed session must not quietly open a new one and report success.
void Connection::commit(const TransactionDesc&)
{
    if (!m_handle)
        throw DbError(QStringLiteral("A conexão com o banco de dados está fechada"));
    execute("COMMIT");
}

// Throws on a closed session too, although the server discards an unfinished transaction when its
// session ends: execute() would otherwise connect anew and roll back nothing.
void Connection::rollback(const TransactionDesc&)
{
    if (!m_handle)
        throw DbError(QStringLiteral("A conexão com o banco de dados está fechada"));
    execute("ROLLBACK");
}
