#include "workspace/PreparedMainWindow.h"

#include "login/TFrmLogin.h"
#include "workspace/TfrmPrincipal.h"

PreparedMainWindow::PreparedMainWindow() = default;
PreparedMainWindow::~PreparedMainWindow() = default;

void PreparedMainWindow::prepareDuring(TFrmLogin& login)
{
    login.setWorkDuringPause([this] { build(); }, [this] { m_window.reset(); });
}

void PreparedMainWindow::build()
{
    if (m_window)
        return;
    m_window = std::make_unique<TfrmPrincipal>();
    // A first showing that reaches no screen does the first show's one-time work now (styles, fonts,
    // layouts, the sizes of a hundred controls); the real showing later only shows.
    m_window->setAttribute(Qt::WA_DontShowOnScreen, true);
    m_window->show();
    m_window->hide();
    m_window->setAttribute(Qt::WA_DontShowOnScreen, false);
}

std::unique_ptr<TfrmPrincipal> PreparedMainWindow::take()
{
    std::unique_ptr<TfrmPrincipal> window
        = m_window ? std::move(m_window) : std::make_unique<TfrmPrincipal>();
    frmPrincipal = window.get();
    return window;
}
