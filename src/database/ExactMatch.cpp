#include "database/ExactMatch.h"

namespace {
// Both sides as bytes of one character set: the column's own character set does not matter, and a binary
// string keeps its trailing blanks significant.
QString bytesOf(const QString& expression)
{
    return QStringLiteral("binary convert(%1 using utf8mb4)").arg(expression);
}
}

QString ExactMatch::equals(const QString& column, const QString& value)
{
    return QStringLiteral("%1 = %2 and %3 = %4").arg(column, value, bytesOf(column), bytesOf(value));
}

QString ExactMatch::in(const QString& column, const QStringList& values)
{
    QStringList bytes;
    for (const QString& value : values)
        bytes << bytesOf(value);
    return QStringLiteral("%1 in (%2) and %3 in (%4)")
        .arg(column, values.join(QStringLiteral(", ")), bytesOf(column), bytes.join(QStringLiteral(", ")));
}
