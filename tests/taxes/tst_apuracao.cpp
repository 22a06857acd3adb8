// The window "Apuração do Mês" over analyses the tests give it: what it offers at first, a run that fills
// every list, the sums shown, saved and printed as the same texts, a cancel clicked on the progress window,
// a failing run, and the walk through its controls by keyboard.
#include "components/core/Clock.h"
#include "components/core/Failure.h"
#include "components/core/GridViewModel.h"
#include "components/grid/DataGrid.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"
#include "components/report/ReportEngine.h"
#include "components/report/ReportPreview.h"
#include "components/report/ReportProgressDialog.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/MessageBox.h"
#include "database/Settings.h"
#include "presentation/FontFaces.h"
#include "support/WidgetByName.h"
#include "taxes/TfrmApuracao.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The key must come back unchanged in the run's request; the longer name is what the printed page
// shows after "Empresa: ".
const QString companyKey = QStringLiteral("11.111.111/0001-91");
const QString companyName = QStringLiteral("11.111.111/0001-91 - Padaria São José");

// Parsing from text keeps the digits as written, with no double in between. A mistyped figure
// stops at the assert where asserts are built in.
ExactDecimal amount(const char* text)
{
    const std::optional<ExactDecimal> value = ExactDecimal::parse(QString::fromLatin1(text));
    Q_ASSERT(value);
    return *value;
}

// The key only has the right length: 25 fixed digits and the number, filled with zeros on the
// right to 44. Its last digit is not a computed check digit.
TaxNote note(const char* number, const char* finNFe, const QDate& issued)
{
    TaxNote made;
    made.number = QLatin1String(number);
    made.key
        = QStringLiteral("3526111111111100019155001%1").arg(QLatin1String(number)).leftJustified(44, '0');
    made.finNFe = QLatin1String(finNFe);
    made.issued = issued;
    return made;
}

// noteIndex is the note's position in MonthTaxes::notes, not its number. vCBS is the same half
// cent on all items, so that rounding shows in that column too: 0.905 must appear as 0,91.
TaxItem item(int noteIndex, int nItem, const char* cfop, const char* vProd, const char* vICMS)
{
    TaxItem made;
    made.note = noteIndex;
    made.nItem = nItem;
    made.CFOP = QLatin1String(cfop);
    made.NCM = QStringLiteral("19059090");
    made.cstIcms = QStringLiteral("00");
    made.cClassTrib = QStringLiteral("000001");
    made.vProd = amount(vProd);
    made.vICMS = amount(vICMS);
    made.vCBS = amount("0.905");
    return made;
}

TaxTotals totals(const char* group, int notes, int items, const char* vProd, const char* vICMS)
{
    TaxTotals made;
    made.group = QLatin1String(group);
    made.notes = notes;
    made.items = items;
    made.vProd = amount(vProd);
    made.vICMS = amount(vICMS);
    return made;
}

// A month whose figures a double would get wrong: 14 digits before the point and a half cent to round
// away from zero, a negative half cent, and a sum of tenths.
MonthTaxes handMadeMonth()
{
    // The sums below are written by hand to agree with the items: for 5102, 12345678901234.565 +
    // 0.2 + 10 is 12345678901244.765, and the -0.005 of 5949 brings the month to
    // 12345678901244.76. Whoever changes an item must change the sums and the expected texts in
    // the tests as well.
    MonthTaxes taxes;
    taxes.month = QDate(2026, 11, 1);
    // The finNFe values 1, 5 and 6 are the ones the list shows as "Normal", "Crédito" and
    // "Débito", one note of each.
    taxes.notes = { note("12", "1", QDate(2026, 11, 3)), note("13", "5", QDate(2026, 11, 9)),
        note("14", "6", QDate(2026, 11, 30)) };
    taxes.items = { item(0, 1, "5102", "12345678901234.565", "0.1"), item(0, 2, "5102", "0.2", "0.2"),
        item(1, 1, "5949", "-0.005", "0"), item(2, 1, "5102", "10", "1.005") };
    taxes.byCfop
        = { totals("5102", 2, 3, "12345678901244.765", "1.305"), totals("5949", 1, 1, "-0.005", "0") };
    taxes.byCst = { totals("00 / 000001", 3, 4, "12345678901244.76", "1.305") };
    taxes.byNcm = { totals("19059090", 3, 4, "12345678901244.76", "1.305") };
    taxes.wholeMonth = totals("Mês", 3, 4, "12345678901244.76", "1.305");
    taxes.sales = totals("Vendas", 1, 2, "12345678901234.765", "0.3");
    taxes.creditNotes = totals("Crédito", 1, 1, "-0.005", "0");
    taxes.debitNotes = totals("Débito", 1, 1, "10", "1.005");
    TaxCheck check;
    check.kind = TaxCheck::Kind::TaxNotBaseTimesRate;
    check.key = taxes.notes[0].key;
    check.number = QStringLiteral("12");
    check.nItem = 2;
    check.sentence = QStringLiteral("O ICMS do item (0,20) não é a base vezes a alíquota (0,18).");
    TaxCheck whole = check;
    whole.kind = TaxCheck::Kind::NoteTotalsDiffer;
    // Zero marks a check on the note as a whole; the list shows its item column empty.
    whole.nItem = 0;
    whole.sentence = QStringLiteral("O total do ICMS da nota (0,30) difere da soma dos itens (0,31).");
    taxes.checks = { check, whole };
    // This one cancelled note appears in no list, only in the last sentence of the status label.
    taxes.cancelledLeftOut = 1;
    return taxes;
}

QStringList rowTexts(DataGrid* grid, int row)
{
    // Hidden columns are skipped, so a position in the result counts visible columns only. The
    // tests that compare by position depend on the columns' order.
    QStringList texts;
    for (const int column : grid->visibleColumns())
        texts << grid->viewModel()->data(grid->viewModel()->index(row, column)).toString();
    return texts;
}

QString readText(const QString& path)
{
    QFile file(path);
    // The marker text cannot hold an expected figure, so a missing file fails the caller's check
    // and shows in its message.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<não abre>");
}

// The control a focused widget belongs to: a grid's rows and header, a tab bar's widget.
QString controlOf(QWidget* widget, const QWidget* window)
{
    // Only names listed here are recognised, so a new control on the window has to be added or the
    // walk reports it with a "?".
    static const QStringList controls { "edtMes", "rbEmitidas", "rbRecebidas", "rbAmbas", "btnCalcular",
        "grdItens", "grdCfop", "grdCst", "grdNcm", "grdMes", "grdVerificacoes", "tabListas", "rbExcel",
        "rbHtml", "rbTexto", "btnSalvar", "btnImprimir", "btnFechar" };
    // Climbs from the focused widget to the nearest listed name, stopping at the window: focus on
    // a grid's inner rows is reported as "grdItens".
    for (QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        if (controls.contains(w->objectName()))
            return w->objectName();
    }
    return widget ? QStringLiteral("?") + widget->metaObject()->className() : QStringLiteral("(nenhum)");
}

}

// Stands in for what a person or the database would supply: message boxes, the print preview, the
// file dialog's answer and the month's analysis. The handlers are installed once in initTestCase()
// and write into the members, which init() clears before each test. A test first adjusts the
// settings or the analysis if it needs to, then opens the window itself; cleanup() destroys it.
class TestApuracao : public QObject
{
    Q_OBJECT

private:
    QList<MessageBox::Shown> m_boxes;
    QStringList m_printedTexts;
    QStringList m_printedCut; // captions and the month's lines' names that the paper cuts
    QList<MonthTaxRun::Request> m_requests;
    // Looked up at the moment of each run, so a test may replace it while the window is already
    // open.
    std::function<MonthTaxes(const MonthTaxRun::Progress&)> m_analysis;
    std::unique_ptr<TfrmApuracao> m_window;
    QTemporaryDir m_dir;

    template <typename T> T* widget(const char* name) const { return widgetByName<T>(m_window.get(), name); }

    void openWindow()
    {
        // The request is noted before the analysis is called, so a run that throws is counted as
        // well; refusalsAndFailures() relies on that.
        m_window = std::make_unique<TfrmApuracao>(companyKey, companyName,
            [this](const MonthTaxRun::Request& request, const MonthTaxRun::Progress& progress) {
                m_requests << request;
                return m_analysis(progress);
            });
        // The unique_ptr owns the window. If closing deleted it too, cleanup() would delete it a
        // second time, and the check after Esc would read a destroyed window.
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The click comes back only when the run is over, so the caller can compare the lists on its
    // next line. Events are still handled meanwhile, which the cancel test needs.
    void calculate() { QTest::mouseClick(widget<QPushButton>("btnCalcular"), Qt::LeftButton); }

    void showTab(QWidget* page)
    {
        auto* tabs = widget<QTabWidget>("tabListas");
        // The index is looked up from the page, so the tabs' order does not matter here. The click
        // lands in the middle of the tab, as a person's would.
        const int index = tabs->indexOf(page);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        QCOMPARE(tabs->currentIndex(), index);
    }

    void setReceivedStore(const QString& file, const QString& host)
    {
        Settings settings = Settings::current();
        settings.receivedStoreFile = file;
        settings.receivedStoreHost = host;
        // Clearing the socket leaves the file and the host alone to decide whether there is a
        // store.
        settings.receivedStoreSocket.clear();
        Settings::setCurrent(settings);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The expected texts use Brazilian separators, as in "12.345,67", whatever the machine's
        // own locale is.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // On 16 December 2026 the month just ended is 11/2026 and 01/2027 has not begun; the
        // tests' default month and their "futuro" row depend on this date.
        Clock::setFixedForTests(QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
        // Boxes are recorded and not left waiting for an answer, so a test can go straight on to
        // count them and read their texts.
        MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box; });
        ReportEngine::setPreviewHandler([this](ReportPreview& preview) {
            // Cleared at the start of each preview, so the two lists hold the latest printing
            // only.
            m_printedTexts.clear();
            m_printedCut.clear();
            const ReportDocument& document = preview.document();
            for (const ReportPage& page : document.pages) {
                for (const ReportPlacedBand& band : page.bands) {
                    for (const ReportItem& placed : band.items) {
                        // Lines, pictures and other placed items have no text to compare.
                        if (placed.kind != ReportItem::Kind::Text)
                            continue;
                        m_printedTexts << placed.text;
                        // The fixture's fourteen-digit sums are wider than any note's: only the words count.
                        const bool words = band.type == ReportBandType::ColumnHeader
                            || placed.text.contains(QLatin1Char(' '));
                        // Cut means that the text, measured in the font the document prints it
                        // with, is wider than the rectangle it was given.
                        if (words
                            && QFontMetrics(document.font(placed)).horizontalAdvance(placed.text)
                                > placed.rect.width())
                            m_printedCut << placed.text;
                    }
                }
            }
        });
    }

    void cleanupTestCase()
    {
        // The handlers hold this object's address, so they are taken out before it goes.
        ReportEngine::setPreviewHandler({});
        MessageBox::setHandler({});
        Clock::setFixedForTests(QDateTime());
    }

    void init()
    {
        m_boxes.clear();
        m_printedTexts.clear();
        m_requests.clear();
        // An answer queued by a test that failed before using it would otherwise serve the next
        // test's dialog.
        FileDialog::clearAnswers();
        m_analysis = [](const MonthTaxRun::Progress&) { return handMadeMonth(); };
        // A file that does not exist and no host: by default the received notes are not offered. A
        // test that wants them sets a store before it opens the window.
        setReceivedStore(m_dir.filePath(QStringLiteral("nenhum.sqlite")), QString());
    }

    // Qt Test calls this after a failed test as well, so a window left by an early return does not
    // stay open into the next one.
    void cleanup() { m_window.reset(); }

    // The received notes can be chosen only where their store is there to read.
    void sourcesFollowTheReceivedStore_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("offered");
        // The rows cover no store, a file alone and a host alone: either of the two is enough to
        // offer the received notes.
        QTest::newRow("sem banco das recebidas") << "nenhum" << false;
        QTest::newRow("arquivo SQLite existente") << "sqlite" << true;
        QTest::newRow("servidor MariaDB nomeado") << "mariadb" << true;
    }

    void sourcesFollowTheReceivedStore()
    {
        QFETCH(QString, store);
        QFETCH(bool, offered);
        const QString file = m_dir.filePath(QStringLiteral("recebidas.sqlite"));
        if (store == QLatin1String("sqlite")) {
            QFile created(file);
            // Opening for writing creates an empty file, which is enough: the window offers the
            // choice by the file being there, not by its content.
            QVERIFY(created.open(QIODevice::WriteOnly));
        }
        // In the MariaDB row the file is one that does not exist, so only the host can enable the
        // choice.
        setReceivedStore(
            store == QLatin1String("sqlite") ? file : m_dir.filePath(QStringLiteral("nada.sqlite")),
            store == QLatin1String("mariadb") ? QStringLiteral("127.0.0.1") : QString());
        openWindow();
        QCOMPARE(widget<QLineEdit>("edtMes")->text(), QStringLiteral("11/2026")); // the month just ended
        QVERIFY(widget<QRadioButton>("rbEmitidas")->isChecked());
        QCOMPARE(widget<QRadioButton>("rbRecebidas")->isEnabled(), offered);
        QCOMPARE(widget<QRadioButton>("rbAmbas")->isEnabled(), offered);
        if (offered) {
            // An enabled button is not proof enough; the run must also be asked for both sources.
            QTest::mouseClick(widget<QRadioButton>("rbAmbas"), Qt::LeftButton);
            calculate();
            QCOMPARE(m_requests.size(), 1);
            QCOMPARE(int(m_requests[0].source), int(MonthTaxAnalysis::Source::Both));
        }
        QFile::remove(file);
    }

    // "Calcular" asks for the company and month typed and shows every list, each figure rounded to the
    // cent from the exact decimal, as no double could hold it.
    void calcularFillsTheLists()
    {
        openWindow();
        auto* month = widget<QLineEdit>("edtMes");
        month->setFocus();
        // From the start of the field the six digits fill 10/2026 over the proposed month; the
        // slash is not typed.
        QTest::keyClick(month, Qt::Key_Home);
        QTest::keyClicks(month, QStringLiteral("102026"));
        calculate();
        // The message may be evaluated even when the check passes, so the condition keeps
        // m_boxes[0] from being read on an empty list.
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests[0].companyKey, companyKey);
        QCOMPARE(m_requests[0].month, QDate(2026, 10, 1));
        QCOMPARE(int(m_requests[0].source), int(MonthTaxAnalysis::Source::Issued));

        auto* items = widget<DataGrid>("grdItens");
        QCOMPARE(items->viewDataRowCount(), 4);
        const QStringList first = rowTexts(items, 0);
        QCOMPARE(first.mid(0, 9),
            QStringList({ "12", handMadeMonth().notes[0].key, "03/11/2026", "Normal", "Emitida", "1", "5102",
                "19059090", "00" }));
        // 12345678901234.565 ends in half a cent and goes up to ,57.
        QVERIFY2(first.contains(QStringLiteral("12.345.678.901.234,57")), qPrintable(first.join('|')));
        QVERIFY2(first.contains(QStringLiteral("0,91")), qPrintable(first.join('|'))); // CBS 0.905
        // Row 2 is the only item of the second note, the one with finNFe 5. Its -0.005 rounds away
        // from zero, to -0,01 and not to 0,00.
        QCOMPARE(rowTexts(items, 2).at(3), QStringLiteral("Crédito"));
        QVERIFY(rowTexts(items, 2).contains(QStringLiteral("-0,01")));
        QCOMPARE(rowTexts(items, 3).at(3), QStringLiteral("Débito"));

        auto* byCfop = widget<DataGrid>("grdCfop");
        QCOMPARE(byCfop->column(0).caption(), QStringLiteral("CFOP"));
        // The exact 12345678901244.765 and 1.305 are rounded once, at display, to ,77 and 1,31.
        // The "0,00" between them is a figure the fixture never set.
        QCOMPARE(rowTexts(byCfop, 0).mid(0, 6),
            QStringList({ "5102", "2", "3", "12.345.678.901.244,77", "0,00", "1,31" }));
        QCOMPARE(rowTexts(widget<DataGrid>("grdCst"), 0).at(0), QStringLiteral("00 / 000001"));
        QCOMPARE(rowTexts(widget<DataGrid>("grdNcm"), 0).at(0), QStringLiteral("19059090"));

        auto* monthLines = widget<DataGrid>("grdMes");
        QStringList lines;
        for (int row = 0; row < monthLines->viewDataRowCount(); ++row)
            lines << rowTexts(monthLines, row).mid(0, 6).join(QLatin1Char('|'));
        // The names are the window's own: the fixture calls these groups "Mês", "Vendas",
        // "Crédito" and "Débito", and none of those words is shown.
        QCOMPARE(lines,
            QStringList({ "Total do mês|3|4|12.345.678.901.244,76|0,00|1,31",
                "Vendas e demais finalidades (1 a 4)|1|2|12.345.678.901.234,77|0,00|0,30",
                "Notas de crédito|1|1|-0,01|0,00|0,00", "Notas de débito|1|1|10,00|0,00|1,01" }));

        auto* checks = widget<DataGrid>("grdVerificacoes");
        QCOMPARE(checks->viewDataRowCount(), 2);
        // The third text is empty because this check has item 0.
        QCOMPARE(rowTexts(checks, 1),
            QStringList({ "12", handMadeMonth().notes[0].key, "",
                "O total do ICMS da nota (0,30) difere da soma dos itens (0,31)." }));
        auto* tabs = widget<QTabWidget>("tabListas");
        // The tab's caption carries the number of failed checks, so it changes with each run.
        QCOMPARE(tabs->tabText(tabs->indexOf(widget<QWidget>("tabVerificacoes"))),
            QStringLiteral("Verificações (2)"));
        QCOMPARE(widget<QLabel>("lblSituacao")->text(),
            QStringLiteral(
                "3 notas, 4 itens, 2 verificações com falha. 1 nota cancelada ficou fora das somas."));
    }

    // The items group and filter as every grid does: by CFOP, two groups, the one of 5102 holding three.
    void itemsGroupAsEveryGrid()
    {
        openWindow();
        calculate();
        auto* items = widget<DataGrid>("grdItens");
        // The column is found by its field's name, so the test holds if columns are moved.
        items->groupByColumn(items->columnOfField(QStringLiteral("CFOP")));
        GridViewModel* view = items->viewModel();
        QVERIFY(view->isGroupLine(0));
        QVERIFY2(
            view->groupTextAtLine(0).contains(QStringLiteral("5102")), qPrintable(view->groupTextAtLine(0)));
        QCOMPARE(view->groupRowCountAtLine(0), 3);
    }

    // Each list is saved and printed with the texts the grid shows: the same figures on screen, in the file
    // and on paper.
    void savedAndPrintedAsShown_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("figure");
        // Each row names a tab's page and one text its list must show. The figures differ in their
        // last cents where rounding could go wrong: 234.565 gives ,57, 244.765 gives ,77 and
        // 244.76 stays ,76.
        QTest::newRow("itens") << "tabItens"
                               << "12.345.678.901.234,57";
        QTest::newRow("por CFOP") << "tabCfop"
                                  << "12.345.678.901.244,77";
        QTest::newRow("por CST") << "tabCst"
                                 << "12.345.678.901.244,76";
        QTest::newRow("por NCM") << "tabNcm"
                                 << "1,31";
        QTest::newRow("do mês") << "tabMes"
                                << "12.345.678.901.234,77";
        QTest::newRow("verificações") << "tabVerificacoes"
                                      << "O ICMS do item (0,20) não é a base vezes a alíquota (0,18).";
    }

    void savedAndPrintedAsShown()
    {
        QFETCH(QString, page);
        QFETCH(QString, figure);
        openWindow();
        calculate();
        showTab(widget<QWidget>(qPrintable(page)));
        // Plain text lets the saved file be searched for the figure just as the grid shows it.
        QTest::mouseClick(widget<QRadioButton>("rbTexto"), Qt::LeftButton);
        const QString path = m_dir.filePath(page + QStringLiteral(".txt"));
        // Queued before the click, because the dialog asks for its answer while the click is being
        // handled.
        FileDialog::queueAnswer(path);
        QTest::mouseClick(widget<QPushButton>("btnSalvar"), Qt::LeftButton);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, GridSaveAs::savedIn + path);
        const QString saved = readText(path);
        QVERIFY2(saved.contains(figure), qPrintable(saved));

        QTest::mouseClick(widget<QPushButton>("btnImprimir"), Qt::LeftButton);
        // Still the one box from saving: printing shows the preview and no message.
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_printedTexts.contains(figure), qPrintable(m_printedTexts.join('|')));
        // The printed page must also say whose month it is and repeat the status sentence, so that
        // paper alone tells which notes were counted.
        QVERIFY(m_printedTexts.contains(QStringLiteral("Empresa: ") + companyName));
        QVERIFY(m_printedTexts.contains(widget<QLabel>("lblSituacao")->text()));
        QVERIFY2(m_printedCut.isEmpty(), qPrintable(m_printedCut.join('|')));
        // Every printed cell of the list is a text the grid shows in that column.
        auto* grid = m_window->findChild<QWidget*>(page)->findChild<DataGrid*>();
        QStringList shown;
        for (int row = 0; row < grid->viewDataRowCount(); ++row)
            shown << rowTexts(grid, row);
        // Closes the circle: the figure found in the file and on paper is also a cell of the grid.
        QVERIFY(shown.contains(figure));
    }

    // Nothing to save or print before a run, nor from an empty list: a message, no file.
    void nothingToOutput()
    {
        openWindow();
        // No run has taken place yet, so both buttons must answer with the first message.
        QTest::mouseClick(widget<QPushButton>("btnSalvar"), Qt::LeftButton);
        QTest::mouseClick(widget<QPushButton>("btnImprimir"), Qt::LeftButton);
        m_analysis = [](const MonthTaxRun::Progress&) {
            MonthTaxes taxes = handMadeMonth();
            // The run succeeds but leaves this one list empty, which calls for a different message
            // from having no run at all.
            taxes.checks.clear();
            return taxes;
        };
        calculate();
        showTab(widget<QWidget>("tabVerificacoes"));
        QTest::mouseClick(widget<QPushButton>("btnSalvar"), Qt::LeftButton);
        // Two boxes from before the run and one after it; the run itself adds none.
        QCOMPARE(m_boxes.size(), 3);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Nenhuma lista a mostrar: calcule a apuração primeiro."));
        QCOMPARE(m_boxes[1].text, m_boxes[0].text);
        // The message quotes the tab's caption as it stands, count included.
        QCOMPARE(m_boxes[2].text,
            QStringLiteral("A lista \"Verificações (0)\" está vazia: não há o que salvar ou imprimir."));
        QVERIFY(m_printedTexts.isEmpty());
    }

    // "Cancelar" clicked on the progress window while the notes are read stops after the current note: what
    // was read shows, said to be partial, and the window is itself again.
    void cancelByClickOnTheProgress()
    {
        // Far more notes than can be read before the click arrives, so reaching the end means the
        // cancel did not work.
        constexpr int monthNotes = 1000000;
        int read = 0;
        // Plays the part of the real reading: it reports after each note and stops as soon as
        // progress answers false. The window handles events inside that call, which is how the
        // timer gets its turn.
        m_analysis = [&read](const MonthTaxRun::Progress& progress) {
            MonthTaxes taxes = handMadeMonth();
            while (read < monthNotes) {
                ++read;
                if (!progress(read)) {
                    taxes.cancelled = true;
                    break;
                }
            }
            return taxes;
        };
        openWindow();
        QTimer clicker;
        // An interval of zero fires whenever events are handled, so the click comes soon after its
        // conditions hold.
        clicker.setInterval(0);
        connect(&clicker, &QTimer::timeout, this, [&] {
            auto* progress
                = m_window->findChild<ReportProgressDialog*>(QStringLiteral("frmApuracaoProgresso"));
            // Waits until the progress window is on screen and 50 notes are read, so the click
            // falls in the middle of a run.
            if (!progress || !progress->isVisible() || read < 50)
                return;
            // Stopped before the checks, so a failed one, which only leaves this lambda, is not
            // repeated at the next tick.
            clicker.stop();
            QVERIFY(m_window->running());
            QVERIFY(!widget<QPushButton>("btnCalcular")->isEnabled());
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
        });
        // Must be running before calculate(), which does not return until the run has ended.
        clicker.start();
        calculate();
        QVERIFY(read >= 50);
        // Together with the check above, this shows that the run was under way and was cut short.
        QVERIFY2(read < monthNotes, "the reading went on to the end");
        QVERIFY(!m_window->running());
        QVERIFY(m_window->taxes().cancelled);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(m_window->isVisible());
        QVERIFY(widget<QPushButton>("btnCalcular")->isEnabled());
        QVERIFY2(widget<QLabel>("lblSituacao")
                     ->text()
                     .endsWith(QStringLiteral(
                         " Cancelada: os números são parciais, só das notas lidas até o cancelamento.")),
            qPrintable(widget<QLabel>("lblSituacao")->text()));
        // What the analysis returned is shown even though it is marked cancelled: the four items
        // of the fixture.
        QCOMPARE(widget<DataGrid>("grdItens")->viewDataRowCount(), 4);
    }

    // A month that is none, or has not begun, is refused before anything runs; a run that fails says why,
    // and the lists shown before stay those of their own month.
    void refusalsAndFailures_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        // The typed texts are digits only, as the field adds the slash. An empty failure means the
        // month must be refused before a run; the last row is a valid month whose run throws.
        QTest::newRow("mês 13") << "132026" << QString() << "Informe um mês válido, no formato mm/aaaa.";
        QTest::newRow("incompleto") << "11" << QString() << "Informe um mês válido, no formato mm/aaaa.";
        QTest::newRow("futuro")
            << "012027" << QString()
            << "O mês 01/2027 ainda não começou: informe o mês atual ou um mês anterior a ele.";
        QTest::newRow("falha do servidor")
            << "112026"
            << "Lost connection to server during query"
            << "A apuração do mês 11/2026 não pôde ser feita:\r\rLost connection to server during query";
    }

    void refusalsAndFailures()
    {
        QFETCH(QString, typed);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        openWindow();
        // A good run first, so that there are four rows on screen which the refusal or failure
        // must leave alone.
        calculate();
        QCOMPARE(m_requests.size(), 1);
        m_analysis = [failure](const MonthTaxRun::Progress&) -> MonthTaxes {
            if (!failure.isEmpty())
                throw Failure(failure);
            // Reached only if a month that should be refused is run after all; the empty result
            // would then clear the list and fail the row count below.
            return MonthTaxes();
        };
        auto* month = widget<QLineEdit>("edtMes");
        // Emptying the field first keeps digits of the proposed month from completing a short
        // entry: "11" must stay incomplete. Home then puts the cursor back at the first digit.
        month->selectAll();
        QTest::keyClick(month, Qt::Key_Delete);
        QTest::keyClick(month, Qt::Key_Home);
        QTest::keyClicks(month, typed);
        QTest::keyClick(month, Qt::Key_Return); // Enter presses "Calcular", the window's default button
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, message);
        // A refused month leaves only the first run's request; the failing server adds a second,
        // noted before the exception.
        QCOMPARE(m_requests.size(), failure.isEmpty() ? 1 : 2);
        QCOMPARE(widget<DataGrid>("grdItens")->viewDataRowCount(), 4);
        QVERIFY(widget<QPushButton>("btnCalcular")->isEnabled());
    }

    // Tab walks the window in reading order; everything it reaches has a name a screen reader says; the run,
    // the choice of list and the save are done by keyboard alone.
    void keyboardOnly()
    {
        // Naming a host enables the received notes, which the arrow key has to reach further down.
        // It must be set before the window is opened.
        setReceivedStore(QString(), QStringLiteral("127.0.0.1"));
        openWindow();
        QApplication::setActiveWindow(m_window.get());
        // Key presses and focus only behave as for a person while the window is the active one.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        widget<QLineEdit>("edtMes")->setFocus();
        QStringList walk;
        // The limit ends the loop if Tab never comes back to the first control; the comparison
        // below then fails with the walk so far.
        for (int step = 0; step < 40; ++step) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            const QString control = controlOf(focused, m_window.get());
            if (!walk.isEmpty() && control == walk.first())
                break;
            // Several stops inside one control, such as a grid's inner widgets, count as one.
            if (walk.isEmpty() || walk.last() != control)
                walk << control;
            const auto* button = qobject_cast<const QAbstractButton*>(focused);
            // A name may come from the focused widget, from a button's own text, or from the
            // listed control it lies in.
            QVERIFY2(!focused->accessibleName().isEmpty() || (button && !button->text().isEmpty())
                    || !m_window->findChild<QWidget*>(control)->accessibleName().isEmpty(),
                qPrintable(control));
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        // A group of radio buttons is a single stop, at the checked one, because Tab goes past the
        // group and the arrows move within it. That is why only rbEmitidas and rbExcel appear.
        QCOMPARE(walk,
            QStringList({ "edtMes", "rbEmitidas", "btnCalcular", "tabListas", "grdItens", "rbExcel",
                "btnSalvar", "btnImprimir", "btnFechar" }));

        // The received notes by the arrow, the run by the space bar, the checks' tab by the arrows, saved as
        // HTML, closed by Esc.
        widget<QRadioButton>("rbEmitidas")->setFocus();
        // The arrow both moves the focus and checks the next button.
        QTest::keyClick(widget<QRadioButton>("rbEmitidas"), Qt::Key_Right);
        QVERIFY(widget<QRadioButton>("rbRecebidas")->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget<QPushButton>("btnCalcular"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(int(m_requests[0].source), int(MonthTaxAnalysis::Source::Received));
        auto* tabs = widget<QTabWidget>("tabListas");
        tabs->tabBar()->setFocus();
        // Five steps from the first of the six tabs lead to the last, the checks.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
        QCOMPARE(tabs->currentWidget(), widget<QWidget>("tabVerificacoes"));
        widget<QRadioButton>("rbExcel")->setFocus();
        QTest::keyClick(widget<QRadioButton>("rbExcel"), Qt::Key_Right);
        QVERIFY(widget<QRadioButton>("rbHtml")->isChecked());
        const QString path = m_dir.filePath(QStringLiteral("verificacoes.html"));
        FileDialog::queueAnswer(path);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget<QPushButton>("btnSalvar"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(readText(path).contains(
            QStringLiteral("O ICMS do item (0,20) não é a base vezes a alíquota (0,18).")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Escape closes the window without destroying it, so it can still be asked.
        QVERIFY(!m_window->isVisible());
    }

    // Every caption and every figure of the fixture shows whole in its column.
    void nothingCut()
    {
        openWindow();
        calculate();
        for (const char* name : { "grdItens", "grdCfop", "grdCst", "grdNcm", "grdMes", "grdVerificacoes" }) {
            auto* grid = widget<DataGrid>(name);
            const QFontMetrics header = grid->headerView()->fontMetrics();
            // The texts must fit in both fonts: the one the view uses here and Verdana at 10
            // points.
            const QList<QFontMetrics> rows { QFontMetrics(grid->view()->font()),
                QFontMetrics(FontFaces::verdana(10)) };
            for (const int column : grid->visibleColumns()) {
                const int width = grid->headerView()->sectionSize(column);
                const QString caption = grid->column(column).caption();
                // A caption must leave 36 pixels of its column free and a cell's text 6: in a
                // column of 100 pixels they may take 64 and 94.
                QVERIFY2(header.horizontalAdvance(caption) <= width - 4 - 20 - 12,
                    qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), caption)));
                for (int row = 0; row < grid->viewDataRowCount(); ++row) {
                    const QString text
                        = grid->viewModel()->data(grid->viewModel()->index(row, column)).toString();
                    for (const QFontMetrics& font : rows)
                        QVERIFY2(font.horizontalAdvance(text) <= width - 6,
                            qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), text)));
                }
            }
        }
    }
};

QTEST_MAIN(TestApuracao)
#include "tst_apuracao.moc"
