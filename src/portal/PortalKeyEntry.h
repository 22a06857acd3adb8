#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QWebEngineLoadingInfo;
class QWebEngineView;

// Loads the national portal's search page in a browser and types an access key into it: the key becomes the
// value of the first element named after the key field, the focus goes to the first element named after the
// second field. The page receives the key only as data (a JSON string literal handed to our own script, run
// apart from the page's scripts), so no key can run as script whatever it holds.
class PortalKeyEntry : public QObject
{
    Q_OBJECT
public:
    explicit PortalKeyEntry(QWebEngineView* browser, QObject* parent = nullptr);

    // The complete-query search page on the portal's host ("host" or "host:port").
    static QUrl searchPage(const QString& host);
    // The script that fills the page with the key; it answers "" when done, otherwise the name of the element
    // it did not find.
    static QString fillScript(const QString& key);

    // Directs the browser to the page and fills it once the page is complete; finished() or failed() tells
    // how it ended. A page that is not complete within timeLimitSeconds fails.
    void start(const QUrl& page, const QString& key, int timeLimitSeconds);
    // Gives the entry up: the load stops, nothing more reaches the page and no signal follows.
    void abandon();
    bool isRunning() const { return m_state != State::Idle; }

signals:
    void finished();
    void failed(const QString& message);

private:
    enum class State { Idle, Loading, Filling };

    void pageLoadingChanged(const QWebEngineLoadingInfo& info);
    void timeLimitReached();
    void fillPage();
    void pageFilled(const QVariant& missingElement);
    void fail(const QString& message);

    QPointer<QWebEngineView> m_browser;
    QTimer m_timeLimit;
    State m_state = State::Idle;
    QUrl m_page;
    QString m_key;
    int m_timeLimitSeconds = 0;
};
