#pragma once

#include <QApplication>

// The application object. Its notify() is the last line of the guard: a failure escaping any event handler
// is reported like one escaping a guarded handler, and the event loop goes on.
class GuardedApplication : public QApplication
{
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
