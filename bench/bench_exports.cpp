// The grid's export to text, HTML and Excel (.xls) as the main window starts it, on a search result the
// program read from the private server and shows as the main window does (each cell formatted as it is read,
// "#,###,##0.00" for values), against its floor: a plain loop that makes the same bytes from the same values
// (std::string appends, no Qt container per cell) and writes them once with the same durability (a temporary
// file, synced, renamed). The floor's bytes are compared with the program's file in every run. The .xls
// export is also set against gnumeric's ssconvert turning the same rows, as CSV, into an .xls file (a user's
// alternative; both workbooks are read back to check they hold as many rows).

#include "BenchNotes.h"
#include "BenchTable.h"
#include "components/core/CompoundFileWriter.h"
#include "database/Field.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <charconv>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <unordered_map>

namespace {

// Everything here goes by column position: captions, the widths and the cells that cellsOf fills
// share these indexes from 0 to 6. A new column has to be added to the captions, PlainRows and
// cellsOf together.
constexpr int columnCount = 7;
const char* const captions[columnCount]
    = { "Chave NFE", "Valor", "Data", "Hora", "Protocolo", "Numero", "Recibo" };

// The grid's visible columns as a plain program keeps them: UTF-8 texts, numbers and dates.
struct PlainRows
{
    // Parallel vectors: the same index in each one belongs to the same row, so the constructor has
    // to push exactly one entry to every vector for each record. size() relies on this when it
    // looks at keys alone.
    std::vector<std::string> keys, times, protocols, receipts;
    std::vector<double> values;
    std::vector<long long> numbers;
    std::vector<int> days, months, years;

    // Walks the result set from first() to eof(), so its cursor is left at the end. The values are
    // copied out here, which keeps database access out of the floor's timed work.
    explicit PlainRows(DataSet& result)
    {
        const auto text = [&](const char* field) {
            return result.fieldByName(QString::fromLatin1(field)).asString().toStdString();
        };
        for (result.first(); !result.eof(); result.next()) {
            keys.push_back(text("CHAVE"));
            values.push_back(result.fieldByName(QStringLiteral("VALOR")).asFloat());
            const QDate day = result.fieldByName(QStringLiteral("DATA")).asDate();
            days.push_back(day.day());
            months.push_back(day.month());
            years.push_back(day.year());
            times.push_back(text("HORA"));
            protocols.push_back(text("PROTOCOLO"));
            numbers.push_back(result.fieldByName(QStringLiteral("NUMERO")).asInteger());
            receipts.push_back(text("RECIBO"));
        }
    }
    size_t size() const { return keys.size(); }
};

// "#,###,##0.00" in Brazilian Portuguese: dots between thousands, a decimal comma.
void appendValue(std::string& out, double value)
{
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
    // With two decimals asked for, a finite number ends in a point and two digits, so the point is
    // three characters before the end. to_chars ignores the locale: 1234567.5 gives "1234567.50".
    const char* point = end.ptr - 3;
    const char* first = digits;
    // The sign goes out before the digits are counted. Left in, it would take part in the
    // grouping, and -123456 would come out as "-.123.456,00".
    if (*first == '-') {
        out += '-';
        ++first;
    }
    const ptrdiff_t whole = point - first;
    for (ptrdiff_t i = 0; i < whole; ++i) {
        // A dot goes where a multiple of three digits is still to come. For 1234567 there are
        // seven digits, so dots precede i = 1 (six left) and i = 4 (three left): 1.234.567. The
        // test for i > 0 keeps 123456 from starting with a dot.
        if (i > 0 && (whole - i) % 3 == 0)
            out += '.';
        out += first[i];
    }
    out += ',';
    out.append(point + 1, 2);
}

// The cells of a row, as the grid shows them, into reused strings.
void cellsOf(const PlainRows& rows, size_t row, std::string (&cells)[columnCount])
{
    cells[0] = rows.keys[row];
    // appendValue only appends, so the previous row's value has to be cleared first.
    cells[1].clear();
    appendValue(cells[1], rows.values[row]);
    // Digits are picked by division, for years up to 9999: 2024 gives 2024 / 1000 = 2, 2024 / 100
    // % 10 = 0, 2024 / 10 % 10 = 2 and 2024 % 10 = 4. The closing zero of the array is not part of
    // the ten characters assigned below.
    char date[11] = { char('0' + rows.days[row] / 10), char('0' + rows.days[row] % 10), '/',
        char('0' + rows.months[row] / 10), char('0' + rows.months[row] % 10), '/',
        char('0' + rows.years[row] / 1000), char('0' + rows.years[row] / 100 % 10),
        char('0' + rows.years[row] / 10 % 10), char('0' + rows.years[row] % 10), 0 };
    cells[2].assign(date, 10);
    cells[3] = rows.times[row];
    cells[4] = rows.protocols[row];
    // "000000": at least six digits, zeros in front.
    char number[24];
    char* end = std::to_chars(number, number + sizeof number, rows.numbers[row]).ptr;
    // 42 has two digits and gets four zeros, "000042"; 1234567 is longer than six and gets none.
    // Without the max, the negative difference would become a huge size_t.
    cells[5].assign(size_t(std::max<ptrdiff_t>(0, 6 - (end - number))), '0');
    cells[5].append(number, size_t(end - number));
    cells[6] = rows.receipts[row];
}

size_t charCount(const std::string& utf8)
{
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted: "ç" takes
    // two bytes and counts as one. Column widths need this count, not the byte length.
    size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

void writeDurably(const std::string& path, const std::string& bytes)
{
    // The temporary file sits beside its target, so the rename stays within one file system and
    // replaces the old file in a single step.
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The order matters: the data is synced before the rename, so the final name is not given to
    // bytes still waiting to reach the disk. A write that takes fewer bytes than asked counts as a
    // failure, and any failure ends the program with status 2.
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fdatasync(fd) != 0
        || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
}

std::string plainText(const PlainRows& rows)
{
    const size_t count = rows.size();
    // Column widths depend on every row, so the rows are formatted twice: once to measure and once
    // to write. Starting from the captions gives the right widths for the heading even when there
    // are no rows.
    size_t widths[columnCount];
    std::string cells[columnCount];
    for (int c = 0; c < columnCount; ++c)
        widths[c] = charCount(captions[c]);
    for (size_t row = 0; row < count; ++row) {
        cellsOf(rows, row, cells);
        for (int c = 0; c < columnCount; ++c)
            widths[c] = std::max(widths[c], charCount(cells[c]));
    }
    std::string out;
    // The 2 is for the "\r\n", and each column adds its width and two spaces. The estimate is in
    // characters, so text with multi-byte characters may need more, and the string then grows by
    // itself.
    size_t lineLength = 2;
    for (const size_t width : widths)
        lineLength += width + 2;
    out.reserve(count * lineLength + 256);
    // Pads by characters, not bytes, so accented text stays aligned. The subtraction cannot go
    // below zero, since each width is the largest count found in its column. The last column gets
    // its trailing spaces too.
    const auto put = [&](const std::string& text, int column) {
        out += text;
        out.append(widths[column] + 2 - charCount(text), ' ');
    };
    for (int c = 0; c < columnCount; ++c)
        put(captions[c], c);
    out += "\r\n";
    for (size_t row = 0; row < count; ++row) {
        cellsOf(rows, row, cells);
        for (int c = 0; c < columnCount; ++c)
            put(cells[c], c);
        out += "\r\n";
    }
    return out;
}

void appendEscaped(std::string& out, const std::string& text)
{
    // Works byte by byte: the bytes of a multi-byte UTF-8 character are all 0x80 or above, so they
    // match no case and pass through unchanged.
    for (size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '\r':
            // "\r\n" is one line break: the '\n' is skipped here, or "a\r\nb" would get two <br>.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "<br>";
            break;
        case '\n':
            out += "<br>";
            break;
        default:
            out += text[i];
        }
    }
}

std::string plainHtml(const PlainRows& rows)
{
    // main compares the two files byte for byte, so the style rules, the empty title and the
    // "\r\n" line ends have to stay exactly as the program writes them.
    std::string out = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                      "<title></title>\r\n<style>\r\n"
                      "table { border-collapse: collapse; }\r\n"
                      "th, td { border: 1px solid #a0a0a0; padding: 2px 6px; white-space: pre-wrap; }\r\n"
                      "th { background: #e0e0e0; text-align: left; }\r\n"
                      "</style>\r\n</head>\r\n<body>\r\n<table>\r\n<thead>\r\n<tr>";
    for (const char* caption : captions) {
        out += "<th>";
        appendEscaped(out, caption);
        out += "</th>";
    }
    out += "</tr>\r\n</thead>\r\n<tbody>\r\n";
    std::string cells[columnCount];
    for (size_t row = 0; row < rows.size(); ++row) {
        cellsOf(rows, row, cells);
        out += "<tr>";
        for (const std::string& cell : cells) {
            out += "<td>";
            appendEscaped(out, cell);
            out += "</td>";
        }
        out += "</tr>\r\n";
    }
    out += "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n";
    return out;
}

// The Excel workbook: BIFF8 records in a plain byte string, every cell a shared string.
class PlainXls
{
public:
    // Works in two passes, because the table of shared texts comes before the cells that point
    // into it. The first pass gives each distinct text a number and notes the number of every
    // cell; the second writes the workbook's own records, the text table and then the sheet.
    std::string workbook(const PlainRows& rows)
    {
        const size_t count = rows.size();
        // Each distinct text once, by its UTF-8 bytes; it is turned into UTF-16 only as it is written.
        std::vector<const std::string*> unique;
        // One entry per cell, row by row with the captions first. The loop that writes the cells
        // reads them back in this same order.
        std::vector<uint32_t> cellIndexes;
        std::unordered_map<std::string, uint32_t> indexOf;
        // The unique list points at the map's own keys. Those addresses stay valid as the map
        // grows, so reserving only saves rehashing.
        indexOf.reserve((count + 1) * columnCount);
        cellIndexes.reserve((count + 1) * columnCount);
        size_t widths[columnCount] = {};
        std::string cells[columnCount];
        const auto share = [&](const std::string& utf8, int column) {
            widths[column] = std::max(widths[column], charCount(utf8));
            // The next free number is offered with each text, and a text already present keeps its
            // old one: "a", "b", "a" are numbered 0, 1, 0.
            const auto [found, added] = indexOf.try_emplace(utf8, uint32_t(unique.size()));
            if (added)
                unique.push_back(&found->first);
            cellIndexes.push_back(found->second);
        };
        for (int c = 0; c < columnCount; ++c)
            share(captions[c], c);
        for (size_t row = 0; row < count; ++row) {
            cellsOf(rows, row, cells);
            for (int c = 0; c < columnCount; ++c)
                share(cells[c], c);
        }

        // Offsets in the workbook are taken as positions in m_out, so it has to start empty. A
        // previous call also leaves it moved from.
        m_out.clear();
        record(0x0809, bof(0x0005));
        record(0x0042, le16(1200));
        record(0x003D,
            le16(0) + le16(0) + le16(0x4000) + le16(0x2000) + le16(0x38) + le16(0) + le16(0) + le16(1)
                + le16(600));
        // The explicit length 2 is needed because the literal holds a zero byte, at which a plain
        // conversion would stop. The 5 is the number of letters in "Arial"; the sheet's name below
        // is written in the same way.
        const std::string font = le16(200) + le16(0) + le16(0x7FFF) + le16(400) + le16(0)
            + std::string(4, '\0') + std::string("\x05\x00", 2) + "Arial";
        for (int i = 0; i < 5; ++i)
            record(0x0031, font);
        // Writes sixteen formats, of which the first fifteen are marked as styles. The columns and
        // cells below refer to number 15, the last one, so the count cannot change without
        // changing them.
        for (int i = 0; i <= 15; ++i) {
            const bool style = i < 15;
            record(0x00E0,
                le16(i == 1 || i == 2      ? 1
                        : i == 3 || i == 4 ? 2
                                           : 0)
                    + le16(0) + le16(style ? 0xFFF5 : 1) + std::string(1, '\x20') + std::string(2, '\0')
                    + std::string(1, style && i > 0 ? '\xF4' : '\0') + std::string(8, '\0') + le16(0x20C0));
        }
        record(0x0293, le16(0x8000) + std::string("\x00\xFF", 2));
        // The sheet's position is not known yet. The next record puts four header bytes before its
        // data, so its first data field, written as zero, lies four bytes on from here; put32
        // fills it in once the text table is finished.
        const size_t sheetOffsetAt = m_out.size() + 4;
        record(0x0085, le32(0) + std::string("\x00\x00\x05\x00", 4) + "Plan1");
        sst(unique, cellIndexes.size());
        record(0x000A, {});
        put32(sheetOffsetAt, uint32_t(m_out.size()));

        record(0x0809, bof(0x0010));
        // Widths are in 1/256 of a character: a longest text of 44 characters gives (44 + 2) * 256
        // = 11776. The cap at 100 gives at most 25600, which fits the 16-bit field.
        for (int c = 0; c < columnCount; ++c)
            record(0x007D,
                le16(c) + le16(c) + le16(uint16_t(std::min<size_t>(widths[c] + 2, 100) * 256)) + le16(15)
                    + le16(0) + le16(0));
        record(0x0200, le32(0) + le32(uint32_t(count + 1)) + le16(0) + le16(columnCount) + le16(0));
        size_t cell = 0;
        // Each cell takes 14 bytes: a header of four and five 16-bit fields. They are appended
        // straight to m_out, without the temporary strings that record() would make for each cell.
        m_out.reserve(m_out.size() + (count + 1) * columnCount * 14 + 64);
        // Row 0 is the captions, so there are count + 1 rows. Row numbers are written in 16 bits,
        // which limits count to 65,535.
        for (size_t row = 0; row <= count; ++row) {
            for (int c = 0; c < columnCount; ++c) {
                append16(0x00FD);
                append16(10);
                append16(uint16_t(row));
                append16(uint16_t(c));
                append16(15);
                append16(uint16_t(cellIndexes[cell] & 0xFFFF));
                // The index is split into a low and a high half. It moves on to the next cell only
                // in this second half, so both halves come from the same entry.
                append16(uint16_t(cellIndexes[cell++] >> 16));
            }
        }
        record(0x023E, le16(0x06B6) + le16(0) + le16(0) + le16(64) + le16(0) + le16(0) + le16(0) + le32(0));
        record(0x000A, {});
        // A compound file keeps streams under 4096 bytes in a separate mini stream. Zeros after
        // the last record bring a small workbook up to that limit.
        if (m_out.size() < 4096)
            m_out.append(4096 - m_out.size(), '\0');
        return std::move(m_out);
    }

private:
    // Low byte first: 1200 is 0x04B0 and becomes B0 04. Only the low 16 bits are kept.
    static std::string le16(uint32_t value)
    {
        return std::string { char(value & 0xFF), char(value >> 8 & 0xFF) };
    }
    static std::string le32(uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }
    static std::string bof(uint16_t type)
    {
        return le16(0x0600) + le16(type) + le16(0x0DBB) + le16(0x07CC) + le32(0) + le32(6);
    }
    // Expects valid UTF-8 with at most three bytes to a character. "ç" is C3 A7: 0x03 << 6 is
    // 0xC0, and with 0x27 it makes 0xE7. The caller's string is cleared and reused, which saves an
    // allocation for each text.
    static void utf16(const std::string& utf8, std::u16string& text)
    {
        text.clear();
        for (size_t i = 0; i < utf8.size();) {
            const unsigned char lead = static_cast<unsigned char>(utf8[i]);
            if (lead < 0x80) {
                text += char16_t(lead);
                ++i;
            } else if (lead < 0xE0) {
                text += char16_t((lead & 0x1F) << 6 | (utf8[i + 1] & 0x3F));
                i += 2;
            } else {
                text += char16_t((lead & 0x0F) << 12 | (utf8[i + 1] & 0x3F) << 6 | (utf8[i + 2] & 0x3F));
                i += 3;
            }
        }
    }
    void append16(uint16_t value)
    {
        m_out += char(value & 0xFF);
        m_out += char(value >> 8);
    }
    // Overwrites two bytes already in m_out, for lengths and offsets known only later.
    void put16(size_t at, uint16_t value)
    {
        m_out[at] = char(value & 0xFF);
        m_out[at + 1] = char(value >> 8);
    }
    void put32(size_t at, uint32_t value)
    {
        put16(at, uint16_t(value & 0xFFFF));
        put16(at + 2, uint16_t(value >> 16));
    }
    // A record is its id, its data length and the data, two bytes each for the first two. The + 2
    // and + 4 used elsewhere to reach the length and the data count on this header.
    void record(uint16_t id, const std::string& data)
    {
        m_out += le16(id) + le16(uint16_t(data.size()));
        m_out += data;
    }
    // Writes the texts one after another and goes on in a continuation record whenever the current
    // one is full, then writes an index that tells where every perBucket-th text begins.
    void sst(const std::vector<const std::string*>& unique, size_t cells)
    {
        std::u16string text;
        // Eight texts to a bucket, or more where needed to stay within 128 buckets: 10,000 texts
        // give 10127 / 128 = 79 to a bucket, so 127 buckets. At eight bytes each and two in front,
        // the index is at most 1026 bytes and fits one record.
        const size_t perBucket = std::max<size_t>(8, (unique.size() + 127) / 128);
        std::string index = le16(uint16_t(perBucket));
        // start is the header of the record being filled. Its length is written as zero and set
        // when the record is closed, by next() or after the loop.
        size_t start = m_out.size();
        m_out += le16(0x00FC) + le16(0) + le32(uint32_t(cells)) + le32(uint32_t(unique.size()));
        // A record carries at most 8224 bytes of data, its four header bytes not counted.
        const auto room = [&] { return 8224 - (m_out.size() - start - 4); };
        const auto next = [&] {
            put16(start + 2, uint16_t(m_out.size() - start - 4));
            start = m_out.size();
            m_out += le16(0x003C) + le16(0);
        };
        for (size_t i = 0; i < unique.size(); ++i) {
            utf16(*unique[i], text);
            // One character above 0xFF makes the whole text two bytes wide: "ç" (0xE7) still fits
            // in one byte, "€" (0x20AC) does not.
            const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
            const size_t charSize = wide ? 2 : 1;
            // A text's length and width flag, three bytes, have to share a record with at least
            // its first character. Only the characters after that may run over into a
            // continuation.
            if (room() < 3 + (text.empty() ? 0 : charSize))
                next();
            // Has to come after the possible next() above, since it notes where the text really
            // starts, both in the stream and from the header of its record.
            if (i % perBucket == 0)
                index += le32(uint32_t(m_out.size())) + le16(uint16_t(m_out.size() - start)) + le16(0);
            append16(uint16_t(text.size()));
            m_out += char(wide ? 1 : 0);
            size_t done = 0;
            while (done < text.size()) {
                // Takes only whole characters: with 7 bytes left and two-byte characters, three
                // are written and the last byte stays unused.
                size_t take = std::min(room() / charSize, text.size() - done);
                // A surrogate pair is not split between records: if the piece would end in its
                // first half, that half waits for the next record.
                if (take > 0 && done + take < text.size() && text[done + take - 1] >= 0xD800
                    && text[done + take - 1] < 0xDC00)
                    --take;
                // Nothing more fits, so the text goes on in a new record, which has to begin by
                // repeating the width flag. The new record has room, so the loop moves on.
                if (take == 0) {
                    next();
                    m_out += char(wide ? 1 : 0);
                    continue;
                }
                for (size_t k = done; k < done + take; ++k) {
                    if (wide)
                        append16(text[k]);
                    else
                        m_out += char(text[k]);
                }
                done += take;
            }
        }
        // The last record was not closed by next(), so its length is set here, before the index is
        // added.
        put16(start + 2, uint16_t(m_out.size() - start - 4));
        record(0x00FF, index);
    }

    std::string m_out;
};

std::string plainXls(const PlainRows& rows)
{
    // The compound file around the one stream is a fixed layout of the stream's bytes, not per-cell work; it
    // is the program's own writer, handed the plain stream without a copy.
    const std::string stream = PlainXls().workbook(rows);
    // fromRawData only points at the stream's bytes, so the stream has to outlive this use; it
    // lives until the function returns.
    const QByteArray file = CompoundFileWriter::singleStream(
        QStringLiteral("Workbook"), QByteArray::fromRawData(stream.data(), qsizetype(stream.size())));
    return std::string(file.constData(), size_t(file.size()));
}

// Cells are quoted because values contain a comma: unquoted, 1.234,50 would split into two
// columns. Cells are expected to hold no quotation marks or line breaks, and each row ends in one
// '\n'.
std::string csv(const PlainRows& rows)
{
    std::string out;
    std::string cells[columnCount];
    for (int c = 0; c < columnCount; ++c)
        out += std::string(c ? "," : "") + captions[c];
    out += "\n";
    for (size_t row = 0; row < rows.size(); ++row) {
        cellsOf(rows, row, cells);
        for (int c = 0; c < columnCount; ++c)
            out += (c ? ",\"" : "\"") + cells[c] + "\"";
        out += "\n";
    }
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ssconvert(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ssconvert"), arguments);
    // Waits without a time limit. A converter that cannot start or reports an error ends the
    // benchmark with status 1, as there would be nothing to compare.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_exports: ssconvert failed\n");
        std::exit(1);
    }
}

// The rows of a workbook, read back by ssconvert as CSV.
qsizetype workbookRows(const QString& workbook, const QString& csvPath)
{
    // Counts line ends, so the caption's row is included and a workbook of n data rows gives n +
    // 1.
    ssconvert({ QStringLiteral("--export-type=Gnumeric_stf:stf_csv"), workbook, csvPath });
    return fileBytes(csvPath).count('\n');
}

// Ties an export format to its name in the report and to the function that builds the floor's
// bytes for it.
struct Format
{
    GridExportFormat format;
    QString name;
    std::string (*plain)(const PlainRows&);
};

}

int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which is when Qt picks its platform. A
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Gives the program's number formatting the same dots and decimal comma that appendValue
    // writes by hand.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::fprintf(stderr, "bench_exports: needs the private server; run scripts/bench\n");
        return 1;
    }

    const QString base = qEnvironmentVariable("QUELBOR_BENCH_DIR", QDir::currentPath());
    QTemporaryDir folder(base + QStringLiteral("/exports-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench_exports: cannot create a folder under %s\n", qPrintable(base));
        return 1;
    }

    const bool quick = BenchTable::quick();
    const std::vector<Format> formats { { GridExportFormat::Text, QStringLiteral("text"), plainText },
        { GridExportFormat::Html, QStringLiteral("HTML"), plainHtml },
        { GridExportFormat::Xls, QStringLiteral(".xls"), plainXls } };
    // .xls holds at most 65,536 rows, the caption's included.
    const int small = quick ? 1000 : 10000;
    const auto judgedSize = [&](GridExportFormat format) {
        return quick ? 10000 : (format == GridExportFormat::Xls ? 65535 : 100000);
    };
    // Keeps the sizes ascending and without repeats: 10000, 65535 and 100000 in a full run. In a
    // quick run both judged sizes are 10000, so only 1000 and 10000 remain.
    std::vector<int> sizes { small, judgedSize(GridExportFormat::Text) };
    if (judgedSize(GridExportFormat::Xls) != sizes.back())
        sizes.insert(sizes.begin() + 1, judgedSize(GridExportFormat::Xls));
    bool allOk = true;
    try {
        for (const int size : sizes) {
            BenchNotes::load(size, 40);
            BenchNotes::OpenSearch search;
            const PlainRows plain(search.result());
            BenchNotes::NotesGrid shown(search.module);
            for (const Format& format : formats) {
                const int judged = judgedSize(format.format);
                // Each format runs at the small size and at its own judged size only: 65,535 rows
                // for .xls, 100,000 for text and HTML in a full run.
                if (size != small && size != judged)
                    continue;
                const QString programPath
                    = folder.filePath(QStringLiteral("lista.") + GridExporter::extension(format.format));
                const std::string floorPath = folder.filePath(QStringLiteral("plain")).toStdString();
                const BenchTable::Medians medians
                    = BenchTable::alternateTimed([&] { shown.grid.exportToFile(programPath, format.format); },
                        [&] { writeDurably(floorPath, format.plain(plain)); });
                const QString measure
                    = QStringLiteral("export to %1, %2 rows").arg(format.name, BenchTable::rowsText(size));
                // Reads both files back after the timing, so the comparison costs neither side
                // anything.
                const BenchTable::Output output = BenchTable::compared(measure, QStringLiteral("files"),
                    fileBytes(programPath) == fileBytes(QString::fromStdString(floorPath)));
                // The call stands before && allOk, so the row is still measured and printed after
                // an earlier one has failed.
                allOk = BenchTable::ratioRow(measure, medians, 2.0, size == judged, output) && allOk;

                if (format.format == GridExportFormat::Xls && size == judged) {
                    const QString csvPath = folder.filePath(QStringLiteral("lista.csv"));
                    // The CSV is made before the timing starts, so ssconvert is charged only for
                    // its own run.
                    writeDurably(csvPath.toStdString(), csv(plain));
                    const QString converted = folder.filePath(QStringLiteral("ssconvert.xls"));
                    const BenchTable::Medians versus = BenchTable::alternateTimed(
                        [&] { shown.grid.exportToFile(programPath, format.format); },
                        [&] {
                            ssconvert({ QStringLiteral("--export-type=Gnumeric_Excel:excel_biff8"), csvPath,
                                converted });
                        },
                        quick ? BenchTable::runs() : 5);
                    const QString versusMeasure
                        = QStringLiteral("export to .xls vs ssconvert from CSV, %1 rows")
                              .arg(BenchTable::rowsText(size));
                    const qsizetype programRows
                        = workbookRows(programPath, folder.filePath(QStringLiteral("program-back.csv")));
                    const qsizetype theirRows
                        = workbookRows(converted, folder.filePath(QStringLiteral("ssconvert-back.csv")));
                    // Equal counts alone would also accept two workbooks that lack the same rows,
                    // so the count is checked against the rows loaded plus the caption's.
                    const BenchTable::Output rowsOutput
                        = BenchTable::compared(versusMeasure, QStringLiteral("workbooks' row counts"),
                            programRows == theirRows && programRows == size + 1);
                    // How many times faster the program is: 1000 ms against 200 ms gives 5, which
                    // just passes. A program time of zero gives 0 and fails, instead of dividing
                    // by zero.
                    const double times = versus.program > 0 ? versus.floor / versus.program : 0;
                    allOk = BenchTable::printRow(versusMeasure, versus.program, versus.floor, "ms", times,
                                QStringLiteral(">= 5x faster"), true, times >= 5, rowsOutput)
                        && allOk;
                }
            }
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_exports: %s\n", failure.what());
        return 1;
    }
    return allOk ? 0 : 1;
}
