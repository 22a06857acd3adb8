#include "portal/PortalPreload.h"

#include "portal/PortalKeyEntry.h"
#include "portal/PortalPreloadView.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {
class SilentPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptAlert(const QUrl&, const QString&) override { }
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
};
}

void PortalPreload::start(QWebEngineView* browser, const QString& host)
{
    // Created after the browser, under the same window, so the browser and its page go before the profile.
    auto* profile = new QWebEngineProfile(browser->window());
    browser->setPage(new SilentPage(profile, browser));
    browser->load(PortalKeyEntry::searchPage(host));
    // The new page brings its own document widget, which would take the focus by Tab.
    if (auto* hidden = qobject_cast<PortalPreloadView*>(browser))
        hidden->keepOutOfFocus();
}
