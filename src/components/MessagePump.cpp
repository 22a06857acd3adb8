/*
 * Handles waiting Qt events, or sleeps, on the calling thread; during a pause that thread handles
 * no events.
 */
#include "components/MessagePump.h"

#include <QCoreApplication>
#include <QThread>

void MessagePump::processPending()
{
    // Without an application object there are no events to handle, and the call does nothing.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void MessagePump::pause(int milliseconds)
{
    // The test also keeps a negative time from becoming a huge unsigned one.
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}
