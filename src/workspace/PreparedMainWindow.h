#pragma once

#include <memory>

class TFrmLogin;
class TfrmPrincipal;

// The main window built while the login waits out its fixed pause before the account query, so that a
// successful login shows it at once instead of building it then. A login that fails discards it before its
// message, so its account watch never runs without an account.
class PreparedMainWindow
{
public:
    PreparedMainWindow();
    ~PreparedMainWindow();
    PreparedMainWindow(const PreparedMainWindow&) = delete;
    PreparedMainWindow& operator=(const PreparedMainWindow&) = delete;

    // Builds the window during each check of this login window.
    void prepareDuring(TFrmLogin& login);
    // What the pause does: builds the window unless it is built already.
    void build();
    // The window for the logged-in user (the one built during the pause, or a new one), as frmPrincipal.
    std::unique_ptr<TfrmPrincipal> take();

private:
    std::unique_ptr<TfrmPrincipal> m_window;
};
