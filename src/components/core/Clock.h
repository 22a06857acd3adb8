#pragma once

#include <QDate>
#include <QDateTime>

// Every "today" and "now" the program reads comes from here, so that a test can fix the moment and a run
// across midnight reads one day throughout.
namespace Clock {

QDateTime now();
QDate today();

// Tests fix the moment; an invalid one gives the system clock back.
void setFixedForTests(const QDateTime& moment);

}
