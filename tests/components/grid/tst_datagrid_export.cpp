/*
 * Checks what a DataGrid writes when it exports to text, HTML and a spreadsheet file. The tests
 * export a small grid into a temporary folder and compare the bytes, or the rows read back from
 * them, with texts written out by hand. Text and HTML are read back here with regular expressions,
 * the spreadsheet by an outside Python process, so the checks that need that reader are skipped
 * where it is absent. The expected dates and numbers rest on the Brazilian default locale, set
 * once before the first test, and installed message texts are reset before each test.
 */
#include "tst_datagrid_fixture.h"

#include "components/core/ComponentTexts.h"
#include "components/core/Failure.h"
#include "components/grid/DataGrid.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Gives an empty array when the file cannot be opened, so a missing export shows up as a failed
// comparison in the caller. An empty file looks the same.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A grid over a table of texts, one column per field, captions as given.
struct TextGrid
{
    // The model stands before the grid because members are destroyed in reverse order: the grid,
    // which is handed a pointer to the model, goes first. The model is also built first, so its
    // field names come from a static function that needs no finished object.
    FixtureModel model;
    DataGrid grid;

    TextGrid(const QStringList& captions, const QList<QVariantList>& rows)
        : model(fieldsFor(captions.size()), rows)
    {
        // Column i reads the field that fieldsFor named at the same position, so captions and row
        // values pair up by position: three captions give the fields F0, F1 and F2.
        for (int i = 0; i < captions.size(); ++i)
            grid.addColumn(captions[i], QStringLiteral("F%1").arg(i), 100);
        grid.setModel(&model);
    }

    static QStringList fieldsFor(qsizetype count)
    {
        QStringList fields;
        for (int i = 0; i < count; ++i)
            fields << QStringLiteral("F%1").arg(i);
        return fields;
    }
};

// The tags of an HTML text nest properly (void elements aside).
bool tagsBalanced(const QString& html, QString* problem)
{
    // Group 1 holds the slash of a closing tag, group 2 the name. A doctype is passed over, since
    // an exclamation mark is no letter or digit, and so is escaped text, which holds no raw angle
    // bracket.
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z0-9]+)[^>]*>"));
    const QStringList voids { QStringLiteral("meta"), QStringLiteral("br") };
    // A stack of the tags still open. For an opening b, an opening i and then a closing b, the
    // last one open is i, so the check stops there and names b as unexpected.
    QStringList open;
    for (const QRegularExpressionMatch& match : tag.globalMatch(html)) {
        const QString name = match.captured(2).toLower();
        if (voids.contains(name))
            continue;
        // The test for an empty stack comes first because takeLast must not be called on an empty
        // list; a closing tag with nothing open is an error of its own.
        if (match.captured(1).isEmpty()) {
            open << name;
        } else if (open.isEmpty() || open.takeLast() != name) {
            *problem = QStringLiteral("unexpected </%1>").arg(name);
            return false;
        }
    }
    *problem = open.join(QLatin1Char(' '));
    // Tags never closed are listed in problem, outermost first; when the nesting is right, problem
    // ends up empty.
    return open.isEmpty();
}

// Notes grouped two levels deep (newest day first, then status), filtered (no value of zero or less) and
// sorted (number, highest first); the day's group lines count their rows as the notes grid does.
struct GroupedNotesGrid
{
    FixtureModel model;
    DataGrid grid;

    // The order of the two groupings sets the levels: the day is grouped first and becomes the
    // outer level, the status the inner one. Data rows inside a status group follow the sort on
    // column 2, so the first group lists the numbers 21, 16 and 15.
    GroupedNotesGrid()
        : model({ QStringLiteral("DATA"), QStringLiteral("TIPO"), QStringLiteral("NUMERO"),
                    QStringLiteral("VALOR") },
            rows())
    {
        // Only the day column has a summary format, so day lines end in a count and status lines
        // do not. The count covers the rows that pass the filter: the newest day has five rows in
        // the table and shows 4.
        grid.addColumn(QStringLiteral("Data"), QStringLiteral("DATA"), 79)
            .setGroupSummaryFormat(QStringLiteral("Registros: 0"));
        grid.addColumn(QStringLiteral("Tipo"), QStringLiteral("TIPO"), 80);
        grid.addColumn(QStringLiteral("Numero"), QStringLiteral("NUMERO"), 49);
        grid.addColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 75);
        grid.setModel(&model);
        grid.setFilter(FilterNode::condition(QStringLiteral("VALOR"), FilterOperator::Greater, { 0.0 }));
        grid.sortByColumn(2, Qt::DescendingOrder);
        grid.groupByColumn(0);
        grid.setGroupOrder(0, Qt::DescendingOrder);
        grid.groupByColumn(1);
    }

    static QList<QVariantList> rows()
    {
        // Of these nine rows the filter keeps seven: number 12 has the value 0 and number 9 the
        // value -2. The seven fall under three days and five pairs of day and status, which gives
        // the 8 group lines and, with the data rows, the 15 view lines that the tests count. One
        // status holds angle brackets, an ampersand and a non-ASCII letter to try the escaping.
        const QString aprovada = QStringLiteral("APROVADA");
        const QString cancelada = QStringLiteral("CANCELADA");
        return {
            { QDate(2025, 3, 2), aprovada, 15, 100.0 },
            { QDate(2025, 1, 15), aprovada, 3, 10.5 },
            { QDate(2025, 3, 2), cancelada, 12, 0.0 },
            { QDate(2025, 3, 2), aprovada, 21, 7.25 },
            { QDate(2025, 1, 15), QStringLiteral("DENEGADA <São & Cia>"), 4, 1.0 },
            { QDate(2025, 3, 2), cancelada, 18, 50.0 },
            { QDate(2025, 1, 15), aprovada, 9, -2.0 },
            { QDate(2025, 3, 2), aprovada, 16, 3.0 },
            { QDate(2024, 12, 31), cancelada, 1, 0.5 },
        };
    }

    // Header, group lines and data rows in view order, each as its non-empty texts.
    static QList<QStringList> expectedRows()
    {
        const auto row
            = [](const QString& data, const QString& tipo, const QString& numero, const QString& valor) {
                  return QStringList { data, tipo, numero, valor };
              };
        // One list serves all three formats, so it holds no indent, padding or markup; the
        // functions that read the files back strip those. Values stand as the grid shows them:
        // 7.25 as 7,25 and 2 March 2025 as 02/03/2025.
        return {
            { QStringLiteral("Data"), QStringLiteral("Tipo"), QStringLiteral("Numero"),
                QStringLiteral("Valor") },
            { QStringLiteral("Data : 02/03/2025 (Registros: 4)") },
            { QStringLiteral("Tipo : APROVADA") },
            row(QStringLiteral("02/03/2025"), QStringLiteral("APROVADA"), QStringLiteral("21"),
                QStringLiteral("7,25")),
            row(QStringLiteral("02/03/2025"), QStringLiteral("APROVADA"), QStringLiteral("16"),
                QStringLiteral("3,00")),
            row(QStringLiteral("02/03/2025"), QStringLiteral("APROVADA"), QStringLiteral("15"),
                QStringLiteral("100,00")),
            { QStringLiteral("Tipo : CANCELADA") },
            row(QStringLiteral("02/03/2025"), QStringLiteral("CANCELADA"), QStringLiteral("18"),
                QStringLiteral("50,00")),
            { QStringLiteral("Data : 15/01/2025 (Registros: 2)") },
            { QStringLiteral("Tipo : APROVADA") },
            row(QStringLiteral("15/01/2025"), QStringLiteral("APROVADA"), QStringLiteral("3"),
                QStringLiteral("10,50")),
            { QStringLiteral("Tipo : DENEGADA <São & Cia>") },
            row(QStringLiteral("15/01/2025"), QStringLiteral("DENEGADA <São & Cia>"), QStringLiteral("4"),
                QStringLiteral("1,00")),
            { QStringLiteral("Data : 31/12/2024 (Registros: 1)") },
            { QStringLiteral("Tipo : CANCELADA") },
            row(QStringLiteral("31/12/2024"), QStringLiteral("CANCELADA"), QStringLiteral("1"),
                QStringLiteral("0,50")),
        };
    }
};

// Gives the path of a Python 3 that can import xlrd, or an empty text if neither candidate can.
// The system interpreter comes before the one on the search path, as it is the one a Debian
// package serves.
QString pythonWithXlrd()
{
    for (const QString& python :
        { QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3")) }) {
        if (python.isEmpty() || !QFile::exists(python))
            continue;
        QProcess probe;
        probe.start(python, { QStringLiteral("-c"), QStringLiteral("import xlrd") });
        // The import is really run, and exit code 0 means it worked. A process that does not
        // start, or does not end within 30 seconds, counts as a miss and the loop goes on to the
        // next candidate.
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0)
            return python;
    }
    return {};
}

// The rows of an exported sheet as xlrd reads them, each as its non-empty texts; none (and xlrd's complaint
// logged) when xlrd cannot read it.
QList<QStringList> xlsRows(const QString& python, const QString& path)
{
    // The path is passed as an argument and not put into the script, so blanks or quotes in it
    // need no escaping; after -c the first extra argument is sys.argv[1]. By default json.dumps
    // writes non-ASCII characters as escapes, so the encoding of the pipe does not matter.
    QProcess process;
    process.start(python,
        { QStringLiteral("-c"),
            QStringLiteral("import sys, json, xlrd\n"
                           "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                           "print(json.dumps([[v for v in s.row_values(r) if v != ''] "
                           "for r in range(s.nrows)]))\n"),
            path });
    // Two minutes leave room for a sheet of 65,536 rows, the largest one the tests read. A failure
    // gives an empty list, which no caller expects, so the test fails with the reader's own
    // message in the log.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning("xlrd: %s", process.readAllStandardError().constData());
        return {};
    }
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(process.readAllStandardOutput()).array()) {
        QStringList cells;
        // For a JSON number toString gives an empty text, so a cell stored as a number would not
        // compare equal: the export has to write 21 and 7,25 as text cells.
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

// Turns the escapes of a cell back into plain text. The ampersand must come last: a cell that
// really shows the characters &lt; is stored with its ampersand escaped, and turning that back
// first would let the later step read it as a bracket.
QString htmlUnescaped(QString text)
{
    text.replace(QLatin1String("<br>"), QLatin1String("\n"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// The rows of an exported text or HTML file, each as its non-empty texts (a text line's cells are what its
// runs of two or more blanks separate).
QList<QStringList> fileRows(GridExportFormat format, const QByteArray& bytes)
{
    const QString content = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    if (format == GridExportFormat::Text) {
        // Cells are padded to at least two blanks past their text, so a run of two or more parts
        // them, while the single blanks in "Data : 15/01/2025" stay inside. A text with two blanks
        // in a row would be cut in two, so the rows read this way have none.
        static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
        // Splitting a file that ends in CR LF leaves an empty text as the last part, and takeLast
        // removes it. If that part is not empty, the whole result is dropped so that the caller's
        // comparison fails.
        QStringList lines = content.split(QStringLiteral("\r\n"));
        if (lines.takeLast() != QString())
            return {}; // the last line lacks its CR LF
        // Trimming takes off both the indent of inner group lines and the padding at the end of a
        // line.
        for (const QString& line : std::as_const(lines))
            rows << line.trimmed().split(gap, Qt::SkipEmptyParts);
        return rows;
    }
    // The lazy match stops at the first closing tag, so each row is taken alone. The dot does not
    // match a line break, so a row must be written on one line. The attribute part lets group
    // rows, which carry a class, match like plain ones.
    static const QRegularExpression tableRow(QStringLiteral("<tr[^>]*>(.*?)</tr>"));
    // This pattern would also take a thead tag, but it is run only on what stands inside one table
    // row.
    static const QRegularExpression cell(QStringLiteral("<t[hd][^>]*>(.*?)</t[hd]>"));
    for (const QRegularExpressionMatch& r : tableRow.globalMatch(content)) {
        QStringList cells;
        for (const QRegularExpressionMatch& c : cell.globalMatch(r.captured(1))) {
            // Empty cells are dropped, as in xlsRows. The text is unescaped only after the tags
            // have been matched, since brackets turned back earlier would look like tags.
            if (!c.captured(1).isEmpty())
                cells << htmlUnescaped(c.captured(1));
        }
        rows << cells;
    }
    return rows;
}
}

// Qt Test runs the private slots in the order of their declaration, so a test must be declared
// here to run. A slot with _data at the end of its name fills the table for the test of that name,
// which then runs once per row, with init before each run.
class TestDataGridExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void targetName_data();
    void targetName();
    void textLayout();
    void htmlEscapesEverything();
    void exportFollowsTheView_data();
    void exportFollowsTheView();
    void xlsReadsBack();
    void groupLinesInViewOrder_data();
    void groupLinesInViewOrder();
    void groupLinesInText();
    void groupLinesInHtml();
    void xlsRowLimitCountsGroupLines_data();
    void xlsRowLimitCountsGroupLines();
    void unwritableTarget_data();
    void unwritableTarget();
    void replacesExistingFile();
};

// Setting the locale in code keeps the results apart from the machine's own settings: 10,50 and
// 15/01/2025 are expected everywhere.
void TestDataGridExport::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}
// The message that unwritableTarget installs would otherwise stay in place for the next data row
// and the tests after it.
void TestDataGridExport::init()
{
    ComponentTexts::resetForTests();
}

// Each row gives the name a user chose, the format, and the name the export must write to. The
// format travels as an int and is cast back in targetName.
void TestDataGridExport::targetName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension gains one")
        << "/tmp/lista" << int(GridExportFormat::Html) << "/tmp/lista.html";
    QTest::newRow("another extension is replaced")
        << "/tmp/lista.txt" << int(GridExportFormat::Xls) << "/tmp/lista.xls";
    QTest::newRow("only the last one")
        << "/tmp/notas.2025.csv" << int(GridExportFormat::Text) << "/tmp/notas.2025.txt";
    QTest::newRow("dots in folders do not count")
        << "/tmp/a.b/lista" << int(GridExportFormat::Text) << "/tmp/a.b/lista.txt";
    // The last dot is in the folder name and a backslash follows it. If only the slash counted as
    // a separator, everything from that dot on would pass for an extension and the result would be
    // C:\x.xls.
    QTest::newRow("Windows separators too")
        << "C:\\x.y\\lista" << int(GridExportFormat::Xls) << "C:\\x.y\\lista.xls";
    // The extension here is empty, and its dot is used again rather than doubled.
    QTest::newRow("a trailing dot") << "/tmp/lista." << int(GridExportFormat::Xls) << "/tmp/lista.xls";
}

void TestDataGridExport::targetName()
{
    QFETCH(QString, chosen);
    QFETCH(int, format);
    QFETCH(QString, written);
    QCOMPARE(GridExporter::targetFileName(chosen, static_cast<GridExportFormat>(format)), written);
}

// The longest texts of the columns have 8, 11 and 13 characters (São José, longer text, linha1
// linha2), so with two blanks the columns are 10, 13 and 15 wide. The padding counts characters
// and not UTF-8 bytes, and a tab counts as one.
void TestDataGridExport::textLayout()
{
    TextGrid t({ QStringLiteral("Col"), QStringLiteral("Coluna 2"), QStringLiteral("C") },
        { { QStringLiteral("x"), QStringLiteral("longer text"), QStringLiteral("1") },
            { QStringLiteral("São José"), QString(), QStringLiteral("linha1\nlinha2") },
            { QVariant(), QStringLiteral("tab\there"), QStringLiteral("22") } });
    QTemporaryDir folder;
    // The chosen name has no extension, so the file read back is lista.txt. A line break inside a
    // cell becomes one blank, since it would split the line, a tab is kept, and a null value
    // leaves only padding.
    t.grid.exportToFile(folder.filePath(QStringLiteral("lista")), GridExportFormat::Text);
    // Each cell is padded to the longest text of its column plus two blanks, every line ends in CR LF, UTF-8.
    const QString expected = QStringLiteral("Col       Coluna 2     C              \r\n"
                                            "x         longer text  1              \r\n"
                                            "São José               linha1 linha2  \r\n"
                                            "          tab\there     22             \r\n");
    QCOMPARE(readAll(folder.filePath(QStringLiteral("lista.txt"))), expected.toUtf8());
}

// Puts markup into captions and cells, then checks that the escaped form is there and that the raw
// form is nowhere on the page. The second part binds the frame of the page too: it may hold no
// script tag and no bare b or i tag.
void TestDataGridExport::htmlEscapesEverything()
{
    const QStringList texts { QStringLiteral("<script>alert(1)</script>"), QStringLiteral("a\"b'c&d"),
        QStringLiteral("tab\there"), QStringLiteral("linha1\nlinha2\r\nlinha3"),
        QStringLiteral("São José € ✓ 中文") };
    QList<QVariantList> rows;
    for (const QString& text : texts)
        rows << QVariantList { text, QStringLiteral("<b>") };
    TextGrid t({ QStringLiteral("Texto <i>"), QStringLiteral("Outro") }, rows);
    QTemporaryDir folder;
    t.grid.exportToFile(folder.filePath(QStringLiteral("lista.txt")), GridExportFormat::Html);
    const QByteArray bytes = readAll(folder.filePath(QStringLiteral("lista.html")));
    const QString html = QString::fromUtf8(bytes);

    QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QVERIFY(!html.contains(QStringLiteral("<script")));
    QVERIFY(!html.contains(QStringLiteral("<b>")));
    QVERIFY(!html.contains(QStringLiteral("<i>")));
    QVERIFY(html.contains(QStringLiteral("<th>Texto &lt;i&gt;</th>")));
    QVERIFY(html.contains(QStringLiteral("<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>")));
    QVERIFY(html.contains(QStringLiteral("<td>a&quot;b&#39;c&amp;d</td>")));
    QVERIFY(html.contains(QStringLiteral("<td>tab\there</td>")));
    // LF and CR LF both give a single br; a CR left behind would break this match.
    QVERIFY(html.contains(QStringLiteral("<td>linha1<br>linha2<br>linha3</td>")));
    QVERIFY(bytes.contains(QStringLiteral("<td>São José € ✓ 中文</td>").toUtf8()));
    QString problem;
    QVERIFY2(tagsBalanced(html, &problem), qPrintable(problem));
    // Five texts and the header make 6 rows, and two columns make 10 data cells. The header cells
    // use th and so are not in the second count.
    QCOMPARE(html.count(QStringLiteral("<tr>")), texts.size() + 1);
    QCOMPARE(html.count(QStringLiteral("<td>")), texts.size() * 2);
}

void TestDataGridExport::exportFollowsTheView_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::newRow("flat") << false;
    QTest::newRow("grouped and collapsed") << true;
}

// The file must show what the view shows. Recibo is hidden and so is missing, Data was moved and
// comes first, and the names run downwards: cereja, Banana, banana, Abacate. When grouped, the
// same order holds inside each day.
void TestDataGridExport::exportFollowsTheView()
{
    QFETCH(bool, grouped);
    FixtureModel model(FixtureModel::standardFields(), FixtureModel::standardRows());
    DataGrid grid;
    grid.addColumn(QStringLiteral("Nome"), QStringLiteral("NOME"), 100);
    grid.addColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 100);
    grid.addColumn(QStringLiteral("Data"), QStringLiteral("DATA"), 100);
    grid.addColumn(QStringLiteral("Recibo"), QStringLiteral("RECIBO"), 100);
    grid.setModel(&model);
    // The user's arrangement: a filter, a sort, a hidden column, a moved column (and a grouping, closed).
    grid.setFilter(FilterNode::condition(QStringLiteral("VALOR"), FilterOperator::Greater, { 0.0 }));
    grid.sortByColumn(0, Qt::DescendingOrder);
    grid.setColumnVisible(3, false);
    grid.moveColumn(2, 0);
    // Column numbers are those of the addColumn calls and do not change when a column moves: after
    // moveColumn(2, 0) the date column is still number 2.
    if (grouped) {
        grid.groupByColumn(2);
        grid.collapseAll();
    }
    QTemporaryDir folder;
    grid.exportToFile(folder.filePath(QStringLiteral("vista")), GridExportFormat::Text);
    const QStringList lines = QString::fromUtf8(readAll(folder.filePath(QStringLiteral("vista.txt"))))
                                  .split(QStringLiteral("\r\n"));
    // The empty text at the end is what follows the last CR LF. The two day lines stand without
    // padding and do not widen the first column, which stays at 12.
    const QStringList expected = grouped ? QStringList { QStringLiteral("Data        Nome     Valor   "),
        QStringLiteral("Data : 15/01/2025"), QStringLiteral("15/01/2025  Banana   10,50   "),
        QStringLiteral("15/01/2025  Abacate  2,00    "), QStringLiteral("Data : 02/03/2025"),
        QStringLiteral("02/03/2025  cereja   100,00  "), QStringLiteral("02/03/2025  banana   10,50   "),
        QString() }
                                         : QStringList { QStringLiteral("Data        Nome     Valor   "),
                                               QStringLiteral("02/03/2025  cereja   100,00  "),
                                               QStringLiteral("15/01/2025  Banana   10,50   "),
                                               QStringLiteral("02/03/2025  banana   10,50   "),
                                               QStringLiteral("15/01/2025  Abacate  2,00    "), QString() };
    QCOMPARE(lines, expected);
    // The groups were opened for the export and stay open.
    QCOMPARE(grid.viewModel()->rowCount(), grouped ? 6 : 4);
}

// Reads every cell by its position, empty ones included, so a value in the wrong column is
// noticed; xlsRows would hide that by dropping empty texts. Texts that look like numbers or markup
// must come back as they were typed.
void TestDataGridExport::xlsReadsBack()
{
    const QString python = pythonWithXlrd();
    if (python.isEmpty())
        QSKIP("python3 with xlrd not found: install the Debian package python3-xlrd");
    TextGrid t({ QStringLiteral("Chave NFE"), QStringLiteral("Valor") },
        { { QStringLiteral("3525"), QStringLiteral("1.234,50") },
            { QStringLiteral("São José € ✓ 中文"), QString() },
            { QStringLiteral("<b>\"x\"</b>"), QStringLiteral("linha1\nlinha2") } });
    QTemporaryDir folder;
    // The chosen name ends in .html, but the format decides, so the file is planilha.xls.
    t.grid.exportToFile(folder.filePath(QStringLiteral("planilha.html")), GridExportFormat::Xls);
    const QString path = folder.filePath(QStringLiteral("planilha.xls"));
    QVERIFY(QFile::exists(path));

    QProcess process;
    process.start(python,
        { QStringLiteral("-c"),
            QStringLiteral("import sys, json, xlrd\n"
                           "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                           "print(json.dumps([[s.cell_value(r, c) for c in range(s.ncols)] for r in "
                           "range(s.nrows)]))\n"),
            path });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QJsonArray sheet = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    const QList<QStringList> expected { { QStringLiteral("Chave NFE"), QStringLiteral("Valor") },
        { QStringLiteral("3525"), QStringLiteral("1.234,50") },
        { QStringLiteral("São José € ✓ 中文"), QString() },
        { QStringLiteral("<b>\"x\"</b>"), QStringLiteral("linha1\nlinha2") } };
    // The loop below goes only over the expected rows, so without this check extra rows at the end
    // of the sheet would pass.
    QCOMPARE(sheet.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        for (int c = 0; c < 2; ++c)
            QCOMPARE(sheet[r].toArray()[c].toString(), expected[r][c]);
    }
}

void TestDataGridExport::groupLinesInViewOrder_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("collapsed");
    QTest::newRow("text, groups open") << int(GridExportFormat::Text) << false;
    QTest::newRow("text, groups closed") << int(GridExportFormat::Text) << true;
    QTest::newRow("html, groups open") << int(GridExportFormat::Html) << false;
    QTest::newRow("html, groups closed") << int(GridExportFormat::Html) << true;
    QTest::newRow("xls, groups open") << int(GridExportFormat::Xls) << false;
    QTest::newRow("xls, groups closed") << int(GridExportFormat::Xls) << true;
}

// Whichever groups are open before the export, all three formats must give the same rows in the
// same order, so six runs share one expected list.
void TestDataGridExport::groupLinesInViewOrder()
{
    QFETCH(int, format);
    QFETCH(bool, collapsed);
    const auto exportFormat = static_cast<GridExportFormat>(format);
    QString python;
    // Python is looked for only when the format needs it, so text and HTML are tested without it,
    // and the skip ends only the current data row.
    if (exportFormat == GridExportFormat::Xls) {
        python = pythonWithXlrd();
        if (python.isEmpty())
            QSKIP("python3 with xlrd not found: install the Debian package python3-xlrd");
    }
    GroupedNotesGrid t;
    if (collapsed) {
        // Every group closed but the first day (whose status groups stay closed): no data row may go missing.
        t.grid.collapseAll();
        t.grid.viewModel()->setExpandedAtLine(0, true);
    } else {
        t.grid.expandAll();
    }
    QTemporaryDir folder;
    t.grid.exportToFile(folder.filePath(QStringLiteral("notas")), exportFormat);
    const QString path = folder.filePath(QStringLiteral("notas.") + GridExporter::extension(exportFormat));
    const QList<QStringList> rows = exportFormat == GridExportFormat::Xls
        ? xlsRows(python, path)
        : fileRows(exportFormat, readAll(path));
    QCOMPARE(rows, GroupedNotesGrid::expectedRows());
    // The groups were opened for the export and stay open: 8 group lines and 7 data rows.
    QCOMPARE(t.grid.viewModel()->rowCount(), 15);
}

// The status with the angle brackets has 20 characters and sets its column to 22. A day line has
// 32, yet the first column stays at 12, which is a date of 10 plus two blanks.
void TestDataGridExport::groupLinesInText()
{
    GroupedNotesGrid t;
    t.grid.collapseAll();
    QTemporaryDir folder;
    t.grid.exportToFile(folder.filePath(QStringLiteral("notas")), GridExportFormat::Text);
    // Group lines stand alone, indented by level and left out of the column widths; data rows keep the
    // columns.
    const QString expected = QStringLiteral("Data        Tipo                  Numero  Valor   \r\n"
                                            "Data : 02/03/2025 (Registros: 4)\r\n"
                                            "  Tipo : APROVADA\r\n"
                                            "02/03/2025  APROVADA              21      7,25    \r\n"
                                            "02/03/2025  APROVADA              16      3,00    \r\n"
                                            "02/03/2025  APROVADA              15      100,00  \r\n"
                                            "  Tipo : CANCELADA\r\n"
                                            "02/03/2025  CANCELADA             18      50,00   \r\n"
                                            "Data : 15/01/2025 (Registros: 2)\r\n"
                                            "  Tipo : APROVADA\r\n"
                                            "15/01/2025  APROVADA              3       10,50   \r\n"
                                            "  Tipo : DENEGADA <São & Cia>\r\n"
                                            "15/01/2025  DENEGADA <São & Cia>  4       1,00    \r\n"
                                            "Data : 31/12/2024 (Registros: 1)\r\n"
                                            "  Tipo : CANCELADA\r\n"
                                            "31/12/2024  CANCELADA             1       0,50    \r\n");
    QCOMPARE(readAll(folder.filePath(QStringLiteral("notas.txt"))), expected.toUtf8());
}

// The groups are left as they are after grouping, with no call to open or close them. A group row
// has one cell across all four columns; inner levels add a left padding in the cell's style, the
// outer level has none.
void TestDataGridExport::groupLinesInHtml()
{
    GroupedNotesGrid t;
    QTemporaryDir folder;
    t.grid.exportToFile(folder.filePath(QStringLiteral("notas")), GridExportFormat::Html);
    const QString html = QString::fromUtf8(readAll(folder.filePath(QStringLiteral("notas.html"))));
    QString problem;
    QVERIFY2(tagsBalanced(html, &problem), qPrintable(problem));
    QVERIFY(html.contains(QStringLiteral(
        "<tr class=\"group\"><td colspan=\"4\">Data : 02/03/2025 (Registros: 4)</td></tr>\r\n"
        "<tr class=\"group\"><td colspan=\"4\" style=\"padding-left: 22px\">Tipo : APROVADA</td></tr>\r\n"
        "<tr><td>02/03/2025</td><td>APROVADA</td><td>21</td><td>7,25</td></tr>\r\n")));
    QVERIFY(html.contains(QStringLiteral(
        "<td colspan=\"4\" style=\"padding-left: 22px\">Tipo : DENEGADA &lt;São &amp; Cia&gt;</td>")));
    QVERIFY(!html.contains(QStringLiteral("<São")));
    // Three day lines and five status lines carry the class. Their cells have a colspan, so the
    // bare td tag counts data cells alone: 7 rows of 4.
    QCOMPARE(html.count(QStringLiteral("<tr class=\"group\">")), 8);
    QCOMPARE(html.count(QStringLiteral("<td>")), 7 * 4);
    QVERIFY(html.contains(QStringLiteral("tr.group td {")));

    // Without groups the page has no trace of them.
    t.grid.ungroupColumn(1);
    t.grid.ungroupColumn(0);
    t.grid.exportToFile(folder.filePath(QStringLiteral("plana")), GridExportFormat::Html);
    const QString flat = QString::fromUtf8(readAll(folder.filePath(QStringLiteral("plana.html"))));
    // The word may not appear even in the style block, so the rule for group rows must be written
    // only when there are group lines. The filter is still on, which is why 7 rows remain below.
    QVERIFY(!flat.contains(QStringLiteral("group")));
    QVERIFY(!flat.contains(QStringLiteral("colspan")));
    QCOMPARE(flat.count(QStringLiteral("<td>")), 7 * 4);
}

void TestDataGridExport::xlsRowLimitCountsGroupLines_data()
{
    // Under the header row, sheet rows for data rows and for group lines; the sheet holds 65,536 rows.
    QTest::addColumn<int>("dataRows");
    QTest::addColumn<int>("groupLines");
    QTest::addColumn<bool>("fits");
    // The header takes one row: 1 + 65,535 fills the sheet exactly, and so does 1 + 65,533 + 2. A
    // third group line makes 65,537 and must be refused.
    QTest::newRow("data rows fill the sheet") << 65535 << 0 << true;
    QTest::newRow("data rows and group lines fill it") << 65533 << 2 << true;
    QTest::newRow("a group line too many") << 65533 << 3 << false;
    QTest::newRow("group lines push full data over") << 65535 << 1 << false;
}

// The lines go straight to GridExporter::write, without a grid, so the numbers of group lines and
// data rows can be set freely.
void TestDataGridExport::xlsRowLimitCountsGroupLines()
{
    QFETCH(int, dataRows);
    QFETCH(int, groupLines);
    QFETCH(bool, fits);
    // The group lines first, then the data rows, the last one marked so the reader can find it.
    QList<GridExportLine> lines;
    for (int g = 0; g < groupLines; ++g)
        lines << GridExportLine::group(g, QStringLiteral("Grupo %1").arg(g));
    for (int r = 0; r < dataRows; ++r)
        lines << GridExportLine::dataRow(
            { r + 1 == dataRows ? QStringLiteral("última") : QStringLiteral("x") });
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("limite.xls"));
    if (!fits) {
        // QFAIL ends the test if write returns, so passing takes a thrown Failure. The number is
        // expected with an English thousands comma, although the default locale would write a
        // point.
        try {
            GridExporter::write(path, GridExportFormat::Xls, { QStringLiteral("A") }, lines);
            QFAIL("the export did not fail");
        } catch (const Failure& failure) {
            QVERIFY2(
                failure.message().contains(QStringLiteral("65,536 rows")), qPrintable(failure.message()));
        }
        // A refused export must leave nothing behind in the folder, not even a file begun and
        // given up.
        QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        return;
    }
    // Written before Python is looked for, so a wrong refusal at the limit is noticed even where
    // the sheet cannot be read back.
    GridExporter::write(path, GridExportFormat::Xls, { QStringLiteral("A") }, lines);
    const QString python = pythonWithXlrd();
    if (python.isEmpty())
        QSKIP("python3 with xlrd not found: install the Debian package python3-xlrd");
    const QList<QStringList> rows = xlsRows(python, path);
    QCOMPARE(rows.size(), 65536);
    QCOMPARE(rows.first(), QStringList { QStringLiteral("A") });
    // Sheet row 0 is the header, so group line g stands in row g + 1 and the last one in row
    // groupLines: with two of them, rows[2] is "Grupo 1".
    if (groupLines > 0)
        QCOMPARE(rows[groupLines], QStringList { QStringLiteral("Grupo %1").arg(groupLines - 1) });
    // The mark in the last sheet row shows that no data row was cut off or moved.
    QCOMPARE(rows.last(), QStringList { QStringLiteral("última") });
}

// An empty text in the second column means that nothing is installed and the built-in English
// message is expected; otherwise the installed text must come back word for word.
void TestDataGridExport::unwritableTarget_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("installed");
    QTest::newRow("text, built-in message") << int(GridExportFormat::Text) << QString();
    QTest::newRow("html, installed message")
        << int(GridExportFormat::Html) << QStringLiteral("Não posso criar arquivo  de exportação");
    QTest::newRow("xls") << int(GridExportFormat::Xls)
                         << QStringLiteral("Não posso criar arquivo  de exportação");
}

void TestDataGridExport::unwritableTarget()
{
    QFETCH(int, format);
    QFETCH(QString, installed);
    if (!installed.isEmpty())
        ComponentTexts::install(
            QStringLiteral("Grid"), QStringLiteral("Can't create the export output file"), installed);
    TextGrid t({ QStringLiteral("A") }, { { QStringLiteral("1") } });
    QTemporaryDir folder;
    // A folder that cannot be: its parent is a file.
    QFile blocker(folder.filePath(QStringLiteral("arquivo")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent is an ordinary file, so nothing below it can be opened by any user. Taking away
    // write permission would not stop a run as root.
    const QString target = folder.filePath(QStringLiteral("arquivo/lista"));
    try {
        t.grid.exportToFile(target, static_cast<GridExportFormat>(format));
        QFAIL("the export did not fail");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(),
            installed.isEmpty() ? QStringLiteral("Can't create the export output file") : installed);
    }
    // Only the blocking file may be left, which rules out a temporary file forgotten by the failed
    // export.
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList { QStringLiteral("arquivo") });
}

// The old file has 1000 bytes and the new content 16, so an export that wrote over the start
// without cutting the rest would leave old bytes at the end.
void TestDataGridExport::replacesExistingFile()
{
    TextGrid t({ QStringLiteral("A") }, { { QStringLiteral("novo") } });
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lista.txt"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(1000, 'x'));
    old.close();
    t.grid.exportToFile(path, GridExportFormat::Text);
    QCOMPARE(readAll(path), QByteArray("A     \r\nnovo  \r\n"));
}

// QTEST_MAIN supplies main with the application object that widgets need. The class is declared in
// a .cpp file, so the code moc makes for it has to be included here, after the class.
QTEST_MAIN(TestDataGridExport)
#include "tst_datagrid_export.moc"
