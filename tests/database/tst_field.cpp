/*
 * Checks how raw database values are shown, converted from one field type to another and read out,
 * all under a Brazilian locale. The two data tables feed their rows to the test of the same name,
 * and the smaller checks are written out in place. The functions are called on bare QVariant
 * values, so no connection or data set is involved. The default locale is shared state: it is set
 * once before the first row and the expected texts rely on it.
 */
#include "database/Field.h"
#include "database/ValueConversion.h"

#include <QTest>

class TestField : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs a slot with its _data slot by name alone, so the two have to be renamed
    // together.
    void displayText_data();
    void displayText();
    void convert_data();
    void convert();
    void readers();
    void defaultAlignment();
};

// Qt Test calls this slot once, ahead of the others. The calls under test are given no locale, so
// the process default is fixed here and the results do not depend on the machine's language
// settings.
void TestField::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void TestField::displayText_data()
{
    QTest::addColumn<QVariant>("raw");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // In the pattern the comma and the point only mark where separators go; the characters come
    // from the locale. So 1234.5 gets a point for the group, a comma for the decimals and a second
    // decimal: 1.234,50.
    QTest::newRow("value") << QVariant(1234.5) << FieldType::Decimal << "#,###,##0.00"
                           << "1.234,50";
    QTest::newRow("number") << QVariant(123.0) << FieldType::Decimal << "000000"
                            << "000123";
    // Without a pattern the number gets no grouping and no padded decimals, only the locale's
    // decimal comma.
    QTest::newRow("decimal plain") << QVariant(1234.5) << FieldType::Decimal << ""
                                   << "1234,5";
    QTest::newRow("integer plain") << QVariant(qint64(-42)) << FieldType::Integer << ""
                                   << "-42";
    QTest::newRow("integer format") << QVariant(qint64(17)) << FieldType::Integer << "Registros: 0"
                                    << "Registros: 17";
    QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << FieldType::Date << ""
                          << "05/03/2024";
    // A number pattern left on a date field has no effect; the type decides which rule applies.
    QTest::newRow("date ignores number format") << QVariant(QDate(2024, 3, 5)) << FieldType::Date << "000000"
                                                << "05/03/2024";
    QTest::newRow("datetime") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)))
                              << FieldType::DateTime << ""
                              << "05/03/2024 14:07:09";
    QTest::newRow("text") << QVariant(QStringLiteral("São José")) << FieldType::String << ""
                          << "São José";
    // The content of a blob is not shown, only a marker. The null blob below gives an empty text,
    // so the marker also tells a filled blob from a null one.
    QTest::newRow("blob") << QVariant(QByteArray("<nfe/>")) << FieldType::Blob << ""
                          << "(BLOB)";
    // Null gives an empty text for numbers, dates and blobs alike, so a missing amount can be told
    // from a zero, which this pattern would show as 0,00.
    QTest::newRow("null number") << QVariant() << FieldType::Decimal << "#,###,##0.00"
                                 << "";
    QTest::newRow("null date") << QVariant() << FieldType::Date << ""
                               << "";
    QTest::newRow("null blob") << QVariant() << FieldType::Blob << ""
                               << "";
}

void TestField::displayText()
{
    QFETCH(QVariant, raw);
    QFETCH(FieldType, type);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(Field::displayText(raw, type, format), expected);
}

// Text that cannot be read as the wanted type is expected to become null, not zero and not an
// exception.
void TestField::convert_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("expected");

    // A default QVariant has no type at all. Since convert() compares type ids too, a null that
    // carried the target type would fail these rows.
    const QVariant null;
    QTest::newRow("text to decimal") << QVariant("1234.50") << FieldType::Decimal << QVariant(1234.5);
    QTest::newRow("text to decimal, blanks and sign")
        << QVariant(" +12.5 ") << FieldType::Decimal << QVariant(12.5);
    // Here the point groups and the comma is the decimal mark, while in 1234.50 above the point is
    // the decimal mark. Both spellings have to give 1234.5.
    QTest::newRow("typed amount to decimal")
        << QVariant("1.234,50") << FieldType::Decimal << QVariant(1234.5);
    QTest::newRow("word to decimal") << QVariant("abc") << FieldType::Decimal << null;
    QTest::newRow("empty to decimal") << QVariant("") << FieldType::Decimal << null;
    // Number parsers commonly accept this word as a value, so it needs its own row to make sure
    // that it ends as null.
    QTest::newRow("nan to decimal") << QVariant("nan") << FieldType::Decimal << null;
    QTest::newRow("digits to decimal") << QVariant("000123") << FieldType::Decimal << QVariant(123.0);
    // Leading zeros do not switch to octal: the result is 123, where an octal reading would give
    // 83.
    QTest::newRow("digits to integer") << QVariant("000123") << FieldType::Integer << QVariant(qint64(123));
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3. Truncation or rounding to
    // even would give 2 and -2.
    QTest::newRow("decimal to integer") << QVariant(2.5) << FieldType::Integer << QVariant(qint64(3));
    QTest::newRow("negative to integer") << QVariant(-2.5) << FieldType::Integer << QVariant(qint64(-3));
    QTest::newRow("integer to decimal") << QVariant(qint64(7)) << FieldType::Decimal << QVariant(7.0);
    QTest::newRow("text to date") << QVariant("2024-03-05") << FieldType::Date << QVariant(QDate(2024, 3, 5));
    // The short form is read day first, so this is 5 March and not 3 May.
    QTest::newRow("short text to date")
        << QVariant("05/03/2024") << FieldType::Date << QVariant(QDate(2024, 3, 5));
    // A month of 13 is refused as a whole; it does not roll over into the next year.
    QTest::newRow("bad text to date") << QVariant("2024-13-45") << FieldType::Date << null;
    QTest::newRow("text to datetime") << QVariant("2024-03-05 10:20:30") << FieldType::DateTime
                                      << QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    QTest::newRow("date to text") << QVariant(QDate(2024, 3, 5)) << FieldType::String
                                  << QVariant("05/03/2024");
    QTest::newRow("decimal to text") << QVariant(1234.5) << FieldType::String << QVariant("1234,5");
    // Text goes into a blob as UTF-8: the single character ã becomes the two bytes C3 A3. The next
    // row takes the same bytes back.
    QTest::newRow("text to blob") << QVariant("São") << FieldType::Blob << QVariant(QByteArray("S\xC3\xA3o"));
    QTest::newRow("blob to text") << QVariant(QByteArray("S\xC3\xA3o")) << FieldType::String
                                  << QVariant("São");
    QTest::newRow("null stays null") << null << FieldType::String << null;
}

void TestField::convert()
{
    QFETCH(QVariant, value);
    QFETCH(FieldType, type);
    QFETCH(QVariant, expected);
    const QVariant converted = ValueConversion::convert(value, type);
    // The type is compared first because QVariant's equality converts between numeric types: a
    // double 3.0 equals an integer 3, and a result of the wrong type would slip through.
    QCOMPARE(converted.typeId(), expected.typeId());
    QCOMPARE(converted, expected);
}

// The readers return plain C++ values, which cannot be null. Null input gives 0.0, an invalid date
// or an empty string, and unreadable text gives 0.
void TestField::readers()
{
    const QVariant text(QStringLiteral("12,5"));
    QCOMPARE(ValueConversion::toDouble(text), 12.5);
    QCOMPARE(ValueConversion::toInteger(QVariant(QStringLiteral("42"))), qint64(42));
    QCOMPARE(ValueConversion::toDouble(QVariant()), 0.0);
    QCOMPARE(ValueConversion::toInteger(QVariant(QStringLiteral("x"))), qint64(0));
    QVERIFY(!ValueConversion::toDate(QVariant()).isValid());
    // A date without a time widens to the first moment of that day. startOfDay() also covers days
    // on which a clock change skips midnight.
    QCOMPARE(ValueConversion::toDateTime(QVariant(QDate(2024, 3, 5))), QDate(2024, 3, 5).startOfDay());
    QCOMPARE(ValueConversion::toText(QVariant()), QString());

    // Bytes read out are the stored array itself, not a copy.
    const QByteArray bytes(1024, 'x');
    QCOMPARE(ValueConversion::toBytes(QVariant(bytes)).constData(), bytes.constData());
}

// The alignment follows from the type alone: numbers right, text and dates left. A field can still
// carry another one, such as the centred DATA field of the data module.
void TestField::defaultAlignment()
{
    QCOMPARE(Field::defaultAlignment(FieldType::String), Qt::AlignLeft);
    QCOMPARE(Field::defaultAlignment(FieldType::Date), Qt::AlignLeft);
    QCOMPARE(Field::defaultAlignment(FieldType::Integer), Qt::AlignRight);
    QCOMPARE(Field::defaultAlignment(FieldType::Decimal), Qt::AlignRight);
}

// This main creates a QCoreApplication only, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestField)
#include "tst_field.moc"
