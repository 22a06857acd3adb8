/*
 * Checks the text formatting of amounts, quantities and document identifiers in Brazilian
 * notation, with a point between thousands and a comma before the decimals. Two tests are table
 * driven: Qt Test runs the slot ending in _data first, then calls its partner once for each row.
 * The third test compares fixed values directly. Input that doesn't have the expected form must
 * come back unchanged, so the tables pair well-formed text with near misses.
 */
#include "nfe/NfeFormat.h"

#include <QtTest>

class TestNfeFormat : public QObject
{
    Q_OBJECT

private slots:
    void decimal_data()
    {
        // Each row streams its values in the order and with the types of these columns, and
        // decimal() fetches them by the same names. A renamed or reordered column has to change in
        // both places.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minDecimals");
        QTest::addColumn<int>("maxDecimals");
        QTest::addColumn<QString>("written");

        QTest::newRow("money") << "1234.5" << 2 << 2 << "1.234,50";
        QTest::newRow("whole money") << "100" << 2 << 2 << "100,00";
        QTest::newRow("cents only") << "0.1" << 2 << 2 << "0,10";
        QTest::newRow("beyond a double's digits") << "1234567890123.45" << 2 << 2 << "1.234.567.890.123,45";
        // A double holds 2.675 as 2.67499999...; the text rounds as the issuer wrote it.
        QTest::newRow("half rounds up") << "2.675" << 2 << 2 << "2,68";
        QTest::newRow("below half rounds down") << "2.6749" << 2 << 2 << "2,67";
        // The carry runs through every nine: 9.995 becomes 10.00, so the whole part gains a digit.
        QTest::newRow("carry into the whole part") << "9.995" << 2 << 2 << "10,00";
        // Grouping has to follow rounding. 999999.996 rounds up to 1000000.00, which needs two
        // separators where the unrounded whole part needs one.
        QTest::newRow("carry into a new group") << "999999.996" << 2 << 2 << "1.000.000,00";
        QTest::newRow("negative") << "-1234.5" << 2 << 2 << "-1.234,50";
        QTest::newRow("negative rounds away from zero") << "-2.675" << 2 << 2 << "-2,68";
        // The sign depends on the rounded digits, not on the input: -0.001 leaves only zeros at
        // two places, so no minus is written.
        QTest::newRow("negative that rounds to nothing") << "-0.001" << 2 << 2 << "0,00";
        QTest::newRow("leading zeros") << "007.10" << 2 << 2 << "7,10";
        QTest::newRow("zero") << "0" << 2 << 2 << "0,00";
        // With a minimum of 0 and a maximum of 4, zeros at the end are dropped, and the comma goes
        // too when no decimals remain, as in the next row.
        QTest::newRow("quantity, trailing zeros dropped") << "2.50000" << 0 << 4 << "2,5";
        QTest::newRow("whole quantity") << "3.0000" << 0 << 4 << "3";
        QTest::newRow("quantity in grams") << "12.3450" << 0 << 4 << "12,345";
        QTest::newRow("quantity rounded at four places") << "0.00005" << 0 << 4 << "0,0001";
        QTest::newRow("large quantity") << "12500.0000" << 0 << 4 << "12.500";
        // Zeros are dropped only down to the minimum: 289.9000000000 is cut to four places, then
        // shortened to 289,90 and not to 289,9.
        QTest::newRow("unit value of ten decimals") << "289.9000000000" << 2 << 4 << "289,90";
        QTest::newRow("unit value keeps its cents of a cent") << "0.0125000000" << 2 << 4 << "0,0125";
        // The dropped 5 still rounds the whole part up, from 1234 to 1235, and no comma is
        // written.
        QTest::newRow("no decimals at all") << "1234.5" << 0 << 0 << "1.235";

        // Not a decimal text: printed as the document has it.
        QTest::newRow("empty") << "" << 2 << 2 << "";
        QTest::newRow("already Brazilian") << "1.234,56" << 2 << 2 << "1.234,56";
        QTest::newRow("word") << "abc" << 2 << 2 << "abc";
        QTest::newRow("exponent") << "1e5" << 2 << 2 << "1e5";
        QTest::newRow("no whole part") << ".5" << 2 << 2 << ".5";
        QTest::newRow("no decimals after the point") << "5." << 2 << 2 << "5.";
        QTest::newRow("two signs") << "--1" << 2 << 2 << "--1";
        QTest::newRow("plus sign") << "+1" << 2 << 2 << "+1";
        QTest::newRow("blank in front") << " 1" << 2 << 2 << " 1";
        QTest::newRow("two points") << "1.2.3" << 2 << 2 << "1.2.3";
        // U+FF11 is a digit to QChar::isDigit(), so this row fails if the check accepts Unicode
        // digits instead of just 0 to 9.
        QTest::newRow("full-width digit") << QString(QChar(0xFF11)) << 2 << 2 << QString(QChar(0xFF11));
    }

    void decimal()
    {
        QFETCH(QString, text);
        QFETCH(int, minDecimals);
        QFETCH(int, maxDecimals);
        // QTEST compares the result with the "written" column of the current row, so it works only
        // in a test that has a data table.
        QTEST(NfeFormat::decimal(text, minDecimals, maxDecimals), "written");
    }

    void moneyAndQuantity()
    {
        // The short forms take no decimal limits from the caller. Money pads 3.1 to two places,
        // while quantity drops the zeros at the end.
        QCOMPARE(NfeFormat::money(u"4062.94"), QStringLiteral("4.062,94"));
        QCOMPARE(NfeFormat::money(u"3.1"), QStringLiteral("3,10"));
        QCOMPARE(NfeFormat::quantity(u"10.0000"), QStringLiteral("10"));
        QCOMPARE(NfeFormat::quantity(u"0.7350"), QStringLiteral("0,735"));
    }

    void identifiers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");

        QTest::newRow("CNPJ") << "document"
                              << "48291357000100"
                              << "48.291.357/0001-00";
        // Letters are accepted among the 14 characters and grouped just as digits are, but the
        // lower-case row below must stay as it is.
        QTest::newRow("alphanumeric CNPJ") << "document"
                                           << "12ABC34501DE35"
                                           << "12.ABC.345/01DE-35";
        QTest::newRow("CPF") << "document"
                             << "38610452735"
                             << "386.104.527-35";
        QTest::newRow("already formatted") << "document"
                                           << "48.291.357/0001-00"
                                           << "48.291.357/0001-00";
        QTest::newRow("small letters") << "document"
                                       << "12abc34501de35"
                                       << "12abc34501de35";
        // One digit short of a CPF's 11: the text is neither padded nor partly punctuated.
        QTest::newRow("ten digits") << "document"
                                    << "3861045273"
                                    << "3861045273";
        QTest::newRow("no document") << "document"
                                     << ""
                                     << "";
        QTest::newRow("CEP") << "postalCode"
                             << "13070178"
                             << "13070-178";
        QTest::newRow("CEP already formatted") << "postalCode"
                                               << "13070-178"
                                               << "13070-178";
        QTest::newRow("short CEP") << "postalCode"
                                   << "1307017"
                                   << "1307017";
        // The 44 digits split into eleven groups of four; the next row has 43 and stays ungrouped.
        QTest::newRow("key") << "accessKey"
                             << "35260348291357000100550010000043211730192843"
                             << "3526 0348 2913 5700 0100 5500 1000 0043 2117 3019 2843";
        QTest::newRow("short key") << "accessKey"
                                   << "3526034829135700010055001000004321173019284"
                                   << "3526034829135700010055001000004321173019284";
        // The number is padded with zeros to nine digits before grouping, so 4321 becomes
        // 000004321 and then 000.004.321. Ten digits don't fit and stay whole, and empty text is
        // not padded into zeros.
        QTest::newRow("number") << "noteNumber"
                                << "4321"
                                << "000.004.321";
        QTest::newRow("nine digits") << "noteNumber"
                                     << "123456789"
                                     << "123.456.789";
        QTest::newRow("ten digits number") << "noteNumber"
                                           << "1234567890"
                                           << "1234567890";
        QTest::newRow("number with a letter") << "noteNumber"
                                              << "12a"
                                              << "12a";
        QTest::newRow("no number") << "noteNumber"
                                   << ""
                                   << "";
    }

    void identifiers()
    {
        // The kind column picks the function under test, which lets one table serve four
        // formatters.
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QString written;
        if (kind == QLatin1String("document"))
            written = NfeFormat::document(text);
        else if (kind == QLatin1String("postalCode"))
            written = NfeFormat::postalCode(text);
        else if (kind == QLatin1String("accessKey"))
            written = NfeFormat::accessKey(text);
        else
            written = NfeFormat::noteNumber(text);
        // Any kind not matched above has gone to noteNumber(), so a misspelled kind in a row is
        // tested as a note number. A new formatter needs its own branch before the last else.
        QTEST(written, "written");
    }
};

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestNfeFormat)
#include "tst_nfeformat.moc"
