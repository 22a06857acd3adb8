#include "components/widgets/WaitAnimation.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

namespace {

QImage snapshot(WaitAnimation& animation)
{
    return animation.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int pixelsOf(const QImage& image, QRgb color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == color;
    return count;
}

}

class TestWaitAnimation : public QObject
{
    Q_OBJECT

private slots:
    void runsOnlyWhileShownAndAnimating();
    void frameShowsItsBlockCount();
};

void TestWaitAnimation::runsOnlyWhileShownAndAnimating()
{
    QWidget panel; // declared first so that it outlives the animation placed on it at the end
    WaitAnimation animation;
    QCOMPARE(animation.size(), QSize(250, 100));
    QVERIFY(animation.animate());
    QVERIFY(!animation.isRunning());
    QCOMPARE(animation.frameIndex(), 0);

    QSignalSpy frames(&animation, &WaitAnimation::frameChanged);
    animation.show();
    QVERIFY(QTest::qWaitForWindowExposed(&animation));
    QVERIFY(animation.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 13, 10000);
    // One frame at a time, 11 back to 0.
    for (int i = 0; i < 13; ++i)
        QCOMPARE(frames.at(i).at(0).toInt(), (i + 1) % WaitAnimation::FrameCount);

    animation.hide();
    QVERIFY(!animation.isRunning());
    const int stoppedAt = animation.frameIndex();
    QCoreApplication::processEvents();
    QCOMPARE(animation.frameIndex(), stoppedAt);

    animation.show();
    QVERIFY(animation.isRunning());
    animation.setAnimate(false);
    QVERIFY(!animation.isRunning());
    animation.setAnimate(true);
    QVERIFY(animation.isRunning());

    // Hiding the panel it sits on stops it as well.
    animation.setParent(&panel);
    panel.show();
    QVERIFY(animation.isRunning());
    panel.hide();
    QVERIFY(!animation.isRunning());
}

void TestWaitAnimation::frameShowsItsBlockCount()
{
    WaitAnimation animation;
    animation.setAnimate(false);
    const QRgb yellow = qRgb(230, 190, 0);
    QList<int> yellows;
    QList<QImage> images;
    for (int frame = 0; frame < WaitAnimation::FrameCount; ++frame) {
        animation.setFrameIndex(frame);
        images << snapshot(animation);
        yellows << pixelsOf(images.last(), yellow);
    }
    // The frame and the bar outline are common to all frames; each block adds the same area.
    const int block = yellows[1] - yellows[0];
    QVERIFY(block > 0);
    for (int frame = 0; frame < WaitAnimation::FrameCount; ++frame)
        QCOMPARE(yellows[frame] - yellows[0], frame * block);
    QVERIFY(images[3] != images[4]);

    animation.setFrameIndex(WaitAnimation::FrameCount + 2);
    QCOMPARE(animation.frameIndex(), 2);

    // The progress line goes under the bar and leaves the bar as it was.
    const QImage before = snapshot(animation);
    animation.setProgressText(QStringLiteral("137 de 2.000"));
    const QImage after = snapshot(animation);
    QVERIFY(after != before);
    QCOMPARE(pixelsOf(after, yellow), pixelsOf(before, yellow));
}

QTEST_MAIN(TestWaitAnimation)
#include "tst_waitanimation.moc"
