#include "portal/PortalKeyEntry.h"

#include "portal/PortalMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {
// Finds an element as the old browser's collection of all elements did: by name or by id, the first one in
// the document's order.
const char* const fillTemplate = R"JS((function (key) {
    function named(name) {
        var all = document.all;
        for (var i = 0; i < all.length; ++i) {
            var element = all[i];
            if (element.getAttribute('name') === name || element.id === name)
                return element;
        }
        return null;
    }
    var field = named(%2);
    if (!field)
        return %2;
    field.value = key;
    var next = named(%3);
    if (!next)
        return %3;
    next.focus();
    return '';
})(%1[0]))JS";

QString jsonString(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact));
}
}

PortalKeyEntry::PortalKeyEntry(QWebEngineView* browser, QObject* parent)
    : QObject(parent)
    , m_browser(browser)
{
    m_timeLimit.setSingleShot(true);
    connect(&m_timeLimit, &QTimer::timeout, this, &PortalKeyEntry::timeLimitReached);
    connect(browser->page(), &QWebEnginePage::loadingChanged, this, &PortalKeyEntry::pageLoadingChanged);
}

QUrl PortalKeyEntry::searchPage(const QString& host)
{
    QUrl page(QStringLiteral("https://") + host);
    page.setPath(PortalMessages::searchPath);
    page.setQuery(PortalMessages::searchQuery);
    return page;
}

QString PortalKeyEntry::fillScript(const QString& key)
{
    // The element names are ours, but they travel the same way as the key: as JSON literals. The three are
    // put in in one pass, so nothing the key holds is read as a place marker.
    return QString::fromLatin1(fillTemplate)
        .arg(jsonString(key), QStringLiteral("%1[0]").arg(jsonString(PortalMessages::keyElement)),
            QStringLiteral("%1[0]").arg(jsonString(PortalMessages::focusElement)));
}

void PortalKeyEntry::start(const QUrl& page, const QString& key, int timeLimitSeconds)
{
    m_page = page;
    m_key = key;
    m_timeLimitSeconds = timeLimitSeconds;
    m_state = State::Loading;
    m_timeLimit.start(timeLimitSeconds * 1000);
    m_browser->load(page);
}

void PortalKeyEntry::abandon()
{
    const bool wasLoading = m_state == State::Loading;
    m_state = State::Idle;
    m_timeLimit.stop();
    if (wasLoading && m_browser)
        m_browser->stop();
}

void PortalKeyEntry::pageLoadingChanged(const QWebEngineLoadingInfo& info)
{
    if (m_state != State::Loading)
        return;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        fillPage();
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        fail(PortalMessages::paginaNaoAbriu(
            m_page.toDisplayString(), PortalMessages::motivoDaFalha(info.errorCode(), info.errorString())));
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        fail(PortalMessages::carregamentoInterrompido);
        break;
    }
}

void PortalKeyEntry::timeLimitReached()
{
    if (m_state != State::Loading)
        return;
    const int seconds = m_timeLimitSeconds;
    abandon();
    emit failed(PortalMessages::paginaDemorou(seconds));
}

void PortalKeyEntry::fillPage()
{
    m_state = State::Filling;
    m_timeLimit.stop();
    // The page's own scripts live in another world: they can neither see our function nor change what it
    // finds.
    const QPointer<PortalKeyEntry> self(this);
    m_browser->page()->runJavaScript(
        fillScript(m_key), QWebEngineScript::ApplicationWorld, [self](const QVariant& missing) {
            if (self)
                self->pageFilled(missing);
        });
}

void PortalKeyEntry::pageFilled(const QVariant& missingElement)
{
    if (m_state != State::Filling)
        return;
    // No answer at all means the script did not run to its end: the page has nothing we can fill.
    const QString missing = missingElement.isValid() ? missingElement.toString() : PortalMessages::keyElement;
    if (!missing.isEmpty()) {
        fail(PortalMessages::elementoAusente(missing));
        return;
    }
    m_state = State::Idle;
    emit finished();
}

void PortalKeyEntry::fail(const QString& message)
{
    m_state = State::Idle;
    m_timeLimit.stop();
    emit failed(message);
}
