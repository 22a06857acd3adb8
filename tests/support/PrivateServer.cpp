/*
 * Drives a server through two channels: the dbserver tool, run as a child process to start, load
 * and stop it, and signals sent straight to the process for the faults. What the object knows of
 * the server comes from files in its scratch folder (pid, port, password), read afresh at each
 * use. A start must succeed before the rest is of use; m_started decides whether stop() has work
 * to do, and m_frozen whether it must thaw first.
 */
#include "PrivateServer.h"

#include "support/AdminSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <memory>

namespace {
// A file that is missing or cannot be opened reads as empty text, which the callers turn into pid
// or port 0.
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
    // False after two minutes as well as when the tool could not be started; a tool still running
    // then is killed as process goes out of scope.
    const bool finished = process.waitForFinished(120000);
    m_output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PrivateServer::start(const QStringList& extraOptions)
{
    m_extraOptions = extraOptions;
    m_started = run(QStringLiteral("start"), extraOptions) && run(QStringLiteral("load"));
    return m_started;
}

bool PrivateServer::stop()
{
    if (!m_started)
        return true;
    // A stopped process would not hear the shutdown.
    if (m_frozen)
        thaw();
    // Cleared before the tool runs, so the destructor does not repeat a stop that was already
    // tried.
    m_started = false;
    return run(QStringLiteral("stop"));
}

bool PrivateServer::sendSignal(int signal)
{
    const qint64 id = pid();
    // The pid must be above 0: kill() with 0 would signal the test's own process group.
    return id > 0 && ::kill(pid_t(id), signal) == 0;
}

QChar PrivateServer::state() const
{
    const qint64 id = pid();
    // Signal 0 delivers nothing and only asks whether the process exists.
    if (id <= 0 || ::kill(pid_t(id), 0) != 0)
        return QLatin1Char('X');
    const QString stat = readText(QStringLiteral("/proc/%1/stat").arg(id));
    // The name in brackets may itself hold spaces or brackets, so the state is looked for after
    // the last one: "812 (mariadbd) S 1" gives S.
    const qsizetype afterName = stat.lastIndexOf(QLatin1Char(')'));
    const QString state = stat.mid(afterName + 1).trimmed();
    return afterName < 0 || state.isEmpty() ? QLatin1Char('?') : state.at(0);
}

bool PrivateServer::allThreadsStopped() const
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid());
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& thread : threads) {
        const QString stat = readText(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
        const qsizetype afterName = stat.lastIndexOf(QLatin1Char(')'));
        const QString state = stat.mid(afterName + 1).trimmed();
        // A thread that ended after the listing has no stat text left and does not count against
        // the freeze.
        if (afterName >= 0 && !state.startsWith(QLatin1Char('T')) && !state.startsWith(QLatin1Char('t')))
            return false;
    }
    // An empty list means there is no process, which is not the same as a stopped one.
    return !threads.isEmpty();
}

bool PrivateServer::running() const
{
    // Killed outright, it may linger as a zombie where nobody reaps orphans: it holds nothing any more.
    const QChar now = state();
    return now != QLatin1Char('X') && now != QLatin1Char('Z');
}

bool PrivateServer::kill()
{
    // Comes first, so that a delayed SIGCONT cannot go to a pid that no longer belongs to this
    // server.
    cancelThawLater();
    if (!sendSignal(SIGKILL))
        return false;
    // SIGKILL also ends a stopped process, so no thaw is needed. m_started is left as it was, and
    // a later stop() still runs the tool.
    m_frozen = false;
    QDeadlineTimer deadline(10000);
    while (running()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

bool PrivateServer::freeze(int thawAfterMs)
{
    if (!running() || !sendSignal(SIGSTOP))
        return false;
    // Set before the wait below, so stop() thaws the server even if the wait runs out. It stays
    // true after a timed thaw, until thaw() or kill() clears it.
    m_frozen = true;
    if (thawAfterMs > 0) {
        // Another process keeps the time: the test's own thread may be the one stuck on the server.
        m_thawLater = std::make_unique<QProcess>();
        // The shell takes seconds: 1500 ms becomes "sleep 1.5".
        m_thawLater->start(QStringLiteral("sh"),
            { QStringLiteral("-c"),
                QStringLiteral("sleep %1 && kill -CONT %2").arg(double(thawAfterMs) / 1000.0).arg(pid()) });
    }
    // The signal reaches each thread on its own time; the server is frozen once every one is stopped.
    QDeadlineTimer deadline(10000);
    while (!allThreadsStopped()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

void PrivateServer::cancelThawLater()
{
    if (!m_thawLater)
        return;
    // Killing the shell is enough: the kill -CONT after its sleep is then never reached.
    m_thawLater->kill();
    m_thawLater->waitForFinished();
    m_thawLater.reset();
}

bool PrivateServer::thaw()
{
    cancelThawLater();
    if (!sendSignal(SIGCONT))
        return false;
    m_frozen = false;
    return true;
}

bool PrivateServer::restart()
{
    // Read before the tool runs, while the file still names the port the clients know.
    const QString port = readText(m_dir.filePath(QStringLiteral("port")));
    if (port.isEmpty())
        return false;
    // The tool picks a free port of its own; the server takes the last --port it is given.
    m_started
        = run(QStringLiteral("start"), m_extraOptions + QStringList { QStringLiteral("--port=") + port });
    // The old port is written back, so that appParams() names the one the server was told to use.
    QFile portFile(m_dir.filePath(QStringLiteral("port")));
    if (!portFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    portFile.write(port.toLatin1() + '\n');
    return m_started;
}

bool PrivateServer::shareAccountWith(const PrivateServer& other)
{
    // Changes the account on this server only; its own password file, and so its appParams(), keep
    // the earlier password.
    return exec(QStringLiteral("alter user 'portal_app'@'127.0.0.1' identified by '%1'")
                    .arg(other.appParams().password));
}

bool PrivateServer::exec(const QString& sqlStatements)
{
    return AdminSession::exec(socketPath(), sqlStatements, m_output);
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

QString PrivateServer::socketPath() const
{
    return m_dir.filePath(QStringLiteral("mysql.sock"));
}

qint64 PrivateServer::pid() const
{
    return readText(m_dir.filePath(QStringLiteral("mariadbd.pid"))).toLongLong();
}

PrivateServer::~PrivateServer()
{
    // Runs while m_dir still exists, since the tool needs the folder; members are destroyed only
    // after this body.
    stop();
    cancelThawLater();
}
