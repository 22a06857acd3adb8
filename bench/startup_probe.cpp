// Linked into a program whose start-up is timed: the moment its first window is painted, the process says
// so and ends at once, so whoever started it measures the time from launch to the first window on screen.

#include "FirstPaint.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace {
void watchFirstWindow()
{
    auto* probe = new FirstPaint([](QWidget*) {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        _exit(0);
    });
    QCoreApplication::instance()->installEventFilter(probe);
}
}

Q_COREAPP_STARTUP_FUNCTION(watchFirstWindow)
