/*
 * Holds a parameter's value together with the type it is sent as. Each typed setter writes both,
 * and setValue() goes through those setters, so the two stay matched; clear() drops only the
 * value.
 */
#include "database/Param.h"

Param::Param(QString name)
    : m_name(std::move(name))
{
}

void Param::setAsString(const QString& value)
{
    m_type = ParamType::String;
    m_value = value;
}

void Param::setAsInteger(qint64 value)
{
    m_type = ParamType::Integer;
    m_value = value;
}

void Param::setAsFloat(double value)
{
    m_type = ParamType::Float;
    m_value = value;
}

void Param::setAsDate(QDate value)
{
    m_type = ParamType::Date;
    // An invalid date is stored as null, though the type is still Date.
    m_value = value.isValid() ? QVariant(value) : QVariant();
}

void Param::setValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        clear();
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        setAsInteger(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        setAsFloat(value.toDouble());
        break;
    case QMetaType::QDate:
        setAsDate(value.toDate());
        break;
    case QMetaType::QDateTime:
        // The time of day is dropped: 2024-03-05 14:30 is kept as 2024-03-05.
        setAsDate(value.toDateTime().date());
        break;
    default:
        setAsString(value.toString());
        break;
    }
}

void Param::clear()
{
    m_value = QVariant();
}
