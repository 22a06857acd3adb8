/*
 * Delivers each event inside the guard, so one whose handling throws is reported and counts as not
 * handled.
 */
#include "components/widgets/GuardedApplication.h"

#include "components/widgets/Guard.h"

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    Guard::run([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
