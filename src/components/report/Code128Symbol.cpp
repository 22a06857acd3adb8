/*
 * Has zint encode the data into a vector symbol, copies its bars out in modules so that nothing of
 * zint's outlives encode(), and has draw() scale them to the area.
 */
#include "components/report/Code128Symbol.h"

#include <QPainter>

#include <memory>
#include <zint.h>

namespace {
struct SymbolDeleter
{
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
}

std::optional<Code128Symbol> Code128Symbol::encode(const QByteArray& data, QString* failure)
{
    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        if (failure)
            *failure = QStringLiteral("sem memória para o código de barras");
        return std::nullopt;
    }
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    // Zint's warnings rank below ZINT_ERROR and let the symbol through. The width check also keeps
    // the division below from dividing by zero.
    if (status >= ZINT_ERROR || !symbol->vector || symbol->width <= 0) {
        if (failure)
            *failure = QString::fromLatin1(symbol->errtxt);
        return std::nullopt;
    }
    // The vector's units are the module width times zint's own scale; dividing by its width per module gives
    // modules again.
    const double unit = double(symbol->vector->width) / symbol->width;
    Code128Symbol encoded;
    encoded.m_modules = symbol->width;
    // A vector 200 wide for 100 modules gives a unit of 2, so a rectangle at x 6 and 4 wide
    // becomes a bar at module 3, 2 wide.
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next)
        encoded.m_bars.push_back({ rect->x / unit, rect->width / unit });
    return encoded;
}

void Code128Symbol::draw(QPainter& painter, const QRectF& area) const
{
    // A default-constructed symbol has no modules and would divide by zero.
    if (m_modules <= 0)
        return;
    const double module = area.width() / m_modules;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const Bar& bar : m_bars)
        painter.drawRect(
            QRectF(area.left() + bar.left * module, area.top(), bar.width * module, area.height()));
    painter.restore();
}
