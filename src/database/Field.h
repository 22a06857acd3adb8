#pragma once

#include "database/FieldType.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class DataSet;

// A column of a DataSet, read at the data set's current row (null when there is none). Declared fields keep
// their settings across opens; fields taken from a result live until the data set closes.
class Field
{
public:
    Field(DataSet& dataSet, int index, const QString& name, FieldType type, int size, bool required);

    QString fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    int index() const { return m_index; }
    int size() const { return m_size; } // characters for String, decimal places for Decimal
    int precision() const { return m_precision; } // total digits of a Decimal, 0 when not given
    void setPrecision(int digits) { m_precision = digits; }
    bool required() const { return m_required; }

    // A NumberFormat picture for Integer and Decimal fields; dates always show in the short date form.
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

    bool isNull() const { return !value().isValid(); }
    const QVariant& value() const;

    QString asString() const; // null -> ""; numbers plain; a date in the locale's short date form
    double asFloat() const; // null -> 0
    qint64 asInteger() const;
    QDate asDate() const; // null -> invalid
    QDateTime asDateTime() const;
    QByteArray asBytes() const; // a Blob's bytes as stored, text as UTF-8

    QString displayText() const;
    // Writes the value's bytes to path, creating or replacing the file; throws Failure with the system's
    // text.
    void saveToFile(const QString& path) const;

    // The text a view shows for a stored value: the display format for numbers, the short date form for
    // dates, "(BLOB)" for bytes (never the bytes themselves), "" for null.
    static QString displayText(const QVariant& raw, FieldType type, const QString& format);
    static Qt::Alignment defaultAlignment(FieldType type);

private:
    DataSet* m_dataSet;
    int m_index;
    QString m_name;
    FieldType m_type;
    int m_size;
    int m_precision = 0;
    bool m_required;
    QString m_displayFormat;
    Qt::Alignment m_alignment;
};
