#pragma once

#include <QDate>
#include <QString>

// From which month each regime's notes must carry the reform's IBSCBS group: the regime normal (CRT 3) from
// January 2026, the Simples Nacional (CRT 1, over its sublimit 2) and the MEI (CRT 4) from January 2027, as
// the NF-e's technical note on the reform sets the rejection for a missing group. The one place to change
// when the schedule moves.
class ReformSchedule
{
public:
    // The first day of the first month the regime must have it; invalid for a regime without a date.
    static QDate requiredFrom(const QString& crt);
    static bool required(const QString& crt, const QDate& day);
};
