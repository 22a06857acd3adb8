/*
 * Draws a looping progress picture, driven by a timer that moves the frame on and requests a
 * repaint. setAnimate() and the show and hide events each record their condition and leave it to
 * updateTimer() to start or stop the timer. Every frame change goes through setFrameIndex(), and
 * paintEvent() draws from the stored frame and text alone.
 */
#include "components/widgets/WaitAnimation.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace {

const QColor Ground(255, 250, 205);
const QColor Ink(153, 122, 0);
const QColor Yellow(230, 190, 0);
// One less than the frames, because frame 0 shows the empty bar: frames 0 to 11 show 0 to 11
// blocks.
constexpr int Blocks = WaitAnimation::FrameCount - 1;

}

WaitAnimation::WaitAnimation(QWidget* parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(Interval);
    connect(m_timer, &QTimer::timeout, this, &WaitAnimation::advance);
    resize(sizeHint());
}

void WaitAnimation::setAnimate(bool animate)
{
    m_animate = animate;
    updateTimer();
}

void WaitAnimation::setFrameIndex(int index)
{
    // The second modulo keeps negative indexes in range, as % keeps the sign in C++: -1 gives -1,
    // then 11, while 12 wraps to 0.
    const int frame = ((index % FrameCount) + FrameCount) % FrameCount;
    if (frame == m_frame)
        return;
    m_frame = frame;
    update();
    // Emitted after the frame is stored, so a slot calling frameIndex() reads the new one.
    emit frameChanged(m_frame);
}

bool WaitAnimation::isRunning() const
{
    return m_timer->isActive();
}

void WaitAnimation::setProgressText(const QString& text)
{
    if (text == m_progressText)
        return;
    m_progressText = text;
    update();
}

QSize WaitAnimation::sizeHint() const
{
    return QSize(250, 100);
}

void WaitAnimation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_shown = true;
    updateTimer();
}

void WaitAnimation::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Also on a spontaneous hide (window minimised): nobody sees the frames, so the timer need not run.
    m_shown = false;
    updateTimer();
}

void WaitAnimation::advance()
{
    setFrameIndex(m_frame + 1);
}

void WaitAnimation::updateTimer()
{
    const bool run = m_animate && m_shown;
    // Calling start() on a running QTimer would restart its interval and delay the next frame,
    // hence the check.
    if (run && !m_timer->isActive())
        m_timer->start();
    else if (!run)
        m_timer->stop();
}

void WaitAnimation::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), Ground);
    painter.setPen(QPen(Yellow, 2));
    painter.drawRect(QRectF(1, 1, w - 2, h - 2));

    // The picture scales with the widget: the word on the upper part, the bar below it, the progress line
    // last.
    QFont title = font();
    title.setBold(true);
    title.setPixelSize(std::max(8, h * 22 / 100));
    painter.setFont(title);
    painter.setPen(Ink);
    painter.drawText(QRect(0, h * 6 / 100, w, h * 38 / 100), Qt::AlignCenter, QStringLiteral("Processando"));

    const int gap = 2;
    // The bar aims at 80% of the width, less a gap on both sides of each block. At width 250 that
    // is (200 - 24) / 11 = 16 pixels a block and a bar of exactly 200; otherwise the division
    // rounds down, and barWidth is recomputed so that the blocks fill the bar evenly.
    const int blockWidth = std::max(1, (w * 8 / 10 - gap * (Blocks + 1)) / Blocks);
    const int barWidth = Blocks * blockWidth + gap * (Blocks + 1);
    const QRect bar((w - barWidth) / 2, h * 48 / 100, barWidth, std::max(6, h * 18 / 100));
    painter.setPen(QPen(Yellow, 1));
    // drawRect() with a one-pixel pen covers one pixel more than the rectangle's size, so it is
    // shrunk to stay within the bar.
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    for (int block = 0; block < m_frame; ++block) {
        const QRect cell(bar.left() + gap + block * (blockWidth + gap), bar.top() + gap, blockWidth,
            bar.height() - 2 * gap);
        painter.fillRect(cell, Yellow);
    }

    if (!m_progressText.isEmpty()) {
        QFont small = font();
        small.setPixelSize(std::max(7, h * 12 / 100));
        painter.setFont(small);
        painter.setPen(Ink);
        const int top = bar.bottom() + h * 4 / 100;
        painter.drawText(QRect(0, top, w, h - top - 2), Qt::AlignHCenter | Qt::AlignTop, m_progressText);
    }
}
