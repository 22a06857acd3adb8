/*
 * Turns the raw text of a note's fields into the Brazilian form people read, working on characters
 * throughout so that no value passes through a binary floating-point number. Each formatter first
 * tests the shape of its input and hands back unexpected text unchanged, so a caller gets no error
 * signal. Amounts are split into whole and fraction digits, rounded by a carry over the digit
 * string, then grouped with dots and joined by a comma. The functions share no state and can be
 * called in any order.
 */
#include "nfe/NfeFormat.h"

namespace {
// ASCII digits only; QChar::isDigit would also accept digits of other scripts.
bool isPlainDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Empty text is refused, which is how isDecimal rejects "-", ".5" and "5.".
bool allPlainDigits(QStringView text)
{
    for (const QChar c : text) {
        if (!isPlainDigit(c))
            return false;
    }
    return !text.isEmpty();
}

// Adds one to the last digit of a digit string, carrying as far as it goes: "1999" -> "2000", "99" -> "100".
void addOneToLastDigit(QString& digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
        digits[i] = QLatin1Char('0');
    }
    // Reached only when no digit stopped the carry; the string grows by one here.
    digits.prepend(QLatin1Char('1'));
}

QString groupedByThousands(const QString& digits)
{
    QString grouped = digits;
    // Going from right to left keeps the positions still to visit unshifted: "1234567" becomes
    // "1234.567", then "1.234.567".
    for (qsizetype at = grouped.size() - 3; at > 0; at -= 3)
        grouped.insert(at, QLatin1Char('.'));
    return grouped;
}

// True for an empty string too, so a value without decimals can still count as zero.
bool allZeroDigits(const QString& digits)
{
    for (const QChar c : digits) {
        if (c != QLatin1Char('0'))
            return false;
    }
    return true;
}
}

bool NfeFormat::isDecimal(QStringView text)
{
    const QStringView unsignedPart = text.startsWith(QLatin1Char('-')) ? text.mid(1) : text;
    const qsizetype point = unsignedPart.indexOf(QLatin1Char('.'));
    if (point < 0)
        return allPlainDigits(unsignedPart);
    // A second point lands in the fraction and fails there as a non-digit.
    return allPlainDigits(unsignedPart.first(point)) && allPlainDigits(unsignedPart.mid(point + 1));
}

QString NfeFormat::decimal(QStringView text, int minDecimals, int maxDecimals)
{
    if (!isDecimal(text))
        return text.toString();
    maxDecimals = qMax(0, maxDecimals);
    minDecimals = qBound(0, minDecimals, maxDecimals);
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringView unsignedPart = negative ? text.mid(1) : text;
    const qsizetype point = unsignedPart.indexOf(QLatin1Char('.'));
    QString whole = (point < 0 ? unsignedPart : unsignedPart.first(point)).toString();
    QString fraction = point < 0 ? QString() : unsignedPart.mid(point + 1).toString();

    if (fraction.size() > maxDecimals) {
        // The first dropped digit alone decides, and the sign is held apart, so halves round away
        // from zero.
        const bool roundUp = fraction[maxDecimals] >= QLatin1Char('5');
        fraction.truncate(maxDecimals);
        if (roundUp) {
            // The carry may run from the decimals into the whole part: 9.995 -> 10.00.
            QString digits = whole + fraction;
            addOneToLastDigit(digits);
            // Cutting by the fraction's length gives an extra carried digit to the whole part: "9"
            // and "99" become "1000", then "10" and "00".
            whole = digits.left(digits.size() - fraction.size());
            fraction = digits.right(fraction.size());
        }
    }
    // Zeros beyond the minimum go: "2.5000" with 2 to 4 decimals gives "2,50".
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    fraction = fraction.leftJustified(minDecimals, QLatin1Char('0'));

    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // "-0.001" rounds to nothing: a DANFE prints "0,00", never "-0,00".
    const bool zero = allZeroDigits(whole) && allZeroDigits(fraction);
    QString result = negative && !zero ? QStringLiteral("-") : QString();
    result += groupedByThousands(whole);
    if (!fraction.isEmpty())
        result += QLatin1Char(',') + fraction;
    return result;
}

QString NfeFormat::document(QStringView text)
{
    // Capital letters are accepted in all 14 positions; check digits are not verified.
    if (text.size() == 14) {
        for (const QChar c : text) {
            if (!isPlainDigit(c) && !(c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
                return text.toString();
        }
        return QStringLiteral("%1.%2.%3/%4-%5")
            .arg(text.mid(0, 2), text.mid(2, 3), text.mid(5, 3), text.mid(8, 4), text.mid(12, 2));
    }
    if (text.size() == 11 && allPlainDigits(text))
        return QStringLiteral("%1.%2.%3-%4")
            .arg(text.mid(0, 3), text.mid(3, 3), text.mid(6, 3), text.mid(9, 2));
    return text.toString();
}

QString NfeFormat::postalCode(QStringView text)
{
    if (text.size() == 8 && allPlainDigits(text))
        return QStringLiteral("%1-%2").arg(text.first(5), text.mid(5));
    return text.toString();
}

QString NfeFormat::accessKey(QStringView text)
{
    if (text.size() != 44)
        return text.toString();
    QString grouped;
    grouped.reserve(44 + 10);
    for (qsizetype at = 0; at < text.size(); at += 4) {
        if (at > 0)
            grouped += QLatin1Char(' ');
        grouped += text.mid(at, 4);
    }
    return grouped;
}

QString NfeFormat::noteNumber(QStringView text)
{
    if (text.size() > 9 || !allPlainDigits(text))
        return text.toString();
    // Padding comes before grouping, so "1234" gives "000.001.234".
    return groupedByThousands(text.toString().rightJustified(9, QLatin1Char('0')));
}
