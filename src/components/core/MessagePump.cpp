#include "components/core/MessagePump.h"

#include <QCoreApplication>
#include <QThread>

void MessagePump::processPending()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void MessagePump::pause(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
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

void MessagePump::setTerminateHandler(std::function<void()> handler) { terminateHandler() = std::move(handler); }
