#include "components/report/ReportPainter.h"

#include "components/report/ReportDocument.h"

#include <QPainter>

void ReportPainter::drawPage(QPainter& painter, const ReportDocument& document, int pageIndex)
{
    const ReportPage& page = document.pages.at(size_t(pageIndex));
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    if (document.page.frame)
        painter.drawRect(document.page.printable());
    int currentFont = -1;
    QColor currentPen = Qt::black;
    for (const ReportPlacedBand& band : page.bands) {
        for (const ReportItem& item : band.items) {
            if (item.pen != currentPen) {
                currentPen = item.pen;
                painter.setPen(QPen(currentPen, 1));
            }
            switch (item.kind) {
            case ReportItem::Kind::Text:
                if (item.font != currentFont) {
                    currentFont = item.font;
                    painter.setFont(document.font(item));
                }
                // A band's texts are single lines: a line break from the data would run over the band below.
                painter.drawText(item.rect,
                    int(item.alignment | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine), item.text);
                break;
            case ReportItem::Kind::Rectangle:
                if (item.fill.isValid())
                    painter.fillRect(item.rect, item.fill);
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
    painter.restore();
}
