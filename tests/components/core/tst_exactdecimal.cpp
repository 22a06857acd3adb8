// Exact decimals: what is read as a number, sums and products to the last place, rounding as the NF-e rounds,
// and an overflow that is carried instead of wrapping.
#include "components/core/ExactDecimal.h"

#include <QtTest>

#include <algorithm>

namespace {
// Stops the whole program on text that parse() refuses, so a mistyped literal in a test shows
// itself at once instead of an empty optional being dereferenced. The text is read as Latin-1,
// which is enough for digits, sign and point.
ExactDecimal decimal(const char* text)
{
    // parse() reports refusal through an empty optional, which is why the value is tested before
    // it is unwrapped.
    const std::optional<ExactDecimal> value = ExactDecimal::parse(QString::fromLatin1(text));
    if (!value)
        qFatal("not a decimal in the test: %s", text);
    return *value;
}

// Eighteen integer digits and ten decimals, all nines: one step of 0.0000000001 below 10^18.
// Adding that single step is enough to overflow, which overflowIsCarried() relies on.
const char* const largest = "999999999999999999.9999999999";
}

// What a failed comparison prints.
char* toString(const ExactDecimal& value)
{
    // The mark is needed because an overflowed value can show the same digits as a sound one and
    // still compare unequal. QTest::toString() returns a newly allocated string, which QtTest
    // frees after printing it.
    return QTest::toString(
        value.toString(0) + (value.overflowed() ? QStringLiteral(" (overflow)") : QString()));
}

// QtTest runs the slots in the order of declaration, once per table row where a slot of the same
// name ending in _data fills a table. The class has no members, so no test depends on what another
// one left behind.
class TestExactDecimal : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void parseOrZero();
    void arithmetic_data();
    void arithmetic();
    void aMonthOfCentsAddsUpInAnyOrder();
    void rounded_data();
    void rounded();
    void toText_data();
    void toText();
    void overflowIsCarried();
    void ordering();
    void toDouble();
};

// Accepted texts come first, then refused ones. In the refused rows the value column stays empty,
// since parse() looks at it only when ok is true.
void TestExactDecimal::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("value"); // toString(0) of what was read

    QTest::newRow("integer") << "1234" << true << "1234";
    QTest::newRow("money") << "1234.56" << true << "1234.56";
    QTest::newRow("rate with zeros") << "0.9000" << true << "0.9";
    QTest::newRow("negative") << "-3" << true << "-3";
    QTest::newRow("negative fraction") << "-0.05" << true << "-0.05";
    // Zero has a single form: the sign is dropped when nothing but zeros follows it.
    QTest::newRow("minus zero is zero") << "-0.00" << true << "0";
    QTest::newRow("blanks around") << " \t12.5\n " << true << "12.5";
    QTest::newRow("ten places") << "0.0000000001" << true << "0.0000000001";
    QTest::newRow("eighteen integer digits") << largest << true << largest;
    QTest::newRow("eighteen negative") << "-999999999999999999" << true << "-999999999999999999";
    QTest::newRow("leading zeros") << "007.50" << true << "7.5";

    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("blanks only") << "   " << false << "";
    QTest::newRow("point without decimals") << "1." << false << "";
    QTest::newRow("point without integer") << ".5" << false << "";
    QTest::newRow("point alone") << "." << false << "";
    QTest::newRow("minus alone") << "-" << false << "";
    QTest::newRow("plus sign") << "+1" << false << "";
    QTest::newRow("two points") << "1.2.3" << false << "";
    QTest::newRow("comma") << "1,50" << false << "";
    QTest::newRow("thousands separator") << "1.234,56" << false << "";
    QTest::newRow("exponent") << "1e3" << false << "";
    QTest::newRow("blank inside") << "1 000" << false << "";
    QTest::newRow("blank after minus") << "- 1" << false << "";
    QTest::newRow("eleven places") << "0.00000000001" << false << "";
    // The places are counted as written, not as needed: the value is plainly 1, yet eleven
    // decimals are refused just as in the row above.
    QTest::newRow("eleven places of zeros") << "1.00000000000" << false << "";
    // 10^18 is the first integer with nineteen digits, one past what the integer part may hold. It
    // is refused as text rather than read as an overflowed value.
    QTest::newRow("nineteen integer digits") << "1000000000000000000" << false << "";
    QTest::newRow("nineteen negative") << "-1000000000000000000.5" << false << "";
    // These are digits to Unicode, and QChar::isDigit() would accept them. Only 0 to 9 may count.
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("١٢") << false << "";
    QTest::newRow("words") << "doze" << false << "";
}

void TestExactDecimal::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, value);

    const std::optional<ExactDecimal> read = ExactDecimal::parse(text);
    // A failed QCOMPARE leaves the function, so the dereference below is reached only when the
    // optional holds a value.
    QCOMPARE(read.has_value(), ok);
    if (ok) {
        QCOMPARE(read->toString(0), value);
        QVERIFY(!read->overflowed());
    }
}

// Blank text counts as zero here, but text that is present and malformed still gives an empty
// optional, so a caller can tell a field left blank from a wrong one.
void TestExactDecimal::parseOrZero()
{
    QCOMPARE(ExactDecimal::parseOrZero(u""), ExactDecimal());
    QCOMPARE(ExactDecimal::parseOrZero(u"  "), ExactDecimal());
    QCOMPARE(ExactDecimal::parseOrZero(u"2.50"), ExactDecimal::fromCents(250));
    QVERIFY(!ExactDecimal::parseOrZero(u"x").has_value());
    QVERIFY(!ExactDecimal::parseOrZero(u"1.").has_value());
}

// The operands are texts, so no row passes through a double on its way in. The operation is one
// character, and arithmetic() takes whatever is not plus or minus as a product.
void TestExactDecimal::arithmetic_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<char>("operation");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("expected"); // toString(0)

    // Each of these comes out wrong in binary floating point.
    QTest::newRow("0.1 + 0.2") << "0.1" << '+' << "0.2"
                               << "0.3";
    // 9007199254740993 is 2^53 + 1, the first positive integer that a double cannot hold.
    QTest::newRow("large + cent") << "9007199254740993.00" << '+' << "0.01"
                                  << "9007199254740993.01";
    QTest::newRow("1.1 - 1.0") << "1.1" << '-' << "1.0"
                               << "0.1";
    QTest::newRow("to negative") << "0.01" << '-' << "0.03"
                                 << "-0.02";
    QTest::newRow("1.1 x 1.1") << "1.1" << '*' << "1.1"
                               << "1.21";
    QTest::newRow("base x rate") << "1234.56" << '*' << "0.1800"
                                 << "222.2208";
    QTest::newRow("negative x positive") << "-2.5" << '*' << "4"
                                         << "-10";
    QTest::newRow("negative x negative") << "-0.5" << '*' << "-0.5"
                                         << "0.25";
    QTest::newRow("large x rate") << "123456789012345678.12" << '*' << "0.01"
                                  << "1234567890123456.7812";
    // The exact square of 10^8 - 10^-10 is 10^16 - 0.02 + 10^-20. The last term lies far below the
    // tenth place and is rounded away, which leaves 9999999999999999.98.
    QTest::newRow("large x large fraction") << "99999999.9999999999" << '*' << "99999999.9999999999"
                                            << "9999999999999999.98";
    // Products with more than ten places are cut, half away from zero.
    QTest::newRow("product rounds up at half") << "0.00001" << '*' << "0.000005"
                                               << "0.0000000001";
    // The exact product is 0.000000000049, or 0.49 of the last place, so it falls to zero. The row
    // above has exactly 0.5 of it and goes up.
    QTest::newRow("product rounds down below half") << "0.00001" << '*' << "0.0000049"
                                                    << "0";
    QTest::newRow("negative product rounds away at half") << "-0.00001" << '*' << "0.000005"
                                                          << "-0.0000000001";
    QTest::newRow("zero product") << "0" << '*' << "-5"
                                  << "0";
}

// Each row also checks an identity: sums and products give the same result with the operands
// swapped, and a difference equals adding the negated right side.
void TestExactDecimal::arithmetic()
{
    QFETCH(QString, left);
    QFETCH(char, operation);
    QFETCH(QString, right);
    QFETCH(QString, expected);

    // The optionals are unwrapped unchecked, so both operands in the table must be texts that
    // parse() accepts.
    const ExactDecimal a = *ExactDecimal::parse(left);
    const ExactDecimal b = *ExactDecimal::parse(right);
    ExactDecimal result;
    switch (operation) {
    case '+':
        result = a + b;
        QCOMPARE(b + a, result);
        break;
    case '-':
        result = a - b;
        QCOMPARE(a + -b, result);
        break;
    default:
        result = a * b;
        QCOMPARE(b * a, result);
        break;
    }
    QCOMPARE(result.toString(0), expected);
    QVERIFY(!result.overflowed());
}

void TestExactDecimal::aMonthOfCentsAddsUpInAnyOrder()
{
    // Ten thousand items of 0.01 to 100.00: the sum is the same forwards and backwards, to the cent, and
    // equals the sum of the cents as integers.
    QList<ExactDecimal> values;
    qint64 cents = 0;
    for (int i = 0; i < 10000; ++i) {
        // 7919 shares no factor with 10000, so the remainders run through 0 to 9999 once each in a
        // scattered order. The amounts are therefore 1 to 10000 cents, each exactly once, and add
        // up to 50,005,000 cents, or 500,050.00. The largest product, 9999 x 7919, still fits an
        // int.
        const qint64 itemCents = 1 + (i * 7919) % 10000;
        cents += itemCents;
        values.append(ExactDecimal::fromCents(itemCents));
    }
    ExactDecimal forwards;
    for (const ExactDecimal& value : values)
        forwards += value;
    ExactDecimal backwards;
    // Walking the same list from its end adds the amounts in another order. With binary floating
    // point the two totals could differ in their last digits.
    std::for_each(values.crbegin(), values.crend(), [&](const ExactDecimal& value) { backwards += value; });
    QCOMPARE(forwards, backwards);
    QCOMPARE(forwards, ExactDecimal::fromCents(cents));
    // Taking the same total away must leave exactly zero, with no residue in the places below the
    // cent.
    forwards -= ExactDecimal::fromCents(cents);
    QVERIFY(forwards.isZero());
}

// Halves go away from zero on both sides. The expected texts come from toString(0), which drops
// trailing zeros, so 9.995 rounded to 10.00 is written here as 10.
void TestExactDecimal::rounded_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected"); // toString(0)

    QTest::newRow("half up") << "0.005" << 2 << "0.01";
    QTest::newRow("half away from zero when negative") << "-0.005" << 2 << "-0.01";
    QTest::newRow("below half") << "0.0049999999" << 2 << "0";
    QTest::newRow("below half negative is zero, not -0") << "-0.0049999999" << 2 << "0";
    QTest::newRow("above half negative") << "-1.2351" << 2 << "-1.24";
    QTest::newRow("half carries into the units") << "9.995" << 2 << "10";
    QTest::newRow("tax of 1234.56 at 18%") << "222.2208" << 2 << "222.22";
    // Rounding halves to the even digit would give 0.02 here, so this row tells the two rules
    // apart.
    QTest::newRow("tax of 0.25 at 10%") << "0.025" << 2 << "0.03";
    QTest::newRow("to an integer") << "2.5" << 0 << "3";
    QTest::newRow("to an integer negative") << "-2.5" << 0 << "-3";
    QTest::newRow("four places") << "0.12345" << 4 << "0.1235";
    QTest::newRow("already fewer places") << "1.5" << 2 << "1.5";
    QTest::newRow("ten places unchanged") << "0.0000000005" << 10 << "0.0000000005";
    // 0.0000000005 is exactly half of the ninth place. The last digit a value can hold therefore
    // still decides the rounding.
    QTest::newRow("nine places at the last half") << "0.0000000005" << 9 << "0.000000001";
}

void TestExactDecimal::rounded()
{
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);

    const ExactDecimal result = ExactDecimal::parse(value)->rounded(decimals);
    QCOMPARE(result.toString(0), expected);
    // The sign is checked apart from the text, so a result rounded to zero must not go on
    // reporting itself as negative.
    QCOMPARE(result.isNegative(), expected.startsWith(QLatin1Char('-')));
}

// toString() takes a least number of places, two by default: it pads with zeros up to it and keeps
// the further digits. toFixed() gives exactly the places asked for and rounds to get there, so
// 0.123456 stays whole in the first two columns and becomes 0.12 in the third.
void TestExactDecimal::toText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("plain"); // toString()
    QTest::addColumn<QString>("fourPlaces"); // toString(4)
    QTest::addColumn<QString>("twoFixed"); // toFixed(2)

    QTest::newRow("zero") << "0"
                          << "0.00"
                          << "0.0000"
                          << "0.00";
    QTest::newRow("minus zero") << "-0.00"
                                << "0.00"
                                << "0.0000"
                                << "0.00";
    QTest::newRow("money") << "1234.5"
                           << "1234.50"
                           << "1234.5000"
                           << "1234.50";
    QTest::newRow("many places") << "0.123456"
                                 << "0.123456"
                                 << "0.123456"
                                 << "0.12";
    // Rounding comes before the sign is written, so -0.004 at two places prints as 0.00 without a
    // minus.
    QTest::newRow("negative rounding to zero") << "-0.004"
                                               << "-0.004"
                                               << "-0.0040"
                                               << "0.00";
    QTest::newRow("negative half") << "-0.125"
                                   << "-0.125"
                                   << "-0.1250"
                                   << "-0.13";
    // Rounding to two places carries through all the nines up to 10^18. That is past the range,
    // yet toFixed() still writes the true nineteen digits.
    QTest::newRow("largest") << largest << largest << largest << "1000000000000000000.00";
}

void TestExactDecimal::toText()
{
    QFETCH(QString, value);
    QFETCH(QString, plain);
    QFETCH(QString, fourPlaces);
    QFETCH(QString, twoFixed);

    const ExactDecimal number = *ExactDecimal::parse(value);
    QCOMPARE(number.toString(), plain);
    QCOMPARE(number.toString(4), fourPlaces);
    QCOMPARE(number.toFixed(2), twoFixed);
    // Ties both ways of reaching an integer together, so toFixed() and rounded() cannot come to
    // follow different rules.
    QCOMPARE(number.toFixed(0), number.rounded(0).toString(0));
}

void TestExactDecimal::overflowIsCarried()
{
    const ExactDecimal top = decimal(largest);
    const ExactDecimal tiny = decimal("0.0000000001");
    QVERIFY(!top.overflowed());
    // One step down and back up ends on the edge itself, which is still inside the range. Reaching
    // the limit is not an overflow, only passing it is.
    QVERIFY(!(top - tiny + tiny).overflowed());

    const ExactDecimal beyond = top + tiny;
    QVERIFY(beyond.overflowed());
    // Carried through every result made from it, even one back inside the range.
    QVERIFY((beyond - top).overflowed());
    // Even a product with zero stays marked, because the left side was no longer known to be
    // right.
    QVERIFY((beyond * ExactDecimal()).overflowed());
    QVERIFY((-beyond).overflowed());
    QVERIFY(beyond.abs().overflowed());
    QVERIFY(beyond.rounded(2).overflowed());
    // The compound operators are checked on their own: the mark must enter a sum that began sound
    // and survive the subtraction that follows.
    ExactDecimal sum;
    sum += beyond;
    sum -= top;
    QVERIFY(sum.overflowed());
    // Never equal to a sound value, whatever it holds.
    QVERIFY(beyond - top != tiny);

    // Products beyond the range, the full product being far beyond even __int128.
    QVERIFY((top * top).overflowed());
    // 10^9 x 10^9 is 10^18, the first magnitude outside the range. The next line has a factor ten
    // times smaller and gives 10^17, which fits.
    QVERIFY((decimal("-1000000000") * decimal("1000000000")).overflowed());
    QVERIFY(!(decimal("-100000000") * decimal("1000000000")).overflowed());
    // Rounding that carries out of the range.
    QVERIFY(top.rounded(2).overflowed());
    // Ten places are all that a value has, so nothing is rounded and nothing can carry.
    QVERIFY(!top.rounded(10).overflowed());
    // Integers beyond 18 digits.
    QVERIFY(ExactDecimal::fromInteger(std::numeric_limits<qint64>::max()).overflowed());
    // The smallest qint64 has no positive counterpart of its own type, so taking its magnitude in
    // 64 bits would itself overflow.
    QVERIFY(ExactDecimal::fromInteger(std::numeric_limits<qint64>::min()).overflowed());
    QVERIFY(!ExactDecimal::fromInteger(999999999999999999).overflowed());
    // As cents the largest qint64 is 92,233,720,368,547,758.07, with seventeen integer digits, so
    // no positive qint64 of cents can leave the range.
    QVERIFY(!ExactDecimal::fromCents(std::numeric_limits<qint64>::max()).overflowed());

    // A long run of sums past the edge stays marked and never wraps round to a small or negative value.
    ExactDecimal runaway = top;
    for (int i = 0; i < 1000; ++i)
        runaway += top;
    QVERIFY(runaway.overflowed());
    QVERIFY(!runaway.isNegative());
    QVERIFY(runaway > top);
}

void TestExactDecimal::ordering()
{
    QList<ExactDecimal> values
        = { decimal("10"), decimal("-0.01"), decimal("2.5"), decimal("-10"), decimal("0"), decimal("2.50") };
    std::sort(values.begin(), values.end());
    QStringList texts;
    for (const ExactDecimal& value : values)
        texts.append(value.toString(0));
    QCOMPARE(texts, QStringList({ "-10", "-0.01", "0", "2.5", "2.5", "10" }));
    // Trailing zeros leave no trace in the value: 2.5 and 2.50 are equal in the strong sense, not
    // merely neighbours in the order.
    QCOMPARE(decimal("2.5") <=> decimal("2.50"), std::strong_ordering::equal);
    QVERIFY(decimal("-0.00") == ExactDecimal());
    QVERIFY(!decimal("-0.00").isNegative());
    QVERIFY(decimal("-0.01").isNegative());
    QCOMPARE(decimal("-7.25").abs(), decimal("7.25"));
}

void TestExactDecimal::toDouble()
{
    QCOMPARE(decimal("0.1").toDouble(), 0.1);
    QCOMPARE(decimal("-1234.56").toDouble(), -1234.56);
    // The nearest double of the whole value, not of a division that rounds twice.
    QCOMPARE(decimal("123456789.0123456789").toDouble(), 123456789.0123456789);
    QCOMPARE(ExactDecimal().toDouble(), 0.0);
}

// No application object is created, so the tests here must not need an event loop. The include
// after it brings in the moc output, needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestExactDecimal)
#include "tst_exactdecimal.moc"
