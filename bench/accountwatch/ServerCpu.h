#pragma once

// The CPU time a server process has spent so far, read from /proc: the sum of its threads' run times
// (/proc/PID/task/TID/schedstat, in nanoseconds) and, for comparison, the process's utime+stime
// (/proc/PID/stat, in clock ticks of 10 ms). A server that answers a few dozen short statements a second
// spends a few milliseconds of CPU a second: the ticks are too coarse for a window of seconds, the threads'
// nanoseconds are not. The session threads of a server that keeps its connections live through the window,
// so none of their time is lost with a thread that ends.

#include <QDir>
#include <QFile>
#include <QStringList>

#include <unistd.h>

namespace ServerCpu {

struct Reading
{
    double threadsMs = 0;
    double ticksMs = 0;
};

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline double threadsMs(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    double ns = 0;
    for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray stat = readAll(tasks + QLatin1Char('/') + thread + QStringLiteral("/schedstat"));
        ns += stat.left(stat.indexOf(' ')).toDouble();
    }
    return ns / 1e6;
}

inline double ticksMs(qint64 pid)
{
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    // The fields after the command's name, which is in parentheses and may hold blanks: state is the
    // first of them, utime the 12th and stime the 13th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

inline Reading read(qint64 pid)
{
    return { threadsMs(pid), ticksMs(pid) };
}

}
