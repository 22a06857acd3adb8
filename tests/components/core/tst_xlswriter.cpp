/*
 * Writes workbooks with XlsWriter and has other programs read them back, so the writer is not
 * judged by its own idea of the format. A Sheet holds the expected texts and fills a writer;
 * write() saves it in a temporary folder, and readWithXlrd() runs an embedded Python script on the
 * file and returns its findings as JSON. Gnumeric's ssconvert serves as a second reader through
 * CSV. initTestCase() has to run first, since it finds both programs, and the tests that need a
 * missing one are skipped. Limits, replaced files and failed saves are checked without either
 * program.
 */
#include "components/core/Failure.h"
#include "components/core/XlsWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

// The texts of a sheet by (row, column); what the writer is given and what a reader must find again.
struct Sheet
{
    // Rows and columns count from zero, and a missing key stands for an empty cell. The map sorts
    // by row and then by column, the order in which the script walks the sheet, and sha256()
    // depends on that.
    std::map<std::pair<int, int>, QString> cells;

    // The rows may differ in length. Empty texts get no entry, because the reader reports no cell
    // for them and the comparison of cell counts would fail.
    static Sheet fromRows(const QList<QStringList>& rows)
    {
        Sheet sheet;
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows.at(r).size(); ++c) {
                if (!rows.at(r).at(c).isEmpty())
                    sheet.cells[{ r, c }] = rows.at(r).at(c);
            }
        }
        return sheet;
    }

    // Cells reach the writer in key order, each position once. Replacing a text is therefore not
    // exercised here but in laterTextsReplaceEarlierOnes().
    XlsWriter writer(const QString& sheetName = QStringLiteral("Plan1")) const
    {
        XlsWriter xls(sheetName);
        for (const auto& [at, text] : cells)
            xls.setCell(at.first, at.second, text);
        return xls;
    }

    // Same lines, same order, same bytes as the python side hashes.
    QByteArray sha256() const
    {
        // Each cell adds one line such as "0, tab, 2, tab, Conceição", in UTF-8. The format must
        // stay the same as the one in the script's hash mode. The text is inserted by the last
        // arg() call, so a percent sign with a digit inside it is not taken for a placeholder.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const auto& [at, text] : cells)
            hash.addData(QStringLiteral("%1\t%2\t%3\n").arg(at.first).arg(at.second).arg(text).toUtf8());
        return hash.result().toHex();
    }
};

// Dumps what xlrd reads, as JSON on stdout. Its own warnings (such as compound-file inconsistencies) go to
// stderr, which the tests require to stay empty. "records" also walks the raw BIFF records: sizes within the
// format's limit and an EXTSST whose every bucket points at the right string of the SST.
const char* const xlrdScript = R"PY(
import sys, json, hashlib, struct, xlrd
from xlrd import compdoc

path, mode = sys.argv[1], sys.argv[2]
book = xlrd.open_workbook(path, formatting_info=(mode == 'widths'), on_demand=(mode == 'records'),
                         logfile=sys.stderr)
sheet = book.sheet_by_index(0)
result = {'sheets': book.sheet_names(), 'nrows': sheet.nrows, 'ncols': sheet.ncols}

def cells():
    for r in range(sheet.nrows):
        for c, cell in enumerate(sheet.row(r)):
            if cell.ctype != xlrd.XL_CELL_EMPTY:
                yield r, c, cell

if mode == 'cells':
    result['cells'] = [[r, c, cell.ctype, cell.value if isinstance(cell.value, str) else repr(cell.value)]
                       for r, c, cell in cells()]
elif mode == 'hash':
    digest, count, types = hashlib.sha256(), 0, set()
    for r, c, cell in cells():
        digest.update(('%d\t%d\t%s\n' % (r, c, cell.value)).encode('utf-8', 'surrogatepass'))
        count += 1
        types.add(cell.ctype)
    result.update(count=count, sha256=digest.hexdigest(), types=sorted(types))
elif mode == 'widths':
    result['widths'] = {str(c): info.width for c, info in sheet.colinfo_map.items()}
elif mode == 'records':
    stream = compdoc.CompDoc(open(path, 'rb').read(), logfile=sys.stderr).get_named_stream('Workbook')
    starts, problems, pos, eofs, extsst = {}, [], 0, 0, None
    while eofs < 2:
        rid, size = struct.unpack_from('<HH', stream, pos)
        starts[pos] = rid
        if size > 8224:
            problems.append('record 0x%04x at %d has %d bytes' % (rid, pos, size))
        if rid == 0x00FF:
            extsst = stream[pos + 4:pos + 4 + size]
        eofs += rid == 0x000A
        pos += 4 + size
    if any(stream[pos:]):
        problems.append('data after the sheet EOF')
    strings = book._sharedstrings  # kept while the book is open on demand
    per_bucket = struct.unpack_from('<H', extsst)[0]
    buckets = (len(extsst) - 2) // 8
    if per_bucket < 8 or buckets != (len(strings) + per_bucket - 1) // per_bucket:
        problems.append('EXTSST has %d buckets of %d for %d strings' % (buckets, per_bucket, len(strings)))
    for k in range(buckets):
        ib, cb = struct.unpack_from('<IH', extsst, 2 + 8 * k)
        if starts.get(ib - cb) not in (0x00FC, 0x003C):
            problems.append('EXTSST bucket %d does not point into SST/CONTINUE' % k)
        elif struct.unpack_from('<H', stream, ib)[0] != len(strings[k * per_bucket].encode('utf-16-le')) // 2:
            problems.append('EXTSST bucket %d points at the wrong string' % k)
    result['problems'] = problems
print(json.dumps(result))
)PY";

// What a finished child process left behind. Output and errors are kept apart because the xlrd
// tests treat anything on stderr as a failure.
struct Run
{
    // Stays at -1 when the program did not start, ran out of time or crashed, so comparing with 0
    // is enough to know that it succeeded.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The arguments go to the program as a list, with no shell between, so paths and the whole Python
// script need no quoting. The call blocks until the program ends.
Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    Run result;
    // The limit is four minutes, long enough for a slow read of the full sheet. On a timeout the
    // QProcess destructor kills the child when the function returns.
    if (!process.waitForStarted() || !process.waitForFinished(240000)) {
        result.err = process.errorString().toUtf8();
        return result;
    }
    // After a crash exitCode() means nothing, so the value is replaced by -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// RFC 4180 fields as Gnumeric writes them: quoted only when needed, doubled quotes inside, "\n" between rows.
QList<QStringList> parseCsv(const QString& text)
{
    // Goes through the text one character at a time, with the quoted flag as its only state. The
    // input "a""b",x and a line break gives one row with the two fields a"b and x.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // While this is set, commas and line breaks belong to the field. Without it, the cell with
    // linha1 and linha2 would split into two rows.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"')
                field += text.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            // A quote outside a quoted part opens one and is not itself part of the field.
            quoted = true;
        } else if (c == u',') {
            // An empty field is appended as well, so the columns after it keep their positions.
            row << field;
            field.clear();
        } else if (c == u'\n') {
            // A line break also ends the last field. A blank line therefore becomes a row with one
            // empty text, not a row without fields.
            rows << (row << field);
            row.clear();
            field.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    // Takes in a last line that has no line break. After a final line break both are empty and no
    // extra row appears.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// Small enough to compare by eye, yet each row carries something a writer may get wrong: a
// repeated text, markup, quotes, tabs and line breaks, a formula that must stay text, outer
// blanks, an emoji and a number with a leading zero. The sixth row is wholly empty, and only the
// last one reaches the fourth column.
QList<QStringList> smallTable()
{
    return {
        { QStringLiteral("Cliente"), QStringLiteral("Cidade"), QStringLiteral("Observação") },
        { QStringLiteral("São José"), QStringLiteral("Conceição"), QStringLiteral("ação") },
        { QString(), QStringLiteral("<b>x</b>"), QStringLiteral("a\"b") },
        { QStringLiteral("a\tb"), QStringLiteral("linha1\nlinha2"), QStringLiteral("€ ✓ 中文") },
        { QStringLiteral("São José"), QStringLiteral("=SOMA(A1:A2)"), QString() },
        {},
        { QStringLiteral("  espaços  "), QStringLiteral("'aspas' e vírgula, ponto; fim"),
            QStringLiteral("😀 ÿ") },
        { QString(), QString(), QString(), QStringLiteral("0123") },
    };
}

// Thousands of strings of every length around the record boundaries, 8-bit and UTF-16, some with surrogate
// pairs.
Sheet manyStrings()
{
    // The fixed seed gives the same strings on every run, so a failure can be reproduced.
    QRandomGenerator random(20240611);
    const QStringList pieces = { QStringLiteral("a"), QStringLiteral("ç"), QStringLiteral("€"),
        QStringLiteral("中"), QStringLiteral("😀"), QStringLiteral("Z") };
    Sheet sheet;
    for (int i = 0; i < 4000; ++i) {
        // Every third string may draw from all six pieces. The others draw only from the first
        // two, which fit in Latin-1, so both encodings alternate in the string table.
        const bool wide = i % 3 == 0;
        // The running number makes every text different, so the table really holds 4000 strings
        // and none is shared.
        QString text = QString::number(i) + u' ';
        const int length = random.bounded(1, 40);
        for (int k = 0; k < length; ++k)
            text += pieces.at(random.bounded(wide ? 6 : 2));
        // Five cells to a row give 800 rows: string 7, for example, goes to row 1, column 2.
        sheet.cells[{ i / 5, i % 5 }] = text;
    }
    return sheet;
}

} // namespace

// Lets a Sheet travel through QtTest's data tables, which keep their values by metatype. The macro
// has to stand outside any namespace, hence its place after the unnamed one.
Q_DECLARE_METATYPE(Sheet)

class TestXlsWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void readsEveryCellBack_data();
    void readsEveryCellBack();
    void laterTextsReplaceEarlierOnes();
    void keepsEveryCellOfAFullSheet();
    void recordsStayWithinTheFormat_data();
    void recordsStayWithinTheFormat();
    void gnumericReadsTheSameTable();
    void sheetNamesExcelAccepts_data();
    void sheetNamesExcelAccepts();
    void columnWidths();
    void refusesCellsBeyondTheFormat_data();
    void refusesCellsBeyondTheFormat();
    void saveReplacesTheFileWhole();
    void failedSaveLeavesNoFile_data();
    void failedSaveLeavesNoFile();

private:
    // Returns an empty object when the script fails or writes anything to stderr. A good read is
    // never empty, because each mode reports at least the sheet names and the size.
    QJsonObject readWithXlrd(const QString& path, const QString& mode);
    QString write(const XlsWriter& writer, const QString& name);

    // Holds the files of all the tests and is deleted together with the test object.
    QTemporaryDir m_dir;
    // Empty when no Python with xlrd was found, and REQUIRE_XLRD then skips the test.
    QString m_python;
    QString m_ssconvert;
};

// QtTest calls this once before the other tests. A missing program is no failure here, it only
// leaves its path empty.
void TestXlsWriter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The system's python first: xlrd comes from the Debian package, which another python on PATH would miss.
    for (const QString& candidate :
        { QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3") }) {
        // Importing xlrd is the real question, not whether Python exists. A path that cannot be
        // started gives -1 and the loop simply moves on to the next candidate.
        if (!candidate.isEmpty() && run(candidate, { "-c", "import xlrd" }).exitCode == 0) {
            m_python = candidate;
            break;
        }
    }
    m_ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
}

QJsonObject TestXlsWriter::readWithXlrd(const QString& path, const QString& mode)
{
    // With -c the script itself is an argument, and the path and mode that follow it arrive as
    // sys.argv[1] and sys.argv[2].
    const Run result = run(m_python, { QStringLiteral("-c"), QString::fromUtf8(xlrdScript), path, mode });
    // A warning from xlrd counts as a failure even when the script ended normally, since it may
    // point to a damaged container that xlrd could still read.
    if (result.exitCode != 0 || !result.err.isEmpty()) {
        qWarning().noquote() << "xlrd:" << result.err;
        return {};
    }
    return QJsonDocument::fromJson(result.out).object();
}

QString TestXlsWriter::write(const XlsWriter& writer, const QString& name)
{
    // Rows of the same test use the same name, so each save replaces the file of the row before. A
    // Failure from save() is not caught here and goes on to the caller.
    const QString path = m_dir.filePath(name);
    writer.save(path);
    return path;
}

// This has to be a macro: QSKIP returns from the function it stands in, and inside a helper it
// would leave only the helper while the test went on.
#define REQUIRE_XLRD()                                                                                       \
    if (m_python.isEmpty())                                                                                  \
        QSKIP("python3 with xlrd not found: install the Debian package python3-xlrd");

void TestXlsWriter::readsEveryCellBack_data()
{
    QTest::addColumn<Sheet>("sheet");

    QTest::newRow("accents, markup, quotes, tabs, line breaks, beyond Latin-1")
        << Sheet::fromRows(smallTable());
    QTest::newRow("empty workbook") << Sheet();
    // Row 65535 and column 255 are the last ones the format has. With the first cell also filled,
    // the used range is the whole sheet while only three cells exist.
    QTest::newRow("far corners") << Sheet { { { { 0, 0 }, QStringLiteral("início") },
        { { 65535, 255 }, QStringLiteral("fim") }, { { 300, 17 }, QStringLiteral("meio") } } };
    // At one byte per character, 32,767 characters need at least four records of 8,224 bytes. The
    // short text after it shows that the reader finds its place again once the long one ends.
    QTest::newRow("longest 8-bit text, across CONTINUE records") << Sheet {
        { { { 0, 0 }, QString(XlsWriter::MaxTextLength, u'ã') }, { { 0, 1 }, QStringLiteral("depois") } }
    };
    // The same length takes 65,534 bytes in UTF-16, so at least eight records. Here the short text
    // comes first and shifts the start of the long one.
    QTest::newRow("longest UTF-16 text, across CONTINUE records") << Sheet {
        { { { 0, 0 }, QStringLiteral("antes") }, { { 1, 0 }, QString(XlsWriter::MaxTextLength, u'中') } }
    };
    QString pairs = QStringLiteral("x"); // puts a surrogate pair right on the first record boundary
    for (int i = 0; i < 6000; ++i)
        pairs += QStringLiteral("😀");
    // Leaving out the leading x moves every pair by one 16-bit unit, so the two texts meet the
    // record boundaries in different alignments.
    QTest::newRow("surrogate pairs on a record boundary")
        << Sheet { { { { 0, 0 }, pairs }, { { 0, 1 }, pairs.mid(1) } } };
    QTest::newRow("thousands of strings around record boundaries") << manyStrings();
}

void TestXlsWriter::readsEveryCellBack()
{
    REQUIRE_XLRD();
    QFETCH(Sheet, sheet);
    const QJsonObject book = readWithXlrd(write(sheet.writer(), QStringLiteral("cells.xls")), "cells");
    QVERIFY2(!book.isEmpty(), "xlrd could not read the workbook cleanly");
    QCOMPARE(book.value("sheets").toArray(), QJsonArray { "Plan1" });

    std::map<std::pair<int, int>, QString> found;
    // Each entry is an array of row, column, cell type and value, as the script's cells mode
    // builds it.
    for (const QJsonValue& value : book.value("cells").toArray()) {
        const QJsonArray cell = value.toArray();
        QCOMPARE(cell.at(2).toInt(), 1); // xlrd's XL_CELL_TEXT
        found[{ cell.at(0).toInt(), cell.at(1).toInt() }] = cell.at(3).toString();
    }
    // With equal counts, finding every expected cell below also proves that the file has no cells
    // beyond them.
    QCOMPARE(found.size(), sheet.cells.size());
    for (const auto& [at, text] : sheet.cells) {
        const QString where = QStringLiteral("row %1, column %2").arg(at.first).arg(at.second);
        // This check must come before the next one, since at() throws on a missing key.
        QVERIFY2(found.count(at), qPrintable(where + " is missing"));
        QVERIFY2(found.at(at) == text, qPrintable(where + " reads back as " + found.at(at).left(80)));
    }
}

void TestXlsWriter::laterTextsReplaceEarlierOnes()
{
    REQUIRE_XLRD();
    XlsWriter writer;
    writer.setCell(0, 0, QStringLiteral("primeiro"));
    writer.setCell(0, 0, QStringLiteral("segundo"));
    writer.setCell(1, 1, QStringLiteral("apagado depois"));
    // An empty text removes the cell rather than storing a blank one, so the file must hold
    // nothing but the cell at 0, 0.
    writer.setCell(1, 1, QString());
    const QJsonObject book = readWithXlrd(write(writer, QStringLiteral("replace.xls")), "cells");
    // The parentheses around the array keep the preprocessor from taking the commas inside its
    // braces as separate macro arguments.
    QCOMPARE(book.value("cells").toArray(), (QJsonArray { QJsonArray { 0, 0, 1, "segundo" } }));
}

// The format's full height, as big as an export gets: past 109 FAT sectors, so DIFAT sectors are needed too.
void TestXlsWriter::keepsEveryCellOfAFullSheet()
{
    REQUIRE_XLRD();
    Sheet sheet;
    for (int row = 0; row < XlsWriter::MaxRows; ++row) {
        // The row number is padded to six digits, as in "Nota 000007 de São José dos Campos", so
        // each text in this column is different.
        sheet.cells[{ row, 0 }]
            = QStringLiteral("Nota %1 de São José dos Campos").arg(row, 6, 10, QChar(u'0'));
        sheet.cells[{ row, 1 }] = QStringLiteral("%1,%2 €").arg(row * 7).arg(row % 100, 2, 10, QChar(u'0'));
        sheet.cells[{ row, 2 }] = QStringLiteral("Conceição"); // one shared string for the whole column
        if (row % 3 == 0)
            sheet.cells[{ row, 3 }] = QStringLiteral("chave ✓ %1").arg(row * 31);
    }
    const QString path = write(sheet.writer(), QStringLiteral("full.xls"));
    // The header has room for 109 FAT sectors. Each lists 128 sectors of 512 bytes, so together
    // they cover 7,143,424 bytes. Only a larger file makes the writer chain further sector lists,
    // which is the path this test is for.
    QVERIFY2(QFileInfo(path).size() > 109LL * 128 * 512, "too small to need DIFAT sectors");

    // The sheet has 218,454 cells, so the script sends back a count and one digest instead of
    // every text.
    const QJsonObject book = readWithXlrd(path, "hash");
    QVERIFY2(!book.isEmpty(), "xlrd could not read the workbook cleanly");
    QCOMPARE(book.value("nrows").toInt(), XlsWriter::MaxRows);
    QCOMPARE(book.value("ncols").toInt(), 4);
    // The count is compared before the digest, because it tells lost cells from altered ones,
    // which the digest alone cannot.
    QCOMPARE(book.value("count").toInteger(), qint64(sheet.cells.size()));
    QCOMPARE(book.value("types").toArray(), QJsonArray { 1 });
    QCOMPARE(book.value("sha256").toString().toLatin1(), sheet.sha256());
}

void TestXlsWriter::recordsStayWithinTheFormat_data()
{
    QTest::addColumn<Sheet>("sheet");
    // Without strings the index must have no buckets at all, the edge case of the rounding up in
    // the script: with eight strings to a bucket, 20 strings need three buckets and none need
    // zero.
    QTest::newRow("no strings") << Sheet();
    QTest::newRow("one string") << Sheet { { { { 0, 0 }, QStringLiteral("só") } } };
    QTest::newRow("many strings") << manyStrings();
    QTest::newRow("longest text") << Sheet { { { { 0, 0 }, QString(XlsWriter::MaxTextLength, u'中') } } };
}

// Excel refuses records over 8,224 bytes and uses EXTSST to find strings, though xlrd forgives both.
void TestXlsWriter::recordsStayWithinTheFormat()
{
    REQUIRE_XLRD();
    QFETCH(Sheet, sheet);
    const QJsonObject book = readWithXlrd(write(sheet.writer(), QStringLiteral("records.xls")), "records");
    QVERIFY2(!book.isEmpty(), "xlrd could not read the workbook cleanly");
    // The script collects its findings as sentences instead of stopping at the first, and a sound
    // workbook leaves the list empty.
    QCOMPARE(book.value("problems").toArray(), QJsonArray());
}

void TestXlsWriter::gnumericReadsTheSameTable()
{
    if (m_ssconvert.isEmpty())
        QSKIP("ssconvert not found: install the Debian package gnumeric");
    const QString xls = write(Sheet::fromRows(smallTable()).writer(), QStringLiteral("gnumeric.xls"));
    const QString csv = m_dir.filePath(QStringLiteral("gnumeric.csv"));
    // The exporter is named outright, so the form of the CSV does not hang on what ssconvert would
    // choose from the file name.
    const Run result = run(m_ssconvert, { QStringLiteral("--export-type=Gnumeric_stf:stf_csv"), xls, csv });
    QVERIFY2(result.exitCode == 0, result.err.constData());

    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(file.readAll()));
    const QList<QStringList> expected = smallTable();
    QCOMPARE(rows.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        // Goes up to the longer of the two rows, and value() gives an empty text past the end of
        // the shorter. Fields that only pad a row thus compare equal, while a stray text in an
        // additional column fails.
        for (int c = 0; c < qMax(rows.at(r).size(), expected.at(r).size()); ++c)
            QCOMPARE(rows.at(r).value(c), expected.at(r).value(c));
    }
}

void TestXlsWriter::sheetNamesExcelAccepts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "Notas"
                           << "Notas";
    QTest::newRow("beyond Latin-1") << "Relatório € ✓"
                                    << "Relatório € ✓";
    // Each of the seven forbidden characters becomes one underscore, so the length does not
    // change.
    QTest::newRow("forbidden characters") << "a/b\\c:d?e*f[g]"
                                          << "a_b_c_d_e_f_g_";
    QTest::newRow("apostrophes at the ends") << "'Notas'"
                                             << "_Notas_";
    // Excel allows 31 characters in a sheet name, so the last nine of the forty are cut.
    QTest::newRow("too long") << QString(40, u'N') << QString(31, u'N');
    QTest::newRow("empty") << ""
                           << "Plan1";
}

void TestXlsWriter::sheetNamesExcelAccepts()
{
    REQUIRE_XLRD();
    QFETCH(QString, name);
    QFETCH(QString, stored);
    XlsWriter writer(name);
    writer.setCell(0, 0, QStringLiteral("x"));
    // The adjusted name must already show in the writer, and the file read back below must carry
    // the same one.
    QCOMPARE(writer.sheetName(), stored);
    const QJsonObject book = readWithXlrd(write(writer, QStringLiteral("name.xls")), "cells");
    QCOMPARE(book.value("sheets").toArray(), QJsonArray { stored });
}

void TestXlsWriter::columnWidths()
{
    REQUIRE_XLRD();
    XlsWriter writer;
    writer.setCell(0, 0, QStringLiteral("Emitente"));
    writer.setColumnWidth(0, 40);
    writer.setColumnWidth(3, 12);
    writer.setColumnWidth(5, 1000); // more than a column takes
    writer.setColumnWidth(7, 9);
    // A width of zero takes the earlier setting back, so column 7 must be absent from the file and
    // is absent from the expected object.
    writer.setColumnWidth(7, 0); // back to the default
    QVERIFY_THROWS_EXCEPTION(Failure, writer.setColumnWidth(256, 10));
    QVERIFY_THROWS_EXCEPTION(Failure, writer.setColumnWidth(-1, 10));
    const QJsonObject book = readWithXlrd(write(writer, QStringLiteral("widths.xls")), "widths");
    // Widths are stored in 1/256 of a character: 40 becomes 10,240, and 1000 is held at 255
    // characters. Columns 3 and 5 keep their widths although they have no cells. The keys are
    // texts because JSON knows no others.
    const QJsonObject expected { { "0", 40 * 256 }, { "3", 12 * 256 }, { "5", 255 * 256 } };
    QCOMPARE(book.value("widths").toObject(), expected);
}

void TestXlsWriter::refusesCellsBeyondTheFormat_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("message"); // empty: accepted

    const QString limits = QStringLiteral("An Excel sheet holds at most 65,536 rows and 256 columns");
    QTest::newRow("last cell") << 65535 << 255 << 1 << QString();
    QTest::newRow("row 65,537") << 65536 << 0 << 1 << limits;
    QTest::newRow("column 257") << 0 << 256 << 1 << limits;
    QTest::newRow("negative row") << -1 << 0 << 1 << limits;
    QTest::newRow("negative column") << 0 << -1 << 1 << limits;
    // The position is checked even when the text is empty and there would be nothing to store.
    QTest::newRow("empty text beyond the limits") << 70000 << 0 << 0 << limits;
    QTest::newRow("longest text") << 0 << 0 << 32767 << QString();
    // The message counts from one, as Excel does: row 9 and column 2 are reported as linha 10 and
    // coluna 3.
    QTest::newRow("text too long")
        << 9 << 2 << 32768
        << QStringLiteral(
               "Uma célula da planilha Excel comporta no máximo 32.767 caracteres (linha 10, coluna 3)");
}

void TestXlsWriter::refusesCellsBeyondTheFormat()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, length);
    QFETCH(QString, message);
    XlsWriter writer;
    try {
        writer.setCell(row, column, QString(length, u'x'));
        // Reached only when setCell() accepted the cell, which is right just for the rows without
        // a message. If it throws in such a row, the handler compares the real message with an
        // empty one and fails too.
        QVERIFY2(message.isEmpty(), "no failure raised");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), message);
    }
}

void TestXlsWriter::saveReplacesTheFileWhole()
{
    const QString path = m_dir.filePath(QStringLiteral("replace-me.xls"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(200000, 'z')); // longer than the workbook: no tail of it may survive
    old.close();

    const XlsWriter writer = Sheet::fromRows(smallTable()).writer();
    writer.save(path);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Asking the writer for its bytes a second time must give the very content of the file, so the
    // output may not depend on the moment it is made.
    QCOMPARE(saved.readAll(), writer.toBytes());
    // The pattern would also match a temporary file named after the target, so this shows that
    // none was left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList({ "replace-me*" }, QDir::Files), QStringList { "replace-me.xls" });
}

void TestXlsWriter::failedSaveLeavesNoFile_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("missing folder") << "nao-existe";
    QTest::newRow("a file where the folder should be") << "arquivo.txt";
    QTest::newRow("read-only folder") << "somente-leitura";
}

void TestXlsWriter::failedSaveLeavesNoFile()
{
    QFETCH(QString, folder);
    // A folder of its own, apart from m_dir, keeps the changed permissions and any leftovers away
    // from the other tests.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    QString folderPath = base.filePath(folder);
    if (folder == "arquivo.txt") {
        // Creates an empty file under the folder's name, so the path built below has a plain file
        // as its parent. The missing folder needs no such step: it is just never made.
        QFile file(folderPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (folder == "somente-leitura") {
        QVERIFY(QDir(base.path()).mkdir(folder));
        // The owner may still list and enter the folder but not create files in it, so the check
        // for leftovers further down can read it.
        QVERIFY(QFile::setPermissions(folderPath, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Permissions do not bind every user, so an attempt to create a file decides whether this
        // folder will really refuse the save.
        QFile probe(folderPath + "/probe");
        if (probe.open(QIODevice::WriteOnly)) {
            // Folder permissions do not stop this user (root): the process file system refuses everybody.
            probe.remove();
            QFile::setPermissions(
                folderPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            folderPath = QStringLiteral("/proc");
        }
    }
    const QString path = folderPath + "/notas.xls";

    XlsWriter writer;
    writer.setCell(0, 0, QStringLiteral("não salvo"));
    // Stays empty if save() throws nothing or throws without a text, and both fail the check
    // below.
    QString message;
    try {
        writer.save(path);
    } catch (const Failure& failure) {
        message = failure.message();
    }
    QVERIFY2(!message.isEmpty(), "no failure with the system's text");
    QVERIFY(!QFileInfo::exists(path));
    // Only the read-only folder inside base can be searched for leftovers. The other two cases
    // have no folder there, and /proc has entries of its own.
    if (QFileInfo(folderPath).isDir() && folderPath.startsWith(base.path())) {
        // Hidden entries are listed as well, so a temporary file whose name starts with a point
        // would show up.
        QCOMPARE(QDir(folderPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
        QFile::setPermissions(
            folderPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// Creates a QCoreApplication without any GUI, so the tests also run on a machine with no display.
QTEST_GUILESS_MAIN(TestXlsWriter)
#include "tst_xlswriter.moc"
