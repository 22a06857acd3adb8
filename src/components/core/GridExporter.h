#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

enum class GridExportFormat { Xls, Html, Text };

// One line of an export under the header row: either a data row (one display text per column) or a group
// line (the text the grid shows on it, at its nesting level, 0 for the outermost groups).
struct GridExportLine
{
    QStringList cells;
    QString groupText;
    int groupLevel = -1; // -1 on data rows

    bool isGroup() const { return groupLevel >= 0; }
    static GridExportLine dataRow(QStringList cells) { return GridExportLine { std::move(cells), {}, -1 }; }
    static GridExportLine group(int level, QString text)
    {
        return GridExportLine { {}, std::move(text), level };
    }
};

// Writes a table of display texts (a header row of captions, then data rows and group lines in view order)
// as a file:
// - Text: UTF-8 without a byte-order mark; each cell padded with blanks to the length of the longest text of
//   its column (caption included, group lines not) plus two; a group line is its text alone, indented by two
//   blanks per level; lines end in CR LF; line breaks inside a text become blanks, as they would break the
//   fixed layout.
// - Html: an HTML5 page in UTF-8 with one table; a group line is a row of class "group" whose one cell spans
//   all columns; every text escaped, line breaks as <br>.
// - Xls: an Excel 97-2003 workbook of text cells (a text longer than a cell holds is cut to fit); a group
//   line is a row with its text in the first cell. Header, group lines and data rows together must fit the
//   format's rows, or the export fails.
// The file is written under a temporary name and renamed at the end, so a failure leaves no half-written
// file; one that cannot be created or written throws Failure with the text "Can't create the export output
// file" (family Grid).
class GridExporter
{
public:
    static QString extension(GridExportFormat format);
    // The name with its extension replaced by the format's ("lista.txt" -> "lista.xls"); a name without
    // one gains it.
    static QString targetFileName(const QString& fileName, GridExportFormat format);

    static QByteArray textBytes(const QStringList& captions, const QList<GridExportLine>& lines);
    static QByteArray htmlBytes(const QStringList& captions, const QList<GridExportLine>& lines);
    static QString htmlEscaped(const QString& text);

    // Writes to the exact path given (no extension change).
    static void write(const QString& path, GridExportFormat format, const QStringList& captions,
        const QList<GridExportLine>& lines);

private:
    static void writeBytes(const QString& path, const QByteArray& bytes);
    static void writeXls(
        const QString& path, const QStringList& captions, const QList<GridExportLine>& lines);
};
