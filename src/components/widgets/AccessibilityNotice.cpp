/*
 * Hands each event to the observer, if one is set, and then to QAccessible.
 */
#include "components/widgets/AccessibilityNotice.h"

#include <QAccessible>

namespace {
std::function<void(const QAccessibleEvent&)>& noticeObserver()
{
    // Built on first use, so it is ready however early a caller comes.
    static std::function<void(const QAccessibleEvent&)> observer;
    return observer;
}
}

void AccessibilityNotice::send(QAccessibleEvent& event)
{
    if (noticeObserver())
        noticeObserver()(event);
    QAccessible::updateAccessibility(&event);
}

void AccessibilityNotice::setObserverForTests(std::function<void(const QAccessibleEvent&)> observer)
{
    noticeObserver() = std::move(observer);
}
