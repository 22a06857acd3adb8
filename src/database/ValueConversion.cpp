#include "database/ValueConversion.h"

#include "components/core/NumberFormat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// Narrows the range in place without copying. One leading plus is dropped because std::from_chars
// does not accept it, so " +12 " becomes "12".
void trim(const char*& begin, const char*& end)
{
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
    if (begin < end && *begin == '+')
        ++begin;
}

std::optional<double> readDouble(const char* begin, const char* end)
{
    trim(begin, end);
    if (begin == end)
        return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The whole text must be consumed: for "1.234,50" from_chars stops at the comma, so the locale
    // gets its turn, whereas "1.234" is taken as 1.234 whatever the locale. Texts such as "inf"
    // and "nan" parse but count as unreadable here.
    if (error == std::errc() && stop == end)
        return std::isfinite(value) ? std::optional(value) : std::nullopt;
    // Some systems keep amounts as the user typed them, e.g. "1.234,50".
    bool ok = false;
    value = QLocale().toDouble(QString::fromUtf8(begin, end - begin), &ok);
    if (ok && std::isfinite(value))
        return value;
    return std::nullopt;
}

std::optional<qint64> readInteger(const char* begin, const char* end)
{
    trim(begin, end);
    qint64 value = 0;
    // Whole numbers are parsed directly, since a double holds every integer exactly only up to
    // 2^53.
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error == std::errc() && stop == end && begin != end)
        return value;
    // Fractions and localised numbers come through here: "12.5" stops at the point, is read as
    // 12.5 and rounds to 13. The limit lies just below 2^63, about 9.223e18, so llround cannot
    // overflow.
    if (const auto real = readDouble(begin, end); real && std::fabs(*real) < 9.2e18)
        return qint64(std::llround(*real));
    return std::nullopt;
}

QDate readDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Ten characters cover yyyy-MM-dd, so a time behind the date is ignored; the locale's short
    // form gets the whole trimmed text.
    QDate date = QDate::fromString(trimmed.left(10), Qt::ISODate);
    if (!date.isValid())
        date = QLocale().toDate(trimmed, QLocale::ShortFormat);
    return date;
}

QDateTime readDateTime(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.size() > 10 && trimmed[10] == u' ')
        trimmed[10] = u'T';
    QDateTime dateTime = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!dateTime.isValid()) {
        // Falls back to the date alone, at the first moment of that day, which startOfDay finds
        // even where a clock change skips midnight.
        const QDate date = readDate(text);
        if (date.isValid())
            dateTime = date.startOfDay();
    }
    return dateTime;
}

template <typename T> QVariant optionalVariant(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A QVariant holding an invalid QDate would itself report isValid(), so the empty variant is
// returned to make null recognisable.
QVariant validOrNull(const QDate& date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

QVariant validOrNull(const QDateTime& dateTime)
{
    return dateTime.isValid() ? QVariant(dateTime) : QVariant();
}

}

QVariant ValueConversion::fromText(const char* utf8, qsizetype length, FieldType to)
{
    switch (to) {
    case FieldType::String:
        return QString::fromUtf8(utf8, length);
    case FieldType::Integer:
        return optionalVariant(readInteger(utf8, utf8 + length));
    case FieldType::Decimal:
        return optionalVariant(readDouble(utf8, utf8 + length));
    case FieldType::Date:
        return validOrNull(readDate(QString::fromUtf8(utf8, length)));
    case FieldType::DateTime:
        return validOrNull(readDateTime(QString::fromUtf8(utf8, length)));
    case FieldType::Blob:
        return QByteArray(utf8, length);
    }
    return QVariant();
}

QVariant ValueConversion::convert(const QVariant& value, FieldType to)
{
    if (!value.isValid())
        return value;
    const int type = value.typeId();
    switch (to) {
    case FieldType::String:
        return type == QMetaType::QString ? value : QVariant(toText(value));
    case FieldType::Integer:
        if (type == QMetaType::LongLong)
            return value;
        // Checked here because toInteger would turn NaN or infinity into 0, a made-up value
        // instead of null.
        if (type == QMetaType::Double)
            return std::isfinite(value.toDouble()) ? QVariant(toInteger(value)) : QVariant();
        // Goes through fromText rather than toInteger for the same reason: "abc" becomes null
        // here, but 0 there.
        if (type == QMetaType::QString || type == QMetaType::QByteArray) {
            const QByteArray text = toBytes(value);
            return fromText(text.constData(), text.size(), to);
        }
        return QVariant();
    case FieldType::Decimal:
        if (type == QMetaType::Double)
            return value;
        if (type == QMetaType::LongLong)
            return double(value.toLongLong());
        if (type == QMetaType::QString || type == QMetaType::QByteArray) {
            const QByteArray text = toBytes(value);
            return fromText(text.constData(), text.size(), to);
        }
        return QVariant();
    case FieldType::Date:
        return validOrNull(toDate(value));
    case FieldType::DateTime:
        return validOrNull(toDateTime(value));
    case FieldType::Blob:
        return type == QMetaType::QByteArray ? value : QVariant(toBytes(value));
    }
    return QVariant();
}

QString ValueConversion::toText(const QVariant& value, const QLocale& locale)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return NumberFormat::plain(value.toDouble(), locale);
    case QMetaType::QDate:
        return locale.toString(value.toDate(), locale.dateFormat(QLocale::ShortFormat));
    case QMetaType::QDateTime:
        return locale.toString(
            value.toDateTime(), locale.dateFormat(QLocale::ShortFormat) + QStringLiteral(" hh:mm:ss"));
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return QString::fromUtf8(bytes);
    }
    default:
        return value.toString();
    }
}

double ValueConversion::toDouble(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::LongLong:
        return double(value.toLongLong());
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QByteArray text = toBytes(value);
        return readDouble(text.constData(), text.constData() + text.size()).value_or(0.0);
    }
    default:
        return 0.0;
    }
}

qint64 ValueConversion::toInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        const double real = value.toDouble();
        // Rounds half away from zero, 2.5 to 3 and -2.5 to -3; values that do not fit, NaN and
        // infinity give 0.
        return std::isfinite(real) && std::fabs(real) < 9.2e18 ? qint64(std::llround(real)) : 0;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QByteArray text = toBytes(value);
        return readInteger(text.constData(), text.constData() + text.size()).value_or(0);
    }
    default:
        return 0;
    }
}

QDate ValueConversion::toDate(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        // For strings and bytes toText only decodes, so no locale formatting gets between the
        // stored text and the parser.
        return readDate(toText(value));
    default:
        return QDate();
    }
}

QDateTime ValueConversion::toDateTime(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return readDateTime(toText(value));
    default:
        return QDateTime();
    }
}

QByteArray ValueConversion::toBytes(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QByteArray();
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QString:
        return value.toString().toUtf8();
    default:
        // Numbers and dates become their display text in the default locale, so the bytes change
        // with it.
        return toText(value).toUtf8();
    }
}
