#pragma once

#include "database/DataSet.h"

#include <QObject>
#include <QTimer>
#include <functional>

// The moment between the access-log row's insert and its commit, where a fault test breaks the line or kills
// the server: the log lets the window breathe between the two, and `then` runs once, there.
namespace AccessLogCommit {

inline void onceInserted(QTimer& timer, DataSet& insert, const std::function<void()>& then)
{
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&timer, &insert, then] {
        if (insert.lastInsertId() == 0)
            return;
        timer.stop();
        then();
    });
    timer.start();
}

}
