#pragma once

#include <functional>

class QAccessibleEvent;

// Our own accessibility events (a status panel's new text, the header section that took the focus) go out
// through here: to the screen reader through QAccessible, and to a test's observer. QAccessible drops every
// event while no assistive technology is active, which is always so on the offscreen platform of the tests.
namespace AccessibilityNotice {

void send(QAccessibleEvent& event);

// The observer sees every event sent from now on; an empty one ends the watch.
void setObserverForTests(std::function<void(const QAccessibleEvent&)> observer);

}
