#pragma once

#include "received/ReceivedStore.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <map>
#include <memory>

// One uniquely named Qt SQL connection to the store, opened as the location says (SQLite: WAL, foreign
// keys, a busy timeout; MariaDB: utf8mb4, a connect timeout) and removed with this object. Statements are
// prepared once and run with bound values; every failure throws Failure with the driver's text, never the
// password.
class ReceivedStoreSession
{
public:
    explicit ReceivedStoreSession(const ReceivedStore::Location& location);
    ~ReceivedStoreSession();
    ReceivedStoreSession(const ReceivedStoreSession&) = delete;
    ReceivedStoreSession& operator=(const ReceivedStoreSession&) = delete;

    ReceivedStore::Location::Engine engine() const { return m_engine; }

    // The prepared statement for sql (prepared on first use), its bound values cleared.
    QSqlQuery& statement(const QString& sql);
    void run(QSqlQuery& query); // executes it or throws
    void execute(const QString& sql); // a statement without values (the tables' definitions)

    void begin();
    void commit();
    void rollback() noexcept;

private:
    void openSqlite(const ReceivedStore::Location& location);
    void openMariaDb(const ReceivedStore::Location& location);
    [[noreturn]] void fail(const QString& driverText) const;
    QString withoutPassword(QString text) const;

    ReceivedStore::Location::Engine m_engine;
    QString m_name;
    QString m_password;
    QSqlDatabase m_database;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
};
