/*
 * Pins down how a double is written through a picture such as #,##0.00: padding, grouping,
 * rounding, literal text and sections. The table passes the Brazilian locale with every call, so
 * its rows do not depend on the process default. Two further tests cover the choice of locale and
 * the plain form used when there is no picture.
 */
#include "components/core/NumberFormat.h"

#include <QTest>

class TestNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void followsTheLocale();
    void emptyPatternIsPlain();
};

void TestNumberFormat::format_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // The pictures the program uses.
    QTest::newRow("groups") << "#,###,##0.00" << 1234.5 << "1.234,50";
    QTest::newRow("groups zero") << "#,###,##0.00" << 0.0 << "0,00";
    QTest::newRow("groups negative") << "#,###,##0.00" << -1234567.891 << "-1.234.567,89";
    QTest::newRow("groups small") << "#,###,##0.00" << 12.0 << "12,00";
    QTest::newRow("six digits padded") << "000000" << 123.0 << "000123";
    // The places in a picture are a minimum. Seven digits in six places are all printed, since
    // cutting one would show a different number.
    QTest::newRow("six digits overflow") << "000000" << 1234567.0 << "1234567";
    QTest::newRow("five digits padded") << "00000" << 12.0 << "00012";
    QTest::newRow("five digits overflow") << "00000" << 123456.0 << "123456";
    QTest::newRow("no groups") << "0.00" << 1234.5 << "1234,50";
    QTest::newRow("two digits") << "00" << 3.0 << "03";
    QTest::newRow("year") << "0000" << 2025.0 << "2025";
    QTest::newRow("literal prefix") << "Registros: 0" << 17.0 << "Registros: 17";

    // Rounding is half away from zero on the value as written.
    QTest::newRow("half up") << "0.00" << 2.675 << "2,68";
    // The nearest double to 1.005 lies slightly below it, so rounding the binary value would give
    // 1,00. The expected 1,01 needs the rounding done on the decimal digits.
    QTest::newRow("half up 1.005") << "0.00" << 1.005 << "1,01";
    QTest::newRow("half away negative") << "0" << -0.5 << "-1";
    // Rounded in one step. Going through 0.125 first would wrongly end at 0,13.
    QTest::newRow("below half") << "0.00" << 0.124999 << "0,12";
    QTest::newRow("carry into integer") << "0.00" << 9.999 << "10,00";
    // The carry turns six digits into seven, so the groups can only be placed after rounding.
    QTest::newRow("carry adds a group") << "#,##0" << 999999.5 << "1.000.000";
    // The sign is dropped when nothing but zeros remains after rounding.
    QTest::newRow("negative rounds to zero") << "0.00" << -0.001 << "0,00";
    QTest::newRow("integer rounding") << "000000" << 122.5 << "000123";

    // Optional digits, literals, sections.
    QTest::newRow("optional decimals") << "0.##" << 1.5 << "1,5";
    QTest::newRow("optional decimals none") << "0.##" << 2.0 << "2";
    // With optional places only, zero leaves no digits at all, and the decimal mark goes as well.
    QTest::newRow("optional integer zero") << "#.##" << 0.0 << "";
    QTest::newRow("quoted text") << "\"R$ \"#,##0.00" << 1234.5 << "R$ 1.234,50";
    // Inside quotes, single or double, the characters # 0 . are plain text and take no digits.
    QTest::newRow("quoted placeholder chars") << "'#0.' 0" << 5.0 << "#0. 5";
    QTest::newRow("literal between digits") << "000-000" << 123456.0 << "123-456";
    // A semicolon separates the sections. The second one serves negative values and brings its own
    // sign, here the brackets, so no minus is added.
    QTest::newRow("negative section") << "0.00;(0.00)" << -5.0 << "(5,00)";
    QTest::newRow("positive with sections") << "0.00;(0.00)" << 5.0 << "5,00";
    // The third section serves zero and may consist of text alone.
    QTest::newRow("zero section") << "0.00;(0.00);zero" << 0.0 << "zero";
    // Grouping goes on past the places written in the picture.
    QTest::newRow("large") << "#,##0" << 12345678901.0 << "12.345.678.901";
}

void TestNumberFormat::format()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(NumberFormat::format(value, pattern, QLocale(QLocale::Portuguese, QLocale::Brazil)), expected);
}

void TestNumberFormat::followsTheLocale()
{
    QCOMPARE(
        NumberFormat::format(1234.5, QStringLiteral("#,##0.00"), QLocale::c()), QStringLiteral("1,234.50"));

    // A default QLocale holds the current default, kept here so that it can be put back at the
    // end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QCOMPARE(NumberFormat::format(1234.5, QStringLiteral("#,##0.00")), QStringLiteral("1.234,50"));
    QLocale::setDefault(previous);
}

// The plain form keeps the sign and the decimals but adds no groups, and 1e15 is written out in
// full rather than with an exponent.
void TestNumberFormat::emptyPatternIsPlain()
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QCOMPARE(NumberFormat::format(1234.5, QString(), br), QStringLiteral("1234,5"));
    QCOMPARE(NumberFormat::plain(-0.1, br), QStringLiteral("-0,1"));
    QCOMPARE(NumberFormat::plain(1e15, br), QStringLiteral("1000000000000000"));
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
