#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

enum class GridExportFormat { Xls, Html, Text };

// Writes a table of display texts (a header row of captions and the data rows) as a file:
// - Text: UTF-8 without a byte-order mark; each cell padded with blanks to the length of the longest text of
//   its column (caption included) plus two; lines end in CR LF; line breaks inside a cell become blanks, as
//   they would break the fixed layout.
// - Html: an HTML5 page in UTF-8 with one table; every text escaped, line breaks as <br>.
// - Xls: an Excel 97-2003 workbook of text cells (a text longer than a cell holds is cut to fit).
// The file is written under a temporary name and renamed at the end, so a failure leaves no half-written file;
// one that cannot be created or written throws Failure with the text "Can't create the export output file"
// (family Grid).
class GridExporter
{
public:
    static QString extension(GridExportFormat format);
    // The name with its extension replaced by the format's ("lista.txt" -> "lista.xls"); a name without
    // one gains it.
    static QString targetFileName(const QString& fileName, GridExportFormat format);

    static QByteArray textBytes(const QStringList& captions, const QList<QStringList>& rows);
    static QByteArray htmlBytes(const QStringList& captions, const QList<QStringList>& rows);
    static QString htmlEscaped(const QString& text);

    // Writes to the exact path given (no extension change).
    static void write(const QString& path, GridExportFormat format, const QStringList& captions,
        const QList<QStringList>& rows);

private:
    static void writeBytes(const QString& path, const QByteArray& bytes);
    static void writeXls(const QString& path, const QStringList& captions, const QList<QStringList>& rows);
};
