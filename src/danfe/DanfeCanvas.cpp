#include "danfe/DanfeCanvas.h"

#include "presentation/FontFaces.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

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

namespace {

// A paragraph's lines, filled greedily word by word. Each width measured is at most a line's and a word
// is looked at a bounded number of times, so the work grows with the text's length: a layout engine's own
// line breaking looks ahead over the whole of a word without blanks for every line it makes.
class LineFiller
{
public:
    LineFiller(const QFont& font, int width)
        : m_metrics(font)
        , m_width(std::max(1, width))
    {
    }

    void add(const QString& word)
    {
        if (!m_line.isEmpty() && fits(m_line + QLatin1Char(' ') + word)) {
            m_line += QLatin1Char(' ') + word;
            return;
        }
        if (!m_line.isEmpty())
            m_found << m_line;
        m_line = fits(word) ? word : breakAnywhere(word);
    }

    QStringList finish()
    {
        if (!m_line.isEmpty())
            m_found << m_line;
        return m_found;
    }

private:
    bool fits(const QString& text) const { return m_metrics.horizontalAdvance(text) <= m_width; }

    // The word in pieces as wide as the line, between its characters (never inside one): all but the last
    // become lines, the last is returned to go on with.
    QString breakAnywhere(const QString& word)
    {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
        qsizetype start = 0;
        qsizetype lastFitting = 0;
        qreal advance = 0;
        for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
            advance += m_metrics.horizontalAdvance(word.mid(lastFitting, end - lastFitting));
            // The sum of the characters' widths is close to the piece's own; the piece is measured when
            // the sum says it is full.
            if (advance > m_width && lastFitting > start
                && m_metrics.horizontalAdvance(word.mid(start, end - start)) > m_width) {
                m_found << word.mid(start, lastFitting - start);
                start = lastFitting;
                advance = m_metrics.horizontalAdvance(word.mid(start, end - start));
            }
            lastFitting = end;
        }
        return word.mid(start);
    }

    QFontMetricsF m_metrics;
    int m_width;
    QString m_line;
    QStringList m_found;
};

}

QString DanfeCanvas::cut(const QString& text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    qsizetype kept = std::max<qsizetype>(0, most - cutMark.size());
    // Never half a character: a surrogate pair stays whole.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + cutMark;
}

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
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        LineFiller filler(font, width);
        for (const QString& word : paragraph.split(blanks, Qt::SkipEmptyParts))
            filler.add(word);
        found << filler.finish();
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
    // The painter keeps a border inside its rect, one dot short of the right and bottom edges; a box's
    // outline lies on its edges instead, on the very line its neighbour's starts at, so two boxes that meet
    // draw one line there and not two side by side.
    add(ReportItem::Kind::Rectangle, rect.adjusted(0, 0, 1, 1)).border = true;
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

int DanfeCanvas::fieldHeight(int width, const QString& value, bool bold) const
{
    const QFont valueFont = font(10, bold);
    const int valueLines = std::max<qsizetype>(1, lines(value, valueFont, width - 2 * inset).size());
    return captionHeight + int(valueLines) * lineHeight(valueFont) + 2 * padding;
}

void DanfeCanvas::field(
    const QRect& rect, const QString& caption, const QString& value, Qt::Alignment alignment, bool bold)
{
    box(rect);
    text(QRect(rect.left() + inset, rect.top() + 1, rect.width() - 2 * inset, captionHeight), caption,
        captionFont());
    wrapped(QRect(rect.left() + inset, rect.top() + captionHeight + padding / 2, rect.width() - 2 * inset,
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

void DanfeCanvas::stamp(const QRect& area, const QString& words)
{
    // As large as the area allows and never wider: the whole of it shows even across an 80 mm receipt. Level,
    // so that a reader of the file finds and copies it as the words it is; translucent, so that the values
    // under it still read.
    const int room = area.width() * 9 / 10;
    int pixelSize = std::max(6, area.height() * 4 / 5);
    const qreal wide = QFontMetricsF(font(pixelSize, true)).horizontalAdvance(words);
    if (wide > room)
        pixelSize = std::max(6, int(pixelSize * room / wide));
    while (pixelSize > 6 && QFontMetricsF(font(pixelSize, true)).horizontalAdvance(words) > room)
        --pixelSize;
    const QFont stampFont = font(pixelSize, true);
    const int height = lineHeight(stampFont);
    text(QRect(area.left(), area.center().y() - height / 2, area.width(), height), words, stampFont,
        Qt::AlignHCenter, stampColour);
}
