#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFrmLogin;
}

// Values the login keeps for itself: the office and the employee of the account that logged in.
extern QString EscritorioLogado;
extern QString NomeContadorLogado;

// The login window: checks the typed login and password against the portal's accounts, fills the login state,
// writes the access-log row and loads the linked companies. Start-up shows it modally and reads dm->Logado.
// Its layout is the form TFrmLogin.ui; the account query and its decision are CredentialCheck's.
class TFrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget* parent = nullptr);
    ~TFrmLogin() override;

    void btnSpbLoginClick(); // "Entrar": the credential check, the wait panel while it runs
    void cxButton2Click(); // "Sair": no login; the window closes

    // Work done while the check waits out its fixed pause before the account query (start-up builds the main
    // window there), and its undoing when the check does not let the user in.
    void setWorkDuringPause(std::function<void()> work, std::function<void()> undo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUpParts();
    void applyFonts();
    void FormCreate(); // the frameless window's rounded outline
    void FormKeyPress(QKeyEvent* event); // Esc anywhere closes the window
    void cxtxtdtLoginEnter(); // the login edit takes the window's colour while it has the focus
    void cxtxtdtSenhaEnter(); // the password edit likewise
    void cxtxtdtLoginExit(); // the login edit white again
    void cxtxtdtSenhaExit(); // the password edit white again
    bool cxtxtdtLoginKeyPress(QKeyEvent* event); // Enter in the login moves to the password
    bool cxtxtdtSenhaKeyPress(QKeyEvent* event); // Enter in the password is "Entrar"

    enum class Exit { Connection, InvalidCredentials, Blocked, General };
    void runCheck();
    void takeExit(Exit exit, const QString& failureText = {});
    void resetWindow();
    void setWaiting(bool waiting);
    void closeWindow();

    std::unique_ptr<Ui::TFrmLogin> m_ui;
    bool m_checking = false;
    bool m_closeAfterCheck = false;
    std::function<void()> m_workDuringPause;
    std::function<void()> m_undoPauseWork;
};
