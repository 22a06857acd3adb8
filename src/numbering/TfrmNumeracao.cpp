#include "numbering/TfrmNumeracao.h"
// The generated form names its window parameter after the form, which is also the program-wide window.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "ui_TfrmNumeracao.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "components/core/Clock.h"
#include "components/core/MessagePump.h"
#include "components/grid/DataGrid.h"
#include "components/report/ReportEngine.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/Guard.h"
#include "components/widgets/MessageBox.h"
#include "numbering/NumberingGapQuery.h"
#include "numbering/NumberingListModel.h"
#include "numbering/NumberingMessages.h"
#include "presentation/DialogSetUp.h"
#include "presentation/FontFaces.h"
#include "presentation/MonthText.h"
#include "presentation/PrintedList.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

TfrmNumeracao* frmNumeracao = nullptr;

using FontFaces::verdana;

namespace {
constexpr int defaultMonths = 3;

// The printed list: title with the company and the period, the grid's columns, the status line at the end.
ReportTemplate printedList(
    const QAbstractItemModel* model, const QString& company, const QString& period, const QString& status)
{
    PrintedList list(NumberingMessages::titulo, model);
    const int width = list.width();
    list.addTitleLine(company, QRect(8, 26, width - 16, 16), verdana(11, true), Qt::AlignHCenter);
    list.addTitleLine(NumberingMessages::periodo + period, QRect(8, 42, 400, 16), verdana(10));
    QList<PrintedList::Column> columns;
    for (const NumberingListModel::Column& column : NumberingListModel::columns())
        columns.append({ QString::fromUtf8(column.caption), QLatin1String(column.field), column.width });
    list.setColumns(columns, 1005, 4);
    list.setClosingLine(status);
    return list.build();
}
}

void TfrmNumeracao::execute(
    Connection& connection, const QString& companyKey, const QString& companyCaption, QWidget* parent)
{
    auto* window = new TfrmNumeracao(connection, companyKey, companyCaption, parent);
    window->exec(); // frees the window once it has closed
}

TfrmNumeracao::TfrmNumeracao(
    Connection& connection, const QString& companyKey, const QString& companyCaption, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TfrmNumeracao>())
    , m_connection(connection)
    , m_companyKey(companyKey)
    , m_companyCaption(companyCaption)
    , m_model(new NumberingListModel(this))
{
    m_ui->setupUi(this);
    frmNumeracao = this;
    DialogSetUp::apply(this,
        DialogSetUp::Option::FreedOnClose | DialogSetUp::Option::ApplicationModal
            | DialogSetUp::Option::FixedSize | DialogSetUp::Option::OverParent);

    m_ui->lblEmpresa->setTextFormat(Qt::PlainText); // the company's name as stored, whatever it looks like
    m_ui->lblEmpresa->setText(companyCaption);
    m_ui->lblSituacao->setFont(verdana(11, true));
    const QDate today = Clock::today();
    m_ui->edtMesFinal->setDate(NumberingGapQuery::firstDayOf(today));
    m_ui->edtMesInicial->setDate(NumberingGapQuery::firstDayOf(today).addMonths(1 - defaultMonths));
    setUpGrid();

    connect(m_ui->btnVerificar, &QPushButton::clicked, this, Guard::slot([this] { btnVerificarClick(); }));
    connect(m_ui->btnSalvar, &QPushButton::clicked, this, Guard::slot([this] { btnSalvarClick(); }));
    connect(m_ui->btnImprimir, &QPushButton::clicked, this, Guard::slot([this] { btnImprimirClick(); }));
    connect(m_ui->btnFechar, &QPushButton::clicked, this, &QDialog::close);
}

TfrmNumeracao::~TfrmNumeracao()
{
    if (frmNumeracao == this)
        frmNumeracao = nullptr;
}

void TfrmNumeracao::setUpGrid()
{
    m_ui->grdNumeracao->setModel(m_model);
    for (const NumberingListModel::Column& column : NumberingListModel::columns())
        m_ui->grdNumeracao->addColumn(
            QString::fromUtf8(column.caption), QLatin1String(column.field), column.width);
    m_ui->grdNumeracao->setOddRowStyle(QColor(192, 220, 192), verdana(11));
    m_ui->grdNumeracao->setEvenRowStyle(palette().color(QPalette::ToolTipBase));
    m_ui->grdNumeracao->setRowTextColor(QColor(54, 54, 54));
}

void TfrmNumeracao::btnVerificarClick()
{
    const QDate first = m_ui->edtMesInicial->date();
    const QDate last = m_ui->edtMesFinal->date();
    switch (NumberingGapQuery::check(first, last)) {
    case NumberingGapQuery::Check::LastBeforeFirst:
        MessageBox::warning(NumberingMessages::mesInicialMaior, this);
        m_ui->edtMesInicial->setFocus();
        return;
    case NumberingGapQuery::Check::TooManyMonths:
        MessageBox::warning(NumberingMessages::periodoMaior, this);
        m_ui->edtMesInicial->setFocus();
        return;
    case NumberingGapQuery::Check::Passed:
        break;
    }

    m_ui->lblSituacao->setText(NumberingMessages::verificando);
    MessagePump::processPending();
    try {
        m_report = NumberingGapQuery::run(m_connection, m_companyKey, first, last);
    } catch (...) {
        // The previous list is gone with its period: what shows must never pass for this period's check.
        m_report = NumberingGaps::Report();
        m_checked = false;
        fillList();
        m_ui->lblSituacao->clear();
        MessageBox::error(NumberingMessages::falhaVerificacao, this);
        return;
    }
    m_checked = true;
    m_periodText = MonthText::of(first) + NumberingMessages::mesesAte + MonthText::of(last);
    fillList();
    m_ui->lblSituacao->setText(NumberingGaps::statusText(m_report));
}

void TfrmNumeracao::fillList()
{
    m_model->setReport(m_report);
}

void TfrmNumeracao::btnSalvarClick()
{
    if (!m_checked || m_model->rowCount() == 0) {
        MessageBox::warning(NumberingMessages::semLista, this);
        return;
    }
    m_saveAs.runAndTell(this, *m_ui->grdNumeracao, GridSaveAs::chosenFormat(m_ui->rbExcel, m_ui->rbHtml));
}

void TfrmNumeracao::btnImprimirClick()
{
    if (!m_checked || m_model->rowCount() == 0) {
        MessageBox::warning(NumberingMessages::semLista, this);
        return;
    }
    ReportEngine::preview(
        printedList(m_model, m_companyCaption, m_periodText, m_ui->lblSituacao->text()), this);
}
