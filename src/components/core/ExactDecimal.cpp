#include "components/core/ExactDecimal.h"

namespace {
using Units = __int128;

constexpr int mostIntegerDigits = 18;

constexpr Units powerOfTen(int exponent)
{
    Units value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

constexpr Units unitsOfOne = powerOfTen(ExactDecimal::places);
// The first magnitude beyond 18 integer digits; an overflowed result is held at it, so that a run of further
// sums on it can never wrap the __int128 itself.
constexpr Units beyondRange = powerOfTen(mostIntegerDigits + ExactDecimal::places);

Units magnitude(Units units)
{
    return units < 0 ? -units : units;
}

bool isPlainDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The digits as a number; the caller has checked that they are all digits and few enough to fit.
Units digitsValue(QStringView digits)
{
    Units value = 0;
    for (const QChar c : digits)
        value = value * 10 + (c.unicode() - '0');
    return value;
}

bool allPlainDigits(QStringView text)
{
    for (const QChar c : text) {
        if (!isPlainDigit(c))
            return false;
    }
    return !text.isEmpty();
}

// magnitude / divisor rounded half away from zero (both not negative).
Units dividedRounded(Units magnitudeValue, Units divisor)
{
    const Units quotient = magnitudeValue / divisor;
    const Units remainder = magnitudeValue % divisor;
    return remainder * 2 >= divisor ? quotient + 1 : quotient;
}

QString digitsText(Units value)
{
    if (value == 0)
        return QStringLiteral("0");
    QString text;
    for (; value > 0; value /= 10)
        text.prepend(QChar(char16_t(u'0' + int(value % 10))));
    return text;
}
}

ExactDecimal ExactDecimal::fromUnits(__int128 units, bool overflow)
{
    ExactDecimal result;
    if (magnitude(units) >= beyondRange) {
        units = units < 0 ? -beyondRange : beyondRange;
        overflow = true;
    }
    result.m_units = units;
    result.m_overflow = overflow;
    return result;
}

std::optional<ExactDecimal> ExactDecimal::parse(QStringView text)
{
    text = text.trimmed();
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringView unsignedPart = negative ? text.mid(1) : text;
    const qsizetype point = unsignedPart.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? unsignedPart : unsignedPart.first(point);
    const QStringView fraction = point < 0 ? QStringView() : unsignedPart.mid(point + 1);
    if (!allPlainDigits(whole) || (point >= 0 && !allPlainDigits(fraction)))
        return std::nullopt;
    if (whole.size() > mostIntegerDigits || fraction.size() > places)
        return std::nullopt;
    const Units units
        = digitsValue(whole) * unitsOfOne + digitsValue(fraction) * powerOfTen(places - fraction.size());
    return fromUnits(negative ? -units : units, false);
}

std::optional<ExactDecimal> ExactDecimal::parseOrZero(QStringView text)
{
    if (text.trimmed().isEmpty())
        return ExactDecimal();
    return parse(text);
}

ExactDecimal ExactDecimal::fromInteger(qint64 value)
{
    return fromUnits(Units(value) * unitsOfOne, false);
}

ExactDecimal ExactDecimal::fromCents(qint64 cents)
{
    return fromUnits(Units(cents) * powerOfTen(places - 2), false);
}

ExactDecimal ExactDecimal::operator+(const ExactDecimal& other) const
{
    // Both are held within twice the range, far inside what __int128 holds.
    return fromUnits(m_units + other.m_units, m_overflow || other.m_overflow);
}

ExactDecimal ExactDecimal::operator-(const ExactDecimal& other) const
{
    return fromUnits(m_units - other.m_units, m_overflow || other.m_overflow);
}

ExactDecimal ExactDecimal::operator-() const
{
    return fromUnits(-m_units, m_overflow);
}

ExactDecimal ExactDecimal::operator*(const ExactDecimal& other) const
{
    const bool overflow = m_overflow || other.m_overflow;
    const bool negative = (m_units < 0) != (other.m_units < 0);
    const Units left = magnitude(m_units);
    const Units right = magnitude(other.m_units);
    // left × right / 10^places, without the 56-digit product: left = whole·10^places + fraction, so the
    // result is whole·right plus fraction·right / 10^places, where fraction·right stays under 10^38.
    // The whole part's product is checked before it is made (no overflow builtin: Clang's needs a runtime
    // library Debian's GCC does not ship).
    const Units whole = left / unitsOfOne;
    if (whole != 0 && right > (beyondRange - 1) / whole)
        return fromUnits(negative ? -beyondRange : beyondRange, true);
    const Units product = whole * right + dividedRounded((left % unitsOfOne) * right, unitsOfOne);
    return fromUnits(negative ? -product : product, overflow);
}

ExactDecimal& ExactDecimal::operator+=(const ExactDecimal& other)
{
    return *this = *this + other;
}

ExactDecimal& ExactDecimal::operator-=(const ExactDecimal& other)
{
    return *this = *this - other;
}

ExactDecimal ExactDecimal::rounded(int decimals) const
{
    if (decimals >= places)
        return *this;
    const Units step = powerOfTen(places - qMax(0, decimals));
    const Units result = dividedRounded(magnitude(m_units), step) * step;
    return fromUnits(m_units < 0 ? -result : result, m_overflow);
}

ExactDecimal ExactDecimal::abs() const
{
    return fromUnits(magnitude(m_units), m_overflow);
}

bool ExactDecimal::isZero() const
{
    return m_units == 0;
}

bool ExactDecimal::isNegative() const
{
    return m_units < 0;
}

std::strong_ordering ExactDecimal::operator<=>(const ExactDecimal& other) const
{
    // An overflowed result sorts after a sound unitsOfOne of the same units, so that ordering agrees with ==.
    if (m_units != other.m_units)
        return m_units < other.m_units ? std::strong_ordering::less : std::strong_ordering::greater;
    return m_overflow <=> other.m_overflow;
}

bool ExactDecimal::operator==(const ExactDecimal& other) const
{
    return m_units == other.m_units && m_overflow == other.m_overflow;
}

QString ExactDecimal::toString(int minDecimals) const
{
    minDecimals = qBound(0, minDecimals, int(places));
    const Units value = magnitude(m_units);
    QString fraction = digitsText(value % unitsOfOne).rightJustified(places, QLatin1Char('0'));
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString text = m_units < 0 ? QStringLiteral("-") : QString();
    text += digitsText(value / unitsOfOne);
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    return text;
}

QString ExactDecimal::toFixed(int decimals) const
{
    decimals = qBound(0, decimals, int(places));
    // Beyond `decimals` the rounded value has only zeros, which toString drops.
    return rounded(decimals).toString(decimals);
}

double ExactDecimal::toDouble() const
{
    // Qt reads the exact text to the nearest double, which dividing the units by 10^10 would not always give.
    return toString(0).toDouble();
}
