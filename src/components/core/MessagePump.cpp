/*
 * Gives code that occupies the thread three ways to pass time: drain queued events, sleep with
 * events held back, or run a nested loop until a timer quits it. Ending goes through a replaceable
 * handler kept in one static.
 */
#include "components/core/MessagePump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

void MessagePump::processPending()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void MessagePump::pauseUntil(const QElapsedTimer& since, int milliseconds)
{
    // Widened before multiplying, so a large int cannot overflow; 300 ms with 120 ms gone leaves
    // 180,000 microseconds.
    const qint64 leftMicroseconds = qint64(milliseconds) * 1000 - since.nsecsElapsed() / 1000;
    if (leftMicroseconds > 0)
        QThread::usleep(static_cast<unsigned long>(leftMicroseconds));
}

void MessagePump::wait(int milliseconds)
{
    if (milliseconds <= 0 || !QCoreApplication::instance())
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace {
std::function<void()>& terminateHandler()
{
    static std::function<void()> handler;
    return handler;
}
}

void MessagePump::terminateApplication()
{
    if (terminateHandler()) {
        terminateHandler()();
        return;
    }
    // exit() leaves every running event loop, the nested ones of modal windows and message boxes included.
    QCoreApplication::exit(0);
}

// An empty function brings back the normal exit.
void MessagePump::setTerminateHandler(std::function<void()> handler)
{
    terminateHandler() = std::move(handler);
}
