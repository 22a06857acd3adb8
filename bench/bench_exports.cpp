// The grid's export to text, HTML and Excel (.xls), as the main window starts it, against its floor: a
// plain loop that makes the same bytes from the same rows (std::string appends, no Qt container per cell)
// and writes them once with the same durability (a temporary file, synced, renamed). The floor's bytes are
// checked against the program's file, so the floor is known to do the whole job. The .xls export is also
// set against gnumeric's ssconvert turning the same rows, as CSV, into an .xls file.

#include "BenchRows.h"
#include "BenchTable.h"
#include "components/core/CompoundFileWriter.h"
#include "components/grid/DataGrid.h"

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

const char* const captions[] = { "Chave NFE", "Valor", "Data", "Tipo", "Nome" };

// The rows as a plain program keeps them: UTF-8 texts, numbers and dates.
struct PlainRows
{
    std::vector<std::string> keys, kinds, names;
    std::vector<double> values;
    std::vector<int> days, months, years;

    explicit PlainRows(const BenchRows& rows)
    {
        for (size_t row = 0; row < rows.keys.size(); ++row) {
            keys.push_back(rows.keys[row].toStdString());
            kinds.push_back(rows.kinds[row].toStdString());
            names.push_back(rows.names[row].toStdString());
            values.push_back(rows.values[row]);
            days.push_back(rows.dates[row].day());
            months.push_back(rows.dates[row].month());
            years.push_back(rows.dates[row].year());
        }
    }
};

// The five cells of a row, as the grid shows them, into reused strings.
void cellsOf(const PlainRows& rows, size_t row, std::string (&cells)[5])
{
    cells[0] = rows.keys[row];
    char number[64];
    const auto end
        = std::to_chars(number, number + sizeof number, rows.values[row], std::chars_format::fixed, 2);
    cells[1].assign(number, end.ptr);
    char date[11] = { char('0' + rows.days[row] / 10), char('0' + rows.days[row] % 10), '/',
        char('0' + rows.months[row] / 10), char('0' + rows.months[row] % 10), '/',
        char('0' + rows.years[row] / 1000), char('0' + rows.years[row] / 100 % 10),
        char('0' + rows.years[row] / 10 % 10), char('0' + rows.years[row] % 10), 0 };
    cells[2].assign(date, 10);
    cells[3] = rows.kinds[row];
    cells[4] = rows.names[row];
}

size_t charCount(const std::string& utf8)
{
    size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

void writeDurably(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fdatasync(fd) != 0
        || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
}

std::string plainText(const PlainRows& rows)
{
    const size_t count = rows.keys.size();
    size_t widths[5];
    std::string cells[5];
    for (int c = 0; c < 5; ++c)
        widths[c] = charCount(captions[c]);
    for (size_t row = 0; row < count; ++row) {
        cellsOf(rows, row, cells);
        for (int c = 0; c < 5; ++c)
            widths[c] = std::max(widths[c], charCount(cells[c]));
    }
    std::string out;
    out.reserve(count * (widths[0] + widths[1] + widths[2] + widths[3] + widths[4] + 12) + 256);
    const auto put = [&](const std::string& text, int column) {
        out += text;
        out.append(widths[column] + 2 - charCount(text), ' ');
    };
    for (int c = 0; c < 5; ++c)
        put(captions[c], c);
    out += "\r\n";
    for (size_t row = 0; row < count; ++row) {
        cellsOf(rows, row, cells);
        for (int c = 0; c < 5; ++c)
            put(cells[c], c);
        out += "\r\n";
    }
    return out;
}

void appendEscaped(std::string& out, const std::string& text)
{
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
    std::string cells[5];
    for (size_t row = 0; row < rows.keys.size(); ++row) {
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
    std::string workbook(const PlainRows& rows)
    {
        const size_t count = rows.keys.size();
        std::vector<std::u16string> unique;
        std::vector<uint32_t> cellIndexes;
        std::unordered_map<std::u16string, uint32_t> indexOf;
        size_t widths[5] = {};
        std::string cells[5];
        const auto share = [&](const std::string& utf8, int column) {
            std::u16string text = utf16(utf8);
            widths[column] = std::max(widths[column], text.size());
            const auto [found, added] = indexOf.try_emplace(std::move(text), uint32_t(unique.size()));
            if (added)
                unique.push_back(found->first);
            cellIndexes.push_back(found->second);
        };
        for (int c = 0; c < 5; ++c)
            share(captions[c], c);
        for (size_t row = 0; row < count; ++row) {
            cellsOf(rows, row, cells);
            for (int c = 0; c < 5; ++c)
                share(cells[c], c);
        }

        m_out.clear();
        record(0x0809, bof(0x0005));
        record(0x0042, le16(1200));
        record(0x003D,
            le16(0) + le16(0) + le16(0x4000) + le16(0x2000) + le16(0x38) + le16(0) + le16(0) + le16(1)
                + le16(600));
        const std::string font = le16(200) + le16(0) + le16(0x7FFF) + le16(400) + le16(0)
            + std::string(4, '\0') + std::string("\x05\x00", 2) + "Arial";
        for (int i = 0; i < 5; ++i)
            record(0x0031, font);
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
        const size_t sheetOffsetAt = m_out.size() + 4;
        record(0x0085, le32(0) + std::string("\x00\x00\x05\x00", 4) + "Plan1");
        sst(unique, cellIndexes.size());
        record(0x000A, {});
        put32(sheetOffsetAt, uint32_t(m_out.size()));

        record(0x0809, bof(0x0010));
        for (int c = 0; c < 5; ++c)
            record(0x007D,
                le16(c) + le16(c) + le16(uint16_t(std::min<size_t>(widths[c] + 2, 100) * 256)) + le16(15)
                    + le16(0) + le16(0));
        record(0x0200, le32(0) + le32(uint32_t(count + 1)) + le16(0) + le16(5) + le16(0));
        size_t cell = 0;
        m_out.reserve(m_out.size() + (count + 1) * 5 * 14 + 64);
        for (size_t row = 0; row <= count; ++row) {
            for (int c = 0; c < 5; ++c) {
                append16(0x00FD);
                append16(10);
                append16(uint16_t(row));
                append16(uint16_t(c));
                append16(15);
                append16(uint16_t(cellIndexes[cell] & 0xFFFF));
                append16(uint16_t(cellIndexes[cell++] >> 16));
            }
        }
        record(0x023E, le16(0x06B6) + le16(0) + le16(0) + le16(64) + le16(0) + le16(0) + le16(0) + le32(0));
        record(0x000A, {});
        if (m_out.size() < 4096)
            m_out.append(4096 - m_out.size(), '\0');
        return std::move(m_out);
    }

private:
    static std::string le16(uint32_t value)
    {
        return std::string { char(value & 0xFF), char(value >> 8 & 0xFF) };
    }
    static std::string le32(uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }
    static std::string bof(uint16_t type)
    {
        return le16(0x0600) + le16(type) + le16(0x0DBB) + le16(0x07CC) + le32(0) + le32(6);
    }
    static std::u16string utf16(const std::string& utf8)
    {
        std::u16string text;
        text.reserve(utf8.size());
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
        return text;
    }
    void append16(uint16_t value)
    {
        m_out += char(value & 0xFF);
        m_out += char(value >> 8);
    }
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
    void record(uint16_t id, const std::string& data)
    {
        m_out += le16(id) + le16(uint16_t(data.size()));
        m_out += data;
    }
    void sst(const std::vector<std::u16string>& unique, size_t cells)
    {
        const size_t perBucket = std::max<size_t>(8, (unique.size() + 127) / 128);
        std::string index = le16(uint16_t(perBucket));
        size_t start = m_out.size();
        m_out += le16(0x00FC) + le16(0) + le32(uint32_t(cells)) + le32(uint32_t(unique.size()));
        const auto room = [&] { return 8224 - (m_out.size() - start - 4); };
        const auto next = [&] {
            put16(start + 2, uint16_t(m_out.size() - start - 4));
            start = m_out.size();
            m_out += le16(0x003C) + le16(0);
        };
        for (size_t i = 0; i < unique.size(); ++i) {
            const std::u16string& text = unique[i];
            const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
            const size_t charSize = wide ? 2 : 1;
            if (room() < 3 + (text.empty() ? 0 : charSize))
                next();
            if (i % perBucket == 0)
                index += le32(uint32_t(m_out.size())) + le16(uint16_t(m_out.size() - start)) + le16(0);
            append16(uint16_t(text.size()));
            m_out += char(wide ? 1 : 0);
            size_t done = 0;
            while (done < text.size()) {
                size_t take = std::min(room() / charSize, text.size() - done);
                if (take > 0 && done + take < text.size() && text[done + take - 1] >= 0xD800
                    && text[done + take - 1] < 0xDC00)
                    --take;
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
    const QByteArray file = CompoundFileWriter::singleStream(
        QStringLiteral("Workbook"), QByteArray::fromRawData(stream.data(), qsizetype(stream.size())));
    return std::string(file.constData(), size_t(file.size()));
}

std::string csv(const PlainRows& rows)
{
    std::string out;
    std::string cells[5];
    for (int c = 0; c < 5; ++c)
        out += std::string(c ? "," : "") + captions[c];
    out += "\n";
    for (size_t row = 0; row < rows.keys.size(); ++row) {
        cellsOf(rows, row, cells);
        for (int c = 0; c < 5; ++c)
            out += (c ? ",\"" : "\"") + cells[c] + "\"";
        out += "\n";
    }
    return out;
}

std::unique_ptr<DataGrid> makeGrid(BenchRows& rows)
{
    auto grid = std::make_unique<DataGrid>();
    for (int c = 0; c < 5; ++c)
        grid->addColumn(QString::fromUtf8(captions[c]),
            rows.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), 100);
    grid->resize(900, 600);
    grid->show();
    grid->setModel(&rows);
    return grid;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Format
{
    GridExportFormat format;
    QString name;
    std::string (*plain)(const PlainRows&);
};

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);

    // Files go beside the build, on the disk a user's files would be on (a temporary folder may be in
    // memory).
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
    bool allOk = true;
    for (const Format& format : formats) {
        const bool xls = format.format == GridExportFormat::Xls;
        const int judged = quick ? 10000 : (xls ? 65535 : 100000);
        for (const int size : { quick ? 1000 : 10000, judged }) {
            BenchRows rows(size);
            const PlainRows plain(rows);
            const auto grid = makeGrid(rows);
            const QString programPath
                = folder.filePath(QStringLiteral("lista.") + GridExporter::extension(format.format));
            const std::string floorPath = folder.filePath(QStringLiteral("plain")).toStdString();
            const BenchTable::Medians medians
                = BenchTable::alternateTimed([&] { grid->exportToFile(programPath, format.format); },
                    [&] { writeDurably(floorPath, format.plain(plain)); });
            if (fileBytes(programPath) != fileBytes(QString::fromStdString(floorPath))) {
                std::fprintf(stderr, "bench_exports: the floor's %s file differs from the program's\n",
                    qPrintable(format.name));
                return 1;
            }
            const QString measure
                = QStringLiteral("export to %1, %2 rows").arg(format.name, BenchTable::rowsText(size));
            allOk = BenchTable::ratioRow(measure, medians, 2.0, size == judged) && allOk;

            if (xls && size == judged) {
                const QString csvPath = folder.filePath(QStringLiteral("lista.csv"));
                writeDurably(csvPath.toStdString(), csv(plain));
                const QString converted = folder.filePath(QStringLiteral("ssconvert.xls"));
                const BenchTable::Medians versus
                    = BenchTable::alternateTimed([&] { grid->exportToFile(programPath, format.format); },
                        [&] {
                            QProcess ssconvert;
                            ssconvert.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                            ssconvert.start(QStringLiteral("ssconvert"),
                                { QStringLiteral("--export-type=Gnumeric_Excel:excel_biff8"), csvPath,
                                    converted });
                            if (!ssconvert.waitForFinished(-1) || ssconvert.exitCode() != 0) {
                                std::fprintf(stderr, "bench_exports: ssconvert failed\n");
                                std::exit(1);
                            }
                        },
                        quick ? BenchTable::runs() : 5);
                const double times = versus.program > 0 ? versus.floor / versus.program : 0;
                const bool ok = times >= 5;
                BenchTable::printRow(QStringLiteral("export to .xls vs ssconvert from CSV, %1 rows")
                                         .arg(BenchTable::rowsText(size)),
                    versus.program, versus.floor, "ms", times, QStringLiteral(">= 5x faster"),
                    ok ? "ok" : "MISS");
                allOk = allOk && ok;
            }
        }
    }
    return allOk ? 0 : 1;
}
