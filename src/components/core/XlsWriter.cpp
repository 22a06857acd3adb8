#include "components/core/XlsWriter.h"

#include "components/core/ComponentTexts.h"
#include "components/core/CompoundFileWriter.h"
#include "components/core/Failure.h"
#include "components/core/ReplacingFile.h"

#include <QHash>
#include <QList>
#include <QtEndian>

#include <algorithm>

namespace {

// Record identifiers of the BIFF8 records written here.
enum RecordId : quint16 {
    Bof = 0x0809,
    Eof = 0x000A,
    Codepage = 0x0042,
    Window1 = 0x003D,
    Font = 0x0031,
    Xf = 0x00E0,
    Style = 0x0293,
    BoundSheet = 0x0085,
    Sst = 0x00FC,
    Continue = 0x003C,
    ExtSst = 0x00FF,
    ColInfo = 0x007D,
    Dimensions = 0x0200,
    LabelSst = 0x00FD,
    Window2 = 0x023E,
};

constexpr qsizetype MaxRecordData = 8224; // larger contents go on in CONTINUE records
constexpr int MinimumStreamSize = 4096; // below this the compound file would want a mini stream
constexpr quint16 CellXf = 15; // the first cell XF, after the 15 style XFs
constexpr int MaxSheetNameLength = 31;
constexpr int MaxColumnWidth = 255;

QString limitMessage()
{
    return ComponentTexts::get(QStringLiteral("XlsWriter"),
        QStringLiteral("An Excel sheet holds at most 65,536 rows and 256 columns"));
}

void append8(QByteArray& out, quint8 value)
{
    out.append(char(value));
}

void append16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void append32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, qsizetype offset, quint16 value)
{
    qToLittleEndian(value, out.data() + offset);
}

void put32(QByteArray& out, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, out.data() + offset);
}

// Opens a record whose size is filled in by endRecord(); returns where it starts.
qsizetype beginRecord(QByteArray& out, quint16 id)
{
    const qsizetype start = out.size();
    append16(out, id);
    append16(out, 0);
    return start;
}

void endRecord(QByteArray& out, qsizetype start)
{
    const qsizetype size = out.size() - start - 4;
    Q_ASSERT(size <= MaxRecordData);
    put16(out, start + 2, quint16(size));
}

void appendRecord(QByteArray& out, quint16 id, const QByteArray& data)
{
    append16(out, id);
    append16(out, quint16(data.size()));
    out.append(data);
}

// BIFF8 keeps a string as 8-bit ("compressed") when every character fits, UTF-16LE otherwise.
bool needsWideChars(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; });
}

void appendChars(QByteArray& out, const QChar* chars, qsizetype count, bool wide)
{
    if (wide) {
        for (qsizetype i = 0; i < count; ++i)
            append16(out, chars[i].unicode());
    } else {
        for (qsizetype i = 0; i < count; ++i)
            out.append(char(chars[i].unicode()));
    }
}

// The short form (8-bit length) used by sheet and font names.
void appendShortString(QByteArray& out, const QString& text)
{
    const bool wide = needsWideChars(text);
    append8(out, quint8(text.size()));
    append8(out, wide ? 1 : 0);
    appendChars(out, text.constData(), text.size(), wide);
}

QByteArray bofData(quint16 substreamType)
{
    QByteArray data;
    append16(data, 0x0600); // BIFF8
    append16(data, substreamType);
    append16(data, 0x0DBB); // build and year of the application that wrote the file
    append16(data, 0x07CC);
    append32(data, 0); // file history flags
    append32(data, 0x0006); // lowest BIFF version that can read the file
    return data;
}

QByteArray window1Data()
{
    QByteArray data;
    append16(data, 0); // window position and size, in twips
    append16(data, 0);
    append16(data, 0x4000);
    append16(data, 0x2000);
    append16(data, 0x0038); // scroll bars and sheet tabs shown
    append16(data, 0); // active sheet
    append16(data, 0); // first visible tab
    append16(data, 1); // selected sheets
    append16(data, 600); // tab bar width, per mille
    return data;
}

QByteArray fontData()
{
    QByteArray data;
    append16(data, 200); // 10 points, in twentieths
    append16(data, 0); // no italic, strike-out...
    append16(data, 0x7FFF); // automatic colour
    append16(data, 400); // normal weight
    append16(data, 0); // no super/subscript
    append8(data, 0); // no underline
    append8(data, 0); // family
    append8(data, 0); // character set
    append8(data, 0);
    appendShortString(data, QStringLiteral("Arial"));
    return data;
}

// Excel expects the 15 built-in style XFs (0 is "Normal", 1-14 the outline levels' ones) before any cell XF.
QByteArray xfData(int index)
{
    const bool style = index < CellXf;
    QByteArray data;
    append16(data, index == 1 || index == 2 ? 1 : index == 3 || index == 4 ? 2 : 0); // font
    append16(data, 0); // "General" number format
    append16(data, style ? 0xFFF5 : 0x0001); // locked; style XFs: no parent, cell XF: parent is XF 0
    append8(data, 0x20); // general alignment, bottom
    append8(data, 0); // no rotation
    append8(data, 0); // no indent, context reading order
    append8(data, style && index > 0 ? 0xF4 : 0); // which attributes this XF leaves to its parent
    append32(data, 0); // no borders
    append32(data, 0);
    append16(data, 0x20C0); // pattern colours: system foreground and background
    return data;
}

QByteArray styleData()
{
    QByteArray data;
    append16(data, 0x8000); // built-in style on XF 0
    append8(data, 0); // "Normal"
    append8(data, 0xFF);
    return data;
}

// Excel refuses sheet names longer than 31 characters, holding : \ / ? * [ ], or starting or ending with '.
QString validSheetName(const QString& name)
{
    QString valid = name.left(MaxSheetNameLength);
    for (QChar& c : valid) {
        if (QStringView(u":\\/?*[]").contains(c))
            c = u'_';
    }
    if (valid.startsWith(u'\''))
        valid[0] = u'_';
    if (valid.endsWith(u'\''))
        valid[valid.size() - 1] = u'_';
    return valid.isEmpty() ? QStringLiteral("Plan1") : valid;
}

struct SharedStrings
{
    QList<QString> unique;
    QList<quint32> cellIndexes; // one per cell, in the cells' order
};

// Writes SST with its CONTINUE records and the EXTSST index. A string's length and flags never part from
// its first character; when its characters run on into a CONTINUE, that record opens with the flags byte
// again. Surrogate pairs stay whole, so every piece is valid UTF-16 for readers that decode piece by piece.
void appendSst(QByteArray& out, const SharedStrings& strings)
{
    struct Bucket
    {
        quint32 streamOffset;
        quint16 recordOffset;
    };
    const qsizetype stringsPerBucket = std::max<qsizetype>(8, (strings.unique.size() + 127) / 128);
    QList<Bucket> buckets;

    qsizetype record = beginRecord(out, Sst);
    append32(out, quint32(strings.cellIndexes.size()));
    append32(out, quint32(strings.unique.size()));
    auto room = [&] { return MaxRecordData - (out.size() - record - 4); };
    auto nextRecord = [&] {
        endRecord(out, record);
        record = beginRecord(out, Continue);
    };

    for (qsizetype i = 0; i < strings.unique.size(); ++i) {
        const QString& text = strings.unique.at(i);
        const bool wide = needsWideChars(text);
        const qsizetype charSize = wide ? 2 : 1;
        if (room() < 3 + (text.isEmpty() ? 0 : charSize))
            nextRecord();
        if (i % stringsPerBucket == 0)
            buckets.append({ quint32(out.size()), quint16(out.size() - record) });
        append16(out, quint16(text.size()));
        append8(out, wide ? 1 : 0);
        qsizetype done = 0;
        while (done < text.size()) {
            qsizetype count = std::min(room() / charSize, text.size() - done);
            if (count > 0 && done + count < text.size() && text.at(done + count - 1).isHighSurrogate())
                --count;
            if (count == 0) {
                nextRecord();
                append8(out, wide ? 1 : 0);
                continue;
            }
            appendChars(out, text.constData() + done, count, wide);
            done += count;
        }
    }
    endRecord(out, record);

    QByteArray index;
    append16(index, quint16(stringsPerBucket));
    for (const Bucket& bucket : buckets) {
        append32(index, bucket.streamOffset);
        append16(index, bucket.recordOffset);
        append16(index, 0);
    }
    appendRecord(out, ExtSst, index);
}

QByteArray colInfoData(int column, int characters)
{
    QByteArray data;
    append16(data, quint16(column));
    append16(data, quint16(column));
    append16(data, quint16(characters * 256)); // in 1/256 of a character
    append16(data, CellXf);
    append16(data, 0); // visible, no outline
    append16(data, 0);
    return data;
}

QByteArray window2Data()
{
    QByteArray data;
    // Grid lines, headers, zeros, automatic grid colour, outline symbols; the sheet is selected and active.
    append16(data, 0x06B6);
    append16(data, 0); // top row shown
    append16(data, 0); // leftmost column shown
    append16(data, 64); // grid colour: automatic
    append16(data, 0);
    append16(data, 0); // zoom levels: default
    append16(data, 0);
    append32(data, 0);
    return data;
}

} // namespace

XlsWriter::XlsWriter(const QString& sheetName)
    : m_sheetName(validSheetName(sheetName))
{
}

void XlsWriter::setCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        throw Failure(limitMessage());
    if (text.size() > MaxTextLength) {
        throw Failure(QStringLiteral("Uma célula da planilha Excel comporta no máximo 32.767 caracteres "
                                     "(linha %1, coluna %2)")
                          .arg(row + 1)
                          .arg(column + 1));
    }
    const quint32 key = quint32(row) * MaxColumns + quint32(column);
    if (text.isEmpty())
        m_cells.erase(key);
    else
        m_cells[key] = text;
}

void XlsWriter::setColumnWidth(int column, int characters)
{
    if (column < 0 || column >= MaxColumns)
        throw Failure(limitMessage());
    if (characters <= 0)
        m_columnWidths.erase(column);
    else
        m_columnWidths[column] = std::min(characters, MaxColumnWidth);
}

QByteArray XlsWriter::workbookStream() const
{
    SharedStrings strings;
    strings.cellIndexes.reserve(qsizetype(m_cells.size()));
    QHash<QString, quint32> indexOf;
    for (const auto& [key, text] : m_cells) {
        auto found = indexOf.constFind(text);
        if (found == indexOf.cend()) {
            found = indexOf.insert(text, quint32(strings.unique.size()));
            strings.unique.append(text);
        }
        strings.cellIndexes.append(*found);
    }

    QByteArray out;
    appendRecord(out, Bof, bofData(0x0005)); // workbook globals
    QByteArray codepage;
    append16(codepage, 1200); // UTF-16
    appendRecord(out, Codepage, codepage);
    appendRecord(out, Window1, window1Data());
    for (int i = 0; i < 5; ++i) // font index 4 is never stored, so five records make indexes 0-3 and 5
        appendRecord(out, Font, fontData());
    for (int i = 0; i <= CellXf; ++i)
        appendRecord(out, Xf, xfData(i));
    appendRecord(out, Style, styleData());

    QByteArray sheetEntry;
    append32(sheetEntry, 0); // where the sheet's BOF is, known once the globals are written
    append8(sheetEntry, 0); // visible
    append8(sheetEntry, 0); // worksheet
    appendShortString(sheetEntry, m_sheetName);
    const qsizetype sheetOffsetAt = out.size() + 4;
    appendRecord(out, BoundSheet, sheetEntry);

    appendSst(out, strings);
    appendRecord(out, Eof, {});
    put32(out, sheetOffsetAt, quint32(out.size()));

    appendRecord(out, Bof, bofData(0x0010)); // worksheet
    for (const auto& [column, characters] : m_columnWidths)
        appendRecord(out, ColInfo, colInfoData(column, characters));

    QByteArray dimensions;
    quint32 firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0; // "last" ones are one past the end
    if (!m_cells.empty()) {
        firstRow = m_cells.begin()->first / MaxColumns;
        lastRow = m_cells.rbegin()->first / MaxColumns + 1;
        firstColumn = MaxColumns;
        for (const auto& cell : m_cells) {
            firstColumn = std::min(firstColumn, cell.first % MaxColumns);
            lastColumn = std::max(lastColumn, cell.first % MaxColumns + 1);
        }
    }
    append32(dimensions, firstRow);
    append32(dimensions, lastRow);
    append16(dimensions, quint16(firstColumn));
    append16(dimensions, quint16(lastColumn));
    append16(dimensions, 0);
    appendRecord(out, Dimensions, dimensions);

    out.reserve(out.size() + qsizetype(m_cells.size()) * 14 + 64);
    qsizetype cell = 0;
    for (const auto& entry : m_cells) {
        append16(out, LabelSst);
        append16(out, 10);
        append16(out, quint16(entry.first / MaxColumns));
        append16(out, quint16(entry.first % MaxColumns));
        append16(out, CellXf);
        append32(out, strings.cellIndexes.at(cell++));
    }

    appendRecord(out, Window2, window2Data());
    appendRecord(out, Eof, {});
    // Readers stop at the sheet's EOF, so zeros after it are harmless and keep the stream out of the mini
    // stream.
    if (out.size() < MinimumStreamSize)
        out.append(MinimumStreamSize - out.size(), '\0');
    return out;
}

QByteArray XlsWriter::toBytes() const
{
    return CompoundFileWriter::singleStream(QStringLiteral("Workbook"), workbookStream());
}

void XlsWriter::save(const QString& path) const
{
    ReplacingFile::write(path, toBytes());
}
