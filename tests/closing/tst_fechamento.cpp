// The month closing's window against the real portal database, logged in as the fixture's accountant: what
// it offers at first, the company filter and the mark buttons, its refusals, a closing of the fixture's
// companies into the grid and the workbook, a second closing with nothing new, a cancel while it runs, the
// saved and printed summary, and the walk through its controls by keyboard.
#include "ClosingFixture.h"
#include "closing/MonthClosingSummaryModel.h"
#include "closing/TfrmFechamento.h"
#include "components/core/Clock.h"
#include "components/grid/DataGrid.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"
#include "components/report/ReportEngine.h"
#include "components/report/ReportPreview.h"
#include "components/report/ReportProgressDialog.h"
#include "components/widgets/DirectoryEdit.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Tdm.h"
#include "presentation/FontFaces.h"
#include "presentation/PortugueseComponentTexts.h"
#include "support/FolderTree.h"
#include "support/ServerRelay.h"
#include "support/TestDatabase.h"
#include "support/WidgetByName.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace ClosingFixture;

namespace {

// A file that cannot be opened reads as empty, so a missing XML file or workbook shows up as a
// failed comparison with its expected bytes.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The control a focused widget belongs to: the grid's rows and header, the folder field's text box.
QString controlOf(QWidget* widget, const QWidget* window)
{
    static const QStringList controls { "edtMes", "edtPasta", "edtFiltroEmpresas", "lstEmpresas",
        "btnMarcarTodas", "btnDesmarcarTodas", "chkXml", "chkZip", "chkDanfe", "chkNumeracao", "chkRecebidas",
        "btnIniciar", "btnCancelar", "grdResumo", "rbExcel", "rbHtml", "rbTexto", "btnSalvar",
        "btnImprimir" };
    // Climbs from the focused widget through its parents to the first listed name, stopping short
    // of the window. An unlisted widget gives "?" and its class name, so a failed comparison tells
    // what took the focus instead.
    for (QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        if (controls.contains(w->objectName()))
            return w->objectName();
    }
    return widget ? QStringLiteral("?") + widget->metaObject()->className() : QStringLiteral("(nenhum)");
}

}

// Each test drives a window of its own over a freshly filled database and an empty target folder.
// Message boxes and print previews are caught by handlers into lists, and the tests read results
// from the grid's model, the labels and the files. Work that must happen during a closing is put
// on a timer beforehand, since start() comes back only when the closing has ended.
class TestFechamento : public QObject
{
    Q_OBJECT

private:
    // Filled by the handler set in initTestCase() and emptied before each test. Tests check its
    // size, so one that expects boxes at two stages must clear it in between, as savedList() does.
    QList<MessageBox::Shown> m_boxes;
    std::unique_ptr<TfrmFechamento> m_window;
    std::unique_ptr<QTemporaryDir> m_target;
    QStringList m_printedTexts;

    QString target() const { return m_target->path(); }

    // The key is what stands before the first " - " of the row's text: "11.111.111/0001-91 -
    // Padaria São José" gives "11.111.111/0001-91". The hyphen within the CNPJ has no spaces
    // around it and does not split.
    QStringList shownKeys() const
    {
        QStringList keys;
        for (int row = 0; row < widgetByName<QListWidget>(m_window.get(), "lstEmpresas")->count(); ++row) {
            if (!widgetByName<QListWidget>(m_window.get(), "lstEmpresas")->item(row)->isHidden())
                keys << widgetByName<QListWidget>(m_window.get(), "lstEmpresas")
                            ->item(row)
                            ->text()
                            .section(QStringLiteral(" - "), 0, 0);
        }
        return keys;
    }

    // Asks the window what it would close instead of reading the list's rows, so companies hidden
    // by the filter are counted as well.
    QStringList checkedKeys() const
    {
        QStringList keys;
        for (const MonthClosingRun::Company& company : m_window->checkedCompanies())
            keys << company.key;
        return keys;
    }

    // A cell of the summary by the company's key and the column's field name.
    QString cell(const QString& key, const char* field) const
    {
        // Column 0 holds the company's key. A company without a row gives "(sem linha)", which
        // keeps it apart from a row whose cell is empty, as the cells of an option left off are.
        const MonthClosingSummaryModel* model = m_window->summaryModel();
        const int column = int(MonthClosingSummary::fieldNames().indexOf(QLatin1String(field)));
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == key)
                return model->index(row, column).data().toString();
        }
        return QStringLiteral("(sem linha)");
    }

    // One text per company in row order, so a test can compare a whole column with a list of equal
    // values without knowing how the companies are ordered.
    QStringList column(const char* field) const
    {
        const MonthClosingSummaryModel* model = m_window->summaryModel();
        const int index = int(MonthClosingSummary::fieldNames().indexOf(QLatin1String(field)));
        QStringList cells;
        for (int row = 0; row < model->rowCount(); ++row)
            cells << model->index(row, index).data().toString();
        return cells;
    }

    // The fields of the shown columns whose caption (beside its filter button and a sort arrow) or some text
    // (within the cell's margins, in the odd and the even rows' fonts) the grid must cut.
    QStringList cutColumns() const
    {
        const DataGrid* grid = widgetByName<DataGrid>(m_window.get(), "grdResumo");
        const QFontMetrics header = grid->headerView()->fontMetrics();
        const QList<QFontMetrics> rows { QFontMetrics(FontFaces::verdana(11)),
            QFontMetrics(grid->view()->font()) };
        QStringList cut;
        // The grid's column number serves as the header section, the model's column and the place
        // in fieldNames() alike, so the three must keep the same order for the names returned to
        // be right.
        for (const int column : grid->visibleColumns()) {
            const int width = grid->headerView()->sectionSize(column);
            // The caption has 36 pixels less than the section, a cell's text 6 less: a section 100
            // wide holds a caption of up to 64 and texts of up to 94. Every row is measured in
            // both fonts, and one text too wide is enough to report the column.
            bool whole = header.horizontalAdvance(const_cast<DataGrid*>(grid)->column(column).caption())
                <= width - 4 - 20 - 12;
            for (int row = 0; row < m_window->summaryModel()->rowCount(); ++row) {
                const QString text = m_window->summaryModel()->index(row, column).data().toString();
                for (const QFontMetrics& font : rows)
                    whole = whole && font.horizontalAdvance(text) <= width - 6;
            }
            if (!whole)
                cut << MonthClosingSummary::fieldNames().at(column);
        }
        return cut;
    }

    // The whole closing runs inside this click, so the summary and the files can be checked as
    // soon as it returns. The closing handles events while it runs, which is how timers set before
    // the call get to act in the middle of it.
    void start()
    {
        widgetByName<DirectoryEdit>(m_window.get(), "edtPasta")->setText(target());
        QTest::mouseClick(widgetByName<QPushButton>(m_window.get(), "btnIniciar"), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The month before "today" is the fixture's.
        Clock::setFixedForTests(QDateTime(QDate(2026, 2, 10), QTime(9, 0)));
        Settings::setCurrent(TestDatabase::appSettings());
        dm = new Tdm(this);
        // As the main window leaves them: the grid and the progress window speak Portuguese.
        dm->componentTextsInstaller = &PortugueseComponentTexts::install;
        dm->SetCxGridFilterDialogString();
        // With the handler in place a warning is recorded and the test goes on, with nobody needed
        // to dismiss it.
        MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box; });
        // Keeps every text item of every band and page, so a test can look for a text without
        // regard to where it is printed. Each preview replaces the texts of the one before.
        ReportEngine::setPreviewHandler([this](ReportPreview& preview) {
            m_printedTexts.clear();
            for (const ReportPage& page : preview.document().pages) {
                for (const ReportPlacedBand& band : page.bands) {
                    for (const ReportItem& item : band.items) {
                        if (item.kind == ReportItem::Kind::Text)
                            m_printedTexts << item.text;
                    }
                }
            }
        });
    }

    void cleanupTestCase()
    {
        // Both handlers capture this object, so they are taken off before it is destroyed. The
        // invalid date and time takes the place of the fixed one.
        ReportEngine::setPreviewHandler({});
        MessageBox::setHandler({});
        Clock::setFixedForTests(QDateTime());
    }

    void init()
    {
        TestDatabase::resetPortal();
        TestDatabase::exec(insertSql(linkedCompanies(), notes()));
        // The data module's connection is closed after the database has been refilled, so no test
        // goes on with the session of the one before. The linked companies are then opened again,
        // because the window below is built from qryEmpresa.
        dm->ConectaSite->close();
        dm->openLinkedCompanies(login);
        m_boxes.clear();
        m_printedTexts.clear();
        FileDialog::clearAnswers();
        m_target = std::make_unique<QTemporaryDir>();
        QVERIFY(m_target->isValid());
        m_window = std::make_unique<TfrmFechamento>(
            dm->ConectaSite->params(), MonthClosingRun::companiesOf(*dm->qryEmpresa));
        // The unique_ptr owns the window. Were it also to delete itself on closing, the tests that
        // close it would leave the pointer dangling and cleanup() would free it a second time.
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The window goes first, while its target folder still exists. Destroying it must also
        // leave the global frmFechamento null, or later code would take a dead window for an open
        // one.
        m_window.reset();
        QCOMPARE(frmFechamento, nullptr);
        m_target.reset();
    }

    void opening()
    {
        QCOMPARE(m_window->objectName(), QStringLiteral("frmFechamento"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Fechamento do Mês"));
        // The month offered is the one before the fixed clock's: on 10 February 2026 that is
        // 01/2026.
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "edtMes")->text(), QStringLiteral("01/2026"));
        QCOMPARE(m_window->month(), month);
        QVERIFY(widgetByName<DirectoryEdit>(m_window.get(), "edtPasta")->text().isEmpty());

        QStringList all;
        for (const Company& company : linkedCompanies())
            all << company.cnpj;
        // Only the shown keys are sorted, so the rows may stand in any order on screen, but the
        // fixture must list its companies by ascending CNPJ for the two lists to match.
        QStringList listed = shownKeys();
        listed.sort();
        QCOMPARE(listed, all);
        QCOMPARE(checkedKeys().size(), 4);
        QCOMPARE(
            widgetByName<QLabel>(m_window.get(), "lblMarcadas")->text(), QStringLiteral("4 de 4 marcadas"));
        QVERIFY(widgetByName<QListWidget>(m_window.get(), "lstEmpresas")
                    ->findItems(QStringLiteral("11.111.111/0001-91 - Padaria São José"), Qt::MatchExactly)
                    .size()
            == 1);

        QVERIFY(widgetByName<QCheckBox>(m_window.get(), "chkXml")->isChecked());
        // The XML files are no choice: the box is ticked and disabled, which is also why the Tab
        // walk in keyboardOnly() does not stop at it.
        QVERIFY(!widgetByName<QCheckBox>(m_window.get(), "chkXml")->isEnabled());
        QVERIFY(!widgetByName<QCheckBox>(m_window.get(), "chkZip")->isChecked());
        QVERIFY(!widgetByName<QCheckBox>(m_window.get(), "chkDanfe")->isChecked());
        QVERIFY(!widgetByName<QCheckBox>(m_window.get(), "chkNumeracao")->isChecked());
        QCOMPARE(widgetByName<QCheckBox>(m_window.get(), "chkXml")->text(),
            QStringLiteral("Arquivos XML autorizados"));
        QCOMPARE(widgetByName<QCheckBox>(m_window.get(), "chkZip")->text(),
            QStringLiteral("Um arquivo ZIP por empresa"));
        QCOMPARE(widgetByName<QCheckBox>(m_window.get(), "chkDanfe")->text(),
            QStringLiteral("Um PDF por empresa com o DANFE das notas autorizadas"));
        QCOMPARE(widgetByName<QCheckBox>(m_window.get(), "chkNumeracao")->text(),
            QStringLiteral("Verificar a numeração"));
        QCOMPARE(widgetByName<QPushButton>(m_window.get(), "btnMarcarTodas")->text(),
            QStringLiteral("Marcar Todas"));
        QCOMPARE(widgetByName<QPushButton>(m_window.get(), "btnDesmarcarTodas")->text(),
            QStringLiteral("Desmarcar Todas"));
        QCOMPARE(widgetByName<QPushButton>(m_window.get(), "btnIniciar")->text(), QStringLiteral("Iniciar"));
        QCOMPARE(
            widgetByName<QPushButton>(m_window.get(), "btnCancelar")->text(), QStringLiteral("Cancelar"));
        QCOMPARE(widgetByName<DataGrid>(m_window.get(), "grdResumo")->columnCount(),
            int(MonthClosingSummary::fieldNames().size()));
        QCOMPARE(widgetByName<DataGrid>(m_window.get(), "grdResumo")->column(1).caption(),
            QStringLiteral("Empresa"));
        for (const QString& field : MonthClosingSummary::fieldNames())
            QVERIFY2(widgetByName<DataGrid>(m_window.get(), "grdResumo")->columnOfField(field) >= 0,
                qPrintable(field));
        QCOMPARE(m_window->summaryModel()->rowCount(), 0);

        // Every label names the control it stands by, and every control can be told apart by a screen
        // reader.
        const QMap<QString, QString> buddies { { "lblMes", "edtMes" }, { "lblPasta", "edtPasta" },
            { "lblEmpresas", "lstEmpresas" }, { "lblFiltro", "edtFiltroEmpresas" },
            { "lblResumo", "grdResumo" } };
        for (auto it = buddies.cbegin(); it != buddies.cend(); ++it) {
            auto* label = m_window->findChild<QLabel*>(it.key());
            QVERIFY2(label && label->buddy(), qPrintable(it.key()));
            QCOMPARE(label->buddy()->objectName(), it.value());
        }
        QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("lblEmpresas"))->text(),
            QStringLiteral("&Empresas Vinculadas:"));
        // Collects the accessible names met so far, so that an empty name fails as well as one
        // used twice. For the folder, the inner text box is asked, not the DirectoryEdit around
        // it.
        QSet<QString> names;
        for (QWidget* control :
            std::initializer_list<QWidget*> { widgetByName<QLineEdit>(m_window.get(), "edtMes"),
                widgetByName<DirectoryEdit>(m_window.get(), "edtPasta")->lineEdit(),
                widgetByName<QLineEdit>(m_window.get(), "edtFiltroEmpresas"),
                widgetByName<QListWidget>(m_window.get(), "lstEmpresas"),
                widgetByName<QPushButton>(m_window.get(), "btnMarcarTodas"),
                widgetByName<QPushButton>(m_window.get(), "btnDesmarcarTodas"),
                widgetByName<QCheckBox>(m_window.get(), "chkXml"),
                widgetByName<QCheckBox>(m_window.get(), "chkZip"),
                widgetByName<QCheckBox>(m_window.get(), "chkDanfe"),
                widgetByName<QCheckBox>(m_window.get(), "chkNumeracao"),
                widgetByName<QPushButton>(m_window.get(), "btnIniciar"),
                widgetByName<QPushButton>(m_window.get(), "btnCancelar"),
                widgetByName<DataGrid>(m_window.get(), "grdResumo"),
                widgetByName<QRadioButton>(m_window.get(), "rbExcel"),
                widgetByName<QRadioButton>(m_window.get(), "rbHtml"),
                widgetByName<QRadioButton>(m_window.get(), "rbTexto"),
                widgetByName<QPushButton>(m_window.get(), "btnSalvar"),
                widgetByName<QPushButton>(m_window.get(), "btnImprimir") }) {
            const QString name = QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), qPrintable(control->objectName()));
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
        }
    }

    // Opened as the main window opens it: the data module's linked companies, and freed once closed.
    void executeFreesItself()
    {
        // The window from init() is freed first, so that frmFechamento can only mean the one that
        // execute() opens.
        m_window.reset();
        int listed = -1;
        // Set before execute(), which does not return until the window is closed; the timer fires
        // inside it, counts the companies and closes the window. If it never got to the count,
        // listed would stay at -1 and fail the comparison.
        QTimer::singleShot(0, [&listed] {
            QVERIFY(frmFechamento);
            listed = widgetByName<QListWidget>(frmFechamento, "lstEmpresas")->count();
            widgetByName<QPushButton>(frmFechamento, "btnCancelar")->click();
        });
        TfrmFechamento::execute();
        QCOMPARE(listed, 4);
        QCOMPARE(frmFechamento, nullptr);
    }

    // A company linked twice to the login (two accounts under one login, both linked to it) is offered
    // once, and closed once, into its one folder.
    void companyLinkedTwice()
    {
        TestDatabase::exec(
            QStringLiteral("insert into PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, "
                           "SITUACAO) values (2, '%1', 'segredo', 'Contador', 'ATIVO');\n"
                           "insert into VINCULO (id_contador, CNP_EMPRESA) values (2, '%2')")
                .arg(login, padaria().cnpj));
        dm->openLinkedCompanies(login);
        // The query has a row per link, four from the fixture and one from the second account, so
        // the repeated company is still in it; merging the rows is left to companiesOf() and the
        // window, which must list four.
        QCOMPARE(dm->qryEmpresa->recordCount(), 5);
        m_window = std::make_unique<TfrmFechamento>(
            dm->ConectaSite->params(), MonthClosingRun::companiesOf(*dm->qryEmpresa));
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(widgetByName<QListWidget>(m_window.get(), "lstEmpresas")->count(), 4);
        QCOMPARE(
            widgetByName<QLabel>(m_window.get(), "lblMarcadas")->text(), QStringLiteral("4 de 4 marcadas"));
        start();
        QCOMPARE(m_window->summaryModel()->rowCount(), 4);
        // Cuts each path down to its first part, so a company's many files count as one folder.
        // The workbook lies directly in the target and keeps its full name. A second folder for
        // the company linked twice would show up as an extra entry.
        QStringList folders;
        for (const QString& path : FolderTree::of(target()))
            folders << path.section(QLatin1Char('/'), 0, 0);
        folders.removeDuplicates();
        folders.sort();
        QStringList expected { QStringLiteral("Fechamento-012026.xls") };
        for (const Company& company : linkedCompanies())
            expected << company.folder;
        expected.sort();
        QCOMPARE(folders, expected);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        const QString a = padaria().cnpj;
        const QString b = loja().cnpj;
        const QString c = mercadoC().cnpj;
        const QString d = mercadoD().cnpj;
        // The filter looks in the name without regard to case or accents and in the CNPJ with or
        // without its punctuation, and drops blanks around the text. The expected keys are in
        // ascending order because filter() sorts what it finds.
        QTest::newRow("nada") << "" << QStringList { a, b, c, d };
        QTest::newRow("parte do nome") << "padaria" << QStringList { a };
        QTest::newRow("sem acentos") << "SAO JOSE" << QStringList { a };
        QTest::newRow("com acentos") << "preço" << QStringList { c, d };
        QTest::newRow("CNPJ com pontuação") << "22.222.222" << QStringList { b };
        QTest::newRow("CNPJ só dígitos") << "33333333000191" << QStringList { c };
        QTest::newRow("brancos em volta") << "  mercado " << QStringList { c, d };
        QTest::newRow("nenhuma") << "farmácia" << QStringList {};
    }

    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        widgetByName<QLineEdit>(m_window.get(), "edtFiltroEmpresas")
            ->setText(filter); // keyClicks types Latin-1 alone
        QStringList listed = shownKeys();
        listed.sort();
        // Hiding rows must not touch the check marks: even the filter that shows no company leaves
        // all four checked, so all four would still be closed.
        QCOMPARE(listed, shown);
        // Hidden or not, every company stays checked.
        QCOMPARE(checkedKeys().size(), 4);
        widgetByName<QLineEdit>(m_window.get(), "edtFiltroEmpresas")->clear();
        QCOMPARE(shownKeys().size(), 4);
    }

    // The buttons act on the companies shown; what is checked is what runs, shown or not.
    void markAndUnmark()
    {
        QTest::mouseClick(widgetByName<QPushButton>(m_window.get(), "btnDesmarcarTodas"), Qt::LeftButton);
        QVERIFY(checkedKeys().isEmpty());
        QCOMPARE(
            widgetByName<QLabel>(m_window.get(), "lblMarcadas")->text(), QStringLiteral("0 de 4 marcadas"));

        // With nothing checked, the filter leaves the two markets on screen and "Marcar Todas"
        // checks just those, giving 2 of 4. The label adds the number shown while a filter is on;
        // once it is cleared, the same two are still checked and the button reaches all four.
        QTest::keyClicks(
            widgetByName<QLineEdit>(m_window.get(), "edtFiltroEmpresas"), QStringLiteral("mercado"));
        QTest::mouseClick(widgetByName<QPushButton>(m_window.get(), "btnMarcarTodas"), Qt::LeftButton);
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblMarcadas")->text(),
            QStringLiteral("2 de 4 marcadas (2 mostradas)"));
        widgetByName<QLineEdit>(m_window.get(), "edtFiltroEmpresas")->clear();
        QStringList checked = checkedKeys();
        checked.sort();
        QCOMPARE(checked, QStringList({ mercadoC().cnpj, mercadoD().cnpj }));

        QTest::mouseClick(widgetByName<QPushButton>(m_window.get(), "btnMarcarTodas"), Qt::LeftButton);
        QCOMPARE(checkedKeys().size(), 4);
        QCOMPARE(
            widgetByName<QLabel>(m_window.get(), "lblMarcadas")->text(), QStringLiteral("4 de 4 marcadas"));

        // The space bar on the current company, as the keyboard marks and unmarks.
        widgetByName<QListWidget>(m_window.get(), "lstEmpresas")->setFocus();
        widgetByName<QListWidget>(m_window.get(), "lstEmpresas")->setCurrentRow(0);
        QTest::keyClick(widgetByName<QListWidget>(m_window.get(), "lstEmpresas"), Qt::Key_Space);
        QCOMPARE(checkedKeys().size(), 3);
        QCOMPARE(
            widgetByName<QLabel>(m_window.get(), "lblMarcadas")->text(), QStringLiteral("3 de 4 marcadas"));
        QTest::keyClick(widgetByName<QListWidget>(m_window.get(), "lstEmpresas"), Qt::Key_Space);
        QCOMPARE(checkedKeys().size(), 4);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("typedMonth");
        // Two words stand for folders that are known only when the test runs: "ok" for the test's
        // target and "missing" for one that does not exist. Any other text is typed as it is, so
        // the empty one means no folder.
        QTest::addColumn<QString>("folder"); // "ok": the test's target
        QTest::addColumn<bool>("noneChecked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        QTest::newRow("mês em branco") << ""
                                       << "ok" << false << "Informe um mês válido, no formato mm/aaaa."
                                       << "edtMes";
        QTest::newRow("mês 13") << "13/2025"
                                << "ok" << false << "Informe um mês válido, no formato mm/aaaa."
                                << "edtMes";
        QTest::newRow("mês incompleto") << "1/2026"
                                        << "ok" << false << "Informe um mês válido, no formato mm/aaaa."
                                        << "edtMes";
        QTest::newRow("ano antigo") << "01/1999"
                                    << "ok" << false << "Informe um mês válido, no formato mm/aaaa."
                                    << "edtMes";
        // The fixed clock stands in February 2026, so March is the first month refused for not
        // having begun. By the message's own words the current month, 02/2026, is still accepted.
        QTest::newRow("mês futuro")
            << "03/2026"
            << "ok" << false
            << "O mês 03/2026 ainda não começou: informe o mês atual ou um mês anterior a ele."
            << "edtMes";
        QTest::newRow("sem pasta") << "01/2026"
                                   << "" << false << "Informe a pasta de destino."
                                   << "edtPasta";
        QTest::newRow("pasta inexistente") << "01/2026"
                                           << "missing" << false << "A pasta de destino \"%1\" não existe."
                                           << "edtPasta";
        QTest::newRow("nenhuma empresa") << "01/2026"
                                         << "ok" << true << "Marque ao menos uma empresa para o fechamento."
                                         << "lstEmpresas";
    }

    void refused()
    {
        QFETCH(QString, typedMonth);
        QFETCH(QString, folder);
        QFETCH(bool, noneChecked);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        // The last checks ask which widget has the focus, and Qt gives the focus to a widget only
        // in the active window.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        widgetByName<QLineEdit>(m_window.get(), "edtMes")->clear();
        // Typed key by key, not set as text, so the month passes through the same handling in the
        // field as a user's typing and "1/2026" really is left incomplete.
        QTest::keyClicks(widgetByName<QLineEdit>(m_window.get(), "edtMes"), typedMonth);
        const QString missing = target() + QStringLiteral("/não existe");
        widgetByName<DirectoryEdit>(m_window.get(), "edtPasta")
            ->setText(folder == QLatin1String("ok")      ? target()
                    : folder == QLatin1String("missing") ? missing
                                                         : folder);
        if (noneChecked)
            widgetByName<QPushButton>(m_window.get(), "btnDesmarcarTodas")->click();
        QTest::mouseClick(widgetByName<QPushButton>(m_window.get(), "btnIniciar"), Qt::LeftButton);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Warning);
        // Only the text for the missing folder has a place for the path. The others are compared
        // as they stand, since arg() on a text without a marker only gives a warning from Qt.
        QCOMPARE(m_boxes[0].text, text.contains(QLatin1String("%1")) ? text.arg(missing) : text);
        QCOMPARE(controlOf(QApplication::focusWidget(), m_window.get()), focus);
        // A refusal comes before any work: no folder and no workbook on disk, and no line in the
        // grid.
        QCOMPARE(FolderTree::of(target()), QStringList());
        QCOMPARE(m_window->summaryModel()->rowCount(), 0);
    }

    // Every checked company closed with every option: the grid's lines, the status line, the workbook and
    // the files beside it; the progress window while it runs, the window's controls at rest.
    void closing()
    {
        widgetByName<QCheckBox>(m_window.get(), "chkZip")->setChecked(true);
        widgetByName<QCheckBox>(m_window.get(), "chkDanfe")->setChecked(true);
        widgetByName<QCheckBox>(m_window.get(), "chkNumeracao")->setChecked(true);
        QString progressLine;
        bool progressShown = false;
        bool inputsAtRest = true;
        // Fires while start() below is running. The three variables begin with values that fail
        // the checks after the closing, so a timer that never ran is noticed. A QVERIFY failing in
        // here leaves only the lambda, not the test.
        QTimer::singleShot(0, [&] {
            auto* progress = m_window->findChild<ReportProgressDialog*>();
            QVERIFY(progress);
            progressShown = progress->isVisible();
            progressLine = progress->findChild<QLabel*>(QStringLiteral("progressLabel"))->text();
            // True if either the start button or the list can still be used, so the check further
            // down demands that both are disabled while the closing runs.
            inputsAtRest = widgetByName<QPushButton>(m_window.get(), "btnIniciar")->isEnabled()
                || widgetByName<QListWidget>(m_window.get(), "lstEmpresas")->isEnabled();
            QVERIFY(m_window->running());
            QVERIFY(widgetByName<QPushButton>(m_window.get(), "btnCancelar")->isEnabled());
        });
        start();
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QVERIFY(progressShown);
        QVERIFY(!inputsAtRest);
        // The counts may be singular or plural, because the progress line is read at whatever note
        // the closing has reached: both "1 arquivo XML gravado" and "2 arquivos XML gravados"
        // match.
        QVERIFY2(QRegularExpression(QStringLiteral("^Empresa 1 de 4: .+ – \\d+ arquivos? XML gravados? – "))
                     .match(progressLine)
                     .hasMatch(),
            qPrintable(progressLine));
        QVERIFY(!m_window->running());
        QVERIFY(widgetByName<QPushButton>(m_window.get(), "btnIniciar")->isEnabled());
        // Once the closing has ended the progress window may be gone or merely hidden; either will
        // do.
        QVERIFY(!m_window->findChild<ReportProgressDialog*>()
            || !m_window->findChild<ReportProgressDialog*>()->isVisible());

        QCOMPARE(m_window->summaryModel()->rowCount(), 4);
        QCOMPARE(widgetByName<DataGrid>(m_window.get(), "grdResumo")->viewDataRowCount(), 4);
        QCOMPARE(column("SITUACAO"), QStringList(4, QStringLiteral("Concluída")));
        QCOMPARE(cell(padaria().cnpj, "EMPRESA"), padaria().name);
        // Authorised and cancelled notes are counted apart, 3 and 1. The total is written the
        // Brazilian way, 1.345,06 for 1345.06, which depends on the locale set in initTestCase().
        QCOMPARE(cell(padaria().cnpj, "AUTORIZADAS"), QStringLiteral("3"));
        QCOMPARE(cell(padaria().cnpj, "CANCELADAS"), QStringLiteral("1"));
        QCOMPARE(cell(padaria().cnpj, "VALOR_TOTAL"), QStringLiteral("1.345,06"));
        QCOMPARE(cell(padaria().cnpj, "SEM_XML"), QStringLiteral("1"));
        QCOMPARE(cell(padaria().cnpj, "FALTANTES"), QStringLiteral("1"));
        QCOMPARE(cell(padaria().cnpj, "ZIP"), QStringLiteral("Gravado"));
        QVERIFY(!cell(padaria().cnpj, "DANFE").isEmpty());
        QCOMPARE(cell(loja().cnpj, "GRAVADOS"), QStringLiteral("3"));
        for (const char* field : { "ZIP", "DANFE", "FALTANTES" })
            QVERIFY2(widgetByName<DataGrid>(m_window.get(), "grdResumo")
                         ->isColumnVisible(
                             widgetByName<DataGrid>(m_window.get(), "grdResumo")->columnOfField(field)),
                field);
        // Shown after the closing, the narrow ones show whole however many columns share the width.
        const QStringList cut = cutColumns();
        for (const char* field : { "ZIP", "FALTANTES", "GRAVADOS" })
            QVERIFY2(!cut.contains(QLatin1String(field)), qPrintable(cut.join(QLatin1Char(' '))));

        const QString workbook = target() + QStringLiteral("/Fechamento-012026.xls");
        QVERIFY(readAll(workbook).startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
        // The seven files are XML files alone: the ZIP and the DANFE were made in the same closing
        // but are not counted. The path is shown with the platform's own separators, hence the
        // conversion.
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblSituacao")->text(),
            QStringLiteral("Fechamento de 01/2026: 4 empresas, 7 arquivos XML gravados, 0 já estavam em dia. "
                           "Resumo salvo em %1.")
                .arg(QDir::toNativeSeparators(workbook)));
        // Every expected file must match byte for byte. Files beyond the expected ones go
        // unnoticed here; onlyCheckedCompanies() and cancel() look through the folder for those.
        const QMap<QString, QByteArray> files = expectedFiles(linkedCompanies(), notes());
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QVERIFY2(readAll(target() + QLatin1Char('/') + it.key()) == it.value(), qPrintable(it.key()));
        QVERIFY(QFile::exists(target() + QLatin1Char('/') + padaria().folder + QLatin1Char('/')
            + padaria().folder + QStringLiteral("-012026.zip")));
    }

    // Only what is checked is closed, and without the options nothing but the XML files is made.
    void onlyCheckedCompanies()
    {
        // The row's text begins with the CNPJ, so the search finds the company without its name.
        // Only its mark is changed, as a user would do it.
        widgetByName<QListWidget>(m_window.get(), "lstEmpresas")
            ->findItems(loja().cnpj, Qt::MatchStartsWith)
            .value(0)
            ->setCheckState(Qt::Unchecked);
        start();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(m_window->summaryModel()->rowCount(), 3);
        QCOMPARE(cell(loja().cnpj, "SITUACAO"), QStringLiteral("(sem linha)"));
        // With an option left off, its cells are empty in every line and its column is hidden. The
        // cells are checked too, since a hidden column could still carry values into the workbook.
        QCOMPARE(column("ZIP"), QStringList(3, QString()));
        QCOMPARE(column("DANFE"), QStringList(3, QString()));
        QCOMPARE(column("FALTANTES"), QStringList(3, QString()));
        for (const char* field : { "ZIP", "DANFE", "FALTANTES" })
            QVERIFY2(!widgetByName<DataGrid>(m_window.get(), "grdResumo")
                          ->isColumnVisible(
                              widgetByName<DataGrid>(m_window.get(), "grdResumo")->columnOfField(field)),
                field);
        for (const QString& path : FolderTree::of(target())) {
            QVERIFY2(!path.startsWith(loja().folder), qPrintable(path));
            QVERIFY2(
                path.endsWith(QLatin1String("-Nfe.xml")) || path == QLatin1String("Fechamento-012026.xls"),
                qPrintable(path));
        }
    }

    // The same month again writes nothing, and the window says so.
    void secondClosingSaysNothingNew()
    {
        widgetByName<QCheckBox>(m_window.get(), "chkZip")->setChecked(true);
        start();
        // The paths are taken after the first closing and compared after the second, so a file
        // added, renamed or left over by the repetition is noticed.
        const QStringList first = FolderTree::of(target());
        start();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(FolderTree::of(target()), first);
        QCOMPARE(column("SITUACAO"), QStringList(4, QStringLiteral("Concluída: nada novo")));
        QCOMPARE(column("ZIP"), QStringList(4, QStringLiteral("Sem alteração")));
        // Only the beginning is compared, since the status line may go on after these words. The
        // seven files counted as written in a first closing are now counted as up to date.
        QVERIFY2(
            widgetByName<QLabel>(m_window.get(), "lblSituacao")
                ->text()
                .startsWith(QStringLiteral(
                    "Fechamento de 01/2026: 4 empresas, nada novo: nenhum arquivo XML gravado, 7 já estavam "
                    "em dia.")),
            qPrintable(widgetByName<QLabel>(m_window.get(), "lblSituacao")->text()));
    }

    // The main window watches the account on the data module's session every half minute, also while a
    // closing lets the window breathe between its notes: the closing reads on a session of its own.
    void dataModuleSessionStaysFree()
    {
        QStringList watched;
        QTimer watch;
        // An interval of 0 makes the timer fire whenever events are handled, so the query is run
        // at every pause the closing makes, far more often than the main window would.
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&watched] {
            // An exception must not pass through Qt's event loop, so a failure is caught and its
            // text stored in place of the count. The comparison at the end then shows what the
            // database said.
            try {
                dm->QryManut->close();
                dm->QryManut->setCommandText(QStringLiteral("select count(*) from PORTAL_CONTADOR"));
                dm->QryManut->open();
                watched << dm->QryManut->cell(0, 0).toString();
            } catch (const std::exception& failure) {
                watched << QString::fromUtf8(failure.what());
            }
        });
        watch.start();
        start();
        watch.stop();
        QVERIFY(watched.size() > 4); // between the notes of every company
        // The fixture has one accountant, so every reading must be "1". A single busy or broken
        // session would put another text in the list.
        QCOMPARE(watched, QStringList(watched.size(), QStringLiteral("1")));
        QCOMPARE(column("SITUACAO"), QStringList(4, QStringLiteral("Concluída")));
    }

    // A company that cannot be closed and a workbook that cannot be saved: the others are closed all the
    // same, and one box says what went wrong.
    void failuresSaySo()
    {
        QFile blocker(target() + QLatin1Char('/') + loja().folder); // a file where the folder must go
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A directory that bears the workbook's name makes saving it fail, while the companies'
        // own folders can still be written.
        QVERIFY(QDir(target()).mkdir(QStringLiteral("Fechamento-012026.xls")));
        start();
        QVERIFY2(cell(loja().cnpj, "SITUACAO").startsWith(QStringLiteral("Falha: ")),
            qPrintable(cell(loja().cnpj, "SITUACAO")));
        QCOMPARE(column("SITUACAO").count(QStringLiteral("Concluída")), 3);
        // Two separate failures, a company and the workbook, must come in one box, the first
        // pointing to the Situação column and the second following after a blank line. Only the
        // start is compared, because the reason comes after it.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Warning);
        QVERIFY2(m_boxes[0].text.startsWith(QStringLiteral(
                     "Uma empresa não pôde ser fechada: o motivo está na coluna Situação do resumo.\r\r"
                     "O resumo não pôde ser salvo como planilha: ")),
            qPrintable(m_boxes[0].text));
        QVERIFY2(widgetByName<QLabel>(m_window.get(), "lblSituacao")
                     ->text()
                     .endsWith(QStringLiteral("1 empresa com falha.")),
            qPrintable(widgetByName<QLabel>(m_window.get(), "lblSituacao")->text()));
    }

    void cancel_data()
    {
        QTest::addColumn<QString>("how");
        // Three ways to stop the closing, which must all end alike. The third asks the window
        // itself to close: during a closing that only cancels, and the window stays open.
        QTest::newRow("Cancelar da janela de progresso") << "progresso";
        QTest::newRow("Cancelar da janela") << "janela";
        QTest::newRow("fechar a janela") << "fechar";
    }

    // Stopped at the first note: that company is listed as cancelled, the others as not run, the window
    // stays open, and every file left is whole.
    void cancel()
    {
        QFETCH(QString, how);
        widgetByName<QCheckBox>(m_window.get(), "chkZip")->setChecked(true);
        // Acts at the first chance the closing gives to events, so one company is cut short and
        // the remaining three have not begun, which makes the 1 and 3 counted below.
        QTimer::singleShot(0, [&] {
            if (how == QLatin1String("progresso"))
                QTest::mouseClick(
                    m_window->findChild<ReportProgressDialog*>()->cancelButton(), Qt::LeftButton);
            else if (how == QLatin1String("janela"))
                widgetByName<QPushButton>(m_window.get(), "btnCancelar")->click();
            else
                m_window->close();
        });
        start();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->running());
        QStringList states = column("SITUACAO");
        QCOMPARE(states.count(
                     QStringLiteral("Cancelada (números parciais: só as notas lidas até o cancelamento)")),
            1);
        QCOMPARE(states.count(QStringLiteral("Não processada")), 3);
        QVERIFY2(widgetByName<QLabel>(m_window.get(), "lblSituacao")
                     ->text()
                     .contains(QStringLiteral("Cancelado: ficaram só os arquivos completos")),
            qPrintable(widgetByName<QLabel>(m_window.get(), "lblSituacao")->text()));
        const QMap<QString, QByteArray> files = expectedFiles(linkedCompanies(), notes());
        // The workbook is written even after a cancel, and entries ending in a slash are folders,
        // so both are passed over. Any other path must be an expected XML file with its full
        // content, which rules out a half-written ZIP.
        for (const QString& path : FolderTree::of(target())) {
            if (path == QLatin1String("Fechamento-012026.xls") || path.endsWith(QLatin1Char('/')))
                continue;
            QVERIFY2(files.contains(path), qPrintable(path)); // no archive, no temporary file
            QCOMPARE(readAll(target() + QLatin1Char('/') + path), files.value(path));
        }

        // The window is itself again: the next closing runs to the end, and closing it closes it.
        start();
        QCOMPARE(column("SITUACAO").count(QStringLiteral("Concluída")), 4);
        // At rest the same button closes the window, while during a closing it cancels, as the
        // "janela" case above shows.
        widgetByName<QPushButton>(m_window.get(), "btnCancelar")->click();
        QVERIFY(!m_window->isVisible());
    }

    // A month of big documents over a slow line, as from a distant portal: "Cancelar" clicked on the progress
    // window while the files are written takes effect at once, after the file being written, however much
    // of the month is still on its way; the company's line says it was cancelled and counts only what was
    // written.
    void cancelWhileAMonthArrives()
    {
        // The sizes give the time the test needs: 120 notes of 150,000 bytes make 18,000,000
        // bytes, six seconds at the relay's 3,000,000 a second. A change to either number or to
        // the pace changes how much is still on its way at the click.
        constexpr int bigNotes = 120;
        constexpr int noteBytes = 150000;
        TestDatabase::exec(bigNotesSql(padaria(), bigNotes, noteBytes));
        ConnectionParams params = TestDatabase::appParams();
        ServerRelay line;
        line.setPace(3000000); // the month takes six seconds to arrive
        QVERIFY(line.start(params.port));
        // The window's connection is led through the relay by its port. The socket is cleared so
        // that the database client cannot take a local socket and go round the slow line.
        params.port = line.port();
        params.socket.clear();
        m_window = std::make_unique<TfrmFechamento>(
            params, QList<MonthClosingRun::Company> { { padaria().cnpj, padaria().name } });
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        const QString monthFolder
            = target() + QLatin1Char('/') + padaria().folder + QStringLiteral("/012026");
        // Counts files straight in the month's folder. Before the folder exists the listing is
        // empty and gives 0, so it can be asked from the start.
        const auto filesWritten
            = [&monthFolder] { return int(QDir(monthFolder).entryList(QDir::Files).size()); };
        int filesWhenClicked = -1;
        QElapsedTimer sinceClick;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            // Waits for three files and then clicks once. The count is stored before the click, so
            // if the timer fires again while the click is handled or the closing winds up, it
            // returns here.
            if (filesWhenClicked >= 0 || filesWritten() < 3)
                return;
            filesWhenClicked = filesWritten();
            sinceClick.start();
            QTest::mouseClick(m_window->findChild<ReportProgressDialog*>()->cancelButton(), Qt::LeftButton);
        });
        watch.start();
        start();
        // The time from the click until start() came back, that is, until the closing had really
        // stopped. The timer was never started if no click took place, and -1 then fails the check
        // below.
        const qint64 stoppedAfterMs = sinceClick.isValid() ? sinceClick.elapsed() : -1;
        watch.stop();

        QVERIFY(filesWhenClicked >= 3);
        QVERIFY2(stoppedAfterMs >= 0 && stoppedAfterMs < 1000, qPrintable(QString::number(stoppedAfterMs)));
        // Less than half of the month, 9,000,000 bytes, may have come through. A cancel that first
        // read the rest of the result would stop the writing but pull in all 18,000,000.
        QVERIFY2(line.bytesToProgram() < qint64(bigNotes) * noteBytes / 2,
            qPrintable(QString::number(line.bytesToProgram())));
        const int written = filesWritten();
        // The file being written at the click may still be finished, so one more than was counted
        // then is allowed, and none may be missing.
        QVERIFY2(written >= filesWhenClicked && written <= filesWhenClicked + 1,
            qPrintable(
                QStringLiteral("%1 arquivos ao clicar, %2 no fim").arg(filesWhenClicked).arg(written)));
        QCOMPARE(cell(padaria().cnpj, "SITUACAO"),
            QStringLiteral("Cancelada (números parciais: só as notas lidas até o cancelamento)"));
        QCOMPARE(cell(padaria().cnpj, "GRAVADOS"), QString::number(written));
        // Its first note of the month, then the big ones: every note read was written.
        QCOMPARE(cell(padaria().cnpj, "AUTORIZADAS"), QString::number(written));
        // The first note is worth 1234.56 and each big one 10.00: with four files written the
        // total must be 1234.56 + 3 × 10 = 1264.56. A note read but not written would make it
        // larger.
        QCOMPARE(m_window->summaryModel()->summary().companies.value(0).totalValue,
            1234.56 + (written - 1) * 10.0);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!m_window->running());
    }

    // Notes whose stored keys cannot name a file are refused one by one: the company's other notes are
    // written, and its line and the closing's message name every refused key.
    void refusedKeysNamed()
    {
        QList<Note> broken;
        const QStringList badKeys { QStringLiteral("a/b"), QStringLiteral("x?y"), QStringLiteral("c*d") };
        for (int i = 0; i < badKeys.size(); ++i) {
            // Each is a copy of the fixture's first note, moved to the other company under a key
            // with a character that file names cannot take. The days 25, 26 and 27 give the three
            // an order, the one in which the message names them.
            Note note = notes().at(0);
            note.cnpj = loja().cnpj;
            note.key = badKeys.at(i);
            note.day = QDate(2026, 1, 25 + i);
            broken << note;
        }
        TestDatabase::exec(insertSql({}, broken, false));
        start();
        const QString refusals = QStringLiteral(
            "3 notas não gravadas, cujas chaves de acesso não podem servir de nome de arquivo: \"a/b\", "
            "\"x?y\", \"c*d\"");
        QCOMPARE(cell(loja().cnpj, "SITUACAO"), QStringLiteral("Concluída; ") + refusals);
        // The company's own three files are written as ever: a refused key costs its own note
        // alone, and the company still counts as closed.
        QCOMPARE(cell(loja().cnpj, "GRAVADOS"), QStringLiteral("3"));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Warning);
        QCOMPARE(m_boxes[0].text,
            loja().cnpj + QStringLiteral(" - ") + loja().name + QStringLiteral(": ") + refusals
                + QLatin1Char('.'));
        const QMap<QString, QByteArray> files = expectedFiles(linkedCompanies(), notes());
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QVERIFY2(readAll(target() + QLatin1Char('/') + it.key()) == it.value(), qPrintable(it.key()));
    }

    // After a closing every column that holds something shows, as wide as its caption and its texts need:
    // none is cut, as the grid draws them. A detail the grid's width cannot hold whole beside the others
    // waits in the customisation form.
    void columnsHoldTheirTexts()
    {
        start();
        QVERIFY(m_boxes.isEmpty());
        DataGrid* grid = widgetByName<DataGrid>(m_window.get(), "grdResumo");
        const auto shown = [grid](const char* field) {
            return grid->isColumnVisible(grid->columnOfField(QLatin1String(field)));
        };
        for (const char* field : { "PASTA", "SEM_ALTERACAO" })
            QVERIFY2(shown(field), field);
        for (const char* field : { "FALTANTES", "FAIXAS_FALTANTES", "NUMERACAO", "ZIP", "DANFE" })
            QVERIFY2(!shown(field), field);
        QCOMPARE(cutColumns(), QStringList());
        int total = 0;
        for (const int column : grid->visibleColumns())
            total += grid->headerView()->sectionSize(column);
        // The visible sections together are exactly as wide as the rows' area: no gap at the right
        // and nothing to scroll to. Any column shown wrongly would upset this sum as well as the
        // checks above.
        QCOMPARE(total, grid->view()->viewport()->width());
        QVERIFY(!grid->view()->horizontalScrollBar()->isVisible());

        // With the numbering, its count and both its details show too, every column whole: together wider
        // than the window, the rows scroll sideways.
        widgetByName<QCheckBox>(m_window.get(), "chkNumeracao")->setChecked(true);
        start();
        for (const char* field : { "FALTANTES", "FAIXAS_FALTANTES", "NUMERACAO", "PASTA", "SEM_ALTERACAO" })
            QVERIFY2(shown(field), field);
        QCOMPARE(cutColumns(), QStringList());
        // The scroll bar appears only once the layout events have been handled, so the check is
        // repeated for a while instead of being made once.
        QTRY_VERIFY(grid->view()->horizontalScrollBar()->isVisible());
    }

    void savedList_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("start");
        // Each format is known by how its file begins; the text format starts with the first
        // column's caption. The chosen button also decides the extension, which the test leaves
        // off the name it gives.
        QTest::newRow("Excel") << "rbExcel"
                               << ".xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
        QTest::newRow("HTML") << "rbHtml"
                              << ".html" << QByteArray("<");
        QTest::newRow("Texto") << "rbTexto"
                               << ".txt" << QByteArray("CNPJ");
    }

    void savedList()
    {
        QFETCH(QString, format);
        QFETCH(QString, extension);
        QFETCH(QByteArray, start);
        // Before any closing there is nothing to save: the button must answer with a message and
        // not ask for a file name, as no answer is queued yet.
        widgetByName<QPushButton>(m_window.get(), "btnSalvar")->click();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Nenhum resumo a mostrar: faça o fechamento primeiro."));
        m_boxes.clear();

        // The fetched column named start hides the method of that name here, so the call needs
        // this->.
        this->start();
        m_window->findChild<QRadioButton*>(format)->setChecked(true);
        QTemporaryDir exports;
        const QString fileName = exports.path() + QStringLiteral("/resumo");
        // Answers the file dialog in advance, so the click below does not wait for a user. The
        // queued name has no extension; the box and the saved file must both show the one added
        // for the format.
        FileDialog::queueAnswer(fileName);
        widgetByName<QPushButton>(m_window.get(), "btnSalvar")->click();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Arquivo Salvo com Sucesso em ") + fileName + extension);
        const QByteArray saved = readAll(fileName + extension);
        QVERIFY2(saved.startsWith(start), saved.left(40).constData());
        // Only the HTML and the text file are searched, as both are read as UTF-8 text, accents
        // included; for the workbook the leading bytes must do.
        if (format != QLatin1String("rbExcel"))
            QVERIFY(QString::fromUtf8(saved).contains(QStringLiteral("Padaria São José")));
    }

    void printedSummary()
    {
        start();
        // The click builds the report and hands it to the preview handler from initTestCase(),
        // which fills m_printedTexts before the click returns. Texts are matched whole, so each
        // must be a print item of its own.
        widgetByName<QPushButton>(m_window.get(), "btnImprimir")->click();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(m_printedTexts.contains(QStringLiteral("Fechamento do Mês 01/2026")));
        QVERIFY(m_printedTexts.contains(padaria().name));
        QVERIFY(m_printedTexts.contains(QStringLiteral("1.345,06")));
        QVERIFY(m_printedTexts.contains(m_window->summaryModel()->summary().closingText()));
    }

    // Tab walks the controls as they stand in the window; the whole closing can be done by keyboard.
    void keyboardOnly()
    {
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        widgetByName<QLineEdit>(m_window.get(), "edtMes")->setFocus();
        QStringList walk { controlOf(QApplication::focusWidget(), m_window.get()) };
        // The limit of 40 steps ends the loop if the focus gets caught somewhere and never comes
        // back to the month field; the walk then differs from the expected one.
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QString control = controlOf(QApplication::focusWidget(), m_window.get());
            if (control == QLatin1String("edtMes"))
                break;
            // A control made of several widgets, such as the folder field or the grid, may take
            // more than one Tab. Stops in a row at the same control are counted once.
            if (walk.last() != control)
                walk << control;
        }
        // chkXml is missing because it is disabled, and rbHtml and rbTexto because Tab enters a
        // group of radio buttons only at the checked one; the arrow keys reach the others.
        QCOMPARE(walk,
            QStringList({ "edtMes", "edtPasta", "edtFiltroEmpresas", "lstEmpresas", "btnMarcarTodas",
                "btnDesmarcarTodas", "chkZip", "chkDanfe", "chkNumeracao", "chkRecebidas", "btnIniciar",
                "btnCancelar", "grdResumo", "rbExcel", "btnSalvar", "btnImprimir" }));

        // The month typed over, the folder typed, one option by the space bar, Enter to start.
        widgetByName<QLineEdit>(m_window.get(), "edtMes")->setFocus();
        // Home puts the cursor at the first digit, so the typing goes over the month already
        // there. Six digits are enough: "012026" becomes "01/2026", the slash being supplied by
        // the field.
        QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "edtMes"), Qt::Key_Home);
        QTest::keyClicks(widgetByName<QLineEdit>(m_window.get(), "edtMes"), QStringLiteral("012026"));
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "edtMes")->text(), QStringLiteral("01/2026"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), target());
        QCOMPARE(widgetByName<DirectoryEdit>(m_window.get(), "edtPasta")->text(), target());
        widgetByName<QCheckBox>(m_window.get(), "chkNumeracao")->setFocus();
        QTest::keyClick(widgetByName<QCheckBox>(m_window.get(), "chkNumeracao"), Qt::Key_Space);
        QVERIFY(widgetByName<QCheckBox>(m_window.get(), "chkNumeracao")->isChecked());
        widgetByName<QLineEdit>(m_window.get(), "edtFiltroEmpresas")->setFocus();
        // Enter is pressed in the filter field and not on the button, so it must start the closing
        // from elsewhere in the window. The missing number found afterwards proves that the space
        // bar really turned the numbering on.
        QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "edtFiltroEmpresas"), Qt::Key_Return);
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(m_window->summaryModel()->rowCount(), 4);
        QCOMPARE(cell(padaria().cnpj, "FALTANTES"), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestFechamento)
#include "tst_fechamento.moc"
