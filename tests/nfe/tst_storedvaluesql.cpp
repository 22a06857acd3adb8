// The value rule agrees with the server: every text of the table, cast by the server as the notes search
// casts VALOR (the expression taken from the search's own statement, on a text of the column's character
// set), gives the table's cents, with a warning exactly when the table says the text is not read cleanly.
#include "StoredValueCases.h"
#include "nfe/StoredValue.h"
#include "support/TestDatabase.h"
#include "workspace/NotesSearch.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// The text as a literal the server takes byte for byte: in the column's Latin-1 where it can be stored there.
QString literalOf(const QString& text)
{
    const QByteArray latin1 = text.toLatin1();
    if (QString::fromLatin1(latin1) == text)
        return QStringLiteral("_latin1 ") + TestDatabase::hexLiteral(latin1);
    return QStringLiteral("_utf8mb4 ") + TestDatabase::hexLiteral(text.toUtf8());
}

}

class TestStoredValueSql : public QObject
{
    Q_OBJECT

private:
    QString m_cast; // the search's expression, with %1 where VALOR stands

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        const QRegularExpressionMatch cast = QRegularExpression(
            QStringLiteral("cast\\(replace\\(VALOR, ',', '\\.'\\) as decimal\\(10,2\\)\\)"))
                                                 .match(NotesSearch::baseQuery());
        QVERIFY2(cast.hasMatch(), qPrintable(NotesSearch::baseQuery()));
        m_cast = cast.captured().replace(QStringLiteral("VALOR"), QStringLiteral("%1"));
        // Notes (trailing blanks) are not warnings: the server reads those texts whole.
        TestDatabase::exec(QStringLiteral("set session sql_notes = 0"));
    }

    void cleanupTestCase()
    {
        if (TestDatabase::available())
            TestDatabase::exec(QStringLiteral("set session sql_notes = 1"));
    }

    void agreesWithServer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<bool>("clean");
        for (const StoredValueCase& c : storedValueCases())
            QTest::newRow(c.name) << c.text << c.cents << c.clean;
    }

    void agreesWithServer()
    {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        QFETCH(bool, clean);
        // Read from a table, as the search reads it: only a statement that uses one starts a new list of
        // warnings.
        const QString value = TestDatabase::scalar(
            QStringLiteral("select %1 from (select 1) as one").arg(m_cast.arg(literalOf(text))))
                                  .toString();
        const int warnings = TestDatabase::scalar(QStringLiteral("select @@warning_count")).toInt();
        const QString expected = QStringLiteral("%1%2.%3")
                                     .arg(cents < 0 ? QStringLiteral("-") : QString())
                                     .arg(qAbs(cents) / 100)
                                     .arg(qAbs(cents) % 100, 2, 10, QLatin1Char('0'));
        QCOMPARE(value, expected);
        QCOMPARE(warnings == 0, clean);
        const StoredValue::Reading reading = StoredValue::read(text);
        QCOMPARE(reading.cents, cents);
        QCOMPARE(reading.clean, clean);
    }
};

QTEST_GUILESS_MAIN(TestStoredValueSql)
#include "tst_storedvaluesql.moc"
