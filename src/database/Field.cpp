/*
 * Reads one column of a DataSet and turns the stored variant into the type or text the caller
 * wants. A field holds no value itself: value() fetches the cell at the data set's current row,
 * the typed getters pass it to ValueConversion, and the member displayText() hands it to the
 * static overload with the field's type and format. Moving the data set therefore changes what
 * every getter returns.
 */
#include "database/Field.h"

#include "components/core/Failure.h"
#include "components/core/NumberFormat.h"
#include "components/core/ReplacingFile.h"
#include "database/DataSet.h"
#include "database/ValueConversion.h"

Field::Field(DataSet& dataSet, int index, const QString& name, FieldType type, int size, bool required)
    : m_dataSet(&dataSet)
    , m_index(index)
    , m_name(name)
    , m_type(type)
    , m_size(size)
    , m_required(required)
    , m_alignment(defaultAlignment(type))
{
}

Qt::Alignment Field::defaultAlignment(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Decimal ? Qt::AlignRight : Qt::AlignLeft;
}

const QVariant& Field::value() const
{
    return m_dataSet->cell(m_dataSet->recNo(), m_index);
}

QString Field::asString() const
{
    return ValueConversion::toText(value());
}

double Field::asFloat() const
{
    return ValueConversion::toDouble(value());
}

qint64 Field::asInteger() const
{
    return ValueConversion::toInteger(value());
}

QDate Field::asDate() const
{
    return ValueConversion::toDate(value());
}

QDateTime Field::asDateTime() const
{
    return ValueConversion::toDateTime(value());
}

QByteArray Field::asBytes() const
{
    return ValueConversion::toBytes(value());
}

QString Field::displayText() const
{
    return displayText(value(), m_type, m_displayFormat);
}

QString Field::displayText(const QVariant& raw, FieldType type, const QString& format)
{
    // Tested before the type, so a null Blob shows as empty text and not as "(BLOB)".
    if (!raw.isValid())
        return QString();
    switch (type) {
    case FieldType::Integer:
    case FieldType::Decimal:
        if (!format.isEmpty())
            return NumberFormat::format(ValueConversion::toDouble(raw), format);
        return ValueConversion::toText(raw);
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    case FieldType::String:
        if (raw.typeId() == QMetaType::QString)
            return raw.toString(); // shares the stored text
        return ValueConversion::toText(raw);
    case FieldType::Date:
    case FieldType::DateTime:
        return ValueConversion::toText(raw);
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return QString();
}

void Field::saveToFile(const QString& path) const
{
    try {
        ReplacingFile::write(path, asBytes());
    } catch (const Failure& failure) {
        // Adds the path to the message. asBytes() runs inside the try as well, so a Failure from
        // the conversion would be reported the same way.
        throw Failure(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, failure.message()));
    }
}
