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

QByteArray GridExporter::textBytes(const QStringList& captions, const QList<GridExportLine>& lines)
{
    const int columns = int(captions.size());
    std::vector<qsizetype> widths(columns, 0);
    // Group lines stand apart from the columns: they neither widen nor follow them.
    QList<QStringList> table;
    table.reserve(lines.size() + 1);
    table << captions;
    for (const GridExportLine& line : lines) {
        QStringList cells;
        if (!line.isGroup()) {
            cells.reserve(columns);
            for (int c = 0; c < columns; ++c)
                cells << singleLine(line.cells.value(c));
        }
        table << cells;
    }
    for (const QStringList& cells : std::as_const(table)) {
        for (int c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], cells[c].size());
    }
    QString text;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const GridExportLine* line = i > 0 ? &lines[i - 1] : nullptr;
        if (line && line->isGroup()) {
            text += QString(2 * line->groupLevel, QLatin1Char(' ')) + singleLine(line->groupText);
        } else {
            for (int c = 0; c < columns; ++c)
                text += table[i][c].leftJustified(widths[c] + 2, QLatin1Char(' '));
        }
        text += QLatin1String("\r\n");
    }
    return text.toUtf8();
}

QString GridExporter::htmlEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '"':
            escaped += QLatin1String("&quot;");
            break;
        case '\'':
            escaped += QLatin1String("&#39;");
            break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            escaped += QLatin1String("<br>");
            break;
        case '\n':
            escaped += QLatin1String("<br>");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QByteArray GridExporter::htmlBytes(const QStringList& captions, const QList<GridExportLine>& lines)
{
    const bool grouped = std::any_of(
        lines.cbegin(), lines.cend(), [](const GridExportLine& line) { return line.isGroup(); });
    QString html
        = QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                         "<title></title>\r\n<style>\r\n"
                         "table { border-collapse: collapse; }\r\n"
                         "th, td { border: 1px solid #a0a0a0; padding: 2px 6px; white-space: pre-wrap; }\r\n"
                         "th { background: #e0e0e0; text-align: left; }\r\n");
    // Only a grouped export carries the group rule, so a flat one reads as it always has.
    if (grouped)
        html += QLatin1String("tr.group td { background: #f0f0f0; font-weight: bold; }\r\n");
    html += QLatin1String("</style>\r\n</head>\r\n<body>\r\n<table>\r\n<thead>\r\n<tr>");
    for (const QString& caption : captions)
        html += QLatin1String("<th>") + htmlEscaped(caption) + QLatin1String("</th>");
    html += QLatin1String("</tr>\r\n</thead>\r\n<tbody>\r\n");
    // colspan must be at least 1, even with every column hidden.
    const QString span = QString::number(std::max<qsizetype>(captions.size(), 1));
    for (const GridExportLine& line : lines) {
        if (line.isGroup()) {
            html += QLatin1String("<tr class=\"group\"><td colspan=\"") + span + QLatin1Char('"');
            if (line.groupLevel > 0)
                html += QStringLiteral(" style=\"padding-left: %1px\"").arg(6 + 16 * line.groupLevel);
            html += QLatin1Char('>') + htmlEscaped(line.groupText) + QLatin1String("</td></tr>\r\n");
            continue;
        }
        html += QLatin1String("<tr>");
        for (int c = 0; c < captions.size(); ++c)
            html += QLatin1String("<td>") + htmlEscaped(line.cells.value(c)) + QLatin1String("</td>");
        html += QLatin1String("</tr>\r\n");
    }
    html += QLatin1String("</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n");
    return html.toUtf8();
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
