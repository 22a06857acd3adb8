/*
 * Runs the month's tax analysis from a modal window and shows, saves and prints its lists. A click
 * on "Calcular" checks the month, fixes a request, runs the injected analysis under a progress
 * window and passes the result to the models, the tab captions and the status line. While it runs,
 * m_running blocks a second run and turns closing into a request to stop. Saving and printing both
 * take the current tab's list through listToOutput, which refuses until a run has succeeded. The
 * month and source of the lists shown are kept apart from the inputs, which may change afterwards.
 */
#include "taxes/TfrmApuracao.h"
// The generated form names its window parameter after the form, which is also the program-wide window.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "ui_TfrmApuracao.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "components/core/Clock.h"
#include "components/core/Failure.h"
#include "components/core/GridViewModel.h"
#include "components/grid/DataGrid.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"
#include "components/report/ReportEngine.h"
#include "components/widgets/Guard.h"
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/Tdm.h"
#include "presentation/DialogSetUp.h"
#include "presentation/FontFaces.h"
#include "presentation/MonthText.h"
#include "presentation/PrintedList.h"
#include "received/ReceivedStore.h"
#include "taxes/ApuracaoMessages.h"
#include "taxes/MonthTaxProgress.h"
#include "taxes/TaxChecksModel.h"
#include "taxes/TaxItemsModel.h"
#include "taxes/TaxTotalsModel.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>

// Null while no such window exists: the constructor sets it and the destructor clears it.
TfrmApuracao* frmApuracao = nullptr;

using FontFaces::verdana;

namespace {

// The month's lines under captions of the window's own: the analysis names its groups for its own use.
QList<TaxTotals> monthLinesOf(const MonthTaxes& taxes)
{
    // The lines and the captions below are matched by position, so both must keep the same order
    // and the same length.
    QList<TaxTotals> lines { taxes.wholeMonth, taxes.sales, taxes.creditNotes, taxes.debitNotes };
    const QString captions[] { ApuracaoMessages::totalMes, ApuracaoMessages::vendas,
        ApuracaoMessages::notasCredito, ApuracaoMessages::notasDebito };
    for (int i = 0; i < lines.size(); ++i)
        lines[i].group = captions[i];
    return lines;
}

// Beside a caption the header draws its margins, the filter button and, while sorted by it, the arrow; beside
// a cell's text the grid leaves a margin on each side.
constexpr int headerRoom = 4 + 14 + 6 + 10 + 2 + 2;
constexpr int cellRoom = 3 + 3 + 2;
// Measuring every cell of a month of many thousand items would hold the window up: the first rows tell the
// widths, the amounts' largest being in the totals' lists anyway.
constexpr int measuredRows = 2000;

QString counted(qsizetype count, const QString& one, const QString& many)
{
    // Only 1 takes the singular; 0 is worded with the plural, as 2 is.
    return (count == 1 ? one : many).arg(count);
}

QString sourceText(MonthTaxAnalysis::Source source)
{
    switch (source) {
    case MonthTaxAnalysis::Source::Issued:
        return QStringLiteral("notas emitidas");
    case MonthTaxAnalysis::Source::Received:
        return QStringLiteral("notas recebidas");
    case MonthTaxAnalysis::Source::Both:
        break;
    }
    return QStringLiteral("notas emitidas e recebidas");
}

}

void TfrmApuracao::execute(QWidget* parent, const QString& companyKey, const QString& companyName)
{
    // The parameters are copied here and captured by value, so the analysis does not go back to
    // the data module when it runs later.
    const ConnectionParams server = dm->ConectaSite->params();
    // No delete follows: the FreedOnClose option set in the constructor has the window free
    // itself, so the pointer must not be used after exec returns.
    auto* window = new TfrmApuracao(
        companyKey, companyName,
        [server](const MonthTaxRun::Request& request, const MonthTaxRun::Progress& progress) {
            return MonthTaxRun::onOwnSession(server, request, progress);
        },
        parent);
    window->exec(); // frees the window once it has closed
}

TfrmApuracao::TfrmApuracao(
    const QString& companyKey, const QString& companyName, MonthTaxRun::Analysis analysis, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TfrmApuracao>())
    , m_companyKey(companyKey)
    // The main window hands over its own header line, "Empresa: <CNPJ> - <name>"; a bare name gets the word.
    , m_companyName(companyName.startsWith(ApuracaoMessages::empresa)
              ? companyName.mid(ApuracaoMessages::empresa.size())
              : companyName)
    , m_analysis(std::move(analysis))
    , m_items(new TaxItemsModel(this))
    , m_byCfop(new TaxTotalsModel(this))
    , m_byCst(new TaxTotalsModel(this))
    , m_byNcm(new TaxTotalsModel(this))
    , m_monthLines(new TaxTotalsModel(this))
    , m_checks(new TaxChecksModel(this))
{
    // The widgets exist only from here on; everything below, the grids' set-up included, depends
    // on it.
    m_ui->setupUi(this);
    frmApuracao = this;
    DialogSetUp::apply(this,
        DialogSetUp::Option::FreedOnClose | DialogSetUp::Option::ApplicationModal
            | DialogSetUp::Option::FixedSize | DialogSetUp::Option::OverParent);

    m_ui->lblEmpresa->setTextFormat(Qt::PlainText); // the company's name as stored, whatever it looks like
    m_ui->lblEmpresa->setText(ApuracaoMessages::empresa + m_companyName);
    m_ui->lblEmpresa->setAccessibleName(m_ui->lblEmpresa->text());
    m_ui->lblSituacao->setTextFormat(Qt::PlainText);
    m_ui->lblSituacao->setFont(verdana(10, true));
    // The month just ended is the one to work out.
    m_ui->edtMes->setText(MonthText::of(Clock::today().addMonths(-1)));
    setUpSources();
    setUpGrid(m_ui->grdItens, m_items, TaxItemsModel::columns());
    setUpGrid(m_ui->grdCfop, m_byCfop, TaxTotalsModel::columns(), QStringLiteral("CFOP"));
    setUpGrid(m_ui->grdCst, m_byCst, TaxTotalsModel::columns(), QStringLiteral("CST / cClassTrib"));
    setUpGrid(m_ui->grdNcm, m_byNcm, TaxTotalsModel::columns(), QStringLiteral("NCM"));
    setUpGrid(m_ui->grdMes, m_monthLines, TaxTotalsModel::columns(), ApuracaoMessages::linhaMes);
    setUpGrid(m_ui->grdVerificacoes, m_checks, TaxChecksModel::columns());
    // The caption holds a place for the count, filled with 0 until showTaxes knows the real one.
    m_ui->tabListas->setTabText(
        m_ui->tabListas->indexOf(m_ui->tabVerificacoes), ApuracaoMessages::abaVerificacoes.arg(0));

    connect(m_ui->btnCalcular, &QPushButton::clicked, this, Guard::slot([this] { btnCalcularClick(); }));
    connect(m_ui->btnSalvar, &QPushButton::clicked, this, Guard::slot([this] { btnSalvarClick(); }));
    connect(m_ui->btnImprimir, &QPushButton::clicked, this, Guard::slot([this] { btnImprimirClick(); }));
    // Closing a visible dialog goes through reject, so the button follows the same rule as Esc.
    connect(m_ui->btnFechar, &QPushButton::clicked, this, &QDialog::close);
}

TfrmApuracao::~TfrmApuracao()
{
    // Another window may have taken the pointer over since; only the one it still names may clear
    // it.
    if (frmApuracao == this)
        frmApuracao = nullptr;
}

bool TfrmApuracao::receivedStoreConfigured()
{
    const ReceivedStore::Location location = ReceivedStore::Location::fromSettings();
    // For MariaDB the setting alone decides and no connection is tried here; for SQLite the file
    // has to exist, and a folder of that name does not count.
    if (location.engine == ReceivedStore::Location::Engine::MariaDb)
        return true;
    return QFileInfo(location.sqliteFile).isFile();
}

void TfrmApuracao::setUpSources()
{
    // Without a store of received notes only the company's own notes can be read.
    const bool received = receivedStoreConfigured();
    m_ui->rbRecebidas->setEnabled(received);
    m_ui->rbAmbas->setEnabled(received);
    // The company's own notes are the choice that is available with or without the store, hence
    // the one checked at first.
    m_ui->rbEmitidas->setChecked(true);
}

void TfrmApuracao::setUpGrid(DataGrid* grid, QAbstractItemModel* model,
    std::span<const TaxListColumn> columns, const QString& firstCaption)
{
    grid->setModel(model);
    // One role number serves the items, totals and checks models alike, so the raw value role of
    // each has to equal this one.
    grid->setRawValueRole(TaxItemsModel::RawValueRole);
    // Many columns of amounts: each keeps the width its caption and figures need, and the rows scroll
    // sideways rather than cut them.
    grid->setScrollsSideways(true);
    // Columns are added in the order of the span, so column i of the grid is entry i of the span;
    // btnImprimirClick counts on that when it looks up captions.
    for (const TaxListColumn& column : columns)
        grid->addColumn(QString::fromUtf8(column.caption), QLatin1String(column.field), column.width);
    // Only the totals' lists pass a caption: they share one column table, whose first entry just
    // says "Grupo".
    if (!firstCaption.isEmpty())
        grid->column(0).setCaption(firstCaption);
    grid->setOddRowStyle(QColor(192, 220, 192), verdana(10));
    grid->setEvenRowStyle(palette().color(QPalette::ToolTipBase));
    grid->setRowTextColor(QColor(54, 54, 54));
}

void TfrmApuracao::fitColumns(DataGrid* grid)
{
    const QFontMetrics header = grid->headerView()->fontMetrics();
    // Odd rows are drawn in their own font, even ones in the rows' view's.
    const QFontMetrics odd(verdana(10));
    const QFontMetrics even(grid->view()->font());
    const QAbstractItemModel* model = grid->model();
    // A month of 5000 items is measured on its first 2000 rows, a list of 30 rows on all 30.
    const int rows = qMin(model->rowCount(), measuredRows);
    for (int column = 0; column < grid->columnCount(); ++column) {
        // The texts are read from the model itself, so the grid's column number is first
        // translated into the model's.
        const int source = grid->viewModel()->sourceColumn(column);
        // The design width is the least a column gets. With a design width of 90 and a caption 60
        // pixels wide, the caption needs 60 + 38 = 98 and wins; a cell text of 95 pixels then
        // raises it to 95 + 8 = 103.
        int need = qMax(grid->column(column).designWidth(),
            header.horizontalAdvance(grid->column(column).caption()) + headerRoom);
        for (int row = 0; row < rows; ++row) {
            const QString text = model->index(row, source).data().toString();
            // Sorting or filtering can move a row from an odd place to an even one, so the wider
            // of the two fonts counts for each text.
            need = qMax(need, qMax(odd.horizontalAdvance(text), even.horizontalAdvance(text)) + cellRoom);
        }
        grid->headerView()->resizeSection(column, need);
    }
}

void TfrmApuracao::fitAllColumns()
{
    for (DataGrid* grid :
        { m_ui->grdItens, m_ui->grdCfop, m_ui->grdCst, m_ui->grdNcm, m_ui->grdMes, m_ui->grdVerificacoes })
        fitColumns(grid);
}

void TfrmApuracao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The grids have their fonts and sizes only once shown: the captions alone until the first run.
    fitAllColumns();
}

QDate TfrmApuracao::month() const
{
    // A half-typed month gives an invalid date rather than reaching the parser.
    if (!m_ui->edtMes->hasAcceptableInput())
        return QDate();
    return MonthText::parse(m_ui->edtMes->text());
}

MonthTaxAnalysis::Source TfrmApuracao::source() const
{
    // A choice that is disabled does not count even if checked; whatever is left falls through to
    // the issued notes.
    if (m_ui->rbRecebidas->isEnabled() && m_ui->rbRecebidas->isChecked())
        return MonthTaxAnalysis::Source::Received;
    if (m_ui->rbAmbas->isEnabled() && m_ui->rbAmbas->isChecked())
        return MonthTaxAnalysis::Source::Both;
    return MonthTaxAnalysis::Source::Issued;
}

bool TfrmApuracao::validate()
{
    // An unreadable month arrives here as an invalid date, so problemOf has to word that case as
    // well as a month that cannot be worked out.
    const QString monthProblem = MonthText::problemOf(month(), Clock::today());
    if (!monthProblem.isEmpty()) {
        MessageBox::warning(monthProblem, this);
        m_ui->edtMes->setFocus();
        return false;
    }
    return true;
}

void TfrmApuracao::setInputsEnabled(bool enabled)
{
    // Each control that could start, change or output something during a run belongs in this list;
    // the progress window is separate and stays usable.
    for (QWidget* input :
        std::initializer_list<QWidget*> { m_ui->edtMes, m_ui->grpNotas, m_ui->btnCalcular, m_ui->tabListas,
            m_ui->rbExcel, m_ui->rbHtml, m_ui->rbTexto, m_ui->btnSalvar, m_ui->btnImprimir, m_ui->btnFechar })
        input->setEnabled(enabled);
}

void TfrmApuracao::btnCalcularClick()
{
    // Also a public handler, so it guards against a second run itself instead of relying on the
    // disabled button.
    if (m_running || !validate())
        return;
    // The inputs are read once, so the analysis, the error text and the headings all speak of the
    // same month and source.
    const MonthTaxRun::Request request { m_companyKey, month(), source() };
    QString failed;
    MonthTaxes taxes = runAnalysis(request, failed);
    // A non-empty text is the only sign of failure, as the result is then just an empty
    // MonthTaxes. The lists of an earlier run, with their month and source, stay as they were.
    if (!failed.isEmpty()) {
        m_ui->lblSituacao->clear();
        MessageBox::error(ApuracaoMessages::falhaApuracao.arg(MonthText::of(request.month), failed), this);
        return;
    }
    // Taken over only after success, so that they describe the lists shown and not merely the last
    // attempt.
    m_shownMonth = request.month;
    m_shownSource = request.source;
    showTaxes(taxes);
}

MonthTaxes TfrmApuracao::runAnalysis(const MonthTaxRun::Request& request, QString& failed)
{
    // Declared before the guard below, so it is destroyed after it: the guard still has a window
    // to hide.
    MonthTaxProgress progress(this, request.month);
    m_running = true;
    // A stop asked for in an earlier run would otherwise end this one at its first progress call.
    m_cancelAsked = false;
    setInputsEnabled(false);
    m_ui->lblSituacao->setText(ApuracaoMessages::calculando.arg(MonthText::of(request.month)));
    progress.show();
    // Whatever ends the run, the window is itself again.
    const auto restore = qScopeGuard([this, &progress] {
        progress.hide();
        m_running = false;
        // Before the focus is set, since a disabled button cannot take it.
        setInputsEnabled(true);
        m_ui->btnCalcular->setFocus();
    });
    try {
        // The callback returns false, the signal to stop, once the progress window says so or
        // reject has set m_cancelAsked. A stopped run still returns what it read, and that is
        // shown like a full one.
        return m_analysis(request,
            [this, &progress](int notesRead) { return progress.noteRead(notesRead) && !m_cancelAsked; });
    } catch (const Failure& failure) {
        // Only a Failure becomes a message here; another exception goes on to the caller, with the
        // guard restoring the window on the way.
        failed = failure.message();
    }
    return MonthTaxes();
}

void TfrmApuracao::showTaxes(const MonthTaxes& taxes)
{
    // Stored before statusText is called below, which reads m_taxes and not the argument.
    m_taxes = taxes;
    // From now on listToOutput lets the lists be saved and printed, even if a later run fails.
    m_calculated = true;
    m_items->setTaxes(taxes);
    m_byCfop->setTotals(taxes.byCfop);
    m_byCst->setTotals(taxes.byCst);
    m_byNcm->setTotals(taxes.byNcm);
    m_monthLines->setTotals(monthLinesOf(taxes));
    m_checks->setChecks(taxes.checks);
    m_ui->tabListas->setTabText(m_ui->tabListas->indexOf(m_ui->tabVerificacoes),
        ApuracaoMessages::abaVerificacoes.arg(taxes.checks.size()));
    m_ui->lblSituacao->setText(statusText());
    // Last, because the widths are measured from the rows the models have just received.
    fitAllColumns();
}

QString TfrmApuracao::statusText() const
{
    using namespace ApuracaoMessages;
    QString text = resultado.arg(counted(m_taxes.notes.size(), nota, notas),
        counted(m_taxes.items.size(), item, itens),
        counted(m_taxes.checks.size(), verificacao, verificacoes));
    // A count of notes left out, silent at 0 and with its own wording for 1.
    if (m_taxes.cancelledLeftOut == 1)
        text += canceladaFora;
    else if (m_taxes.cancelledLeftOut > 1)
        text += canceladasFora.arg(m_taxes.cancelledLeftOut);
    // Unlike the count above, this marks the run itself as cut short; both texts can follow the
    // same result.
    if (m_taxes.cancelled)
        text += ApuracaoMessages::interrompida;
    return text;
}

void TfrmApuracao::reject()
{
    // Esc and the window's close button, while the analysis runs, stop it after the current note: the window
    // stays, to show what was read.
    if (m_running) {
        // The flag is read at the analysis's next progress call, so the stop is not immediate.
        m_cancelAsked = true;
        return;
    }
    QDialog::reject();
}

TfrmApuracao::List TfrmApuracao::currentList() const
{
    const QWidget* page = m_ui->tabListas->currentWidget();
    // The ampersand marks a tab's shortcut letter and would show up in messages and on paper. The
    // checks' title keeps its count.
    const QString title = m_ui->tabListas->tabText(m_ui->tabListas->currentIndex()).remove(QLatin1Char('&'));
    if (page == m_ui->tabCfop)
        return { m_ui->grdCfop, m_byCfop, title, TaxTotalsModel::columns() };
    if (page == m_ui->tabCst)
        return { m_ui->grdCst, m_byCst, title, TaxTotalsModel::columns() };
    if (page == m_ui->tabNcm)
        return { m_ui->grdNcm, m_byNcm, title, TaxTotalsModel::columns() };
    if (page == m_ui->tabMes)
        return { m_ui->grdMes, m_monthLines, title, TaxTotalsModel::columns() };
    if (page == m_ui->tabVerificacoes)
        return { m_ui->grdVerificacoes, m_checks, title, TaxChecksModel::columns() };
    // The items tab needs no test of its own: it is what remains, so a new tab without a branch
    // above would output the items.
    return { m_ui->grdItens, m_items, title, TaxItemsModel::columns() };
}

std::optional<TfrmApuracao::List> TfrmApuracao::listToOutput()
{
    if (!m_calculated) {
        MessageBox::warning(ApuracaoMessages::semApuracao, this);
        return std::nullopt;
    }
    const List list = currentList();
    // The model's rows are counted, not the grid's: a list with rows that a filter hides is not
    // empty here.
    if (list.model->rowCount() == 0) {
        MessageBox::warning(ApuracaoMessages::listaVazia.arg(list.title), this);
        return std::nullopt;
    }
    return list;
}

void TfrmApuracao::btnSalvarClick()
{
    // An empty result needs no word here, as listToOutput has already told the user why.
    if (const std::optional<List> list = listToOutput())
        m_saveAs.runAndTell(this, *list->grid, GridSaveAs::chosenFormat(m_ui->rbExcel, m_ui->rbHtml));
}

void TfrmApuracao::btnImprimirClick()
{
    const std::optional<List> list = listToOutput();
    if (!list)
        return;
    PrintedList printed(ApuracaoMessages::titulo, list->model);
    // The month of the lists, not of the input field, which may have been retyped since the run.
    printed.setHeading(ApuracaoMessages::titulo + QLatin1Char(' ') + MonthText::of(m_shownMonth)
        + QStringLiteral(" - ") + list->title);
    const int width = printed.width();
    printed.addTitleLine(ApuracaoMessages::empresa + m_companyName, QRect(8, 26, width - 16, 16),
        verdana(11, true), Qt::AlignHCenter);
    printed.addTitleLine(ApuracaoMessages::mesImpresso + MonthText::of(m_shownMonth) + QStringLiteral(", ")
            + sourceText(m_shownSource),
        QRect(8, 42, width - 200, 16), verdana(10));
    QList<PrintedList::Column> columns;
    int total = 0;
    for (int i = 0; i < int(list->columns.size()); ++i) {
        // The index i counts the skipped columns too, so that it keeps matching the grid's column
        // for the caption below.
        const TaxListColumn& column = list->columns[i];
        if (column.printedShare == 0)
            continue;
        // The caption the grid shows (the totals' first column is named after the list), or the paper's own.
        const QString caption = column.printedCaption ? QString::fromUtf8(column.printedCaption)
                                                      : list->grid->column(i).caption();
        // Amounts line up on the right; the rest, the counts of notes and items included, on the
        // left.
        columns.append({ caption, QLatin1String(column.field), column.printedShare,
            column.amount ? Qt::AlignRight : Qt::AlignLeft });
        total += column.printedShare;
    }
    // The sum goes along with the shares: in the totals' lists it is 1117, of which the group
    // column holds 195.
    printed.setColumns(columns, total, 4);
    // The status line is reused as it stands, so the paper carries the same counts and the same
    // note of an interrupted run as the window.
    printed.setClosingLine(m_ui->lblSituacao->text());
    ReportEngine::preview(printed.build(), this);
}
