#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

// An exact decimal number for money, quantities and rates as documents write them ("1234.56", "0.9000",
// "-3"): sums, differences and products are exact, never binary floating point, so a month of items adds up
// to the cent whatever the order. Up to 18 digits before the point and `places` after it; an operation whose
// result leaves that range marks the result as overflowed (and every result computed from it), so a sum that
// went wrong says so instead of wrapping.
class ExactDecimal
{
public:
    static constexpr int places = 10;

    ExactDecimal() = default; // zero

    // Plain decimal text: an optional '-', digits, an optional '.' and digits; blanks around it allowed, no
    // exponent, no thousands separator. Nothing when the text is not such a number or has more than `places`
    // decimals or 18 integer digits.
    static std::optional<ExactDecimal> parse(QStringView text);
    // parse(), with empty text (an element the document leaves out) read as zero.
    static std::optional<ExactDecimal> parseOrZero(QStringView text);
    static ExactDecimal fromInteger(qint64 value);
    static ExactDecimal fromCents(qint64 cents);

    ExactDecimal operator+(const ExactDecimal& other) const;
    ExactDecimal operator-(const ExactDecimal& other) const;
    ExactDecimal operator-() const;
    // The exact product, then cut to `places` decimals rounding half away from zero.
    ExactDecimal operator*(const ExactDecimal& other) const;
    ExactDecimal& operator+=(const ExactDecimal& other);
    ExactDecimal& operator-=(const ExactDecimal& other);

    // Rounded to `decimals` places, half away from zero (0.005 -> 0.01, -0.005 -> -0.01), as the NF-e's
    // technical notes round a tax to the cent.
    ExactDecimal rounded(int decimals) const;
    ExactDecimal abs() const;
    bool isZero() const;
    bool isNegative() const;
    bool overflowed() const { return m_overflow; }

    // By value; an overflowed result is never equal to a sound one.
    std::strong_ordering operator<=>(const ExactDecimal& other) const;
    bool operator==(const ExactDecimal& other) const;

    // "1234.56", with at least minDecimals places (trailing zeros beyond them dropped); toFixed: exactly
    // `decimals` places (0 to `places`), rounded half away from zero. No thousands separator; never "-0".
    QString toString(int minDecimals = 2) const;
    QString toFixed(int decimals) const;
    // For sorting and charts only: the nearest double.
    double toDouble() const;

private:
    // The units as they are when within the range; beyond it, overflowed and held at the range's edge.
    static ExactDecimal fromUnits(__int128 units, bool overflow);

    // The value times 10^places. __int128 holds 18 integer digits and 10 decimals with room for a product's
    // intermediate steps; GCC and Clang (also on Windows) have it.
    __int128 m_units = 0;
    bool m_overflow = false;
};
