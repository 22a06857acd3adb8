/*
 * Gives raw QVariant values a common reading so that cells of mixed types can be ordered, tested,
 * shown for editing and parsed back. kindOf() comes first: comparing, testing for blanks and
 * making edit text branch on the kind, then read the value through numberOf() or textOf().
 * toEditText() and fromEditText() build their formats from the same two helpers, so a change to
 * one side must suit the other. Nothing is kept between calls.
 */
#include "components/core/GridValue.h"

#include "components/core/NumberFormat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {
// Scales a day count to milliseconds, so a date and a date with time lie on one axis: a QDate
// equals the QDateTime at midnight of that day.
constexpr double msecsPerDay = 86400000.0;

bool isNumberType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// A short form without seconds, such as "HH:mm", would turn 10:15:42 into 10:15 on editing, so it
// gives way to a 24-hour form with seconds.
QString timeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    return format.contains(QLatin1Char('s')) ? format : QStringLiteral("HH:mm:ss");
}
}

GridValue::Kind GridValue::kindOf(const QVariant& value)
{
    // isNull() covers the value without a type too.
    if (value.isNull())
        return Kind::Null;
    const int id = value.typeId();
    if (id == QMetaType::QString)
        return Kind::Text;
    if (id == QMetaType::Bool)
        return Kind::Bool;
    if (isNumberType(id))
        return Kind::Number;
    if (id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime)
        return Kind::DateTime;
    // Types not listed above, such as QByteArray, rank and compare as text.
    return Kind::Text;
}

double GridValue::numberOf(const QVariant& value)
{
    // The usual types of a result are read in place: the general conversion of a QVariant costs more than
    // the sort or filter that asks for the number.
    switch (value.metaType().id()) {
    case QMetaType::Double:
        return *static_cast<const double*>(value.constData());
    case QMetaType::Int:
        return *static_cast<const int*>(value.constData());
    case QMetaType::LongLong:
        return double(*static_cast<const qlonglong*>(value.constData()));
    case QMetaType::QDate:
        return double(static_cast<const QDate*>(value.constData())->toJulianDay()) * msecsPerDay;
    // The date and time are taken as the value holds them, without converting time zones.
    // Present-day results are near 2.1e14, well below 2^53, so a double keeps them exact to the
    // millisecond.
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        return double(moment.date().toJulianDay()) * msecsPerDay + moment.time().msecsSinceStartOfDay();
    }
    case QMetaType::QTime:
        return value.toTime().msecsSinceStartOfDay();
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value.toDouble();
    }
}

// The reference points into value or into spare, so both must outlive its use, and reusing spare
// overwrites an earlier result.
const QString& GridValue::textRef(const QVariant& value, QString& spare)
{
    if (value.metaType().id() == QMetaType::QString)
        return *static_cast<const QString*>(value.constData());
    spare = textOf(value);
    return spare;
}

QString GridValue::textOf(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// Different kinds are ordered by their place in the Kind enum, so reordering the enum changes
// every mixed sort: the number 5 comes before the text "3".
int GridValue::compare(const QVariant& a, const QVariant& b, const QCollator& collator)
{
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    switch (ka) {
    case Kind::Null:
        return 0;
    case Kind::Text:
        return collator.compare(textOf(a), textOf(b));
    default: {
        const double x = numberOf(a);
        const double y = numberOf(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

// Stricter than compare() for texts, as two spellings the collator ranks alike still differ here.
// Int 1 equals double 1.0, but not true, whose kind is Bool.
bool GridValue::equals(const QVariant& a, const QVariant& b)
{
    const Kind ka = kindOf(a);
    if (ka != kindOf(b))
        return false;
    switch (ka) {
    case Kind::Null:
        return true;
    case Kind::Text:
        return textOf(a) == textOf(b);
    default:
        return numberOf(a) == numberOf(b);
    }
}

// A text of blanks has characters and so is not blank; neither are 0 and false.
bool GridValue::isBlank(const QVariant& value)
{
    const Kind kind = kindOf(value);
    return kind == Kind::Null || (kind == Kind::Text && textOf(value).isEmpty());
}

QString GridValue::dateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // "dd/MM/yy" becomes "dd/MM/yyyy". The test comes first because replacing "yy" inside "yyyy"
    // would double the year to eight letters.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString GridValue::toEditText(const QVariant& value, const QLocale& locale)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return {};
    case Kind::Number:
        return NumberFormat::plain(value.toDouble(), locale);
    case Kind::DateTime:
        switch (value.metaType().id()) {
        case QMetaType::QDate:
            return locale.toString(value.toDate(), dateFormat(locale));
        case QMetaType::QTime:
            return locale.toString(value.toTime(), timeFormat(locale));
        default:
            return locale.toString(
                value.toDateTime(), dateFormat(locale) + QLatin1Char(' ') + timeFormat(locale));
        }
    default:
        return textOf(value);
    }
}

// A number comes back as a double even when the type asked for is an integer one.
std::optional<QVariant> GridValue::fromEditText(const QString& text, QMetaType type, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    const int id = type.id();
    if (isNumberType(id)) {
        bool ok = false;
        // The locale has the first say, then plain C notation. Where the dot groups thousands,
        // "1.500" reads as 1500 and does not reach the second attempt.
        double number = locale.toDouble(trimmed, &ok);
        if (!ok)
            number = QLocale::c().toDouble(trimmed, &ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    if (id == QMetaType::QDate) {
        QDate date = locale.toDate(trimmed, dateFormat(locale));
        if (!date.isValid())
            date = QDate::fromString(trimmed, Qt::ISODate);
        return date.isValid() ? std::optional<QVariant>(date) : std::nullopt;
    }
    if (id == QMetaType::QDateTime) {
        QDateTime moment
            = locale.toDateTime(trimmed, dateFormat(locale) + QLatin1Char(' ') + timeFormat(locale));
        if (!moment.isValid())
            moment = QDateTime::fromString(trimmed, Qt::ISODate);
        // A date typed without a time means the start of that day.
        if (!moment.isValid()) {
            const QDate date = locale.toDate(trimmed, dateFormat(locale));
            if (date.isValid())
                moment = date.startOfDay();
        }
        return moment.isValid() ? std::optional<QVariant>(moment) : std::nullopt;
    }
    if (id == QMetaType::QTime) {
        QTime time = locale.toTime(trimmed, timeFormat(locale));
        if (!time.isValid())
            time = QTime::fromString(trimmed, Qt::ISODate);
        return time.isValid() ? std::optional<QVariant>(time) : std::nullopt;
    }
    if (id == QMetaType::Bool) {
        const QString lower = trimmed.toLower();
        if (lower == QLatin1String("true") || lower == QLatin1String("1"))
            return QVariant(true);
        if (lower == QLatin1String("false") || lower == QLatin1String("0"))
            return QVariant(false);
        return std::nullopt;
    }
    // Texts keep what was typed, blanks included: a value may well start or end with one.
    return QVariant(text);
}
