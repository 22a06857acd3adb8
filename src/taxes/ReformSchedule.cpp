/*
 * Works in whole months: the note's day is moved to the first of its month before the comparison,
 * and an unknown regime or invalid day requires nothing.
 */
#include "taxes/ReformSchedule.h"

QDate ReformSchedule::requiredFrom(const QString& crt)
{
    if (crt == QLatin1String("3"))
        return QDate(2026, 1, 1);
    if (crt == QLatin1String("1") || crt == QLatin1String("2") || crt == QLatin1String("4"))
        return QDate(2027, 1, 1);
    return QDate();
}

bool ReformSchedule::required(const QString& crt, const QDate& day)
{
    const QDate from = requiredFrom(crt);
    return from.isValid() && day.isValid() && QDate(day.year(), day.month(), 1) >= from;
}
