/*
 * Flattens a prepared report into one list of drawing calls per page, then replays those lists
 * into an in-memory PDF. plainPages must run first and its document must stay alive and unchanged,
 * because the calls keep pointers to the document's fonts and pictures. plainPdf sets up a writer
 * whose units match the items' coordinates and hands each page to drawPlainPage. For comparing
 * outputs, recorded runs a page-drawing callback against RecordingPage, whose engine turns what
 * reaches it into lines of text, so two drawings are compared as two string lists.
 */
#pragma once

// The floor of the benchmarks that draw prepared report pages (the notes report, the DANFE): the pages' items
// taken out before the clock starts and drawn with plain QPainter calls into a PDF writer, the font and pen
// set only when they change, bar codes and QR codes encoded as the program's painter encodes them; and a page
// that records what is drawn on it, so the program's drawing and the floor's can be compared whole.

#include "components/report/Code128Symbol.h"
#include "components/report/QrCodeSymbol.h"
#include "components/report/ReportDocument.h"

#include <QBuffer>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QTextItem>

#include <climits>
#include <vector>

namespace PlainReportPages {

// One drawing call of the floor, taken from the prepared pages before the clock starts.
struct Call
{
    // Decides which of the fields below are filled: plainPages sets only those its kind needs, and
    // the rest keep their defaults.
    ReportItem::Kind kind = ReportItem::Kind::Text;
    QRect rect;
    // Borrowed from the document, as picture is; neither is freed here.
    const QFont* font = nullptr;
    int fontIndex = -1;
    int flags = 0;
    QString text;
    QColor pen;
    QColor fill;
    int rotation = 0;
    bool border = false;
    const QImage* picture = nullptr;
};

struct PlainPages
{
    // In dots at 96 to the inch, the unit of the items' rectangles too.
    QSize size;
    QRect frame; // empty: none
    std::vector<std::vector<Call>> pages;
};

inline PlainPages plainPages(const ReportDocument& document)
{
    PlainPages plain { document.page.size, document.page.frame ? document.page.printable() : QRect(), {} };
    for (const ReportPage& page : document.pages) {
        std::vector<Call>& drawn = plain.pages.emplace_back();
        for (const ReportPlacedBand& band : page.bands) {
            for (const ReportItem& item : band.items) {
                Call call;
                call.kind = item.kind;
                call.rect = item.rect;
                call.pen = item.pen;
                if (item.kind == ReportItem::Kind::Text) {
                    call.font = &document.font(item);
                    call.fontIndex = item.font;
                    // Text starts at the top of its rectangle and may run past its edges, since
                    // TextDontClip is set with or without wrapping.
                    call.flags = int(item.alignment | Qt::AlignTop | Qt::TextDontClip
                        | (item.wrap ? Qt::TextWordWrap : Qt::TextSingleLine));
                    call.text = item.text;
                    call.rotation = item.rotation;
                } else if (item.kind == ReportItem::Kind::Rectangle) {
                    call.fill = item.fill;
                    call.border = item.border;
                } else if (item.kind == ReportItem::Kind::Picture) {
                    call.picture = &document.pictures.at(size_t(item.picture));
                } else {
                    call.text = item.text; // what the bar code or QR code encodes
                }
                // Calls keep the order of bands and items, so a later item still paints over an
                // earlier one.
                drawn.push_back(call);
            }
        }
    }
    return plain;
}

inline void drawPlainPage(QPainter& painter, const PlainPages& plain, size_t page)
{
    // The painter is shared by the pages of a PDF, so pen and brush are reset here; otherwise the
    // frame would take the last pen of the page before.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    if (!plain.frame.isEmpty())
        painter.drawRect(plain.frame);
    // No font is known to be set yet: -1 makes the page's first text set its own, whatever the
    // previous page left.
    int font = -1;
    QColor pen = Qt::black;
    for (const Call& call : plain.pages[page]) {
        if (call.pen != pen) {
            pen = call.pen;
            painter.setPen(QPen(pen, 1));
        }
        switch (call.kind) {
        case ReportItem::Kind::Text:
            if (call.fontIndex != font) {
                font = call.fontIndex;
                painter.setFont(*call.font);
            }
            if (call.rotation == 0) {
                painter.drawText(call.rect, call.flags, call.text);
            } else {
                // The font is set before save(), so restore() keeps it and the index remembered in
                // font stays true.
                painter.save();
                painter.translate(QRectF(call.rect).center());
                // QPainter turns clockwise for positive angles, so a rotation of 90 here reads
                // upwards. The text box is centred on the new origin: 40 by 20 spans -20 to 20 and
                // -10 to 10.
                painter.rotate(-call.rotation);
                painter.drawText(QRectF(-call.rect.width() / 2.0, -call.rect.height() / 2.0,
                                     call.rect.width(), call.rect.height()),
                    call.flags, call.text);
                painter.restore();
            }
            break;
        case ReportItem::Kind::BarCode:
            // Text that cannot be encoded gives no symbol, and the item is left blank.
            if (const auto symbol = Code128Symbol::encode(call.text.toLatin1()))
                symbol->draw(painter, call.rect);
            break;
        case ReportItem::Kind::QrCode:
            if (const auto symbol = QrCodeSymbol::encode(call.text.toUtf8())) {
                // The symbol stays square at the top left: a 120 by 80 rectangle gives a side of
                // 80.
                const int side = std::min(call.rect.width(), call.rect.height());
                symbol->draw(painter, QRectF(call.rect.topLeft(), QSizeF(side, side)));
            }
            break;
        case ReportItem::Kind::Rectangle:
            if (call.fill.isValid())
                painter.fillRect(call.rect, call.fill);
            // A one-dot outline covers one dot more than the size it is given, so a 100 by 20 item
            // is drawn as 99 by 19 to stay inside its rectangle.
            if (call.border)
                painter.drawRect(call.rect.adjusted(0, 0, -1, -1));
            break;
        case ReportItem::Kind::Line:
            // Lines are horizontal, along the top edge; the height is ignored. With left 10 and
            // width 100 it runs from 10 to 109.
            painter.drawLine(call.rect.topLeft(), QPoint(call.rect.right(), call.rect.top()));
            break;
        case ReportItem::Kind::Picture:
            painter.drawImage(call.rect, *call.picture);
            break;
        }
    }
}

inline QByteArray plainPdf(const PlainPages& plain)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    constexpr double dotsPerMm = 96.0 / 25.4;
    const bool landscape = plain.size.width() > plain.size.height();
    // The short side goes first and the orientation turns the page: 1123 by 794 dots becomes about
    // 210 by 297 mm, landscape.
    writer.setPageSize(QPageSize(QSizeF(qMin(plain.size.width(), plain.size.height()) / dotsPerMm,
                                     qMax(plain.size.width(), plain.size.height()) / dotsPerMm),
        QPageSize::Millimeter));
    writer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 96 dots per inch, and with no margins, an item's coordinates can be used as they are.
    writer.setResolution(96);
    QPainter painter(&writer);
    for (size_t page = 0; page < plain.pages.size(); ++page) {
        // The writer already starts on a first page, so a new one is needed only between pages.
        if (page > 0)
            writer.newPage();
        drawPlainPage(painter, plain, page);
    }
    // Ending the painter writes the closing part of the PDF; bytes is incomplete before it.
    painter.end();
    return bytes;
}

// A page that keeps what is drawn on it: each text with its font family and size, and how many boxes,
// lines and pictures.
class RecordingEngine : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating missing ones with other primitives.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Pen, brush and transform changes leave no entry; a text's font arrives with its item.
    void updateState(const QPaintEngineState&) override { }
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override
    {
        drawn << QStringLiteral("picture");
    }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        drawn << QStringLiteral("picture");
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        // Positions are rounded, so differences below a dot need not count.
        drawn << QStringLiteral("%1 %2 %3,%4 %5")
                     .arg(item.font().family())
                     .arg(item.font().pixelSize())
                     .arg(qRound(at.x()))
                     .arg(qRound(at.y()))
                     .arg(item.text());
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            drawn << QStringLiteral("box %1,%2 %3x%4")
                         .arg(rects[i].x())
                         .arg(rects[i].y())
                         .arg(rects[i].width())
                         .arg(rects[i].height());
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // Rounded and passed to the integer overload, so both kinds of call leave the same
            // wording.
            const QRect rect = rects[i].toRect();
            drawRects(&rect, 1);
        }
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            drawn << QStringLiteral("line %1,%2 %3,%4")
                         .arg(lines[i].x1())
                         .arg(lines[i].y1())
                         .arg(lines[i].x2())
                         .arg(lines[i].y2());
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLine line = lines[i].toLine();
            drawLines(&line, 1);
        }
    }
    void drawPath(const QPainterPath&) override { drawn << QStringLiteral("path"); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { drawn << QStringLiteral("polygon"); }

    QStringList drawn;
};

class RecordingPage : public QPaintDevice
{
public:
    explicit RecordingPage(const QSize& size)
        : m_size(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QStringList drawn() const { return m_engine.drawn; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        // The same resolution as plainPdf, so font sizes given in points come to the same pixels.
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        // Qt divides this by the scale to get a fractional ratio, so the scale itself means 1.
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const but must hand out an engine that records.
    mutable RecordingEngine m_engine;
};

// drawPage gets the page counted from 0, while the labels count from 1. The labels make an item
// that moved to another page show up as a difference.
template <typename DrawPage> QStringList recorded(const QSize& size, int pages, DrawPage drawPage)
{
    QStringList all;
    for (int page = 0; page < pages; ++page) {
        RecordingPage device(size);
        QPainter painter(&device);
        drawPage(painter, page);
        painter.end();
        all << QStringLiteral("page %1").arg(page + 1) << device.drawn();
    }
    return all;
}

}
