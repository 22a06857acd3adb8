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

QString MonthText::problemOf(const QDate& chosen, const QDate& today)
{
    if (!chosen.isValid())
        return QStringLiteral("Informe um mês válido, no formato mm/aaaa.");
    if (chosen > QDate(today.year(), today.month(), 1))
        return QStringLiteral("O mês %1 ainda não começou: informe o mês atual ou um mês anterior a ele.")
            .arg(of(chosen));
    return QString();
}
