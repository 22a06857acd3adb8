#pragma once

#include <QLocale>
#include <QString>

// Numbers written through a picture such as "#,###,##0.00" or "000000": '0' is a digit that is always written
// (padding), '#' a digit written only when significant, ',' anywhere turns on thousands groups, the first '.'
// marks the decimal point, ';' separates the sections for positive;negative;zero values, and anything else
// (or text in "double" or 'single' quotes) is copied as it is. Rounding is half away from zero on the value
// as it reads in decimal, so 2.675 with two places gives 2.68. Separators come from the locale.
class NumberFormat
{
public:
    static QString format(double value, const QString& pattern, const QLocale& locale = QLocale());

    // The value with the locale's decimal point, as few digits as read back the same, no groups.
    static QString plain(double value, const QLocale& locale = QLocale());
};
