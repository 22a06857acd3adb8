#pragma once

#include <QString>
#include <QStringList>

// Conditions that compare texts exactly, case, accents and trailing blanks included, on servers whose
// collations ignore case and trailing blanks. Each condition is the collation's own comparison, which lets
// the server use the column's index, followed by a byte comparison of both sides in one character set,
// which keeps only the exact matches.
class ExactMatch
{
public:
    // "<column> = <value>" compared exactly; value is a :NAME marker, a quoted literal or another column.
    static QString equals(const QString& column, const QString& value);
    // "<column> in (<values>)" compared exactly.
    static QString in(const QString& column, const QStringList& values);
};
