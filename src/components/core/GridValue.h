#pragma once

#include <QCollator>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

// How the grid reads the raw values of a model. A null value is an invalid QVariant. Values order as nulls
// first (the lowest), then truth values, numbers, dates and times, and texts in the collation order of the
// locale; within one kind numbers compare numerically and dates chronologically.
class GridValue
{
public:
    enum class Kind { Null, Bool, Number, DateTime, Text };

    static Kind kindOf(const QVariant& value);
    // The value as a number for the kinds Bool, Number and DateTime (dates as milliseconds of a day count).
    static double numberOf(const QVariant& value);
    static QString textOf(const QVariant& value);
    // The same text without a copy when the value holds a QString; otherwise converted into spare.
    static const QString& textRef(const QVariant& value, QString& spare);

    static int compare(const QVariant& a, const QVariant& b, const QCollator& collator);
    // Exact equality within one kind: texts by their characters, numbers and dates by value.
    static bool equals(const QVariant& a, const QVariant& b);
    // Null, or a text without characters: what a user sees as an empty cell.
    static bool isBlank(const QVariant& value);

    // The text a user types for a value, and back to a value of the given type; nothing when the text does
    // not read as that type. Dates use the locale's short form with a four-digit year, or ISO 8601.
    static QString toEditText(const QVariant& value, const QLocale& locale = QLocale());
    static std::optional<QVariant> fromEditText(
        const QString& text, QMetaType type, const QLocale& locale = QLocale());

    // The locale's short date form, with the year written in full so a typed date reads back the same.
    static QString dateFormat(const QLocale& locale);
};
