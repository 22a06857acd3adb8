#include "login/TFrmLogin.h"

#include "components/core/Failure.h"
#include "components/widgets/Guard.h"
#include "components/widgets/MessageBox.h"
#include "components/core/MessagePump.h"
#include "components/widgets/UpperCaseValidator.h"
#include "components/widgets/WaitAnimation.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Field.h"
#include "database/Tdm.h"
#include "login/AccessLog.h"
#include "login/LoginMessages.h"
#include "login/LoginPictures.h"
#include "presentation/FontFaces.h"
#include "presentation/TShader.h"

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
#include <QScreen>

QString EscritorioLogado;
QString NomeContadorLogado;

namespace {
const QColor faceColour(232, 232, 232); // 15263976
const TColor bandGrey = 10263708; // 156 in each channel
constexpr int loginMaxLength = 15;
constexpr int passwordMaxLength = 10;
constexpr int accountQueryPauseMs = 300;

QFont verdana(int pixelSize, bool bold)
{
    return FontFaces::font(FontFaces::Verdana, pixelSize, bold);
}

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
{
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("Quelbor - System Login"));
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose, false); // start-up destroys the window itself once it has closed
    setFixedSize(335, 180);
    setFont(FontFaces::font(FontFaces::MsSansSerif, 11));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, faceColour);
    setPalette(palette);
    buildParts();
    FormCreate();
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmLogin::buildParts()
{
    img1 = new QLabel(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setGeometry(-5, 21, 349, 132);
    img1->setPixmap(LoginPictures::whiteBackground(img1->size()));

    shdr1 = new TShader(this);
    shdr1->setObjectName(QStringLiteral("shdr1"));
    shdr1->setGeometry(0, 0, 335, 28);
    shdr1->setFromColor(bandGrey);
    shdr1->setToColor(clWhite);
    shdr1->setSteps(190);
    shdr1->setDirection(false);
    shdr1->setLocked(true);

    lbl1 = new QLabel(QStringLiteral("Quelbor - Desenvolvimento de Sistemas"), shdr1);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(4, 4, 328, 20);
    lbl1->setAlignment(Qt::AlignCenter);
    lbl1->setFont(verdana(11, true));

    shdr2 = new TShader(this);
    shdr2->setObjectName(QStringLiteral("shdr2"));
    shdr2->setGeometry(0, 180 - 27, 335, 27);
    shdr2->setFromColor(bandGrey);
    shdr2->setToColor(clWhite);
    shdr2->setDirection(false);

    lbl2 = new QLabel(QStringLiteral("Rua das Palmeiras, 100 - Centro - Fone (00) 0000-0000"), shdr2);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    lbl2->setGeometry(3, 3, 328, 23);
    lbl2->setAlignment(Qt::AlignCenter);
    lbl2->setFont(verdana(9, true));

    img2 = new QLabel(this);
    img2->setObjectName(QStringLiteral("img2"));
    img2->setGeometry(8, 29, 105, 118);
    img2->setPixmap(LoginPictures::padlock(img2->size()));

    sLabelFX1 = new QLabel(QStringLiteral("Login"), this);
    sLabelFX1->setObjectName(QStringLiteral("sLabelFX1"));
    sLabelFX1->setGeometry(106, 38, 82, 25);
    sLabelFX1->setFont(verdana(11, true));
    sLabelFX1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    sLabelFX2 = new QLabel(QStringLiteral("Senha"), this);
    sLabelFX2->setObjectName(QStringLiteral("sLabelFX2"));
    sLabelFX2->setGeometry(107, 69, 82, 25);
    sLabelFX2->setFont(verdana(11, true));
    sLabelFX2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto makeEdit = [this](const QString& name, QRect place, const QString& hint, int maxLength) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setGeometry(place);
        edit->setToolTip(hint);
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(maxLength);
        edit->setValidator(new UpperCaseValidator(maxLength, edit));
        edit->setFont(verdana(11, false));
        auto* shadow = new QGraphicsDropShadowEffect(edit);
        shadow->setBlurRadius(4);
        shadow->setOffset(2, 2);
        shadow->setColor(QColor(0, 0, 0, 90));
        edit->setGraphicsEffect(shadow);
        edit->installEventFilter(this);
        return edit;
    };
    cxtxtdtLogin = makeEdit(QStringLiteral("cxtxtdtLogin"), QRect(160, 42, 153, 24),
        QStringLiteral("Informe o Nome de Usuário"), loginMaxLength);
    cxtxtdtSenha = makeEdit(QStringLiteral("cxtxtdtSenha"), QRect(160, 71, 153, 24),
        QStringLiteral("Informe a Senha"), passwordMaxLength);
    cxtxtdtSenha->setEchoMode(QLineEdit::Password);
    // Screen readers announce each edit by its label.
    for (auto [label, edit] :
        { std::pair { sLabelFX1, cxtxtdtLogin }, std::pair { sLabelFX2, cxtxtdtSenha } }) {
        label->setBuddy(edit);
        edit->setAccessibleName(label->text());
    }

    auto makeButton = [this](const QString& name, const QString& caption, QRect place) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setGeometry(place);
        button->setFont(verdana(11, false));
        // Enter belongs to the edits' own handlers, never to a default button.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
        return button;
    };
    btnSpbLogin
        = makeButton(QStringLiteral("btnSpbLogin"), QStringLiteral("Entrar"), QRect(160, 104, 75, 25));
    cxButton2 = makeButton(QStringLiteral("cxButton2"), QStringLiteral("Sair"), QRect(240, 104, 75, 25));
    connect(btnSpbLogin, &QPushButton::clicked, this, Guard::slot([this] { btnSpbLoginClick(); }));
    connect(cxButton2, &QPushButton::clicked, this, Guard::slot([this] { cxButton2Click(); }));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(39, 37, 254, 103);
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setAutoFillBackground(true);
    setBackground(Panel1, Qt::white);
    Panel1->hide();
    RxGIFAnimator1 = new WaitAnimation(Panel1);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    RxGIFAnimator1->setGeometry(2, 1, 250, 100);
    RxGIFAnimator1->setAnimate(true);

    setTabOrder(cxtxtdtLogin, cxtxtdtSenha);
    setTabOrder(cxtxtdtSenha, btnSpbLogin);
    setTabOrder(btnSpbLogin, cxButton2);
    cxtxtdtLogin->setFocus();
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
        if (watched == cxtxtdtLogin && cxtxtdtLoginKeyPress(keyEvent))
            return true;
        if (watched == cxtxtdtSenha && cxtxtdtSenhaKeyPress(keyEvent))
            return true;
    } else if (event->type() == QEvent::FocusIn) {
        if (watched == cxtxtdtLogin)
            cxtxtdtLoginEnter();
        else if (watched == cxtxtdtSenha)
            cxtxtdtSenhaEnter();
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == cxtxtdtLogin)
            cxtxtdtLoginExit();
        else if (watched == cxtxtdtSenha)
            cxtxtdtSenhaExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmLogin::keyPressEvent(QKeyEvent* event)
{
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
    done(dm->Logado ? QDialog::Accepted : QDialog::Rejected);
}

void TFrmLogin::cxtxtdtLoginEnter()
{
    setBackground(cxtxtdtLogin, faceColour);
}
void TFrmLogin::cxtxtdtSenhaEnter()
{
    setBackground(cxtxtdtSenha, faceColour);
}
void TFrmLogin::cxtxtdtLoginExit()
{
    setBackground(cxtxtdtLogin, Qt::white);
}
void TFrmLogin::cxtxtdtSenhaExit()
{
    setBackground(cxtxtdtSenha, Qt::white);
}

bool TFrmLogin::cxtxtdtLoginKeyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    cxtxtdtSenha->setFocus();
    return true;
}

bool TFrmLogin::cxtxtdtSenhaKeyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (btnSpbLogin->isEnabled())
        btnSpbLogin->click();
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

    if (cxtxtdtLogin->text().isEmpty()) {
        cxtxtdtLogin->setFocus();
        MessageBox::information(LoginMessages::usuarioNaoInformado, this);
        return;
    }
    if (cxtxtdtSenha->text().isEmpty()) {
        cxtxtdtSenha->setFocus();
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
    cxtxtdtSenha->setEnabled(false);
    cxtxtdtLogin->setEnabled(false);
    btnSpbLogin->setEnabled(false);
    MessagePump::processPending();
    MessagePump::processPending();

    try {
        dm->ConectaSite->close();
        dm->ConectaSite->open();
    } catch (const Failure& failure) {
        takeExit(Exit::Connection, failure.message());
        return;
    }

    const QString login = cxtxtdtLogin->text();
    const QString password = cxtxtdtSenha->text();
    DataSet& account = *dm->QryManut;
    account.close();
    account.clearSql();
    account.addSql(QStringLiteral("select NOME_CONTADOR, CPF, CNPJ, SITUACAO, ESCRITORIO"));
    account.addSql(QStringLiteral("from quelbor.PORTAL_CONTADOR"));
    account.addSql(QStringLiteral("where LOGIN = :LOGIN and SENHA = :SENHA"));
    account.paramByName(QStringLiteral("LOGIN")).setAsString(login);
    account.paramByName(QStringLiteral("SENHA")).setAsString(password);

    try {
        MessagePump::processPending();
        MessagePump::pause(accountQueryPauseMs);
        MessagePump::processPending();
        account.open();
        MessagePump::processPending();

        if (account.isEmpty()) {
            takeExit(Exit::InvalidCredentials);
            return;
        }
        if (account.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("ATIVO")) {
            takeExit(Exit::Blocked);
            return;
        }

        EscritorioLogado.clear();
        NomeContadorLogado.clear();
        dm->UsuarioLogado = login;
        EscritorioLogado = account.fieldByName(QStringLiteral("ESCRITORIO")).asString();
        NomeContadorLogado = account.fieldByName(QStringLiteral("NOME_CONTADOR")).asString();
        const QString cpf = account.fieldByName(QStringLiteral("CPF")).asString();
        const QString cnpj = account.fieldByName(QStringLiteral("CNPJ")).asString();

        GravaLogAcesso(login, EscritorioLogado, cpf, cnpj);

        dm->openLinkedCompanies(login);

        dm->Logado = true;
        dm->CabecalhoContador = QStringLiteral("Escritório: ") + EscritorioLogado + QStringLiteral(" - ")
            + QStringLiteral("Funcionário: ") + NomeContadorLogado;
    } catch (...) {
        takeExit(Exit::General, Guard::describeCurrentException());
    }
}

void TFrmLogin::takeExit(Exit exit, const QString& failureText)
{
    switch (exit) {
    case Exit::Connection:
        MessageBox::error(LoginMessages::conexao + failureText, this);
        break;
    case Exit::InvalidCredentials:
        MessagePump::processPending();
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
    btnSpbLogin->setEnabled(true);
    cxtxtdtLogin->setEnabled(true);
    cxtxtdtSenha->setEnabled(true);
    cxtxtdtLogin->clear();
    cxtxtdtSenha->clear();
    cxtxtdtLogin->setFocus();
}

void TFrmLogin::setWaiting(bool waiting)
{
    Panel1->setVisible(waiting);
    if (waiting)
        Panel1->raise();
}
