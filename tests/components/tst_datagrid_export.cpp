/*
 * Exports grids to text, HTML and XLS files in temporary folders and reads the files back to
 * compare their content. Most tests build a small grid over a fixture model, call exportToFile
 * with a name whose extension may be absent or wrong, and open the file under the corrected name.
 * Text is compared whole, HTML by fragments and tag nesting, and XLS through a Python process that
 * prints the sheet as JSON. Default locale and installed texts are state shared by the whole
 * process, so they are set before the tests that depend on them.
 */
#include "tst_datagrid_fixture.h"

#include "components/ComponentTexts.h"
#include "components/DataGrid.h"
#include "components/Failure.h"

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
// Gives the same empty array for a file that cannot be opened as for an empty one, so a missing
// export shows up as a failed comparison in the caller.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A grid over a table of texts, one column per field, captions as given.
struct TextGrid
{
    // Declared before the grid, which holds a pointer to it: members are destroyed in reverse
    // order, so the grid goes first and does not outlive its model.
    FixtureModel model;
    DataGrid grid;

    TextGrid(const QStringList& captions, const QList<QVariantList>& rows)
        : model(fieldsFor(captions.size()), rows)
    {
        for (int i = 0; i < captions.size(); ++i)
            grid.addColumn(captions[i], QStringLiteral("F%1").arg(i), 100);
        grid.setModel(&model);
    }

    // Static because the constructor calls it while still initialising the model. The names F0, F1
    // and so on must match those given to addColumn, since they tie each column to its field.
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
    // The doctype does not match, as a letter or digit must follow the bracket or slash. Captures
    // are the slash, empty for an opening tag, and the name.
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z0-9]+)[^>]*>"));
    const QStringList voids { QStringLiteral("meta"), QStringLiteral("br") };
    QStringList open;
    for (const QRegularExpressionMatch& match : tag.globalMatch(html)) {
        const QString name = match.captured(2).toLower();
        if (voids.contains(name))
            continue;
        if (match.captured(1).isEmpty()) {
            // The open tags form a stack. For td, b, /td the closing tag takes b off, finds it is
            // not td and reports it; the isEmpty test comes first because takeLast needs a
            // non-empty list.
            open << name;
        } else if (open.isEmpty() || open.takeLast() != name) {
            *problem = QStringLiteral("unexpected </%1>").arg(name);
            return false;
        }
    }
    *problem = open.join(QLatin1Char(' '));
    // Whatever is still on the stack was not closed; its names become the problem text, which is
    // empty on success.
    return open.isEmpty();
}

// Returns the first interpreter that really imports xlrd, trying the system one before the one on
// the PATH, which may be a different installation without the module. An empty result means none
// was found and lets the caller skip.
QString pythonWithXlrd()
{
    for (const QString& python : { QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3")) }) {
        if (python.isEmpty() || !QFile::exists(python))
            continue;
        QProcess probe;
        probe.start(python, { QStringLiteral("-c"), QStringLiteral("import xlrd") });
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return {};
}
}

class TestDataGridExport : public QObject
{
    Q_OBJECT

private slots:
    // Numbers and dates in exportFollowsTheView are expected the Brazilian way, as 10,50 and
    // 15/01/2025, so the default locale is fixed here instead of coming from the machine.
    void initTestCase();
    // Qt Test calls this before each data row too. Some rows of unwritableTarget install a message
    // and another expects the built-in one, so no row may inherit texts from an earlier one.
    void init();

    void targetName_data();
    void targetName();
    void textLayout();
    void htmlEscapesEverything();
    void exportFollowsTheView_data();
    void exportFollowsTheView();
    void xlsReadsBack();
    void unwritableTarget_data();
    void unwritableTarget();
    void replacesExistingFile();
};

void TestDataGridExport::initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
void TestDataGridExport::init() { ComponentTexts::resetForTests(); }

void TestDataGridExport::targetName_data()
{
    QTest::addColumn<QString>("chosen");
    // The format travels as an int and is cast back to GridExportFormat in the test.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension gains one") << "/tmp/lista" << int(GridExportFormat::Html) << "/tmp/lista.html";
    QTest::newRow("another extension is replaced") << "/tmp/lista.txt" << int(GridExportFormat::Xls) << "/tmp/lista.xls";
    QTest::newRow("only the last one") << "/tmp/notas.2025.csv" << int(GridExportFormat::Text) << "/tmp/notas.2025.txt";
    // Only a dot after the last separator starts an extension; cutting at the dot of a.b would
    // give /tmp/a.txt. The next row asks the same of backslashes, whatever the platform.
    QTest::newRow("dots in folders do not count") << "/tmp/a.b/lista" << int(GridExportFormat::Text) << "/tmp/a.b/lista.txt";
    QTest::newRow("Windows separators too") << "C:\\x.y\\lista" << int(GridExportFormat::Xls) << "C:\\x.y\\lista.xls";
    // A lone final dot counts as an empty extension and is replaced, so the name does not end in
    // two dots and xls.
    QTest::newRow("a trailing dot") << "/tmp/lista." << int(GridExportFormat::Xls) << "/tmp/lista.xls";
}

void TestDataGridExport::targetName()
{
    QFETCH(QString, chosen);
    QFETCH(int, format);
    QFETCH(QString, written);
    QCOMPARE(GridExporter::targetFileName(chosen, static_cast<GridExportFormat>(format)), written);
}

void TestDataGridExport::textLayout()
{
    // Widths count characters, not UTF-8 bytes: São José is 8 characters, so the first column is
    // 10 wide. An empty string and a null value both give blanks, a line break becomes one blank,
    // and a tab stays as a single character.
    TextGrid t({ QStringLiteral("Col"), QStringLiteral("Coluna 2"), QStringLiteral("C") },
        { { QStringLiteral("x"), QStringLiteral("longer text"), QStringLiteral("1") },
            { QStringLiteral("São José"), QString(), QStringLiteral("linha1\nlinha2") },
            { QVariant(), QStringLiteral("tab\there"), QStringLiteral("22") } });
    QTemporaryDir folder;
    t.grid.exportToFile(folder.filePath(QStringLiteral("lista")), GridExportFormat::Text);
    // Each cell is padded to the longest text of its column plus two blanks, every line ends in CR LF, UTF-8.
    const QString expected = QStringLiteral("Col       Coluna 2     C              \r\n"
                                            "x         longer text  1              \r\n"
                                            "São José               linha1 linha2  \r\n"
                                            "          tab\there     22             \r\n");
    QCOMPARE(readAll(folder.filePath(QStringLiteral("lista.txt"))), expected.toUtf8());
}

void TestDataGridExport::htmlEscapesEverything()
{
    const QStringList texts { QStringLiteral("<script>alert(1)</script>"), QStringLiteral("a\"b'c&d"),
        QStringLiteral("tab\there"), QStringLiteral("linha1\nlinha2\r\nlinha3"), QStringLiteral("São José € ✓ 中文") };
    QList<QVariantList> rows;
    // The second column puts a tag in every row, so the later search for a raw one covers each of
    // them.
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
    // The br tags written for line breaks do not match this search, as it includes the closing
    // bracket.
    QVERIFY(!html.contains(QStringLiteral("<b>")));
    QVERIFY(!html.contains(QStringLiteral("<i>")));
    QVERIFY(html.contains(QStringLiteral("<th>Texto &lt;i&gt;</th>")));
    QVERIFY(html.contains(QStringLiteral("<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>")));
    QVERIFY(html.contains(QStringLiteral("<td>a&quot;b&#39;c&amp;d</td>")));
    QVERIFY(html.contains(QStringLiteral("<td>tab\there</td>")));
    // A lone LF and a CR LF pair each give one break, not two for the pair.
    QVERIFY(html.contains(QStringLiteral("<td>linha1<br>linha2<br>linha3</td>")));
    // Checked on the raw bytes, which proves the encoding of the file itself and not just the
    // decoded string.
    QVERIFY(bytes.contains(QStringLiteral("<td>São José € ✓ 中文</td>").toUtf8()));
    QString problem;
    QVERIFY2(tagsBalanced(html, &problem), qPrintable(problem));
    // Five texts give six rows with the header and ten td cells, as the captions use th.
    QCOMPARE(html.count(QStringLiteral("<tr>")), texts.size() + 1);
    QCOMPARE(html.count(QStringLiteral("<td>")), texts.size() * 2);
}

void TestDataGridExport::exportFollowsTheView_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::newRow("flat") << false;
    QTest::newRow("grouped and collapsed") << true;
}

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
    if (grouped) {
        // Columns keep the index they were added with: 2 is still Data although it was just moved
        // to the front. Expected lines are therefore in date order, with the descending names kept
        // inside each date.
        grid.groupByColumn(2);
        grid.collapseAll();
    }
    QTemporaryDir folder;
    grid.exportToFile(folder.filePath(QStringLiteral("vista")), GridExportFormat::Text);
    const QStringList lines = QString::fromUtf8(readAll(folder.filePath(QStringLiteral("vista.txt")))).split(QStringLiteral("\r\n"));
    // Group rows add no line of their own, and the grouped column is still exported. The last,
    // empty entry is what split leaves after the final CR LF.
    const QStringList expected = grouped
        ? QStringList { QStringLiteral("Data        Nome     Valor   "), QStringLiteral("15/01/2025  Banana   10,50   "),
              QStringLiteral("15/01/2025  Abacate  2,00    "), QStringLiteral("02/03/2025  cereja   100,00  "),
              QStringLiteral("02/03/2025  banana   10,50   "), QString() }
        : QStringList { QStringLiteral("Data        Nome     Valor   "), QStringLiteral("02/03/2025  cereja   100,00  "),
              QStringLiteral("15/01/2025  Banana   10,50   "), QStringLiteral("02/03/2025  banana   10,50   "),
              QStringLiteral("15/01/2025  Abacate  2,00    "), QString() };
    QCOMPARE(lines, expected);
    // The groups were opened for the export and stay open.
    QCOMPARE(grid.viewModel()->rowCount(), grouped ? 6 : 4);
}

void TestDataGridExport::xlsReadsBack()
{
    const QString python = pythonWithXlrd();
    if (python.isEmpty())
        QSKIP("python3 with xlrd not found: install the Debian package python3-xlrd");
    // Values that look like numbers must be stored as text cells: toString on a JSON number gives
    // an empty string, so a numeric 3525 would fail the comparison below.
    TextGrid t({ QStringLiteral("Chave NFE"), QStringLiteral("Valor") },
        { { QStringLiteral("3525"), QStringLiteral("1.234,50") }, { QStringLiteral("São José € ✓ 中文"), QString() },
            { QStringLiteral("<b>\"x\"</b>"), QStringLiteral("linha1\nlinha2") } });
    QTemporaryDir folder;
    t.grid.exportToFile(folder.filePath(QStringLiteral("planilha.html")), GridExportFormat::Xls);
    const QString path = folder.filePath(QStringLiteral("planilha.xls"));
    QVERIFY(QFile::exists(path));

    QProcess process;
    // json.dumps escapes everything beyond ASCII, so the accented and Chinese texts survive
    // whatever output encoding the Python process uses.
    process.start(python, { QStringLiteral("-c"),
                              QStringLiteral("import sys, json, xlrd\n"
                                             "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                             "print(json.dumps([[s.cell_value(r, c) for c in range(s.ncols)] for r in range(s.nrows)]))\n"),
                              path });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QJsonArray sheet = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    const QList<QStringList> expected { { QStringLiteral("Chave NFE"), QStringLiteral("Valor") },
        { QStringLiteral("3525"), QStringLiteral("1.234,50") }, { QStringLiteral("São José € ✓ 中文"), QString() },
        { QStringLiteral("<b>\"x\"</b>"), QStringLiteral("linha1\nlinha2") } };
    QCOMPARE(sheet.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        for (int c = 0; c < 2; ++c)
            QCOMPARE(sheet[r].toArray()[c].toString(), expected[r][c]);
    }
}

void TestDataGridExport::unwritableTarget_data()
{
    QTest::addColumn<int>("format");
    // An empty value means that nothing is installed and the built-in English message is expected.
    QTest::addColumn<QString>("installed");
    QTest::newRow("text, built-in message") << int(GridExportFormat::Text) << QString();
    // The double blank belongs to the message, which is compared exactly.
    QTest::newRow("html, installed message") << int(GridExportFormat::Html) << QStringLiteral("Não posso criar arquivo  de exportação");
    QTest::newRow("xls") << int(GridExportFormat::Xls) << QStringLiteral("Não posso criar arquivo  de exportação");
}

void TestDataGridExport::unwritableTarget()
{
    QFETCH(int, format);
    QFETCH(QString, installed);
    if (!installed.isEmpty())
        ComponentTexts::install(QStringLiteral("Grid"), QStringLiteral("Can't create the export output file"), installed);
    TextGrid t({ QStringLiteral("A") }, { { QStringLiteral("1") } });
    QTemporaryDir folder;
    // A folder that cannot be: its parent is a file.
    QFile blocker(folder.filePath(QStringLiteral("arquivo")));
    // Using a file as the parent folder makes creation fail even for a user whom permissions would
    // not stop.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = folder.filePath(QStringLiteral("arquivo/lista"));
    try {
        t.grid.exportToFile(target, static_cast<GridExportFormat>(format));
        QFAIL("the export did not fail");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), installed.isEmpty() ? QStringLiteral("Can't create the export output file") : installed);
    }
    // A failed export must leave nothing behind: the blocking file is the only entry in the
    // folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList { QStringLiteral("arquivo") });
}

void TestDataGridExport::replacesExistingFile()
{
    TextGrid t({ QStringLiteral("A") }, { { QStringLiteral("novo") } });
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lista.txt"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Much longer than the 16 bytes of the new export, so any tail left by overwriting without
    // truncating would show.
    old.write(QByteArray(1000, 'x'));
    old.close();
    t.grid.exportToFile(path, GridExportFormat::Text);
    QCOMPARE(readAll(path), QByteArray("A     \r\nnovo  \r\n"));
}

// The grids are widgets, so they need the application object this macro creates, though none is
// shown.
QTEST_MAIN(TestDataGridExport)
#include "tst_datagrid_export.moc"
