#include "received/ReceivedStoreSession.h"

#include "components/core/Failure.h"
#include "received/ReceivedStoreMessages.h"

#include <QSqlError>

#include <atomic>

namespace {

QString uniqueConnectionName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("quelbor-notas-recebidas-%1").arg(++counter);
}

QString serverName(const ReceivedStore::Location& location)
{
    const QString where = location.socket.isEmpty()
        ? QStringLiteral("%1:%2").arg(location.host).arg(location.port)
        : location.socket;
    return where + QLatin1Char('/') + location.database;
}

}

ReceivedStoreSession::ReceivedStoreSession(const ReceivedStore::Location& location)
    : m_engine(location.engine)
    , m_name(uniqueConnectionName())
    , m_password(location.password)
{
    if (m_engine == ReceivedStore::Location::Engine::Sqlite)
        openSqlite(location);
    else
        openMariaDb(location);
}

ReceivedStoreSession::~ReceivedStoreSession()
{
    // Qt removes a connection cleanly only once no query and no handle of it is left.
    m_statements.clear();
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void ReceivedStoreSession::openSqlite(const ReceivedStore::Location& location)
{
    const QString driver = QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw Failure(ReceivedStoreMessages::semDriver.arg(driver));
    m_database = QSqlDatabase::addDatabase(driver, m_name);
    m_database.setDatabaseName(location.sqliteFile);
    // Another window or process may hold the file for a moment: wait for it rather than fail.
    m_database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    const auto refuse = [&](const QString& text) {
        throw Failure(ReceivedStoreMessages::arquivoNaoAbre.arg(location.sqliteFile, text));
    };
    if (!m_database.open())
        refuse(m_database.lastError().text());
    // A file that is not a database fails here, on its first read, and is left as it was.
    try {
        execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        // With the journal ahead of the file, a power cut can lose only the last commits, in order: a
        // cursor never survives the documents stored before it.
        execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    } catch (const Failure&) {
        refuse(m_database.lastError().text());
    }
}

void ReceivedStoreSession::openMariaDb(const ReceivedStore::Location& location)
{
    const QString driver = QStringLiteral("QMYSQL");
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw Failure(ReceivedStoreMessages::semDriver.arg(driver));
    m_database = QSqlDatabase::addDatabase(driver, m_name);
    QString options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10");
    if (!location.socket.isEmpty()) {
        options += QStringLiteral(";UNIX_SOCKET=") + location.socket;
    } else {
        m_database.setHostName(location.host);
        m_database.setPort(location.port);
    }
    m_database.setConnectOptions(options);
    m_database.setDatabaseName(location.database);
    m_database.setUserName(location.userName);
    m_database.setPassword(location.password);
    if (!m_database.open()) {
        throw Failure(ReceivedStoreMessages::servidorRecusou.arg(
            serverName(location), withoutPassword(m_database.lastError().text())));
    }
    // The driver asks for utf8mb4 itself; saying it again costs nothing and keeps 4-byte characters whole
    // whatever the server's default.
    execute(QStringLiteral("SET NAMES utf8mb4"));
}

QSqlQuery& ReceivedStoreSession::statement(const QString& sql)
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        auto query = std::make_unique<QSqlQuery>(m_database);
        query->setForwardOnly(true);
        if (!query->prepare(sql))
            fail(query->lastError().text());
        found = m_statements.emplace(sql, std::move(query)).first;
    }
    QSqlQuery& query = *found->second;
    query.finish();
    return query;
}

void ReceivedStoreSession::run(QSqlQuery& query)
{
    if (!query.exec())
        fail(query.lastError().text());
}

void ReceivedStoreSession::execute(const QString& sql)
{
    QSqlQuery query(m_database);
    if (!query.exec(sql))
        fail(query.lastError().text());
}

void ReceivedStoreSession::begin()
{
    // SQLite takes the write lock at once: a transaction that first reads and then writes could otherwise
    // be refused halfway when another connection wrote in between.
    if (m_engine == ReceivedStore::Location::Engine::Sqlite)
        execute(QStringLiteral("BEGIN IMMEDIATE"));
    else if (!m_database.transaction())
        fail(m_database.lastError().text());
}

void ReceivedStoreSession::commit()
{
    if (!m_database.commit())
        fail(m_database.lastError().text());
}

void ReceivedStoreSession::rollback() noexcept
{
    for (auto& entry : m_statements)
        entry.second->finish();
    m_database.rollback();
}

void ReceivedStoreSession::fail(const QString& driverText) const
{
    throw Failure(ReceivedStoreMessages::falhaComando.arg(withoutPassword(driverText)));
}

QString ReceivedStoreSession::withoutPassword(QString text) const
{
    if (!m_password.isEmpty())
        text.replace(m_password, QStringLiteral("***"));
    return text;
}
