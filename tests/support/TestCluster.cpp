/*
 * Drives the replicated test servers through a script and finds them through files in the
 * directory an environment variable names. Ports and the account's password are read from text
 * files there on each call, then turned into connection parameters or into the program's current
 * settings. The fault commands go through run(), which keeps the script's output in m_output;
 * exec() hands the same string to the administrator's session. Values are read back over a node's
 * socket file, without the script.
 */
#include "support/TestCluster.h"

#include "database/Settings.h"
#include "support/AdminSession.h"

#include <QFile>
#include <QProcess>

namespace {
// A file that cannot be opened gives the same empty string as an empty one. Trimming matters for
// the password, which would otherwise carry the file's final newline.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

QString clusterDir()
{
    return qEnvironmentVariable("QUELBOR_CLUSTER_DIR");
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
    // Starts from a new Settings, so a field not set below has its default and not its current
    // value.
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
    // The cluster's directory goes between the command and its arguments: { "kill", "node2" } runs
    // "dbcluster kill <dir> node2". The list must hold at least the command.
    process.start(qEnvironmentVariable("QUELBOR_SOURCE_DIR") + QStringLiteral("/scripts/dbcluster"),
        QStringList { arguments.first(), clusterDir() } + arguments.mid(1));
    // False after 240 seconds or when the script could not be started; m_output then holds
    // whatever was written until then.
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
    return AdminSession::exec(path(node, QStringLiteral("mysql.sock")), sqlStatements, m_output);
}

QVariant TestCluster::scalar(const QString& node, const QString& sql)
{
    // A Galera node answers once it has applied what the cluster committed before the question.
    const QString causal
        = galeraNodes().contains(node) ? QStringLiteral("set statement wsrep_sync_wait = 1 for ") + sql : sql;
    return AdminSession::firstValue(path(node, QStringLiteral("mysql.sock")), causal);
}

QString TestCluster::status(const QString& node, const QString& name)
{
    // A row is the variable's name and then its value, hence column 1.
    return AdminSession::firstValue(
        path(node, QStringLiteral("mysql.sock")), QStringLiteral("show global status like '%1'").arg(name), 1)
        .toString();
}
