// The one rule for a note's stored VALOR: the table of texts the notes search's cast reads (checked against
// the server by tst_storedvaluesql), read the same on a workstation of any locale.
#include "StoredValueCases.h"
#include "nfe/StoredValue.h"

#include <QLocale>
#include <QtTest>

class TestStoredValue : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<bool>("clean");
        for (const StoredValueCase& c : storedValueCases())
            QTest::newRow(c.name) << c.text << c.cents << c.clean;
    }

    // The workstation's locale, whichever it is, decides nothing: a Brazilian one, the C locale, one with a
    // decimal point and one that groups with points.
    void read()
    {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        QFETCH(bool, clean);
        for (const QLocale& locale : { QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale::c(),
                 QLocale(QLocale::English, QLocale::UnitedStates),
                 QLocale(QLocale::German, QLocale::Germany) }) {
            QLocale::setDefault(locale);
            const StoredValue::Reading reading = StoredValue::read(text);
            QVERIFY2(reading.cents == cents && reading.clean == clean,
                qPrintable(QStringLiteral("%1: %2 centavos, %3")
                               .arg(locale.name())
                               .arg(reading.cents)
                               .arg(reading.clean)));
            QCOMPARE(StoredValue::amountOf(text), double(cents) / 100.0);
        }
    }
};

QTEST_GUILESS_MAIN(TestStoredValue)
#include "tst_storedvalue.moc"
