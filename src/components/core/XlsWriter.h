#pragma once

#include <QByteArray>
#include <QString>

#include <map>

// Writes one sheet of display texts as an Excel 97-2003 workbook (".xls": BIFF8 in an OLE2 compound file).
// Every cell is text; an empty text leaves its cell empty. Errors raise Failure with a text for the user.
class XlsWriter
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 32767; // what one Excel cell holds

    // A name Excel would refuse (too long, with : \ / ? * [ ]) is adjusted rather than spoiling the file.
    explicit XlsWriter(const QString& sheetName = QStringLiteral("Plan1"));

    // 0-based; setting a cell again replaces its text. Throws beyond the format's rows and columns, or for
    // a text longer than a cell holds.
    void setCell(int row, int column, const QString& text);
    // Width in characters of the standard font (at most 255); 0 or less brings back the default width.
    void setColumnWidth(int column, int characters);

    QByteArray toBytes() const;
    // Writes through a temporary file renamed onto path, so a failure never leaves a partial file there.
    // Throws Failure with the system's own text.
    void save(const QString& path) const;

    QString sheetName() const { return m_sheetName; }

private:
    QByteArray workbookStream() const;

    QString m_sheetName;
    // Keyed row * MaxColumns + column: the row-major order the sheet's cells must follow.
    std::map<quint32, QString> m_cells;
    std::map<int, int> m_columnWidths; // column -> characters
};
