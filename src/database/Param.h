#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

enum class ParamType { Unknown, String, Integer, Float, Date };

// One named parameter of a statement. Its type decides how it is sent: String as UTF-8 text, Integer as a
// 64-bit integer, Float as a double, Date as a calendar day; a null or Unknown parameter is sent as NULL.
class Param
{
public:
    explicit Param(QString name = QString());

    QString name() const { return m_name; }
    ParamType type() const { return m_type; }
    QVariant value() const { return m_value; }
    bool isNull() const { return !m_value.isValid(); }

    void setAsString(const QString& value);
    void setAsInteger(qint64 value);
    void setAsFloat(double value);
    void setAsDate(QDate value);
    // Picks the type from the variant (text, whole number, floating point, date); an invalid variant clears.
    void setValue(const QVariant& value);
    void clear(); // null; the type stays

private:
    friend class Params; // renames a kept parameter to the spelling of the new text

    QString m_name;
    ParamType m_type = ParamType::Unknown;
    QVariant m_value;
};
