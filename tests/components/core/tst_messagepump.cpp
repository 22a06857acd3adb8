// The window breathes during a long job's pauses: events are handled while the pause runs its full time; the
// login's fixed pause blocks instead.
#include "components/core/MessagePump.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

class TestMessagePump : public QObject
{
    Q_OBJECT

private slots:
    void waitHandlesEventsForItsWholeTime()
    {
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(5);
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start();

        QElapsedTimer elapsed;
        elapsed.start();
        MessagePump::wait(60);
        QVERIFY2(elapsed.elapsed() >= 59, qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
    }

    void pauseUntilEndsOnTimeWithoutHandlingEvents()
    {
        bool handled = false;
        QTimer::singleShot(0, [&handled] { handled = true; });
        QElapsedTimer since;
        since.start();
        // Part of the pause goes on other work first; the pause still ends 40 ms after its timer started.
        while (since.elapsed() < 15) { }
        MessagePump::pauseUntil(since, 40);
        QVERIFY2(since.nsecsElapsed() >= 40'000'000, qPrintable(QString::number(since.nsecsElapsed())));
        // Already over: no more sleeping, and still nothing handled.
        MessagePump::pauseUntil(since, 20);
        QVERIFY(!handled);
    }

    void waitOfNothingComesBackAtOnce()
    {
        bool handled = false;
        QTimer::singleShot(0, [&handled] { handled = true; });
        MessagePump::wait(0);
        MessagePump::wait(-5);
        QVERIFY(!handled); // nothing was waited for, so nothing ran
    }
};

QTEST_GUILESS_MAIN(TestMessagePump)
#include "tst_messagepump.moc"
