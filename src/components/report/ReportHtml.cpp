/*
 * Writes a range of prepared pages as one self-contained XHTML text. html() puts the styles first,
 * with a class for each document font, then a div per page in which the items sit at absolute
 * positions, one page dot to a CSS pixel. Texts, rectangles and lines become styled divs. Pictures
 * and codes become images embedded as base64 PNG, the codes drawn by ReportPainter. The title and
 * the item texts go through escaped() before they enter the markup.
 */
#include "components/report/ReportDocument.h"
#include "components/report/ReportPainter.h"
#include "components/report/ReportWriters.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

QString px(int value)
{
    return QString::number(value) + QStringLiteral("px");
}

QString colour(const QColor& colour)
{
    return colour.name(QColor::HexRgb);
}

// The face as asked, then the faces standing in for it here, then the generic family: a browser elsewhere may
// have the real face.
QString fontRule(const QFont& font)
{
    QStringList faces { font.family() };
    faces += QFont::substitutes(font.family());
    QStringList quoted;
    for (const QString& face : faces)
        quoted << QLatin1Char('"') + face + QLatin1Char('"');
    quoted << (font.styleHint() == QFont::TypeWriter ? QStringLiteral("monospace")
                                                     : QStringLiteral("sans-serif"));
    // pixelSize() is -1 for a font set in points, which is then converted at 96 dots to the inch:
    // 10 points are 13.33, rounded to 13 pixels.
    const int size = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96 / 72);
    return QStringLiteral("font-family: %1; font-size: %2; font-weight: %3; font-style: %4;")
        .arg(quoted.join(QStringLiteral(", ")), px(size),
            font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"),
            font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
}

QString box(const QRect& rect)
{
    return QStringLiteral("left: %1; top: %2; width: %3; height: %4;")
        .arg(px(rect.left()), px(rect.top()), px(rect.width()), px(rect.height()));
}

QString textAlign(Qt::Alignment alignment)
{
    // Left is the browser's default and needs no rule. The leading blank lets the result be
    // appended straight to box().
    if (alignment & Qt::AlignRight)
        return QStringLiteral(" text-align: right;");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral(" text-align: center;");
    return QString();
}

QString pictureData(const QImage& picture)
{
    // The PNG is written to memory, as the data URL carries the whole picture and the page needs
    // no file beside it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Texts may hold anything a database holds: markup characters are escaped and control characters, which XML
// does not allow, become blanks.
QString escaped(const QString& text)
{
    QString clean = text;
    for (QChar& c : clean) {
        // Tabs and line breaks are below 0x20 too, so a text of several lines comes out as one run
        // that only wrapping can break.
        if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            c = QLatin1Char(' ');
    }
    return clean.toHtmlEscaped();
}

}

QByteArray ReportWriters::html(const ReportDocument& document, int first, int last)
{
    // Both ends are zero-based and inclusive, and are cut to the pages there are: -1 to 99 in a
    // document of 10 pages gives 0 to 9. A range left empty still yields a complete text, with no
    // page in it.
    first = qMax(0, first);
    last = qMin(last, document.pageCount() - 1);
    const QSize size = document.page.size;
    QString out;
    out.reserve(4096 + (last - first + 1) * 40000);
    out += QStringLiteral(
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>\n<title>");
    out += escaped(document.title);
    out += QStringLiteral("</title>\n<style type=\"text/css\">\n");
    out += QStringLiteral("body { margin: 0; background-color: #808080; }\n");
    // The relative position makes each page the origin of its items' absolute coordinates, and the
    // hidden overflow cuts off what runs past the paper.
    out += QStringLiteral(
        "div.page { position: relative; overflow: hidden; margin: 8px auto; width: %1; height: %2; "
        "background-color: #ffffff; page-break-after: always; }\n")
               .arg(px(size.width()), px(size.height()));
    out += QStringLiteral("div.t { position: absolute; white-space: nowrap; }\n");
    out += QStringLiteral("div.r { position: absolute; }\n");
    out += QStringLiteral("img { position: absolute; }\n");
    // The class number is the index in document.fonts, the same one ReportItem::font holds, so a
    // text names its font by class alone.
    for (size_t i = 0; i < document.fonts.size(); ++i)
        out += QStringLiteral(".f%1 { %2 }\n").arg(i).arg(fontRule(document.fonts[i]));
    out += QStringLiteral("</style>\n</head>\n<body>\n");

    // Encoded pictures by their index in the document, filled at first use: a logo repeated on 50
    // pages is compressed once, though its data is written out each time.
    std::vector<QString> pictures(document.pictures.size());
    for (int page = first; page <= last; ++page) {
        out += QStringLiteral("<div class=\"page\">\n");
        if (document.page.frame) {
            const QRect frame = document.page.printable();
            // CSS draws a border outside the width and height, so one dot on either side comes off
            // the box: a frame 100 wide is written as 98 plus 2 of border.
            out += QStringLiteral("<div class=\"r\" style=\"%1 border: 1px solid #000000;\"></div>\n")
                       .arg(box(frame.adjusted(0, 0, -2, -2)));
        }
        for (const ReportPlacedBand& band : document.pages[size_t(page)].bands) {
            for (const ReportItem& item : band.items) {
                switch (item.kind) {
                case ReportItem::Kind::Text: {
                    QString style = box(item.rect) + textAlign(item.alignment);
                    if (item.pen != Qt::black)
                        style += QStringLiteral(" color: ") + colour(item.pen) + QLatin1Char(';');
                    // The inline style overrides the nowrap that class t sets.
                    if (item.wrap)
                        style += QStringLiteral(" white-space: normal;");
                    // CSS turns clockwise and the item's degrees run counter-clockwise, hence the
                    // sign: 90 becomes rotate(-90deg). The default origin of a transform is the
                    // box's centre, which is also the item's.
                    if (item.rotation != 0)
                        style += QStringLiteral(" transform: rotate(%1deg);").arg(-item.rotation);
                    // The style and the text go in through one arg() call, so a "%1" or "%2"
                    // inside the text is left as it is and not taken for a place marker.
                    out += QStringLiteral("<div class=\"t f%1\" style=\"%2\">%3</div>\n")
                               .arg(item.font)
                               .arg(style, escaped(item.text));
                    break;
                }
                case ReportItem::Kind::Rectangle: {
                    // Without a border the fill must cover the whole rect, so nothing comes off.
                    QString style = box(item.border ? item.rect.adjusted(0, 0, -2, -2) : item.rect);
                    if (item.fill.isValid())
                        style += QStringLiteral(" background-color: ") + colour(item.fill) + QLatin1Char(';');
                    if (item.border)
                        style += QStringLiteral(" border: 1px solid ") + colour(item.pen) + QLatin1Char(';');
                    out += QStringLiteral("<div class=\"r\" style=\"%1\"></div>\n").arg(style);
                    break;
                }
                case ReportItem::Kind::Line:
                    // The box has no height and its top border is the line, one pixel thick along
                    // the rect's top edge.
                    out += QStringLiteral("<div class=\"r\" style=\"%1 border-top: 1px solid %2;\"></div>\n")
                               .arg(box(QRect(item.rect.topLeft(), QSize(item.rect.width(), 0))),
                                   colour(item.pen));
                    break;
                case ReportItem::Kind::BarCode:
                case ReportItem::Kind::QrCode: {
                    // A picture at four times the page's dots: sharp enough for a scanner held to the screen.
                    constexpr int scale = 4;
                    // A rect of 100 by 30 gives an image of 400 by 120, which the style shows at
                    // 100 by 30 again. The image stays white if the text cannot be encoded.
                    QImage image(item.rect.size() * scale, QImage::Format_Grayscale8);
                    image.fill(Qt::white);
                    {
                        // The painter must be gone before the image is saved, hence the scope.
                        QPainter painter(&image);
                        painter.scale(scale, scale);
                        // The image holds this item alone, so a copy is moved from its place on
                        // the page to the image's corner.
                        ReportItem placed = item;
                        placed.rect.moveTopLeft(QPoint(0, 0));
                        ReportPainter::drawItem(painter, document, placed);
                    }
                    out += QStringLiteral("<img alt=\"%1\" src=\"%2\" style=\"%3\"/>\n")
                               .arg(escaped(item.text), pictureData(image), box(item.rect));
                    break;
                }
                case ReportItem::Kind::Picture: {
                    // A reference into the cache, so that the data encoded here serves later items
                    // with the same index.
                    QString& data = pictures[size_t(item.picture)];
                    if (data.isEmpty())
                        data = pictureData(document.pictures[size_t(item.picture)]);
                    out += QStringLiteral("<img alt=\"\" src=\"%1\" style=\"%2\"/>\n")
                               .arg(data, box(item.rect));
                    break;
                }
                }
            }
        }
        out += QStringLiteral("</div>\n");
    }
    out += QStringLiteral("</body>\n</html>\n");
    return out.toUtf8();
}
