#include "support/TestCluster.h"

#include "database/Settings.h"

#include <QFile>
#include <QProcess>

#include <memory>
#include <mysql.h>

namespace {
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

QString clusterDir()
{
    return qEnvironmentVariable("QUELBOR_CLUSTER_DIR");
}

struct HandleDeleter
{
    void operator()(MYSQL* handle) const { mysql_close(handle); }
};
using Handle = std::unique_ptr<MYSQL, HandleDeleter>;

// The administrator's session on the server's own socket, or nothing and the library's text in error.
Handle adminSession(const QString& socketPath, QString& error)
{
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

bool TestCluster::available()
{
    return !clusterDir().isEmpty();
}

const QStringList& TestCluster::galeraNodes()
{
    static const QStringList nodes { QStringLiteral("node1"), QStringLiteral("node2"),
        QStringLiteral("node3") };
    return nodes;
}

QString TestCluster::path(const QString& node, const QString& file) const
{
    return clusterDir() + QLatin1Char('/') + node + QLatin1Char('/') + file;
}

int TestCluster::port(const QString& node) const
{
    return readText(path(node, QStringLiteral("port"))).toInt();
}

QString TestCluster::hostOf(const QString& node) const
{
    return QStringLiteral("127.0.0.1:%1").arg(port(node));
}

ConnectionParams TestCluster::appParams(const QStringList& nodes) const
{
    QStringList hosts;
    for (const QString& node : nodes)
        hosts << hostOf(node);
    ConnectionParams params;
    params.host = hosts.join(QLatin1Char(','));
    params.user = QStringLiteral("portal_app");
    params.password = readText(clusterDir() + QStringLiteral("/app-password"));
    params.connectTimeoutSeconds = 2;
    params.readTimeoutSeconds = 10;
    return params;
}

void TestCluster::useAsSettings(const QStringList& nodes) const
{
    const ConnectionParams params = appParams(nodes);
    Settings settings;
    settings.hostName = params.host;
    settings.userName = params.user;
    settings.password = params.password;
    settings.connectTimeoutSeconds = params.connectTimeoutSeconds;
    settings.readTimeoutSeconds = params.readTimeoutSeconds;
    settings.echoHost = QStringLiteral("127.0.0.1:9");
    settings.portalHost = QStringLiteral("127.0.0.1:9");
    Settings::setCurrent(settings);
}

bool TestCluster::run(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(qEnvironmentVariable("QUELBOR_SOURCE_DIR") + QStringLiteral("/scripts/dbcluster"),
        QStringList { arguments.first(), clusterDir() } + arguments.mid(1));
    const bool finished = process.waitForFinished(240000);
    m_output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool TestCluster::kill(const QString& node)
{
    return run({ QStringLiteral("kill"), node });
}

bool TestCluster::freeze(const QString& node)
{
    return run({ QStringLiteral("freeze"), node });
}

bool TestCluster::thaw(const QString& node)
{
    return run({ QStringLiteral("thaw"), node });
}

bool TestCluster::restart(const QString& node)
{
    return run({ QStringLiteral("restart"), node });
}

bool TestCluster::heal()
{
    return run({ QStringLiteral("heal") });
}

bool TestCluster::exec(const QString& node, const QString& sqlStatements)
{
    const Handle handle = adminSession(path(node, QStringLiteral("mysql.sock")), m_output);
    if (!handle)
        return false;
    MYSQL* mysql = handle.get();
    const QByteArray text = sqlStatements.toUtf8();
    if (mysql_real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        m_output = QString::fromUtf8(mysql_error(mysql));
        return false;
    }
    // Every statement's result must be read before the next one reports.
    for (;;) {
        mysql_free_result(mysql_store_result(mysql));
        const int more = mysql_errno(mysql) == 0 ? mysql_next_result(mysql) : 1;
        if (more > 0) {
            m_output = QString::fromUtf8(mysql_error(mysql));
            return false;
        }
        if (more < 0)
            return true;
    }
}

QVariant TestCluster::scalar(const QString& node, const QString& sql)
{
    QString error;
    const Handle handle = adminSession(path(node, QStringLiteral("mysql.sock")), error);
    if (!handle)
        return {};
    MYSQL* mysql = handle.get();
    const QByteArray text
        = (galeraNodes().contains(node) ? QStringLiteral("set statement wsrep_sync_wait = 1 for ") + sql
                                        : sql)
              .toUtf8();
    if (mysql_real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        return {};
    MYSQL_RES* result = mysql_store_result(mysql);
    if (!result)
        return {};
    QVariant value;
    const MYSQL_ROW row = mysql_fetch_row(result);
    if (row && row[0])
        value = QString::fromUtf8(row[0]);
    mysql_free_result(result);
    return value;
}

QString TestCluster::status(const QString& node, const QString& name)
{
    QString error;
    const Handle handle = adminSession(path(node, QStringLiteral("mysql.sock")), error);
    if (!handle)
        return {};
    MYSQL* mysql = handle.get();
    const QByteArray text = QStringLiteral("show global status like '%1'").arg(name).toUtf8();
    if (mysql_real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        return {};
    MYSQL_RES* result = mysql_store_result(mysql);
    if (!result)
        return {};
    QString value;
    const MYSQL_ROW row = mysql_fetch_row(result);
    if (row && row[1])
        value = QString::fromUtf8(row[1]);
    mysql_free_result(result);
    return value;
}
