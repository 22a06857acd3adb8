/*
 * Fixture statements travel over one administrator session, opened on first use and kept until the
 * process ends. exec() and scalar() send their text through it, and resetPortal() and count()
 * build on those two. Since the session is shared, a result left unread by one call would make the
 * next command fail. The methods for the program's own account only read its settings and never
 * touch this session.
 */
#include "TestDatabase.h"

#include "database/DbError.h"

#include <memory>
#include <mysql.h>

namespace {

struct HandleDeleter
{
    void operator()(MYSQL* handle) const { mysql_close(handle); }
};

struct ResultDeleter
{
    void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};

using Handle = std::unique_ptr<MYSQL, HandleDeleter>;
using Result = std::unique_ptr<MYSQL_RES, ResultDeleter>;

// The administrator's session is written with the bare client library, independent of the code under test.
MYSQL* admin()
{
    static Handle handle;
    if (handle)
        return handle.get();

    const ConnectionParams params = TestDatabase::adminParams();
    // Kept apart until it is connected: if the connection fails, the exception frees it, handle
    // stays empty and the next call tries again.
    Handle fresh(mysql_init(nullptr));
    mysql_optionsv(fresh.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned long maxPacket = 1024UL * 1024UL * 1024UL;
    mysql_optionsv(fresh.get(), MYSQL_OPT_MAX_ALLOWED_PACKET, &maxPacket);
    const unsigned int protocol = MYSQL_PROTOCOL_SOCKET;
    mysql_optionsv(fresh.get(), MYSQL_OPT_PROTOCOL, &protocol);
    // CLIENT_MULTI_STATEMENTS is what lets exec() send several statements in one text.
    if (!mysql_real_connect(fresh.get(), nullptr, params.user.toUtf8().constData(),
            params.password.toUtf8().constData(), params.database.toUtf8().constData(), 0,
            params.socket.toUtf8().constData(), CLIENT_MULTI_STATEMENTS)) {
        throw DbError(QStringLiteral("admin: ") + QString::fromUtf8(mysql_error(fresh.get())));
    }
    handle = std::move(fresh);
    return handle.get();
}

[[noreturn]] void failAdmin(MYSQL* mysql)
{
    throw DbError(QStringLiteral("admin: ") + QString::fromUtf8(mysql_error(mysql)));
}

}

bool TestDatabase::available()
{
    // A variable that is set but empty counts as not set.
    return !qEnvironmentVariableIsEmpty("QUELBOR_CONFIG");
}

Settings TestDatabase::appSettings()
{
    return Settings::loadFrom(qEnvironmentVariable("QUELBOR_CONFIG"));
}

ConnectionParams TestDatabase::appParams()
{
    return ConnectionParams::fromSettings(appSettings());
}

ConnectionParams TestDatabase::adminParams()
{
    ConnectionParams params;
    params.socket = qEnvironmentVariable("QUELBOR_DB_SOCKET");
    params.user = qEnvironmentVariable("QUELBOR_DB_ADMIN_USER", QStringLiteral("root"));
    params.database = QStringLiteral("quelbor");
    return params;
}

void TestDatabase::exec(const QString& sqlStatements)
{
    MYSQL* mysql = admin();
    const QByteArray text = sqlStatements.toUtf8();
    if (mysql_real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        failAdmin(mysql);
    // Every statement's result must be consumed before the session takes another command.
    for (;;) {
        // The result is null both for a statement without rows and for an error, so the error
        // number decides.
        const Result result(mysql_store_result(mysql));
        if (mysql_errno(mysql) != 0)
            failAdmin(mysql);
        // 0 means another result follows, -1 that there are no more, and a positive value that the
        // next statement failed. Three successful DELETEs give 0, 0 and -1.
        const int more = mysql_next_result(mysql);
        if (more > 0)
            failAdmin(mysql);
        if (more < 0)
            break;
    }
}

void TestDatabase::resetPortal()
{
    exec(QStringLiteral("DELETE FROM LOG_CONTADOR; DELETE FROM DETALHE_NOTA; DELETE FROM VINCULO;"
                        " DELETE FROM CADASTRO; DELETE FROM PORTAL_CONTADOR"));
}

int TestDatabase::count(const QString& table)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM quelbor.%1").arg(table)).toInt();
}

// Takes a single statement that returns a result set: only one result is read here, and a
// statement without one ends in failAdmin().
QVariant TestDatabase::scalar(const QString& sql)
{
    MYSQL* mysql = admin();
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        failAdmin(mysql);
    Result result(mysql_store_result(mysql));
    if (!result)
        failAdmin(mysql);
    MYSQL_ROW row = mysql_fetch_row(result.get());
    // No row and an SQL NULL both come back as a null QVariant.
    if (!row || !row[0])
        return QVariant();
    // The length comes from the server's reply, so text containing a zero byte is not cut short.
    const unsigned long* lengths = mysql_fetch_lengths(result.get());
    return QString::fromUtf8(row[0], qsizetype(lengths[0]));
}

QString TestDatabase::hexLiteral(const QByteArray& bytes)
{
    // Hexadecimal needs no escaping: the bytes 41 27, the second of them a quote, become X'4127'.
    return QStringLiteral("X'%1'").arg(QString::fromLatin1(bytes.toHex()));
}
