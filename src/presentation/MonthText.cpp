#include "presentation/MonthText.h"

QString MonthText::of(const QDate& date)
{
    return date.toString(QStringLiteral("MM/yyyy"));
}

QDate MonthText::parse(const QString& text)
{
    const QDate first = QDate::fromString(text, QStringLiteral("MM/yyyy"));
    return first.isValid() && first.year() >= firstYear ? first : QDate();
}
