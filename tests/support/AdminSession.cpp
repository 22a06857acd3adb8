/*
 * Each call opens a root connection of its own over the given socket file, uses it and closes it
 * on return, so no session variable, temporary table or open transaction passes from one call to
 * the next. One path runs a batch and reports the server's error text; the other reads a single
 * value and gives null on failure.
 */
#include "support/AdminSession.h"

#include <memory>
#include <mysql.h>

namespace {
struct HandleDeleter
{
    void operator()(MYSQL* handle) const { mysql_close(handle); }
};
using Handle = std::unique_ptr<MYSQL, HandleDeleter>;

Handle connected(const QString& socketPath, QString& error)
{
    // On failure the error text is copied out before the handle closes and takes its buffer with
    // it.
    Handle handle(mysql_init(nullptr));
    MYSQL* mysql = handle.get();
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned int protocol = MYSQL_PROTOCOL_SOCKET;
    mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    const unsigned int timeout = 10;
    mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(mysql, MYSQL_OPT_READ_TIMEOUT, &timeout);
    const QByteArray socket = socketPath.toUtf8();
    if (!mysql_real_connect(
            mysql, nullptr, "root", "", "quelbor", 0, socket.constData(), CLIENT_MULTI_STATEMENTS)) {
        error = QString::fromUtf8(mysql_error(mysql));
        return nullptr;
    }
    return handle;
}
}

bool AdminSession::exec(const QString& socketPath, const QString& sqlStatements, QString& error)
{
    const Handle handle = connected(socketPath, error);
    if (!handle)
        return false;
    MYSQL* mysql = handle.get();
    const QByteArray text = sqlStatements.toUtf8();
    if (mysql_real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        error = QString::fromUtf8(mysql_error(mysql));
        return false;
    }
    // Every statement's result must be read before the next one reports.
    for (;;) {
        // A null result means either a statement without rows or a failed read; freeing null is
        // harmless, and the error number below tells the two apart.
        mysql_free_result(mysql_store_result(mysql));
        // Here 0 means another result follows, -1 that the batch is done, and 1 an error.
        const int more = mysql_errno(mysql) == 0 ? mysql_next_result(mysql) : 1;
        if (more > 0) {
            error = QString::fromUtf8(mysql_error(mysql));
            return false;
        }
        if (more < 0)
            return true;
    }
}

QVariant AdminSession::firstValue(const QString& socketPath, const QString& sql, int column)
{
    QString error;
    const Handle handle = connected(socketPath, error);
    if (!handle)
        return {};
    MYSQL* mysql = handle.get();
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        return {};
    MYSQL_RES* result = mysql_store_result(mysql);
    if (!result)
        return {};
    QVariant value;
    const MYSQL_ROW row = mysql_fetch_row(result);
    // The cast turns a negative column into a huge number, so it fails the range check; an SQL
    // NULL is a null pointer in the row.
    if (row && unsigned(column) < mysql_num_fields(result) && row[column])
        value = QString::fromUtf8(row[column]);
    mysql_free_result(result);
    return value;
}
