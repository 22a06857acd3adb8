#pragma once

#include "database/FieldType.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

// Turns stored values into the storage of another field type and into plain text. A text that does not read
// as the wanted type (a number, a date) becomes null rather than a made-up value.
class ValueConversion
{
public:
    // Text as the server sends it (UTF-8; numbers with '.', dates as yyyy-MM-dd), read as the given type.
    // Numbers written with the application locale's separators are accepted as well.
    static QVariant fromText(const char* utf8, qsizetype length, FieldType to);
    static QVariant convert(const QVariant& value, FieldType to);

    // Plain text: numbers without groups and with the locale's decimal point, dates in the short date form,
    // bytes read as UTF-8, null as "".
    static QString toText(const QVariant& value, const QLocale& locale = QLocale());
    static double toDouble(const QVariant& value); // null or unreadable -> 0
    static qint64 toInteger(const QVariant& value); // rounds half away from zero
    static QDate toDate(const QVariant& value);
    static QDateTime toDateTime(const QVariant& value);
    static QByteArray toBytes(const QVariant& value);
};
