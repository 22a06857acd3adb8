#include "nfe/StoredValue.h"

#include <QString>

#include <optional>

namespace {

// decimal(10,2): eight digits before the point, two after.
constexpr qint64 decimalLargestCents = 9'999'999'999;
constexpr int decimalWholeDigits = 8;
// Beyond this an exponent says the same as a larger one: no digit of the text lands among the cents.
constexpr qint64 exponentCeiling = 1'000'000'000;

// The blanks of the column's character set, which the server skips in front of a number and of its
// exponent, and lets stand after it.
bool isColumnBlank(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == u' ' || u == 0xA0;
}

bool isPlainDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isDecimalMark(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

class ValueScan
{
public:
    explicit ValueScan(QStringView text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_at >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        return m_at + ahead < m_text.size() ? m_text[m_at + ahead] : QChar();
    }
    void skipBlanks()
    {
        while (!atEnd() && isColumnBlank(peek()))
            ++m_at;
    }
    // A leading '+' or '-'; true for '-'.
    bool takeSign()
    {
        if (peek() == QLatin1Char('-') || peek() == QLatin1Char('+'))
            return m_text[m_at++] == QLatin1Char('-');
        return false;
    }
    QString takeDigits()
    {
        const qsizetype from = m_at;
        while (!atEnd() && isPlainDigit(peek()))
            ++m_at;
        return m_text.sliced(from, m_at - from).toString();
    }
    qsizetype position() const { return m_at; }
    void rewindTo(qsizetype position) { m_at = position; }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

// "e", blanks, a sign and digits after the mantissa; without a digit, nothing of it counts and the scan
// stays.
qint64 exponentOf(ValueScan& scan)
{
    const qsizetype before = scan.position();
    if (scan.peek() != QLatin1Char('e') && scan.peek() != QLatin1Char('E'))
        return 0;
    scan.rewindTo(before + 1);
    scan.skipBlanks();
    const bool negative = scan.takeSign();
    const QString digits = scan.takeDigits();
    if (digits.isEmpty()) {
        scan.rewindTo(before);
        return 0;
    }
    qint64 exponent = 0;
    for (const QChar c : digits)
        exponent = qMin(exponentCeiling, exponent * 10 + c.digitValue());
    return negative ? -exponent : exponent;
}

// The cents of the digits with the point after the first `whole` of them, rounded half up; nothing when
// they do not fit.
std::optional<qint64> roundedCents(const QString& digits, qint64 whole)
{
    if (whole > decimalWholeDigits)
        return std::nullopt;
    const qint64 kept = whole + 2; // the digits down to the cents
    qint64 cents = 0;
    for (qint64 i = 0; i < kept; ++i)
        cents = cents * 10 + (i >= 0 && i < digits.size() ? digits[qsizetype(i)].digitValue() : 0);
    if (kept >= 0 && kept < digits.size() && digits[qsizetype(kept)].digitValue() >= 5)
        ++cents;
    if (cents > decimalLargestCents)
        return std::nullopt;
    return cents;
}

}

StoredValue::Reading StoredValue::read(QStringView stored)
{
    ValueScan scan(stored);
    scan.skipBlanks();
    const bool negative = scan.takeSign();
    const QString wholeDigits = scan.takeDigits();
    QString fractionDigits;
    const qsizetype beforePoint = scan.position();
    if (isDecimalMark(scan.peek())) {
        scan.rewindTo(beforePoint + 1);
        fractionDigits = scan.takeDigits();
    }
    if (wholeDigits.isEmpty() && fractionDigits.isEmpty())
        return {}; // no number in front: 0, with the server's warning
    const qint64 exponent = exponentOf(scan);
    scan.skipBlanks();

    // The digits without the zeros in front, and how many of them stand before the point.
    QString digits = wholeDigits + fractionDigits;
    qint64 whole = wholeDigits.size() + exponent;
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits[zeros] == QLatin1Char('0'))
        ++zeros;
    digits.remove(0, zeros);
    whole -= zeros;

    Reading reading;
    reading.clean = scan.atEnd();
    if (digits.isEmpty())
        return reading;
    const std::optional<qint64> cents = roundedCents(digits, whole);
    if (!cents) {
        reading.cents = negative ? -decimalLargestCents : decimalLargestCents;
        reading.clean = false;
        return reading;
    }
    reading.cents = negative ? -*cents : *cents;
    return reading;
}

double StoredValue::amountOf(QStringView stored)
{
    return double(read(stored).cents) / 100.0;
}
