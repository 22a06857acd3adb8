/*
 * Builds report pages by appending positioned items to a ReportDocument; nothing is painted here.
 * newPage() opens a page with a single band, and the drawing methods then reach that band through
 * add(), so newPage() must come before the first of them. Text is measured with the same fonts it
 * is stored with, which lets a caller ask fieldHeight() for a box's height before placing it with
 * field().
 */
#include "danfe/DanfeCanvas.h"

#include "presentation/FontFaces.h"

#include <QFontMetrics>
#include <QTextLayout>

DanfeCanvas::DanfeCanvas(ReportDocument& document)
    : m_document(document)
{
}

// The one band covers the whole page from its origin, so item rectangles are given in page
// coordinates.
void DanfeCanvas::newPage()
{
    ReportPlacedBand& band = m_document.pages.emplace_back().bands.emplace_back();
    band.rect = QRect(QPoint(0, 0), m_document.page.size);
}

QFont DanfeCanvas::captionFont() const
{
    return font(7, false);
}

QFont DanfeCanvas::valueFont() const
{
    return font(10, false);
}

QFont DanfeCanvas::font(int pixelSize, bool bold) const
{
    return FontFaces::font(FontFaces::Arial, pixelSize, bold);
}

int DanfeCanvas::lineHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

// Splits a text into the lines it takes at the given width. An empty text gives one empty line,
// but blank paragraphs among others are dropped: "a\n\nb" gives "a" and "b", and a lone "\n" gives
// no line at all.
QStringList DanfeCanvas::lines(const QString& text, const QFont& font, int width)
{
    QStringList found;
    // Line breaks the issuer wrote stay breaks; each paragraph is then broken to the width.
    const QStringList paragraphs
        = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (const QString& paragraph : paragraphs) {
        if (paragraph.trimmed().isEmpty()) {
            if (paragraphs.size() == 1)
                found << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // Breaks between words where possible, and inside a word only when it is wider than the
        // line, so a long unbroken code still fits.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            found << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return found;
}

// Appends to the last band of the last page, with the border off; box() is the one that turns it
// on. The page must exist, since back() on an empty container is undefined.
ReportItem& DanfeCanvas::add(ReportItem::Kind kind, const QRect& rect)
{
    ReportItem& item = m_document.pages.back().bands.back().items.emplace_back();
    item.kind = kind;
    item.rect = rect;
    item.border = false;
    return item;
}

void DanfeCanvas::box(const QRect& rect)
{
    add(ReportItem::Kind::Rectangle, rect).border = true;
}

void DanfeCanvas::line(int x1, int x2, int y, const QColor& colour)
{
    add(ReportItem::Kind::Line, QRect(x1, y, x2 - x1, 1)).pen = colour;
}

// Draws a dashed line: 4 pixels on, 4 off, the last dash cut at x2. From 0 to 18 the dashes are
// 0-4, 8-12 and 16-18.
void DanfeCanvas::rule(int x1, int x2, int y)
{
    for (int x = x1; x < x2; x += 8)
        line(x, std::min(x + 4, x2), y);
}

void DanfeCanvas::text(
    const QRect& rect, const QString& value, const QFont& font, Qt::Alignment alignment, const QColor& colour)
{
    if (value.isEmpty())
        return;
    ReportItem& item = add(ReportItem::Kind::Text, rect);
    item.text = value;
    item.font = m_document.fontIndex(font);
    item.alignment = alignment;
    item.pen = colour;
}

// Places the text line by line and returns the height used. The height of rect is not consulted,
// so a long value runs on below it; an empty value adds no item but still counts as one line.
int DanfeCanvas::wrapped(const QRect& rect, const QString& value, const QFont& font, Qt::Alignment alignment)
{
    const int height = lineHeight(font);
    int y = rect.top();
    for (const QString& piece : lines(value, font, rect.width())) {
        text(QRect(rect.left(), y, rect.width(), height), piece, font, alignment);
        y += height;
    }
    return y - rect.top();
}

// Has to agree with field() on font, inner width and caption height, or values would overrun their
// boxes. At least one line is reserved, so a value that yields no lines keeps a normal box.
int DanfeCanvas::fieldHeight(int width, const QString& value, bool bold) const
{
    const QFont valueFont = font(10, bold);
    const int valueLines = std::max<qsizetype>(1, lines(value, valueFont, width - 2 * padding).size());
    return captionHeight + int(valueLines) * lineHeight(valueFont) + 2 * padding;
}

void DanfeCanvas::field(
    const QRect& rect, const QString& caption, const QString& value, Qt::Alignment alignment, bool bold)
{
    box(rect);
    text(QRect(rect.left() + padding, rect.top() + 1, rect.width() - 2 * padding, captionHeight), caption,
        captionFont());
    // The value starts half a padding below the caption, inside the two paddings that
    // fieldHeight() reserves.
    wrapped(QRect(rect.left() + padding, rect.top() + captionHeight + padding / 2, rect.width() - 2 * padding,
                rect.height() - captionHeight),
        value, font(10, bold), alignment);
}

void DanfeCanvas::section(int x, int y, const QString& title)
{
    text(QRect(x, y + 1, 600, sectionHeight - 1), title, font(8, true));
}

void DanfeCanvas::barCode(const QRect& rect, const QString& data)
{
    add(ReportItem::Kind::BarCode, rect).text = data;
}

void DanfeCanvas::qrCode(const QRect& rect, const QString& data)
{
    add(ReportItem::Kind::QrCode, rect).text = data;
}

void DanfeCanvas::stamp(const QRect& area, const QString& word)
{
    ReportItem& item = add(ReportItem::Kind::Text, area);
    item.text = word;
    // The letters take three quarters of the area's height: an area 200 high gives 150-pixel type.
    // The word is not wrapped or fitted to the width here.
    item.font = m_document.fontIndex(font(area.height() * 3 / 4, true));
    item.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    item.pen = QColor(200, 0, 0);
    item.rotation = 30;
}
