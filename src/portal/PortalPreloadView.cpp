#include "portal/PortalPreloadView.h"

#include <QAccessibleWidget>

namespace {

// While hidden the browser is a leaf: the page's document, which nobody sees, is not offered to be read.
class AccessibleHiddenBrowser : public QAccessibleWidget
{
public:
    explicit AccessibleHiddenBrowser(QWidget* view)
        : QAccessibleWidget(view, QAccessible::Client)
    {
    }

    int childCount() const override { return widget()->isVisible() ? QAccessibleWidget::childCount() : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return widget()->isVisible() ? QAccessibleWidget::child(index) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return widget()->isVisible() ? QAccessibleWidget::childAt(x, y) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return widget()->isVisible() ? QAccessibleWidget::focusChild() : nullptr;
    }
};

QAccessibleInterface* hiddenBrowserFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("PortalPreloadView") && object && object->isWidgetType())
        return new AccessibleHiddenBrowser(static_cast<QWidget*>(object));
    return nullptr;
}

}

PortalPreloadView::PortalPreloadView(QWidget* parent)
    : QWebEngineView(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(hiddenBrowserFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
    keepOutOfFocus();
    // The engine makes its document widget, the view's focus proxy, taking the focus by Tab, as a page
    // starts loading, and makes it anew after its renderer restarts: each one is tamed as the page goes on.
    connect(
        this, &QWebEngineView::loadStarted, this, &PortalPreloadView::keepOutOfFocus, Qt::QueuedConnection);
    connect(
        this, &QWebEngineView::loadFinished, this, &PortalPreloadView::keepOutOfFocus, Qt::QueuedConnection);
    connect(
        this, &QWebEngineView::loadProgress, this, &PortalPreloadView::keepOutOfFocus, Qt::QueuedConnection);
    connect(this, &QWebEngineView::renderProcessTerminated, this, &PortalPreloadView::keepOutOfFocus,
        Qt::QueuedConnection);
}

void PortalPreloadView::keepOutOfFocus()
{
    if (QWidget* proxy = focusProxy())
        proxy->setFocusPolicy(Qt::NoFocus);
    for (QWidget* inner : findChildren<QWidget*>())
        inner->setFocusPolicy(Qt::NoFocus);
}
