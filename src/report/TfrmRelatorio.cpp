#include "report/TfrmRelatorio.h"
// The generated form names its window parameter after the form, which is also the program-wide window.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "ui_TfrmRelatorio.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "components/core/Clock.h"
#include "components/core/ComponentTexts.h"
#include "components/core/MessagePump.h"
#include "components/report/ReportEngine.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/Guard.h"
#include "components/widgets/MessageBox.h"
#include "components/widgets/WaitAnimation.h"
#include "database/DataSet.h"
#include "database/DataSource.h"
#include "database/Tdm.h"
#include "presentation/DialogSetUp.h"
#include "report/NotesReport.h"
#include "report/NotesReportQuery.h"
#include "report/ReportMessages.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

TfrmRelatorio* frmRelatorio = nullptr;

namespace {
constexpr int periodDays = 7;

// The date edits show their day through a mask, so that an empty one reads as its separators among blanks.
QString dateMask()
{
    QString mask;
    for (const QChar c : DateEdit::displayFormat())
        mask += (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) ? QLatin1Char('9')
                                                                                          : c;
    return mask + QStringLiteral("; ");
}

bool holdsDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}
}

void TfrmRelatorio::execute(const QString& cnpjEmpresa, const QString& companyCaption, QWidget* parent)
{
    auto* window = new TfrmRelatorio(cnpjEmpresa, companyCaption, parent);
    window->exec(); // frees the window once it has closed
}

TfrmRelatorio::TfrmRelatorio(const QString& cnpjEmpresa, const QString& companyCaption, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TfrmRelatorio>())
    , m_cnpjEmpresa(cnpjEmpresa)
    , m_companyCaption(companyCaption)
{
    m_ui->setupUi(this);
    frmRelatorio = this;
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    m_ui->ComboBox1->setCurrentIndex(0);
    setUpDateEdit(m_ui->DateEdit1);
    setUpDateEdit(m_ui->DateEdit2);
    // Screen readers announce each input by its label, which also hands the focus on when clicked.
    for (auto [label, input] : { std::pair<QLabel*, QWidget*> { m_ui->Label1, m_ui->ComboBox1 },
             std::pair<QLabel*, QWidget*> { m_ui->Label2, m_ui->DateEdit1 },
             std::pair<QLabel*, QWidget*> { m_ui->Label3, m_ui->DateEdit2 } }) {
        label->setBuddy(input);
        input->setAccessibleName(label->text());
    }

    m_ui->Panel1->setAutoFillBackground(true);
    QPalette white = m_ui->Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_ui->Panel1->setPalette(white);
    m_ui->Panel1->hide();

    connect(m_ui->cxButton3, &QPushButton::clicked, this, Guard::slot([this] { cxButton3Click(); }));
    connect(m_ui->cxButton4, &QPushButton::clicked, this, Guard::slot([this] { cxButton4Click(); }));

    // The window sees the keys first: Esc closes it wherever the focus is.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    DialogSetUp::apply(this, DialogSetUp::Option::FreedOnClose | DialogSetUp::Option::ApplicationModal);
}

TfrmRelatorio::~TfrmRelatorio()
{
    if (frmRelatorio == this)
        frmRelatorio = nullptr;
}

QString TfrmRelatorio::blankDateText()
{
    QString blank;
    for (const QChar c : DateEdit::displayFormat())
        blank += (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) ? QLatin1Char(' ')
                                                                                           : c;
    return blank;
}

void TfrmRelatorio::setUpDateEdit(DateEdit* edit)
{
    edit->lineEdit()->setInputMask(dateMask());
    edit->lineEdit()->installEventFilter(this);
}

bool TfrmRelatorio::isBlank(const DateEdit* edit)
{
    return !holdsDigits(edit->lineEdit()->text());
}

QDate TfrmRelatorio::dayOf(const DateEdit* edit)
{
    return QLocale().toDate(edit->lineEdit()->displayText(), DateEdit::displayFormat());
}

bool TfrmRelatorio::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        Guard::run([this] { close(); });
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        for (DateEdit* edit : { m_ui->DateEdit1, m_ui->DateEdit2 }) {
            if (watched != edit->lineEdit())
                continue;
            // Opening the calendar, a menu or a message box, or switching windows, is no leaving of the
            // field. The check runs once the focus has settled on its new place, which it then takes back.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                QMetaObject::invokeMethod(
                    this, [this, edit] { Guard::run([this, edit] { checkDateText(edit); }); },
                    Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A date edit holds a whole valid day or nothing: any other text keeps the focus in it.
void TfrmRelatorio::checkDateText(DateEdit* edit)
{
    if (!isVisible() || isBlank(edit) || dayOf(edit).isValid() || edit->lineEdit()->hasFocus())
        return;
    MessageBox::error(ComponentTexts::get(QStringLiteral("DateEdit"), QStringLiteral("Invalid Date")), this);
    edit->lineEdit()->setFocus(Qt::OtherFocusReason);
    edit->lineEdit()->selectAll();
}

void TfrmRelatorio::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A restore after minimising shows the window again: the days chosen meanwhile must stay.
    if (!m_shown) {
        m_shown = true;
        Guard::run([this] { FormShow(); });
    }
}

void TfrmRelatorio::FormShow()
{
    const QDate today = Clock::today();
    m_ui->DateEdit1->setDate(today.addDays(-periodDays));
    m_ui->DateEdit2->setDate(today);
    m_ui->DateEdit1->setFocus();
}

void TfrmRelatorio::cxButton3Click()
{
    if (!periodIsValid())
        return;
    showWaitPanel();
    m_runTitle = ReportMessages::tituloPrefixo + m_companyCaption;
    NotesReport::resetRunState();
    try {
        previewNotes(dayOf(m_ui->DateEdit1), dayOf(m_ui->DateEdit2),
            NotesReportQuery::statusWord(m_ui->ComboBox1->currentIndex()));
    } catch (...) {
        const QString failure = Guard::describeCurrentException();
        hideWaitPanel();
        MessageBox::warning(ReportMessages::falha + failure, this);
        return;
    }
    hideWaitPanel();
}

bool TfrmRelatorio::periodIsValid()
{
    // A date edit left with a text that is no day takes the focus back with its own message.
    for (const DateEdit* edit : { m_ui->DateEdit1, m_ui->DateEdit2 }) {
        if (!isBlank(edit) && !dayOf(edit).isValid())
            return false;
    }
    if (isBlank(m_ui->DateEdit1)) {
        MessageBox::warning(ReportMessages::dataInicialInvalida, this);
        return false;
    }
    if (isBlank(m_ui->DateEdit2)) {
        MessageBox::warning(ReportMessages::dataFinalInvalida, this);
        return false;
    }
    if (dayOf(m_ui->DateEdit2) < dayOf(m_ui->DateEdit1)) {
        MessageBox::warning(ReportMessages::dataInicialMaior, this);
        return false;
    }
    return true;
}

void TfrmRelatorio::previewNotes(const QDate& firstDay, const QDate& lastDay, const QString& status)
{
    const int rows = NotesReportQuery::open(
        *dm->SQLQuery3, *dm->ClientDataSet3, { m_cnpjEmpresa, firstDay, lastDay, status });
    if (rows == 0) {
        MessageBox::warning(ReportMessages::semDados, this);
    } else {
        const ReportTemplate report
            = NotesReport::build(dm->DataSource5, m_runTitle, NotesReport::vendorFromSettings());
        ReportEngine::preview(report, this);
    }
    MessagePump::processPending();
}

void TfrmRelatorio::cxButton4Click()
{
    close();
}

void TfrmRelatorio::showWaitPanel()
{
    m_ui->Panel1->show();
    m_ui->Panel1->raise();
    m_ui->RxGIFAnimator1->setAnimate(true);
    MessagePump::processPending();
}

void TfrmRelatorio::hideWaitPanel()
{
    m_ui->Panel1->hide();
    MessagePump::processPending();
}
