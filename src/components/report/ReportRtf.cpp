/*
 * Writes the texts of report pages as an RTF document that flows as paragraphs yet keeps the
 * printed positions. Each page's texts are gathered into lines by their top; a line becomes one
 * paragraph, its distance from the line above becomes space before it, and horizontal positions
 * become tab stops. Rectangles, lines and pictures are left out. Positions are worked out in page
 * dots and turned into twips on output.
 */
#include "components/report/ReportDocument.h"
#include "components/report/ReportWriters.h"

#include <algorithm>
#include <map>

namespace {

constexpr int twipsPerDot = 15; // 1440 twips an inch, 96 dots an inch

// Rich text keeps its syntax in backslashes and braces: a stored text must never reach it as such. Characters
// beyond Latin-1 go as Unicode escapes (one UTF-16 unit each, with '?' for readers without Unicode).
QByteArray rtfText(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        // Control characters, tabs and line breaks among them, become spaces so that they cannot
        // disturb the layout. 0x80 to 0x9F go as Unicode escapes because code page 1252 has other
        // characters there. The escape takes a signed 16-bit number: U+20AC is written as 8364,
        // U+FFFD as -3.
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u < 0x20) {
            out += ' ';
        } else if (u < 0x80) {
            out += char(u);
        } else if (u >= 0xA0 && u <= 0xFF) {
            // Latin-1 letters are the same bytes in the document's code page, which every reader knows.
            out += "\\'" + QByteArray::number(u, 16);
        } else {
            // In a group of its own, so that no reader skips more than the '?' after it.
            out += "{\\u" + QByteArray::number(qint16(u)) + "?}";
        }
    }
    return out;
}

// Texts that share a top. The pointers lead into the page's own items, so the document must stay
// alive and unchanged while lines are in use.
struct Line
{
    int top = 0;
    std::vector<const ReportItem*> items;
};

// The texts of a page, one line per band and top, in reading order.
std::vector<Line> lines(const ReportPage& page)
{
    std::vector<Line> found;
    for (const ReportPlacedBand& band : page.bands) {
        // Grouped per band, so texts of two bands stay on separate lines even at the same top.
        // Only an equal top joins texts: one dot of difference makes two lines.
        std::map<int, Line> byTop;
        for (const ReportItem& item : band.items) {
            if (item.kind != ReportItem::Kind::Text || item.text.isEmpty())
                continue;
            Line& line = byTop[item.rect.top()];
            line.top = item.rect.top();
            line.items.push_back(&item);
        }
        for (auto& [top, line] : byTop) {
            // Orders the line from left to right, as its tab stops need. Texts with the same
            // anchor keep the order they have in the band.
            std::stable_sort(line.items.begin(), line.items.end(),
                [](const ReportItem* a, const ReportItem* b) { return a->anchor() < b->anchor(); });
            found.push_back(std::move(line));
        }
    }
    // Bands need not be stored from top to bottom; lines at the same top keep the order of their
    // bands.
    std::stable_sort(found.begin(), found.end(), [](const Line& a, const Line& b) { return a.top < b.top; });
    return found;
}

// QFont gives -1 as pixel size when the font was set in points. At 96 dots an inch, 12 points are
// 16 pixels.
int pixelSize(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96 / 72);
}

}

QByteArray ReportWriters::rtf(const ReportDocument& document, int first, int last)
{
    first = qMax(0, first);
    last = qMin(last, document.pageCount() - 1);
    const QSize size = document.page.size;
    const int margin = document.page.margin * twipsPerDot;

    // Fonts that differ only in size or style share one entry of the font table. Three fonts of
    // the families A, A and B give two faces and the mapping 0, 0, 1.
    std::vector<QString> faces;
    std::vector<int> faceOfFont;
    for (const QFont& font : document.fonts) {
        auto found = std::find(faces.begin(), faces.end(), font.family());
        if (found == faces.end())
            found = faces.insert(faces.end(), font.family());
        faceOfFont.push_back(int(found - faces.begin()));
    }

    // The code page and the single fallback character declared here must agree with what rtfText()
    // writes.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    // The header names font 0 as the default, so the table needs that entry even for a document
    // without fonts.
    if (faces.empty())
        out += "{\\f0\\fswiss\\fcharset0 Arial;}";
    for (size_t i = 0; i < faces.size(); ++i)
        out += "{\\f" + QByteArray::number(qsizetype(i)) + "\\fswiss\\fcharset0 " + rtfText(faces[i]) + ";}";
    out += "}\n{\\colortbl;\\red0\\green0\\blue0;}\n";
    out += "{\\info{\\title " + rtfText(document.title) + "}}\n";
    const QByteArray paper = "\\paperw" + QByteArray::number(size.width() * twipsPerDot) + "\\paperh"
        + QByteArray::number(size.height() * twipsPerDot);
    out += paper + "\\margl" + QByteArray::number(margin) + "\\margr" + QByteArray::number(margin) + "\\margt"
        + QByteArray::number(margin) + "\\margb" + QByteArray::number(margin);
    if (size.width() > size.height())
        out += "\\landscape";
    out += "\n\\sectd";
    if (size.width() > size.height())
        out += "\\lndscpsxn";
    out += "\\pgwsxn" + QByteArray::number(size.width() * twipsPerDot) + "\\pghsxn"
        + QByteArray::number(size.height() * twipsPerDot) + "\n";

    const QRect area = document.page.printable();
    for (int page = first; page <= last; ++page) {
        // The height in dots that the paragraphs written so far have reached on this page.
        int cursor = area.top();
        bool firstLine = true;
        for (const Line& line : lines(document.pages[size_t(page)])) {
            int height = 0;
            // The tallest font decides, at 1.2 times its pixel size rounded up: 16 gives 20 and 13
            // gives 16.
            for (const ReportItem* item : line.items)
                height = qMax(height, (pixelSize(document.font(*item)) * 6 + 4) / 5);
            // A line that begins above the end of the previous one gets no gap, as space before
            // cannot be negative. With the cursor at 40, a line at 60 of height 20 gets a gap of
            // 20 and moves the cursor to 80; a next one at 75 gets 0 and moves it to 100.
            const int gap = qMax(0, line.top - cursor);
            cursor = qMax(cursor, line.top) + height;

            out += "\\pard\\plain";
            if (firstLine && page > first)
                out += "\\pagebb";
            firstLine = false;
            // A negative line height means exactly that height, so the reader's own font metrics
            // do not shift the lines below. 20 dots are written as 300 twips.
            out += "\\sb" + QByteArray::number(gap * twipsPerDot) + "\\sa0\\sl-"
                + QByteArray::number(height * twipsPerDot) + "\\slmult0";
            // Tab stops belong to the paragraph's formatting and must stand before its text, so
            // the runs are collected apart and added after the last stop.
            QByteArray runs;
            int lastStop = 0;
            for (const ReportItem* item : line.items) {
                const int position = (item->anchor() - area.left()) * twipsPerDot;
                // A left-aligned text at the margin or left of it starts the paragraph without a
                // tab.
                const bool leftAtStart
                    = position <= 0 && !(item->alignment & (Qt::AlignRight | Qt::AlignHCenter));
                if (!leftAtStart) {
                    // Tab stops must grow from left to right.
                    const int stop = qMax(position, lastStop + 1);
                    lastStop = stop;
                    // The alignment word applies to the stop that follows it, so it has to be
                    // written before the position.
                    if (item->alignment & Qt::AlignRight)
                        out += "\\tqr";
                    else if (item->alignment & Qt::AlignHCenter)
                        out += "\\tqc";
                    out += "\\tx" + QByteArray::number(stop);
                    runs += "\\tab";
                }
                const QFont& font = document.font(*item);
                // Sizes are in half points: 16 pixels are 12 points and are written as 24. The
                // braces around a run keep its font and style from reaching the next one.
                runs += "{\\f" + QByteArray::number(faceOfFont[size_t(item->font)]) + "\\fs"
                    + QByteArray::number(qRound(pixelSize(font) * 0.75 * 2));
                if (font.bold())
                    runs += "\\b";
                if (font.italic())
                    runs += "\\i";
                // The space ends the last control word and is not part of the text.
                runs += ' ' + rtfText(item->text) + '}';
            }
            out += runs + "\\par\n";
        }
    }
    out += "}\n";
    return out;
}
