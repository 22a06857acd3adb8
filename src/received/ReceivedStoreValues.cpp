#include "received/ReceivedStoreValues.h"

#include <QStringList>

QVariant ReceivedStoreValues::time(const QDateTime& moment)
{
    return moment.isValid() ? QVariant(moment.toString(Qt::ISODateWithMs)) : nullText();
}

QDateTime ReceivedStoreValues::timeOf(const QVariant& value)
{
    return value.isNull() ? QDateTime() : QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

QVariant ReceivedStoreValues::nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

QString ReceivedStoreValues::present(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QVariant ReceivedStoreValues::nsu(qint64 nsu)
{
    return nsu != 0 ? QVariant(nsu) : QVariant(QMetaType::fromType<qint64>());
}

void ReceivedStoreValues::bind(QSqlQuery& query, const QVariantList& values)
{
    for (qsizetype position = 0; position < values.size(); ++position)
        query.bindValue(int(position), values[position]);
}

QString ReceivedStoreValues::placeholders(qsizetype count)
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), count);
    return marks.join(QStringLiteral(", "));
}
