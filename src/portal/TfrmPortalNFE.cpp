#include "portal/TfrmPortalNFE.h"
// The generated form names its window parameter after the form.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "ui_TfrmPortalNFE.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "components/core/Failure.h"
#include "components/core/MessagePump.h"
#include "components/widgets/Guard.h"
#include "components/widgets/StatusBarPanels.h"
#include "components/widgets/WaitAnimation.h"
#include "database/Settings.h"
#include "portal/CertificateChoiceDialog.h"
#include "portal/ClientCertificate.h"
#include "portal/PortalKeyEntry.h"
#include "portal/PortalMessages.h"
#include "portal/PortalOpener.h"
#include "presentation/DialogSetUp.h"
#include "presentation/FontFaces.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QWebEngineClientCertificateSelection>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

TfrmPortalNFE* frmPortalNFE = nullptr;

namespace {
// Set before the application object exists; every program that can open a browser links this file. The
// browser engine shares its drawing contexts with the windows. And it draws its pages without the graphics
// card: where OpenGL is missing or broken (virtual machines, remote desktops) the page would otherwise stay
// blank, and a form page gains nothing from the card. QT_QUICK_BACKEND set by the user still wins.
const bool browserSetUp = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    return true;
}();

void fill(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
}

TfrmPortalNFE::TfrmPortalNFE(const PortalOpener& opener, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TfrmPortalNFE>())
    , m_opener(opener)
{
    Q_UNUSED(browserSetUp);
    m_ui->setupUi(this);
    setUpParts();

    m_keyEntry = new PortalKeyEntry(m_ui->WebBrowser1, this);
    connect(m_keyEntry, &PortalKeyEntry::finished, this, Guard::slot([this] { pageFilled(); }));
    connect(m_keyEntry, &PortalKeyEntry::failed, this,
        Guard::slot([this](const QString& message) { pageFailed(message); }));
    connect(m_ui->WebBrowser1->page(), &QWebEnginePage::selectClientCertificate, this,
        [this](QWebEngineClientCertificateSelection selection) {
            // Answered once the engine's own call has returned: the choice is a modal dialog of its own.
            QTimer::singleShot(
                0, this, Guard::slot([this, selection] { WebBrowser1SelectClientCertificate(selection); }));
        });
    qApp->installEventFilter(this);
}

TfrmPortalNFE::~TfrmPortalNFE()
{
    if (frmPortalNFE == this)
        frmPortalNFE = nullptr;
}

void TfrmPortalNFE::setUpParts()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
        | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(862, 666);

    for (QFrame* band : { m_ui->Shape1, m_ui->Shape2 })
        fill(band, QColor(0, 0, 128));
    for (QLabel* label : { m_ui->lblContador, m_ui->Label6 }) {
        label->setTextFormat(Qt::PlainText); // the account's and the company's names, as stored
        label->setFont(FontFaces::verdana(12, true));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->adjustSize();
    }
    fill(m_ui->Panel1, Qt::white);
    m_ui->Panel1->hide();
    m_statusPanels = StatusBarPanels::add(
        m_ui->StatusBar1, { { 270, QString() }, { 430, QString() }, { 50, PortalMessages::teclaDetalhe } });

    DialogSetUp::apply(this, DialogSetUp::Option::FreedOnClose);
}

QString TfrmPortalNFE::statusPanelText(int panel) const
{
    return m_statusPanels.value(panel)->text();
}

// ---- Window events

void TfrmPortalNFE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        Guard::run([this] { FormShow(); });
        // Asked for, so that the activation follows the show even where no window manager hands it over.
        activateWindow();
    }
}

void TfrmPortalNFE::FormShow()
{
    m_statusPanels[0]->setText(m_opener.statusPanelText(0));
    // The text comes from the main window's wider first panel: with the faces this system has, 270 pixels
    // would cut the last digit of the time of access. The panel grows to its text.
    m_statusPanels[0]->setFixedWidth(qMax(270, m_statusPanels[0]->sizeHint().width()));
    m_statusPanels[1]->setText(PortalMessages::consultando + ChaveAcesso);
    m_statusPanels[2]->setText(m_opener.statusPanelText(2));
    m_ui->lblContador->setText(m_opener.officeCaption());
    m_ui->Label6->setText(m_opener.companyCaption());
    for (QLabel* label : { m_ui->lblContador, m_ui->Label6 })
        label->adjustSize();
}

void TfrmPortalNFE::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The page is asked for once per opening; the window coming back to the front later does not reload it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_activated) {
        m_activated = true;
        Guard::run([this] { FormActivate(); });
    }
}

void TfrmPortalNFE::FormActivate()
{
    m_ui->Panel1->show();
    m_ui->Panel1->raise();
    MessagePump::processPending();
    if (!isVisible())
        return; // closed while the wait panel was being painted
    const Settings& settings = Settings::current();
    ClientCertificate::ensureLoaded(
        m_ui->WebBrowser1->page()->profile(), settings.portalCertificateFile, this);
    // The wait for the page runs on: the window keeps handling its messages and may be closed meanwhile.
    m_keyEntry->start(
        PortalKeyEntry::searchPage(settings.portalHost), ChaveAcesso, settings.portalWaitSeconds);
}

void TfrmPortalNFE::pageFilled()
{
    m_ui->Panel1->hide();
}

// The window does not handle the failure itself: the general error report tells it, and the wait panel stays
// up over whatever page loaded.
void TfrmPortalNFE::pageFailed(const QString& message)
{
    throw Failure(message);
}

void TfrmPortalNFE::WebBrowser1SelectClientCertificate(QWebEngineClientCertificateSelection selection)
{
    const QList<QSslCertificate> offered = selection.certificates();
    const int chosen
        = offered.isEmpty() ? -1 : CertificateChoiceDialog::choose(selection.host().host(), offered, this);
    if (chosen >= 0 && chosen < offered.size())
        selection.select(offered[chosen]);
    else
        selection.selectNone();
}

bool TfrmPortalNFE::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees each key before the control that has the focus, the page's controls included.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this) {
        bool handled = false;
        Guard::run([&] { FormKeyPress(static_cast<QKeyEvent*>(event), handled); });
        if (handled)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPortalNFE::FormKeyPress(QKeyEvent* event, bool& handled)
{
    if (event->key() == Qt::Key_Escape) {
        handled = true;
        close();
    }
}

void TfrmPortalNFE::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    FormClose();
}

void TfrmPortalNFE::FormClose()
{
    // Nothing of this opening runs on after the window: the load stops and no late answer reaches it.
    m_keyEntry->abandon();
    if (frmPortalNFE == this)
        frmPortalNFE = nullptr;
}
