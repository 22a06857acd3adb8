#include "closing/TfrmFechamento.h"
// The generated form names its window parameter after the form, which is also the program-wide window.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "ui_TfrmFechamento.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "closing/ClosingMessages.h"
#include "closing/ClosingProgress.h"
#include "closing/MonthClosingSummaryModel.h"
#include "closing/SummaryColumnWidths.h"
#include "components/core/Clock.h"
#include "components/core/Failure.h"
#include "components/grid/DataGrid.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"
#include "components/report/ReportEngine.h"
#include "components/widgets/DirectoryEdit.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/Guard.h"
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Tdm.h"
#include "presentation/DialogSetUp.h"
#include "presentation/FontFaces.h"
#include "presentation/MonthText.h"
#include "presentation/PrintedList.h"
#include "received/ReceivedStore.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>

TfrmFechamento* frmFechamento = nullptr;

namespace {

// When a column of the summary shows: always, or only after a closing that asked for what it tells.
enum class SummaryColumnShown { Always, Zip, Danfe, Numbering, Received };

struct SummaryColumnLook
{
    const char* field;
    const char* caption; // shorter than the workbook's: the grid has the window's width alone
    int width; // share of the grid's width until the columns are fitted to what they hold
    SummaryColumnShown shown;
    // A detail shows only while the grid can hold it whole beside the others; the customisation form still
    // offers it.
    bool detail = false;
};

constexpr SummaryColumnLook summaryColumnLooks[] = {
    { "CNPJ", "CNPJ", 136, SummaryColumnShown::Always },
    { "EMPRESA", "Empresa", 130, SummaryColumnShown::Always },
    { "PASTA", "Pasta", 200, SummaryColumnShown::Always, true },
    { "AUTORIZADAS", "Autorizadas", 92, SummaryColumnShown::Always },
    { "CANCELADAS", "Canceladas", 94, SummaryColumnShown::Always },
    { "VALOR_TOTAL", "Valor Total", 96, SummaryColumnShown::Always },
    { "SEM_XML", "Sem XML", 78, SummaryColumnShown::Always },
    { "GRAVADOS", "Gravados", 82, SummaryColumnShown::Always },
    { "SEM_ALTERACAO", "Sem Alteração", 110, SummaryColumnShown::Always, true },
    { "FALTANTES", "Faltantes", 82, SummaryColumnShown::Numbering },
    { "FAIXAS_FALTANTES", "Números Faltantes", 160, SummaryColumnShown::Numbering, true },
    { "NUMERACAO", "Numeração", 200, SummaryColumnShown::Numbering, true },
    { "ZIP", "ZIP", 100, SummaryColumnShown::Zip },
    { "DANFE", "DANFE", 138, SummaryColumnShown::Danfe },
    { "RECEBIDAS", "Recebidas", 130, SummaryColumnShown::Received },
    { "SITUACAO", "Situação", 160, SummaryColumnShown::Always },
};

// Whether a column tells something after a closing that asked for these options.
bool holdsSomething(const SummaryColumnLook& look, const MonthClosingRun::Options& options)
{
    switch (look.shown) {
    case SummaryColumnShown::Always:
        return true;
    case SummaryColumnShown::Zip:
        return options.zip;
    case SummaryColumnShown::Danfe:
        return options.danfe;
    case SummaryColumnShown::Numbering:
        return options.numbering;
    case SummaryColumnShown::Received:
        return options.received;
    }
    return false;
}

// Beside a caption the header draws its margins, the filter button and, while sorted by it, the arrow; beside
// a cell's text the grid leaves a margin on each side.
constexpr int headerRoom = 4 + 14 + 6 + 10 + 2 + 2;
constexpr int cellRoom = 3 + 3 + 2;

struct PrintedColumn
{
    const char* caption;
    const char* field;
    int width; // share of the printable width, out of 1000
    bool number;
};

constexpr PrintedColumn printedColumns[] = { { "CNPJ", "CNPJ", 130, false },
    { "Empresa", "EMPRESA", 230, false }, { "Autorizadas", "AUTORIZADAS", 80, true },
    { "Canceladas", "CANCELADAS", 80, true }, { "Valor Total", "VALOR_TOTAL", 100, true },
    { "Sem XML", "SEM_XML", 60, true }, { "Gravados", "GRAVADOS", 70, true },
    { "Faltantes", "FALTANTES", 70, true }, { "Situação", "SITUACAO", 180, false } };

// Letters without their accents, in one case: "São José" is found by "sao jose".
QString foldedForSearch(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString plain;
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c;
    }
    return plain.toCaseFolded();
}

QString digitsIn(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

// A filter of digits and the CNPJ's punctuation is a CNPJ typed with or without its dots.
bool looksLikeCnpj(const QString& filter)
{
    bool anyDigit = false;
    for (const QChar c : filter) {
        if (c.isDigit())
            anyDigit = true;
        else if (!QStringLiteral("./- ").contains(c))
            return false;
    }
    return anyDigit;
}

// The printed summary: the month and the folder, the main counts of each company, the closing's line.
ReportTemplate printedSummary(const QAbstractItemModel* model, const MonthClosingSummary& summary)
{
    PrintedList list(ClosingMessages::titulo, model);
    list.setHeading(ClosingMessages::titulo + QStringLiteral(" ") + MonthText::of(summary.month));
    list.addTitleLine(ClosingMessages::pastaImpressa + QDir::toNativeSeparators(summary.targetFolder),
        QRect(8, 30, list.width() - 180, 16), FontFaces::verdana(10));
    QList<PrintedList::Column> columns;
    for (const PrintedColumn& column : printedColumns)
        columns.append({ QString::fromUtf8(column.caption), QLatin1String(column.field), column.width,
            column.number ? Qt::AlignRight : Qt::AlignLeft });
    list.setColumns(columns, 1000, 8);
    list.setClosingLine(summary.closingText());
    return list.build();
}

// What the accountant must know of a closing beyond its line: companies that failed, notes refused, a
// workbook that could not be saved.
QString warningsOf(const MonthClosingSummary& summary)
{
    QStringList warnings;
    if (summary.failed() == 1)
        warnings << ClosingMessages::umaEmpresaFalhou;
    else if (summary.failed() > 1)
        warnings << ClosingMessages::empresasFalharam.arg(summary.failed());
    for (const MonthClosingSummary::Company& company : summary.companies) {
        if (!company.refusedKeys.isEmpty())
            warnings << company.key + QStringLiteral(" - ") + company.name + QStringLiteral(": ")
                    + company.refusedText() + QLatin1Char('.');
    }
    if (!summary.workbookFailure.isEmpty())
        warnings << ClosingMessages::planilhaFalhou + summary.workbookFailure;
    return warnings.join(QStringLiteral("\r\r"));
}

// The folder of the last closing, offered again while the program runs.
QString& lastTargetFolder()
{
    static QString folder;
    return folder;
}

}

void TfrmFechamento::execute(QWidget* parent)
{
    // The companies the main window offers, as the login or its last refresh read them.
    if (!dm->qryEmpresa->active())
        dm->openLinkedCompanies(dm->UsuarioLogado);
    auto* window = new TfrmFechamento(
        dm->ConectaSite->params(), MonthClosingRun::companiesOf(*dm->qryEmpresa), parent);
    window->exec(); // frees the window once it has closed
}

TfrmFechamento::TfrmFechamento(
    const ConnectionParams& server, const QList<MonthClosingRun::Company>& companies, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TfrmFechamento>())
    , m_server(server)
    , m_model(new MonthClosingSummaryModel(this))
{
    m_ui->setupUi(this);
    frmFechamento = this;
    DialogSetUp::apply(this,
        DialogSetUp::Option::FreedOnClose | DialogSetUp::Option::ApplicationModal
            | DialogSetUp::Option::FixedSize | DialogSetUp::Option::OverParent);

    m_ui->lblSituacao->setFont(FontFaces::verdana(11, true));
    // The month just ended is the one to close.
    m_ui->edtMes->setText(MonthText::of(Clock::today().addMonths(-1)));
    m_ui->edtPasta->setText(lastTargetFolder());
    setUpCompanies(companies);
    setUpGrid();

    connect(m_ui->edtFiltroEmpresas, &QLineEdit::textChanged, this,
        Guard::slot([this](const QString& text) { applyFilter(text); }));
    connect(m_ui->lstEmpresas, &QListWidget::itemChanged, this, Guard::slot([this] { countChecked(); }));
    connect(
        m_ui->btnMarcarTodas, &QPushButton::clicked, this, Guard::slot([this] { setAllShownChecked(true); }));
    connect(m_ui->btnDesmarcarTodas, &QPushButton::clicked, this,
        Guard::slot([this] { setAllShownChecked(false); }));
    connect(m_ui->btnIniciar, &QPushButton::clicked, this, Guard::slot([this] { btnIniciarClick(); }));
    connect(m_ui->btnCancelar, &QPushButton::clicked, this, Guard::slot([this] { btnCancelarClick(); }));
    connect(m_ui->btnSalvar, &QPushButton::clicked, this, Guard::slot([this] { btnSalvarClick(); }));
    connect(m_ui->btnImprimir, &QPushButton::clicked, this, Guard::slot([this] { btnImprimirClick(); }));
}

TfrmFechamento::~TfrmFechamento()
{
    if (frmFechamento == this)
        frmFechamento = nullptr;
}

void TfrmFechamento::setUpCompanies(const QList<MonthClosingRun::Company>& companies)
{
    // A company linked twice to the account would be closed twice, the second time into a folder of its own.
    QSet<QString> keys;
    for (const MonthClosingRun::Company& company : companies) {
        if (keys.contains(company.key))
            continue;
        keys.insert(company.key);
        m_companies.append(company);
        auto* item
            = new QListWidgetItem(company.key + QStringLiteral(" - ") + company.name, m_ui->lstEmpresas);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    if (m_ui->lstEmpresas->count() > 0)
        m_ui->lstEmpresas->setCurrentRow(0);
    countChecked();
}

void TfrmFechamento::setUpGrid()
{
    m_ui->grdResumo->setModel(m_model);
    m_ui->grdResumo->setRawValueRole(MonthClosingSummaryModel::RawValueRole);
    // A month's line holds long texts (folder, missing numbers, situation): the grid scrolls sideways rather
    // than cut them.
    m_ui->grdResumo->setScrollsSideways(true);
    for (const SummaryColumnLook& look : summaryColumnLooks) {
        m_ui->grdResumo->addColumn(QString::fromUtf8(look.caption), QLatin1String(look.field), look.width);
        m_ui->grdResumo->setColumnVisible(
            m_ui->grdResumo->columnCount() - 1, look.shown == SummaryColumnShown::Always && !look.detail);
    }
    m_ui->grdResumo->setOddRowStyle(QColor(192, 220, 192), FontFaces::verdana(11));
    m_ui->grdResumo->setEvenRowStyle(palette().color(QPalette::ToolTipBase));
    m_ui->grdResumo->setRowTextColor(QColor(54, 54, 54));
}

int TfrmFechamento::widthNeeded(int column) const
{
    const QFontMetrics header = m_ui->grdResumo->headerView()->fontMetrics();
    // Odd rows are drawn in their own font, even ones in the rows' view's, which a desktop's theme may set
    // apart from the window's.
    const QFontMetrics odd(FontFaces::verdana(11));
    const QFontMetrics even(m_ui->grdResumo->view()->font());
    int need = header.horizontalAdvance(m_ui->grdResumo->column(column).caption()) + headerRoom;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString text = m_model->index(row, column).data().toString();
        need = qMax(need, qMax(odd.horizontalAdvance(text), even.horizontalAdvance(text)) + cellRoom);
    }
    return need;
}

void TfrmFechamento::fitColumnsToContents()
{
    const int available = m_ui->grdResumo->view()->viewport()->width();
    if (available <= 0)
        return;
    // Every column that holds something shows whole; together wider than the grid, they scroll sideways.
    for (const SummaryColumnLook& look : summaryColumnLooks) {
        if (look.detail) {
            m_ui->grdResumo->setColumnVisible(m_ui->grdResumo->columnOfField(QLatin1String(look.field)),
                holdsSomething(look, m_summaryOptions));
        }
    }
    const QList<int> columns = m_ui->grdResumo->visibleColumns();
    QList<int> needs;
    int total = 0;
    for (const int column : columns) {
        needs << widthNeeded(column);
        total += needs.last();
    }
    // Narrower together than the grid, they share what is left over as well.
    const QList<int> widths = total < available ? SummaryColumnWidths::fitted(needs, available) : needs;
    for (int i = 0; i < columns.size(); ++i)
        m_ui->grdResumo->headerView()->resizeSection(columns.at(i), widths.at(i));
}

void TfrmFechamento::showOptionColumns(const MonthClosingRun::Options& options)
{
    m_summaryOptions = options;
    for (const SummaryColumnLook& look : summaryColumnLooks) {
        if (look.shown != SummaryColumnShown::Always && !look.detail)
            m_ui->grdResumo->setColumnVisible(m_ui->grdResumo->columnOfField(QLatin1String(look.field)),
                holdsSomething(look, m_summaryOptions));
    }
}

bool TfrmFechamento::companyMatches(const MonthClosingRun::Company& company, const QString& filter)
{
    const QString wanted = filter.trimmed();
    if (wanted.isEmpty())
        return true;
    if (looksLikeCnpj(wanted) && digitsIn(company.key).contains(digitsIn(wanted)))
        return true;
    const QString folded = foldedForSearch(wanted);
    return foldedForSearch(company.name).contains(folded) || foldedForSearch(company.key).contains(folded);
}

void TfrmFechamento::applyFilter(const QString& filter)
{
    for (int row = 0; row < m_ui->lstEmpresas->count(); ++row)
        m_ui->lstEmpresas->item(row)->setHidden(!companyMatches(m_companies.at(row), filter));
    // The current row stays one the user can see.
    QListWidgetItem* current = m_ui->lstEmpresas->currentItem();
    if (!current || current->isHidden()) {
        for (int row = 0; row < m_ui->lstEmpresas->count(); ++row) {
            if (!m_ui->lstEmpresas->item(row)->isHidden()) {
                m_ui->lstEmpresas->setCurrentRow(row);
                break;
            }
        }
    }
    countChecked();
}

void TfrmFechamento::setAllShownChecked(bool checked)
{
    // The filter chooses what the buttons act on: filter, then mark or unmark the companies found.
    for (int row = 0; row < m_ui->lstEmpresas->count(); ++row) {
        QListWidgetItem* item = m_ui->lstEmpresas->item(row);
        if (!item->isHidden())
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    countChecked();
}

void TfrmFechamento::countChecked()
{
    int checked = 0;
    int shown = 0;
    for (int row = 0; row < m_ui->lstEmpresas->count(); ++row) {
        checked += m_ui->lstEmpresas->item(row)->checkState() == Qt::Checked ? 1 : 0;
        shown += m_ui->lstEmpresas->item(row)->isHidden() ? 0 : 1;
    }
    const int total = m_ui->lstEmpresas->count();
    QString text;
    if (total == 0)
        text = ClosingMessages::nenhumaVinculada;
    else
        text = ClosingMessages::marcadas.arg(checked).arg(total).arg(
            total == 1 ? ClosingMessages::marcadaUma : ClosingMessages::marcadaVarias);
    if (shown < total)
        text += ClosingMessages::mostradas.arg(shown).arg(
            shown == 1 ? ClosingMessages::mostradaUma : ClosingMessages::mostradaVarias);
    m_ui->lblMarcadas->setText(text);
}

QDate TfrmFechamento::month() const
{
    if (!m_ui->edtMes->hasAcceptableInput())
        return QDate();
    return MonthText::parse(m_ui->edtMes->text());
}

QList<MonthClosingRun::Company> TfrmFechamento::checkedCompanies() const
{
    QList<MonthClosingRun::Company> companies;
    for (int row = 0; row < m_ui->lstEmpresas->count(); ++row) {
        if (m_ui->lstEmpresas->item(row)->checkState() == Qt::Checked)
            companies.append(m_companies.at(row));
    }
    return companies;
}

bool TfrmFechamento::validate()
{
    const QString monthProblem = MonthText::problemOf(month(), Clock::today());
    if (!monthProblem.isEmpty()) {
        MessageBox::warning(monthProblem, this);
        m_ui->edtMes->setFocus();
        return false;
    }
    const QString folder = m_ui->edtPasta->text().trimmed();
    if (folder.isEmpty()) {
        MessageBox::warning(ClosingMessages::semPasta, this);
        m_ui->edtPasta->setFocus();
        return false;
    }
    if (!QFileInfo(QDir::fromNativeSeparators(folder)).isDir()) {
        MessageBox::warning(ClosingMessages::pastaInexistente.arg(folder), this);
        m_ui->edtPasta->setFocus();
        return false;
    }
    if (checkedCompanies().isEmpty()) {
        MessageBox::warning(ClosingMessages::semEmpresa, this);
        m_ui->lstEmpresas->setFocus();
        return false;
    }
    return true;
}

void TfrmFechamento::setInputsEnabled(bool enabled)
{
    for (QWidget* input :
        std::initializer_list<QWidget*> { m_ui->edtMes, m_ui->edtPasta, m_ui->edtFiltroEmpresas,
            m_ui->lstEmpresas, m_ui->btnMarcarTodas, m_ui->btnDesmarcarTodas, m_ui->chkZip, m_ui->chkDanfe,
            m_ui->chkNumeracao, m_ui->chkRecebidas, m_ui->btnIniciar, m_ui->grdResumo, m_ui->rbExcel,
            m_ui->rbHtml, m_ui->rbTexto, m_ui->btnSalvar, m_ui->btnImprimir })
        input->setEnabled(enabled);
}

void TfrmFechamento::btnIniciarClick()
{
    if (m_run || !validate())
        return;
    MonthClosingRun::Options options;
    options.zip = m_ui->chkZip->isChecked();
    options.danfe = m_ui->chkDanfe->isChecked();
    options.numbering = m_ui->chkNumeracao->isChecked();
    options.received = m_ui->chkRecebidas->isChecked();
    QString failed;
    const MonthClosingSummary summary = runClosing(month(), options, failed);
    if (!failed.isEmpty()) {
        m_ui->lblSituacao->clear();
        MessageBox::error(failed, this);
        return;
    }
    lastTargetFolder() = m_ui->edtPasta->text().trimmed();
    showOptionColumns(options);
    showSummary(summary);
    fitColumnsToContents();
}

MonthClosingSummary TfrmFechamento::runClosing(
    const QDate& chosen, const MonthClosingRun::Options& options, QString& failed)
{
    const QString folder = QDir::fromNativeSeparators(m_ui->edtPasta->text().trimmed());
    const QList<MonthClosingRun::Company> companies = checkedCompanies();
    // The run streams each company's notes and lets the window breathe between them: another statement on
    // the data module's session meanwhile (the account watch) would break the stream, so the run has a
    // session of its own, closed with it.
    Connection session;
    session.setParams(m_server);
    MonthClosingRun run(session, folder, chosen, options);
    // The received notes are read from their own store, opened only when asked for.
    std::unique_ptr<ReceivedStore> received;
    if (options.received) {
        try {
            received = std::make_unique<ReceivedStore>(ReceivedStore::Location::fromSettings());
        } catch (const Failure& failure) {
            failed = ClosingMessages::semNotasRecebidas.arg(failure.message());
            return MonthClosingSummary();
        }
        run.setReceivedStore(received.get());
    }
    ClosingProgress progress(this, chosen, int(companies.size()));
    progress.follow(run);

    m_run = &run;
    setInputsEnabled(false);
    m_ui->lblSituacao->setText(ClosingMessages::fechando.arg(MonthText::of(chosen)));
    progress.show();
    // Whatever ends the run, the window is itself again.
    const auto restore = qScopeGuard([this, &progress] {
        progress.hide();
        m_run = nullptr;
        setInputsEnabled(true);
        m_ui->btnIniciar->setFocus();
    });
    try {
        return run.run(companies);
    } catch (const Failure& failure) {
        failed = failure.message(); // the target folder went away before the run started
    }
    return MonthClosingSummary();
}

void TfrmFechamento::showSummary(const MonthClosingSummary& summary)
{
    m_model->setSummary(summary);
    QString text = summary.closingText();
    if (!summary.workbookPath.isEmpty())
        text += ClosingMessages::resumoSalvoEm.arg(QDir::toNativeSeparators(summary.workbookPath));
    m_ui->lblSituacao->setText(text);
    const QString warnings = warningsOf(summary);
    if (!warnings.isEmpty())
        MessageBox::warning(warnings, this);
}

void TfrmFechamento::btnCancelarClick()
{
    if (m_run)
        m_run->cancel();
    else
        close();
}

void TfrmFechamento::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The grid has its width only once shown: the captions alone until the first closing.
    fitColumnsToContents();
}

void TfrmFechamento::reject()
{
    // Esc and the window's close button, while the closing runs, stop it after the current file: the window
    // stays, to show what was done.
    if (m_run) {
        m_run->cancel();
        return;
    }
    QDialog::reject();
}

void TfrmFechamento::btnSalvarClick()
{
    if (m_model->rowCount() == 0) {
        MessageBox::warning(ClosingMessages::semResumo, this);
        return;
    }
    m_saveAs.runAndTell(this, *m_ui->grdResumo, GridSaveAs::chosenFormat(m_ui->rbExcel, m_ui->rbHtml));
}

void TfrmFechamento::btnImprimirClick()
{
    if (m_model->rowCount() == 0) {
        MessageBox::warning(ClosingMessages::semResumo, this);
        return;
    }
    ReportEngine::preview(printedSummary(m_model, m_model->summary()), this);
}
