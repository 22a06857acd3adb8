#include "presentation/TShader.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Both the band colours and the band offsets round to nearest with halves to even (the default rounding
// mode); rounding halves up shifts the bands and changes which band shows on a line.
int roundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

int channel(int start, double step, int band)
{
    return std::clamp(roundHalfEven(start + band * step), 0, 255);
}

}

TShader::TShader(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

template <typename T> void TShader::assign(T& member, const T& value)
{
    if (member == value)
        return;
    member = value;
    update();
}

void TShader::setFromColor(TColor color)
{
    assign(m_fromColor, color);
}

void TShader::setToColor(TColor color)
{
    assign(m_toColor, color);
}

void TShader::setFromColorMirror(TColor color)
{
    assign(m_fromColorMirror, color);
}

void TShader::setToColorMirror(TColor color)
{
    assign(m_toColorMirror, color);
}

void TShader::setSteps(quint16 steps)
{
    assign(m_steps, steps);
}

void TShader::setDirection(bool leftToRight)
{
    assign(m_direction, leftToRight);
}

QString TShader::version() const
{
    const quint32 number = GetVersionNumber();
    QStringList parts;
    for (int shift = 24; shift >= 0; shift -= 8)
        parts << QString::number((number >> shift) & 0xFF);
    return parts.join(QLatin1Char('.'));
}

void TShader::setVersion(const QString& ignored)
{
    // The forms write the version they were saved with; the component's own version is the one that holds.
    Q_UNUSED(ignored);
}

void TShader::setLocked(bool locked)
{
    assign(m_locked, locked);
}

void TShader::setCaption(const QString& caption)
{
    assign(m_caption, caption);
}

void TShader::setAlignment(Qt::Alignment alignment)
{
    assign(m_alignment, Qt::Alignment(alignment & Qt::AlignHorizontal_Mask));
}

quint32 TShader::GetVersionNumber() const
{
    return 0x01030000;
}

void TShader::paintGradient(
    QPainter* painter, const QRect& rect, TColor from, TColor to, bool leftToRight, const QPalette& palette)
{
    const QColor a = toQColor(from, palette);
    const QColor b = toQColor(to, palette);
    const double stepRed = double(b.red() - a.red()) / Bands;
    const double stepGreen = double(b.green() - a.green()) / Bands;
    const double stepBlue = double(b.blue() - a.blue()) / Bands;

    const int start = leftToRight ? rect.left() : rect.top();
    const int extent = leftToRight ? rect.width() : rect.height();
    const int end = start + extent;
    const double bandSize = double(extent) / Bands;
    // Each band reaches one line past its size, so no line stays unpainted between two bands; the next band
    // paints over that extra line.
    const int thickness = static_cast<int>(bandSize) + 1;

    for (int n = 0; n < Bands; ++n) {
        const int first = start + roundHalfEven(n * bandSize);
        const int last = std::min(first + thickness, end);
        if (last <= first)
            continue;
        const QColor color(
            channel(a.red(), stepRed, n), channel(a.green(), stepGreen, n), channel(a.blue(), stepBlue, n));
        const QRect band = leftToRight ? QRect(first, rect.top(), last - first, rect.height())
                                       : QRect(rect.left(), first, rect.width(), last - first);
        painter->fillRect(band, color);
    }
}

void TShader::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const QRect area = rect();
    paintBackground(&painter, area);
    paintCaption(&painter, area);
}

void TShader::paintBackground(QPainter* painter, const QRect& rect) const
{
    // Without a start colour the panel paints no background at all: whatever lies beneath shows through.
    if (m_fromColor == clNone)
        return;
    if (m_fromColorMirror == clNone) {
        paintGradient(painter, rect, m_fromColor, m_toColor, m_direction, palette());
        return;
    }
    // The halves split at the middle line; with an odd extent the second half gets the extra line.
    QRect first = rect;
    QRect second = rect;
    if (m_direction) {
        const int split = rect.left() + rect.width() / 2;
        first.setRight(split - 1);
        second.setLeft(split);
    } else {
        const int split = rect.top() + rect.height() / 2;
        first.setBottom(split - 1);
        second.setTop(split);
    }
    paintGradient(painter, first, m_fromColor, m_toColor, m_direction, palette());
    paintGradient(painter, second, m_fromColorMirror, m_toColorMirror, m_direction, palette());
}

void TShader::paintCaption(QPainter* painter, const QRect& rect) const
{
    if (m_caption.isEmpty())
        return;
    painter->setFont(font());
    painter->setPen(palette().color(foregroundRole()));
    painter->setBackgroundMode(Qt::TransparentMode);
    const int flags = int(m_alignment) | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    painter->drawText(rect, flags, m_caption);
}
