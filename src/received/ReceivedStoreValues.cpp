/*
 * Converts values between Qt types and the store's columns, and helps to build and bind
 * statements. Moments are written as ISO text and read back by a fast reader of fixed positions,
 * with Qt's own parser as the fallback for other shapes. Absent values become typed NULLs, which
 * timeOf turns back into an invalid QDateTime.
 */
#include "received/ReceivedStoreValues.h"

#include <QStringList>

QVariant ReceivedStoreValues::time(const QDateTime& moment)
{
    return moment.isValid() ? QVariant(moment.toString(Qt::ISODateWithMs)) : nullText();
}

namespace {

// Gives -1 at the first character that is not a digit. The range is not checked here, so the
// caller must have verified the text's length first.
int digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    int number = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

bool hasAt(QStringView text, qsizetype at, char16_t c)
{
    return text[at].unicode() == c;
}

// The one shape time() writes, "2026-12-05T10:00:00.000-03:00" (or with "Z"), read by its positions: Qt's
// general ISO reader costs about a microsecond a value, a tenth of a second over a long list of notes. An
// invalid result sends the text to that reader.
QDateTime writtenMoment(QStringView text)
{
    // Date and time take 23 characters; "Z" makes 24 and "-03:00" makes 29. The lengths are tested
    // first, so that no position read below lies past the end.
    const bool utc = text.size() == 24 && hasAt(text, 23, u'Z');
    const bool offset
        = text.size() == 29 && (hasAt(text, 23, u'+') || hasAt(text, 23, u'-')) && hasAt(text, 26, u':');
    if ((!utc && !offset) || !hasAt(text, 4, u'-') || !hasAt(text, 7, u'-') || !hasAt(text, 10, u'T')
        || !hasAt(text, 13, u':') || !hasAt(text, 16, u':') || !hasAt(text, 19, u'.'))
        return {};
    const QDate date(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    const QTime time(
        digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2), digitsAt(text, 20, 3));
    if (!date.isValid() || !time.isValid())
        return {};
    if (utc)
        return QDateTime(date, time, Qt::UTC);
    const int hours = digitsAt(text, 24, 2);
    const int minutes = digitsAt(text, 27, 2);
    // Checked before the sum, where a -1 would be lost in an ordinary-looking offset.
    if (hours < 0 || minutes < 0)
        return {};
    // "-03:00" gives (3 * 3600 + 0) * -1 = -10800 seconds. The sign is applied to the sum so that
    // the minutes follow it too.
    const int seconds = (hours * 3600 + minutes * 60) * (hasAt(text, 23, u'-') ? -1 : 1);
    return QDateTime(date, time, Qt::OffsetFromUTC, seconds);
}

} // namespace

QDateTime ReceivedStoreValues::timeOf(const QVariant& value)
{
    if (value.isNull())
        return QDateTime();
    const QString text = value.toString();
    const QDateTime written = writtenMoment(text);
    return written.isValid() ? written : QDateTime::fromString(text, Qt::ISODateWithMs);
}

QVariant ReceivedStoreValues::nullText()
{
    // Null but still typed as text, so the driver knows what kind of value is missing.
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
    // Positions count from 0, so the values must come in the order of the statement's question
    // marks.
    for (qsizetype position = 0; position < values.size(); ++position)
        query.bindValue(int(position), values[position]);
}

QString ReceivedStoreValues::placeholders(qsizetype count)
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), count);
    return marks.join(QStringLiteral(", "));
}
