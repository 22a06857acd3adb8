#include "PrivateServer.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}
}

bool PrivateServer::run(const QString& command, const QStringList& extraOptions)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUELBOR_DB_EXTRA_OPTIONS"), extraOptions.join(QLatin1Char(' ')));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(qEnvironmentVariable("QUELBOR_SOURCE_DIR") + QStringLiteral("/scripts/dbserver"),
        { command, m_dir.path() });
    const bool finished = process.waitForFinished(120000);
    m_output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PrivateServer::start(const QStringList& extraOptions)
{
    m_started = run(QStringLiteral("start"), extraOptions) && run(QStringLiteral("load"));
    return m_started;
}

bool PrivateServer::stop()
{
    if (!m_started)
        return true;
    m_started = false;
    return run(QStringLiteral("stop"));
}

ConnectionParams PrivateServer::appParams() const
{
    ConnectionParams params;
    params.host = QStringLiteral("127.0.0.1");
    params.port = readText(m_dir.filePath(QStringLiteral("port"))).toInt();
    params.user = QStringLiteral("portal_app");
    params.password = readText(m_dir.filePath(QStringLiteral("app-password")));
    params.connectTimeoutSeconds = 5;
    return params;
}

qint64 PrivateServer::pid() const
{
    return readText(m_dir.filePath(QStringLiteral("mariadbd.pid"))).toLongLong();
}

PrivateServer::~PrivateServer()
{
    stop();
}
