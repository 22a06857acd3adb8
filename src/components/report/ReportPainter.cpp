/*
 * Draws prepared pages, or one item alone, with a QPainter the caller supplies. Both entry points
 * save the painter, set a known pen and brush, and pass each item to drawWithState(), which
 * remembers the last font and pen set. That memory holds only while whatever else changes the
 * painter in between restores it.
 */
#include "components/report/ReportPainter.h"

#include "components/report/Code128Symbol.h"
#include "components/report/QrCodeSymbol.h"
#include "components/report/ReportDocument.h"

#include <QPainter>

namespace {
// Sets the pen and the font only when they change: a page of a long report draws thousands of texts in a few
// fonts, and a PDF writer records every change.
void drawWithState(QPainter& painter, const ReportDocument& document, const ReportItem& item,
    int& currentFont, QColor& currentPen)
{
    if (item.pen != currentPen) {
        currentPen = item.pen;
        painter.setPen(QPen(currentPen, 1));
    }
    switch (item.kind) {
    case ReportItem::Kind::Text: {
        // Set before the save() below, so that the font outlasts a rotated text, as currentFont
        // says it does.
        if (item.font != currentFont) {
            currentFont = item.font;
            painter.setFont(document.font(item));
        }
        // A band's texts are single lines unless laid out to wrap: a line break from the data would
        // run over the band below.
        const int flags = int(item.alignment | Qt::AlignTop | Qt::TextDontClip
            | (item.wrap ? Qt::TextWordWrap : Qt::TextSingleLine));
        if (item.rotation == 0) {
            painter.drawText(item.rect, flags, item.text);
            break;
        }
        // With the origin moved to the rect's centre, a rect of 80 by 20 is drawn from (-40, -10).
        // QPainter turns clockwise, hence the minus sign.
        painter.save();
        painter.translate(QRectF(item.rect).center());
        painter.rotate(-item.rotation);
        const QRectF around(
            -item.rect.width() / 2.0, -item.rect.height() / 2.0, item.rect.width(), item.rect.height());
        painter.drawText(around, flags, item.text);
        painter.restore();
        break;
    }
    case ReportItem::Kind::BarCode:
        // Encoded anew at each drawing; a text that cannot be encoded leaves the place empty.
        // draw() restores the painter, so the remembered pen stays true.
        if (const auto symbol = Code128Symbol::encode(item.text.toLatin1()))
            symbol->draw(painter, item.rect);
        break;
    case ReportItem::Kind::QrCode:
        if (const auto symbol = QrCodeSymbol::encode(item.text.toUtf8())) {
            const int side = std::min(item.rect.width(), item.rect.height());
            symbol->draw(painter, QRectF(item.rect.topLeft(), QSizeF(side, side)));
        }
        break;
    case ReportItem::Kind::Rectangle:
        if (item.fill.isValid())
            painter.fillRect(item.rect, item.fill);
        // A pen 1 wide draws an outline one dot beyond the rect's width and height, so 100 by 20
        // is passed as 99 by 19.
        if (item.border)
            painter.drawRect(item.rect.adjusted(0, 0, -1, -1));
        break;
    case ReportItem::Kind::Line:
        painter.drawLine(item.rect.topLeft(), QPoint(item.rect.right(), item.rect.top()));
        break;
    case ReportItem::Kind::Picture:
        painter.drawImage(item.rect, document.pictures.at(size_t(item.picture)));
        break;
    }
}
}

void ReportPainter::drawPage(QPainter& painter, const ReportDocument& document, int pageIndex)
{
    const ReportPage& page = document.pages.at(size_t(pageIndex));
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    if (document.page.frame)
        painter.drawRect(document.page.printable());
    // No font has the index -1, so the first text sets its own. The pen starts as the black set
    // above.
    int currentFont = -1;
    QColor currentPen = Qt::black;
    for (const ReportPlacedBand& band : page.bands) {
        for (const ReportItem& item : band.items)
            drawWithState(painter, document, item, currentFont, currentPen);
    }
    painter.restore();
}

void ReportPainter::drawItem(QPainter& painter, const ReportDocument& document, const ReportItem& item)
{
    painter.save();
    // Set up front to match currentPen, or the item would find its pen unchanged and draw with the
    // caller's.
    painter.setPen(QPen(item.pen, 1));
    painter.setBrush(Qt::NoBrush);
    int currentFont = -1;
    QColor currentPen = item.pen;
    drawWithState(painter, document, item, currentFont, currentPen);
    painter.restore();
}
