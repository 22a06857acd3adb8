/*
 * Has qrencode turn the text into a square of module bytes, keeps the dark bit of each, row by
 * row, and paints the dark ones as rectangles from the area's top left.
 */
#include "components/report/QrCodeSymbol.h"

#include <QPainter>

#include <cerrno>
#include <cstring>
#include <memory>
#include <qrencode.h>

namespace {
struct CodeDeleter
{
    void operator()(QRcode* code) const { QRcode_free(code); }
};
}

std::optional<QrCodeSymbol> QrCodeSymbol::encode(const QByteArray& text, QString* failure)
{
    // errno is read after a failure, so a value left by an earlier call must not pass for this
    // one's reason.
    errno = 0;
    const std::unique_ptr<QRcode, CodeDeleter> code(QRcode_encodeData(
        int(text.size()), reinterpret_cast<const unsigned char*>(text.constData()), 0, QR_ECLEVEL_M));
    if (!code || code->width <= 0) {
        // A failure that left errno at 0 is reported as EINVAL, not as success.
        if (failure) {
            *failure = errno == ERANGE ? QStringLiteral("o texto é longo demais para um QR code")
                                       : QString::fromLocal8Bit(std::strerror(errno ? errno : EINVAL));
        }
        return std::nullopt;
    }
    QrCodeSymbol symbol;
    symbol.m_size = code->width;
    symbol.m_dark.resize(size_t(code->width) * size_t(code->width));
    for (size_t i = 0; i < symbol.m_dark.size(); ++i)
        symbol.m_dark[i] = (code->data[i] & 1) != 0; // the lowest bit of each byte: dark or light
    return symbol;
}

void QrCodeSymbol::draw(QPainter& painter, const QRectF& area) const
{
    if (m_size <= 0)
        return;
    // The shorter side sets the module: 29 modules in an area of 290 by 400 are 10 wide and 10
    // high.
    const double module = std::min(area.width(), area.height()) / m_size;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < m_size; ++y) {
        // Runs of dark modules on a row as one rectangle: fewer, seamless shapes in a PDF.
        for (int x = 0; x < m_size;) {
            if (!dark(x, y)) {
                ++x;
                continue;
            }
            // Dark modules at 0, 1 and 3 give one rectangle two modules wide and another one wide.
            int end = x + 1;
            while (end < m_size && dark(end, y))
                ++end;
            painter.drawRect(
                QRectF(area.left() + x * module, area.top() + y * module, (end - x) * module, module));
            x = end;
        }
    }
    painter.restore();
}
