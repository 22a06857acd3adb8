/*
 * Keeps one moment for the whole process, which now() prefers to the system clock while it is
 * valid; today() follows now().
 */
#include "components/core/Clock.h"

namespace {
QDateTime& fixedMoment()
{
    // A default QDateTime is invalid, so the system clock rules until a moment is set.
    static QDateTime moment;
    return moment;
}
}

QDateTime Clock::now()
{
    return fixedMoment().isValid() ? fixedMoment() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setFixedForTests(const QDateTime& moment)
{
    fixedMoment() = moment;
}
