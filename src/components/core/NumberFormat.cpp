/*
 * Turns a double into text in two passes over a picture. format() picks the section for the
 * value's sign, analyse() counts its digit places, roundedDigits() yields digit strings that are
 * trimmed or padded to those counts, and a second walk writes them among the literals. Both passes
 * must read quotes, commas and points alike, or digits land in the wrong places. An empty picture
 * and non-finite values go to plain() instead.
 */
#include "components/core/NumberFormat.h"

#include <QStringView>
#include <cmath>

namespace {

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// The section of a "positive;negative;zero" picture that applies to the value, and whether that section
// already expresses the sign (a negative value written through its own section gets no minus).
struct Section
{
    // A view into the caller's pattern, which must outlive it.
    QStringView text;
    bool signWritten = false;
};

// The choice rests on the value before rounding. A missing or empty section falls back to the
// first, so -5 under "0;;" is written "-5".
Section chooseSection(double value, QStringView pattern)
{
    QStringView sections[3];
    int count = 0;
    qsizetype start = 0;
    QChar quote;
    // Stops after two separators: the third section takes the rest of the pattern, further
    // semicolons included. A semicolon inside quotes does not split.
    for (qsizetype i = 0; i < pattern.size() && count < 2; ++i) {
        const QChar c = pattern[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u';') {
            sections[count++] = pattern.mid(start, i - start);
            start = i + 1;
        }
    }
    sections[count++] = pattern.mid(start);

    if (value < 0 && count >= 2 && !sections[1].isEmpty())
        return { sections[1], true };
    if (value == 0 && count == 3 && !sections[2].isEmpty())
        return { sections[2], false };
    return { sections[0], false };
}

struct Picture
{
    int integerPlaces = 0; // '0' and '#' before the decimal point
    int minIntegerDigits = 0; // the places from the leftmost '0' before the decimal point on
    int fractionPlaces = 0;
    int minFractionDigits = 0; // the places up to the rightmost '0' after the decimal point
    bool grouping = false;
};

// For "#,##0.00" this finds four integer places with the leftmost '0' at index 3, hence at least
// one integer digit, and two fraction places, both required.
Picture analyse(QStringView section)
{
    Picture p;
    int leftmostZero = -1;
    bool afterPoint = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (isQuote(c)) {
            quote = c;
        } else if (c == u',') {
            p.grouping = true;
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++p.fractionPlaces;
                if (c == u'0')
                    p.minFractionDigits = p.fractionPlaces;
            } else {
                // Each place right of the leftmost '0' counts as required, even a '#': "#00#" asks
                // for at least three digits.
                if (c == u'0' && leftmostZero < 0)
                    leftmostZero = p.integerPlaces;
                ++p.integerPlaces;
            }
        }
    }
    if (leftmostZero >= 0)
        p.minIntegerDigits = p.integerPlaces - leftmostZero;
    return p;
}

// Decimal digits of |value| rounded half away from zero to the given places; the shortest text that reads
// back as the same double is what gets rounded, so values behave as they are written.
void roundedDigits(double value, int places, QString& integer, QString& fraction)
{
    const QString text = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(u'.');
    integer = point < 0 ? text : text.left(point);
    fraction = point < 0 ? QString() : text.mid(point + 1);
    // Too few digits are left as they are; format() does the padding.
    if (fraction.size() <= places)
        return;

    // The first dropped digit alone decides. The sign is already gone, so rounding up here means
    // away from zero.
    const bool up = fraction[places] >= u'5';
    fraction.truncate(places);
    if (!up)
        return;
    // The carry runs left through nines, on into the integer part: 9.996 at two places turns "99"
    // into "00", then "9" into "0", and the prepended 1 gives 10.00.
    for (qsizetype i = fraction.size() - 1; i >= 0; --i) {
        if (fraction[i] != u'9') {
            fraction[i] = QChar(fraction[i].unicode() + 1);
            return;
        }
        fraction[i] = u'0';
    }
    for (qsizetype i = integer.size() - 1; i >= 0; --i) {
        if (integer[i] != u'9') {
            integer[i] = QChar(integer[i].unicode() + 1);
            return;
        }
        integer[i] = u'0';
    }
    integer.prepend(u'1');
}

// A separator goes wherever the digits still to come are a multiple of three, except at the very
// start: "1234567" is split before the 2 and the 5. Padding zeros are grouped too, so 7 under
// "000,000" becomes "000,007" with a comma separator.
QString grouped(const QString& digits, const QString& separator)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3 * separator.size());
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

}

QString NumberFormat::plain(double value, const QLocale& locale)
{
    if (!std::isfinite(value))
        return locale.toString(value);
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(u'.');
    // The point is replaced before the sign, because a locale's minus may be longer than one
    // character and would shift the index.
    if (point >= 0)
        text.replace(point, 1, locale.decimalPoint());
    if (text.startsWith(u'-'))
        text.replace(0, 1, locale.negativeSign());
    return text;
}

QString NumberFormat::format(double value, const QString& pattern, const QLocale& locale)
{
    if (pattern.isEmpty() || !std::isfinite(value))
        return plain(value, locale);

    const Section section = chooseSection(value, pattern);
    const Picture picture = analyse(section.text);

    QString integer;
    QString fraction;
    roundedDigits(value, picture.fractionPlaces, integer, fraction);
    // Drops the lone zero of values below one as well, so 0.5 under "#.00" gives ".50"; a '0'
    // place puts it back through the padding.
    while (integer.size() > 0 && integer[0] == u'0')
        integer.remove(0, 1);
    if (integer.size() < picture.minIntegerDigits)
        integer.prepend(QString(picture.minIntegerDigits - integer.size(), u'0'));
    // Rounding can leave zeros that '#' places must not show: 1.2996 under "0.0##" rounds to "300"
    // and is cut to "3".
    while (fraction.size() > picture.minFractionDigits && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (fraction.size() < picture.minFractionDigits)
        fraction.append(QString(picture.minFractionDigits - fraction.size(), u'0'));

    // Judged on the rounded digits, so -0.004 under "0.00" is written "0.00" without a minus.
    const bool nonZero = integer.count(u'0') != integer.size() || fraction.count(u'0') != fraction.size();
    const QString digits = picture.grouping ? grouped(integer, locale.groupSeparator()) : integer;

    QString out;
    out.reserve(section.text.size() + digits.size() + 4);
    if (value < 0 && !section.signWritten && nonZero)
        out += locale.negativeSign();

    // Integer digits line up with the places from the right; the first place takes any surplus digits on its
    // left. With groups the whole grouped run is written at the first place.
    const qsizetype surplus = picture.grouping ? 0 : integer.size() - picture.integerPlaces;
    int integerPlace = 0;
    int fractionPlace = 0;
    bool afterPoint = false;
    bool integerWritten = false;
    QChar quote;
    for (const QChar c : section.text) {
        // Inside quotes everything but the matching quote is literal, the other kind of quote
        // included.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (isQuote(c)) {
            quote = c;
        } else if (c == u',') {
            // only switches groups on
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            // A picture such as ".00" has no integer place, so the digits go in just before the
            // point: 12.5 gives "12.50".
            if (!integerWritten) {
                out += digits;
                integerWritten = true;
            }
            // With no fraction digits left the point is dropped too: 3 under "0.##" gives "3".
            if (!fraction.isEmpty())
                out += locale.decimalPoint();
        } else if ((c == u'0' || c == u'#') && afterPoint) {
            if (fractionPlace < fraction.size())
                out += fraction[fractionPlace];
            ++fractionPlace;
        } else if (c == u'0' || c == u'#') {
            if (picture.grouping) {
                if (!integerWritten)
                    out += digits;
            } else {
                // 12345 under "00-00" has a surplus of 1, so the first place writes "12" and the
                // others "3", "4" and "5": "123-45". With fewer digits than places the index
                // starts negative, and those places write nothing.
                const qsizetype index = integerPlace + surplus;
                if (integerPlace == 0 && index >= 0)
                    out += QStringView(integer).left(index + 1);
                else if (index >= 0)
                    out += integer[index];
            }
            integerWritten = true;
            ++integerPlace;
        } else {
            // Literals, any later '.' included. A section without places or a point writes no
            // digits, so zero can be shown as a word.
            out += c;
        }
    }
    return out;
}
