#include "components/core/GridExporter.h"

#include "components/core/ComponentTexts.h"
#include "components/core/Failure.h"
#include "components/core/ReplacingFile.h"
#include "components/core/XlsWriter.h"

#include <QFileInfo>

#include <algorithm>

namespace {
Failure cannotCreate()
{
    return Failure(
        ComponentTexts::get(QStringLiteral("Grid"), QStringLiteral("Can't create the export output file")));
}

QString singleLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}
}

QString GridExporter::extension(GridExportFormat format)
{
    switch (format) {
    case GridExportFormat::Xls:
        return QStringLiteral("xls");
    case GridExportFormat::Html:
        return QStringLiteral("html");
    case GridExportFormat::Text:
        return QStringLiteral("txt");
    }
    return {};
}

QString GridExporter::targetFileName(const QString& fileName, GridExportFormat format)
{
    // The extension is what follows the last dot of the name's last part; dots in folder names do not count.
    const int nameStart
        = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\'))) + 1;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= nameStart ? fileName.left(dot) : fileName;
    return base + QLatin1Char('.') + extension(format);
}

namespace {
bool hasLineBreak(QStringView text)
{
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

// The length of the text once singleLine() has run over it, without running it.
qsizetype singleLineLength(QStringView text)
{
    qsizetype length = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n')
            --length;
    }
    return length;
}

// Appends the text as UTF-8. Cells are nearly always plain ASCII, which is copied byte by byte into room
// made once; anything else goes through the full conversion.
void appendUtf8(QByteArray& out, QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            out.append(text.toUtf8());
            return;
        }
    }
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* to = out.data() + at;
    for (const QChar c : text)
        *to++ = char(c.unicode());
}

// HTML's special characters as entities and line breaks as <br>, straight into UTF-8 bytes.
void appendHtmlEscapedInFull(QByteArray& out, QStringView text)
{
    qsizetype plainFrom = 0;
    const auto replace = [&](qsizetype at, const char* with) {
        appendUtf8(out, text.mid(plainFrom, at - plainFrom));
        out.append(with);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case '&':
            replace(i, "&amp;");
            break;
        case '<':
            replace(i, "&lt;");
            break;
        case '>':
            replace(i, "&gt;");
            break;
        case '"':
            replace(i, "&quot;");
            break;
        case '\'':
            replace(i, "&#39;");
            break;
        case '\r':
            replace(i, "<br>");
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            break;
        case '\n':
            replace(i, "<br>");
            break;
        default:
            continue;
        }
        plainFrom = i + 1;
    }
    appendUtf8(out, text.mid(plainFrom));
}

// The same for any text; a cell is nearly always plain ASCII without a character HTML reserves, and such a
// cell is copied in one pass into room made once.
void appendHtmlEscaped(QByteArray& out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* to = out.data() + at;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u == u'&' || u == u'<' || u == u'>' || u == u'"' || u == u'\'' || u == u'\r'
            || u == u'\n') {
            out.truncate(at);
            appendHtmlEscapedInFull(out, text);
            return;
        }
        *to++ = char(u);
    }
}

// A cell of the text layout: on one line (when asked), then blanks up to the column's width. A cell of plain
// ASCII on one line, nearly every cell, is copied and padded in one pass into room made once.
void appendPadded(QByteArray& out, QStringView text, qsizetype width, bool single)
{
    const qsizetype at = out.size();
    const qsizetype length = text.size();
    out.resize(at + std::max(length, width));
    char* to = out.data() + at;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u == u'\r' || u == u'\n') {
            out.truncate(at);
            if (single && hasLineBreak(text)) {
                const QString line = singleLine(text.toString());
                appendUtf8(out, line);
                if (line.size() < width)
                    out.append(width - line.size(), ' ');
            } else {
                appendUtf8(out, text);
                if (length < width)
                    out.append(width - length, ' ');
            }
            return;
        }
        *to++ = char(u);
    }
    std::fill(to, out.data() + out.size(), ' ');
}
}

// Both layouts are written straight into one UTF-8 text that is reserved once: a list of a hundred thousand
// rows must not cost a string or two per cell on top of the cells themselves.
QByteArray GridExporter::textBytes(const QStringList& captions, const QList<GridExportLine>& lines)
{
    const int columns = int(captions.size());
    std::vector<qsizetype> widths(columns, 0);
    // Group lines stand apart from the columns: they neither widen nor follow them.
    for (int c = 0; c < columns; ++c)
        widths[c] = captions[c].size();
    for (const GridExportLine& line : lines) {
        if (line.isGroup())
            continue;
        for (int c = 0; c < columns && c < line.cells.size(); ++c)
            widths[c] = std::max(widths[c], singleLineLength(line.cells[c]));
    }
    qsizetype rowLength = 2;
    for (const qsizetype width : widths)
        rowLength += width + 2;

    QByteArray text;
    text.reserve(rowLength * (lines.size() + 1));
    // The captions go as they are; only the cells' texts are made single lines.
    const auto appendRow = [&](const QStringList& cells, bool single) {
        for (int c = 0; c < columns; ++c)
            appendPadded(text, c < cells.size() ? cells[c] : QString(), widths[c] + 2, single);
        text += "\r\n";
    };
    appendRow(captions, false);
    for (const GridExportLine& line : lines) {
        if (line.isGroup()) {
            text.append(2 * line.groupLevel, ' ');
            appendPadded(text, line.groupText, 0, true);
            text += "\r\n";
        } else {
            appendRow(line.cells, true);
        }
    }
    return text;
}

QString GridExporter::htmlEscaped(const QString& text)
{
    QByteArray escaped;
    escaped.reserve(text.size());
    appendHtmlEscaped(escaped, text);
    return QString::fromUtf8(escaped);
}

// The bytes are made as UTF-8 from the start: a text of the whole list converted at the end would cost a
// second pass and twice the memory.
QByteArray GridExporter::htmlBytes(const QStringList& captions, const QList<GridExportLine>& lines)
{
    const bool grouped = std::any_of(
        lines.cbegin(), lines.cend(), [](const GridExportLine& line) { return line.isGroup(); });
    QByteArray html("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                    "<title></title>\r\n<style>\r\n"
                    "table { border-collapse: collapse; }\r\n"
                    "th, td { border: 1px solid #a0a0a0; padding: 2px 6px; white-space: pre-wrap; }\r\n"
                    "th { background: #e0e0e0; text-align: left; }\r\n");
    // Only a grouped export carries the group rule, so a flat one reads as it always has.
    if (grouped)
        html += "tr.group td { background: #f0f0f0; font-weight: bold; }\r\n";
    html += "</style>\r\n</head>\r\n<body>\r\n<table>\r\n<thead>\r\n<tr>";
    for (const QString& caption : captions) {
        html += "<th>";
        appendHtmlEscaped(html, caption);
        html += "</th>";
    }
    html += "</tr>\r\n</thead>\r\n<tbody>\r\n";
    // A guess at the size from the first rows, so the text grows in few steps.
    qsizetype sample = 0;
    const qsizetype sampled = std::min<qsizetype>(lines.size(), 64);
    for (qsizetype i = 0; i < sampled; ++i) {
        for (const QString& cell : lines[i].cells)
            sample += cell.size() + 9;
        sample += lines[i].groupText.size() + 16;
    }
    if (sampled > 0)
        html.reserve(html.size() + (sample / sampled + 1) * lines.size() + 64);
    // colspan must be at least 1, even with every column hidden.
    const QByteArray span = QByteArray::number(std::max<qsizetype>(captions.size(), 1));
    for (const GridExportLine& line : lines) {
        if (line.isGroup()) {
            html += "<tr class=\"group\"><td colspan=\"" + span + '"';
            if (line.groupLevel > 0)
                html += " style=\"padding-left: " + QByteArray::number(6 + 16 * line.groupLevel) + "px\"";
            html += '>';
            appendHtmlEscaped(html, line.groupText);
            html += "</td></tr>\r\n";
            continue;
        }
        html += "<tr>";
        for (int c = 0; c < captions.size(); ++c) {
            html += "<td>";
            if (c < line.cells.size())
                appendHtmlEscaped(html, line.cells[c]);
            html += "</td>";
        }
        html += "</tr>\r\n";
    }
    html += "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n";
    return html;
}

void GridExporter::writeBytes(const QString& path, const QByteArray& bytes)
{
    try {
        ReplacingFile::write(path, bytes);
    } catch (const Failure&) {
        throw cannotCreate();
    }
}

void GridExporter::writeXls(
    const QString& path, const QStringList& captions, const QList<GridExportLine>& lines)
{
    XlsWriter writer;
    std::vector<qsizetype> widths(captions.size(), 0);
    const auto put = [&](int row, int column, const QString& text, bool widens) {
        // A cell holds so much and no more: a longer text is cut rather than losing the whole export.
        const QString cell = text.left(XlsWriter::MaxTextLength);
        writer.setCell(row, column, cell);
        if (widens)
            widths[column] = std::max(widths[column], cell.size());
    };
    for (int c = 0; c < captions.size(); ++c)
        put(0, c, captions[c], true);
    // Every line takes a sheet row of its own, so group lines count against the sheet's rows like data rows.
    for (int i = 0; i < lines.size(); ++i) {
        const GridExportLine& line = lines[i];
        if (line.isGroup()) {
            // A group text runs on over the empty cells beside it; it would only stretch the first column.
            put(i + 1, 0, line.groupText, false);
            continue;
        }
        for (int c = 0; c < captions.size(); ++c)
            put(i + 1, c, line.cells.value(c), true);
    }
    for (int c = 0; c < captions.size(); ++c)
        writer.setColumnWidth(c, int(std::min<qsizetype>(widths[c] + 2, 100)));
    try {
        writer.save(path);
    } catch (const Failure&) {
        throw cannotCreate();
    }
}

void GridExporter::write(const QString& path, GridExportFormat format, const QStringList& captions,
    const QList<GridExportLine>& lines)
{
    switch (format) {
    case GridExportFormat::Text:
        writeBytes(path, textBytes(captions, lines));
        break;
    case GridExportFormat::Html:
        writeBytes(path, htmlBytes(captions, lines));
        break;
    case GridExportFormat::Xls:
        writeXls(path, captions, lines);
        break;
    }
}
