/*
 * Shows the verdicts of a finished batch in a modal window, with the totals, a list of notes, the
 * checks of the selected note in words, and saving of the list. The constructor copies the batch,
 * sets up the grid's columns from one table and fills the model with one row per note in the
 * batch's order. Source row n of the grid is therefore entry n of the batch, which the focus
 * handler relies on to find the verdict. Nothing is checked again here.
 */
#include "authenticity/TfrmAutenticidade.h"
// The generated form names its window parameter after the form, which is also the program-wide window.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "ui_TfrmAutenticidade.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "authenticity/AuthenticityMessages.h"
#include "components/core/NumberFormat.h"
#include "components/grid/DataGrid.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/Guard.h"
#include "components/widgets/MessageBox.h"
#include "presentation/DialogSetUp.h"
#include "presentation/FontFaces.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>

// Points to the window while one is open; the constructor sets it and the destructor clears it.
TfrmAutenticidade* frmAutenticidade = nullptr;

namespace {

using CheckOutcome = NfeAuthenticityCheck::Outcome;

// One column of the list. The table of these is in the order in which fillList() adds cells: six
// of the note and its verdict, then the five checks. A column added or moved in one must be added
// or moved in the other, or texts land under the wrong caption.
struct VerdictColumn
{
    // UTF-8, since captions have accents; the field names are plain ASCII and are read as Latin-1.
    const char* caption;
    // Also the model's header label for the column.
    const char* field;
    int width; // share of the grid
    bool shown; // at first; the others are offered in the customisation
};

// The five checks' own columns come after the summary, hidden: the text below the list already gives them
// for the selected note, and the accountant who wants them in the saved list shows them.
constexpr VerdictColumn verdictColumns[]
    = { { "Chave", "CHAVE", 355, true }, { "Número", "NUMERO", 75, true }, { "Data", "DATA", 80, true },
          { "Valor", "VALOR", 80, true }, { "Situação", "SITUACAO", 105, true },
          { "Verificação", "VERIFICACAO", 225, true }, { "Assinatura", "ASSINATURA", 300, false },
          { "Grupo Assinado", "GRUPO_ASSINADO", 300, false }, { "Protocolo", "PROTOCOLO", 300, false },
          { "Certificado", "CERTIFICADO", 300, false }, { "Dados do Banco", "DADOS_BANCO", 300, false } };

// Keeps the value apart from its text, in the raw-value role the grid sorts and filters by: as
// texts "10" would come before "9", as numbers it does not. The caller owns the item until it is
// appended to the model.
QStandardItem* listItem(const QString& text, const QVariant& raw, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* cell = new QStandardItem(text);
    cell->setData(raw, Qt::UserRole + 1);
    cell->setEditable(false);
    cell->setData(int(alignment | Qt::AlignVCenter), Qt::TextAlignmentRole);
    return cell;
}

// A check that was not made gets no word, and checksText() then leaves out the brackets. The
// switch has no default, so a compiler that warns about unhandled values can point out a new
// outcome.
QString outcomeWord(CheckOutcome outcome)
{
    switch (outcome) {
    case CheckOutcome::Passed:
        return AuthenticityMessages::confere;
    case CheckOutcome::Failed:
        return AuthenticityMessages::naoConfere;
    case CheckOutcome::NotChecked:
        break;
    }
    return QString();
}

} // namespace

// Returns only once the window has closed. The window must be on the heap, because closing it
// frees it, and the pointer must not be used after exec().
void TfrmAutenticidade::execute(const NoteAuthenticity::Batch& batch, QWidget* parent)
{
    auto* window = new TfrmAutenticidade(batch, parent);
    window->exec(); // frees the window once it has closed
}

TfrmAutenticidade::TfrmAutenticidade(const NoteAuthenticity::Batch& batch, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TfrmAutenticidade>())
    , m_batch(batch)
    , m_model(new QStandardItemModel(this))
{
    m_ui->setupUi(this);
    frmAutenticidade = this;
    DialogSetUp::apply(this,
        DialogSetUp::Option::FreedOnClose | DialogSetUp::Option::ApplicationModal
            | DialogSetUp::Option::FixedSize | DialogSetUp::Option::OverParent);

    m_ui->lblVerificacoes->setBuddy(m_ui->txtVerificacoes);
    m_ui->lblSituacao->setFont(FontFaces::verdana(11, true));
    m_ui->lblSituacao->setText(m_batch.statusText());
    m_ui->lblSituacao->setAccessibleName(m_ui->lblSituacao->text());
    setUpGrid();
    fillList();

    // Connected after the list is filled, so row changes during the filling do not reach the
    // handler before the window is ready.
    connect(m_ui->btnSalvar, &QPushButton::clicked, this, Guard::slot([this] { btnSalvarClick(); }));
    connect(m_ui->btnFechar, &QPushButton::clicked, this, &QDialog::close);
    connect(m_ui->grdAutenticidade, &DataGrid::focusedSourceRowChanged, this,
        Guard::slot([this](int row) { grdAutenticidadeFocusedRowChanged(row); }));
    if (!m_batch.rows.isEmpty())
        m_ui->grdAutenticidade->setFocusedSourceRow(0);
    // Called directly as well, so the text below the list is right even if setting the focus gave
    // no signal, and is cleared when the list is empty.
    grdAutenticidadeFocusedRowChanged(m_ui->grdAutenticidade->focusedSourceRow());
}

TfrmAutenticidade::~TfrmAutenticidade()
{
    // The grid goes with the window's children, after this part of the window is gone: its last row changes
    // must not reach a handler of it.
    disconnect(m_ui->grdAutenticidade, nullptr, this, nullptr);
    // A window opened later may have taken the pointer over, and closing this one must not clear
    // it.
    if (frmAutenticidade == this)
        frmAutenticidade = nullptr;
}

void TfrmAutenticidade::setUpGrid()
{
    QStringList fields;
    for (const VerdictColumn& column : verdictColumns)
        fields << QLatin1String(column.field);
    // The labels are the field names, not the captions; the captions are given to the grid alone,
    // in addColumn().
    m_model->setHorizontalHeaderLabels(fields);
    m_ui->grdAutenticidade->setModel(m_model);
    for (const VerdictColumn& column : verdictColumns) {
        m_ui->grdAutenticidade->addColumn(
            QString::fromUtf8(column.caption), QLatin1String(column.field), column.width);
        // Hidden only after it is added, since columnOfField() has to find it in the grid.
        if (!column.shown)
            m_ui->grdAutenticidade->setColumnVisible(
                m_ui->grdAutenticidade->columnOfField(QLatin1String(column.field)), false);
    }
    m_ui->grdAutenticidade->setOddRowStyle(QColor(192, 220, 192), FontFaces::verdana(11));
    m_ui->grdAutenticidade->setEvenRowStyle(palette().color(QPalette::ToolTipBase));
    m_ui->grdAutenticidade->setRowTextColor(QColor(54, 54, 54));
}

void TfrmAutenticidade::fillList()
{
    const QLocale locale;
    for (const NoteAuthenticity::Row& row : m_batch.rows) {
        const NfeAuthenticityVerdict& verdict = row.verdict;
        const QString state = NfeAuthenticityVerdict::stateText(verdict.state);
        // A missing number stays an invalid QVariant and shows as an empty cell, where converting
        // it would show 0. The same holds for the value below.
        const QVariant number = row.number.isNull() ? QVariant() : QVariant(qint64(row.number.toDouble()));
        const QVariant value = row.value.isNull() ? QVariant() : QVariant(row.value.toDouble());
        // The order is that of the first six entries of verdictColumns.
        QList<QStandardItem*> cells {
            listItem(row.key, row.key),
            listItem(
                number.isNull() ? QString() : QString::number(number.toLongLong()), number, Qt::AlignRight),
            listItem(row.date.isValid() ? locale.toString(row.date, QLocale::ShortFormat) : QString(),
                row.date.isValid() ? QVariant(row.date) : QVariant(), Qt::AlignHCenter),
            listItem(value.isNull() ? QString()
                                    : NumberFormat::format(value.toDouble(), QStringLiteral("#,###,##0.00")),
                value, Qt::AlignRight),
            listItem(state, state),
            listItem(verdict.summary, verdict.summary),
        };
        // The checks fill the last five columns, so verdict.checks() must give them in the table's
        // order: signature, signed group, protocol, certificate, database.
        for (const NfeAuthenticityCheck* check : verdict.checks())
            cells << listItem(check->sentence, check->sentence);
        m_model->appendRow(cells);
    }
}

// Gives one line per check, such as "Assinatura digital (confere): " and the check's sentence, or
// "Certificado digital: " and the sentence when that check was not made.
QString TfrmAutenticidade::checksText(const NfeAuthenticityVerdict& verdict)
{
    QStringList lines;
    const QList<const NfeAuthenticityCheck*> checks = verdict.checks();
    for (int i = 0; i < checks.size(); ++i) {
        const QString word = outcomeWord(checks[i]->outcome);
        // The names are taken by position, so the verdict may not have more checks than the five
        // names, nor another order.
        lines << QString::fromUtf8(AuthenticityMessages::nomesDasVerificacoes[i])
                + (word.isEmpty() ? QString() : QStringLiteral(" (") + word + QLatin1Char(')'))
                + QStringLiteral(": ") + checks[i]->sentence;
    }
    return lines.join(QLatin1Char('\n'));
}

void TfrmAutenticidade::grdAutenticidadeFocusedRowChanged(int sourceRow)
{
    // No focused row, or one outside the batch, empties the text so that it does not go on
    // describing another note.
    if (sourceRow < 0 || sourceRow >= m_batch.rows.size()) {
        m_ui->txtVerificacoes->clear();
        return;
    }
    const NoteAuthenticity::Row& row = m_batch.rows[sourceRow];
    m_ui->txtVerificacoes->setPlainText(
        AuthenticityMessages::chaveDaNota + row.key + QLatin1Char('\n') + checksText(row.verdict));
}

void TfrmAutenticidade::btnSalvarClick()
{
    // An empty list is answered with a warning before any format or file is chosen.
    if (m_model->rowCount() == 0) {
        MessageBox::warning(AuthenticityMessages::listaSemDados, this);
        return;
    }
    // The grid is handed over, not the model, so what is saved can follow the columns the user has
    // chosen to show.
    m_saveAs.runAndTell(this, *m_ui->grdAutenticidade, GridSaveAs::chosenFormat(m_ui->rbExcel, m_ui->rbHtml));
}
