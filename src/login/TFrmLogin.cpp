#include "login/TFrmLogin.h"

#include "components/core/MessagePump.h"
#include "components/widgets/Guard.h"
#include "components/widgets/MessageBox.h"
#include "components/widgets/UpperCaseValidator.h"
#include "components/widgets/WaitAnimation.h"
#include "database/Tdm.h"
#include "login/AccessLog.h"
#include "login/CredentialCheck.h"
#include "login/LoginMessages.h"
#include "login/LoginPictures.h"
#include "presentation/DialogSetUp.h"
#include "presentation/FontFaces.h"
#include "presentation/TShader.h"
#include "ui_TFrmLogin.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QScopeGuard>

QString EscritorioLogado;
QString NomeContadorLogado;

using FontFaces::verdana;

namespace {
const QColor faceColour(232, 232, 232); // 15263976

// Sets both roles because a line edit paints its background with Base and a panel with Window.
void setBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}
}

TFrmLogin::TFrmLogin(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TFrmLogin>())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose, false); // start-up destroys the window itself once it has closed
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, faceColour);
    setPalette(palette);
    setUpParts();
    applyFonts();
    FormCreate();
    DialogSetUp::apply(this, {});
}

TFrmLogin::~TFrmLogin() = default;

void TFrmLogin::setUpParts()
{
    m_ui->img1->setPixmap(LoginPictures::whiteBackground(m_ui->img1->size()));
    m_ui->img2->setPixmap(LoginPictures::padlock(m_ui->img2->size()));

    for (QLineEdit* edit : { m_ui->cxtxtdtLogin, m_ui->cxtxtdtSenha }) {
        edit->setValidator(new UpperCaseValidator(edit->maxLength(), edit));
        auto* shadow = new QGraphicsDropShadowEffect(edit);
        shadow->setBlurRadius(4);
        shadow->setOffset(2, 2);
        shadow->setColor(QColor(0, 0, 0, 90));
        edit->setGraphicsEffect(shadow);
        edit->installEventFilter(this);
    }
    // Screen readers announce each edit by its label.
    for (auto [label, edit] : { std::pair { m_ui->sLabelFX1, m_ui->cxtxtdtLogin },
             std::pair { m_ui->sLabelFX2, m_ui->cxtxtdtSenha } })
        edit->setAccessibleName(label->text());

    // Enter belongs to the edits' own handlers, never to a default button: the form turns both buttons'
    // default off, and the window sees their keys for Esc.
    for (QPushButton* button : { m_ui->btnSpbLogin, m_ui->cxButton2 })
        button->installEventFilter(this);
    connect(m_ui->btnSpbLogin, &QPushButton::clicked, this, Guard::slot([this] { btnSpbLoginClick(); }));
    connect(m_ui->cxButton2, &QPushButton::clicked, this, Guard::slot([this] { cxButton2Click(); }));

    setBackground(m_ui->Panel1, Qt::white);
    m_ui->Panel1->hide();
    m_ui->cxtxtdtLogin->setFocus();
}

// Designer forms carry point sizes only, and this window was drawn in pixels; the faces go through FontFaces
// so that their stand-ins are installed wherever the faces themselves are missing.
void TFrmLogin::applyFonts()
{
    m_ui->lbl1->setFont(verdana(11, true));
    m_ui->lbl2->setFont(verdana(9, true));
    for (QLabel* label : { m_ui->sLabelFX1, m_ui->sLabelFX2 })
        label->setFont(verdana(11, true));
    for (QWidget* control : std::initializer_list<QWidget*> {
             m_ui->cxtxtdtLogin, m_ui->cxtxtdtSenha, m_ui->btnSpbLogin, m_ui->cxButton2 })
        control->setFont(verdana(11, false));
}

void TFrmLogin::FormCreate()
{
    // The window has no frame: its outline is a rectangle with rounded corners (ellipses of 25 by 25).
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, width(), height()), 12.5, 12.5);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void TFrmLogin::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The mask does not follow the window's size by itself; without this a larger window would
    // stay clipped to the old outline.
    FormCreate();
}

bool TFrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees every key before the focused control.
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->key() == Qt::Key_Escape) {
            FormKeyPress(keyEvent);
            return true;
        }
        if (watched == m_ui->cxtxtdtLogin && cxtxtdtLoginKeyPress(keyEvent))
            return true;
        if (watched == m_ui->cxtxtdtSenha && cxtxtdtSenhaKeyPress(keyEvent))
            return true;
    } else if (event->type() == QEvent::FocusIn) {
        if (watched == m_ui->cxtxtdtLogin)
            cxtxtdtLoginEnter();
        else if (watched == m_ui->cxtxtdtSenha)
            cxtxtdtSenhaEnter();
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == m_ui->cxtxtdtLogin)
            cxtxtdtLoginExit();
        else if (watched == m_ui->cxtxtdtSenha)
            cxtxtdtSenhaExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmLogin::keyPressEvent(QKeyEvent* event)
{
    // QDialog would answer Escape with reject(), which bypasses the wait for a running check.
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(event);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmLogin::FormKeyPress(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        closeWindow();
}

void TFrmLogin::closeEvent(QCloseEvent* event)
{
    // A close asked for while a check runs waits for the check to end, which then decides how the login went.
    if (m_checking) {
        m_closeAfterCheck = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrmLogin::closeWindow()
{
    if (m_checking) {
        m_closeAfterCheck = true;
        return;
    }
    // The result comes from Logado alone, so a close asked for during a check ends as Accepted if
    // that check succeeds.
    done(dm->Logado ? QDialog::Accepted : QDialog::Rejected);
}

void TFrmLogin::cxtxtdtLoginEnter()
{
    setBackground(m_ui->cxtxtdtLogin, faceColour);
}
void TFrmLogin::cxtxtdtSenhaEnter()
{
    setBackground(m_ui->cxtxtdtSenha, faceColour);
}
void TFrmLogin::cxtxtdtLoginExit()
{
    setBackground(m_ui->cxtxtdtLogin, Qt::white);
}
void TFrmLogin::cxtxtdtSenhaExit()
{
    setBackground(m_ui->cxtxtdtSenha, Qt::white);
}

bool TFrmLogin::cxtxtdtLoginKeyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    m_ui->cxtxtdtSenha->setFocus();
    return true;
}

bool TFrmLogin::cxtxtdtSenhaKeyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (m_ui->btnSpbLogin->isEnabled())
        m_ui->btnSpbLogin->click();
    return true;
}

void TFrmLogin::cxButton2Click()
{
    dm->Logado = false;
    closeWindow();
}

void TFrmLogin::btnSpbLoginClick()
{
    dm->CabecalhoContador.clear();

    if (m_ui->cxtxtdtLogin->text().isEmpty()) {
        m_ui->cxtxtdtLogin->setFocus();
        MessageBox::information(LoginMessages::usuarioNaoInformado, this);
        return;
    }
    if (m_ui->cxtxtdtSenha->text().isEmpty()) {
        m_ui->cxtxtdtSenha->setFocus();
        MessageBox::information(LoginMessages::senhaNaoInformada, this);
        return;
    }

    m_checking = true;
    m_closeAfterCheck = false;
    {
        const auto checked = qScopeGuard([this] { m_checking = false; });
        runCheck();
    }
    if (m_closeAfterCheck || dm->Logado)
        closeWindow();
}

void TFrmLogin::runCheck()
{
    setWaiting(true);
    MessagePump::processPending();
    m_ui->cxtxtdtSenha->setEnabled(false);
    m_ui->cxtxtdtLogin->setEnabled(false);
    m_ui->btnSpbLogin->setEnabled(false);
    MessagePump::processPending();
    MessagePump::processPending();

    const QString login = m_ui->cxtxtdtLogin->text();
    CredentialCheck::Result checked;
    // What was prepared during the pause goes as soon as the login fails, before any message.
    const auto undoPauseWork = [this] {
        if (m_undoPauseWork)
            m_undoPauseWork();
    };
    try {
        CredentialCheck check(*dm->ConectaSite, *dm->QryManut);
        check.setWorkDuringPause(m_workDuringPause);
        checked = check.run(login, m_ui->cxtxtdtSenha->text());
    } catch (...) {
        undoPauseWork();
        takeExit(Exit::General, Guard::describeCurrentException());
        return;
    }
    if (checked.outcome != CredentialCheck::Outcome::Active)
        undoPauseWork();
    switch (checked.outcome) {
    case CredentialCheck::Outcome::ConnectionFailed:
        takeExit(Exit::Connection, checked.failureText);
        return;
    case CredentialCheck::Outcome::NotFound:
        takeExit(Exit::InvalidCredentials);
        return;
    case CredentialCheck::Outcome::Blocked:
        takeExit(Exit::Blocked);
        return;
    case CredentialCheck::Outcome::Active:
        break;
    }

    try {
        EscritorioLogado.clear();
        NomeContadorLogado.clear();
        dm->UsuarioLogado = login;
        EscritorioLogado = checked.account.escritorio;
        NomeContadorLogado = checked.account.nomeContador;

        GravaLogAcesso(login, EscritorioLogado, checked.account.cpf, checked.account.cnpj);

        dm->openLinkedCompanies(login);

        dm->Logado = true;
        dm->CabecalhoContador = LoginMessages::cabecalhoEscritorio + EscritorioLogado
            + LoginMessages::cabecalhoFuncionario + NomeContadorLogado;
    } catch (...) {
        undoPauseWork();
        takeExit(Exit::General, Guard::describeCurrentException());
    }
}

// Work runs inside CredentialCheck's pause, undo after a failed login. Either may be empty, and
// undo must cope with work that has not run or has stopped halfway, as an exception from the check
// also leads to it. Both are kept for further attempts.
void TFrmLogin::setWorkDuringPause(std::function<void()> work, std::function<void()> undo)
{
    m_workDuringPause = std::move(work);
    m_undoPauseWork = std::move(undo);
}

// Common end of a check that fails: message first, then reset. It runs inside runCheck, so
// m_checking is still set while the message is open and a close asked for meanwhile waits.
void TFrmLogin::takeExit(Exit exit, const QString& failureText)
{
    switch (exit) {
    case Exit::Connection:
        MessageBox::error(LoginMessages::conexao + failureText, this);
        break;
    case Exit::InvalidCredentials:
        MessagePump::processPending();
        // Only this exit hides the waiting panel before its message; the others leave it visible
        // until resetWindow.
        setWaiting(false);
        MessageBox::error(LoginMessages::invalido, this);
        break;
    case Exit::Blocked:
        MessagePump::processPending();
        MessageBox::warning(LoginMessages::bloqueado, this);
        break;
    case Exit::General:
        MessagePump::processPending();
        MessageBox::error(LoginMessages::geral + failureText, this);
        break;
    }
    resetWindow();
}

void TFrmLogin::resetWindow()
{
    setWaiting(false);
    dm->Logado = false;
    dm->CabecalhoContador.clear();
    m_ui->btnSpbLogin->setEnabled(true);
    m_ui->cxtxtdtLogin->setEnabled(true);
    m_ui->cxtxtdtSenha->setEnabled(true);
    m_ui->cxtxtdtLogin->clear();
    m_ui->cxtxtdtSenha->clear();
    m_ui->cxtxtdtLogin->setFocus();
}

void TFrmLogin::setWaiting(bool waiting)
{
    m_ui->Panel1->setVisible(waiting);
    if (waiting)
        m_ui->Panel1->raise();
}
