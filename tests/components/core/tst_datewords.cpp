// The date words the date field understands: English as built in, and the program's Portuguese words.
#include "components/core/Clock.h"
#include "components/core/ComponentTexts.h"
#include "components/core/DateWords.h"
#include "core/PortugueseDateWords.h"

#include <QLocale>
#include <QtTest>

// Runs a table of typed texts through DateWords::toDate and compares the dates that come back. Qt
// Test fixes the locale and the clock once, fetches the table, then calls init, the test and
// cleanup for each row. The installed words are state shared by the whole process, so init clears
// them before a row decides whether it needs the Portuguese set.
class TestDateWords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dateWords_data();
    void dateWords();
};

void TestDateWords::initTestCase()
{
    // The weekday rows depend on this locale: with a week starting on Monday, the Sunday in the
    // week of 12 March 2025 would be the 16th, not the 9th.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The words read one day, even in a run across midnight.
    Clock::setFixedForTests(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59)));
}

void TestDateWords::init()
{
    // Without this, words installed for one row would still replace the English ones in the next,
    // and results would depend on row order.
    ComponentTexts::resetForTests();
}

void TestDateWords::cleanup()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// The reference day is a column of its own, so the expected dates hold whenever the test runs.
void TestDateWords::dateWords_data()
{
    QTest::addColumn<bool>("portuguese");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");

    const QDate wednesday(2025, 3, 12);
    QTest::newRow("today") << false << wednesday << "today" << wednesday;
    QTest::newRow("case and blanks") << false << wednesday << "  ToDaY " << wednesday;
    QTest::newRow("now") << false << wednesday << "now" << wednesday;
    QTest::newRow("yesterday across a month")
        << false << QDate(2025, 3, 1) << "yesterday" << QDate(2025, 2, 28);
    QTest::newRow("tomorrow across a year")
        << false << QDate(2024, 12, 31) << "tomorrow" << QDate(2025, 1, 1);
    QTest::newRow("bom") << false << wednesday << "bom" << QDate(2025, 3, 1);
    QTest::newRow("eom of February") << false << QDate(2024, 2, 10) << "EOM" << QDate(2024, 2, 29);
    // The pt_BR week runs from Sunday to Saturday.
    QTest::newRow("Sunday of the week") << false << wednesday << "Sunday" << QDate(2025, 3, 9);
    QTest::newRow("Saturday of the week") << false << wednesday << "saturday" << QDate(2025, 3, 15);
    QTest::newRow("Sunday on a Sunday") << false << QDate(2025, 3, 9) << "sunday" << QDate(2025, 3, 9);
    QTest::newRow("first Monday") << false << wednesday << "first Monday" << QDate(2025, 3, 3);
    QTest::newRow("second Sunday") << false << wednesday << "second   sunday" << QDate(2025, 3, 9);
    QTest::newRow("fifth Monday") << false << wednesday << "fifth Monday" << QDate(2025, 3, 31);
    // March 2025 has Fridays on the 7th, 14th, 21st and 28th; a missing fifth gives a null date
    // and does not run on into April.
    QTest::newRow("no fifth Friday") << false << wednesday << "fifth Friday" << QDate();
    QTest::newRow("first on a first") << false << QDate(2025, 2, 20) << "first Saturday" << QDate(2025, 2, 1);
    QTest::newRow("ordinal alone") << false << wednesday << "first" << QDate();
    QTest::newRow("garbage") << false << wednesday << "amanhã" << QDate();
    QTest::newRow("empty") << false << wednesday << "" << QDate();

    QTest::newRow("Hoje") << true << wednesday << "hoje" << wednesday;
    QTest::newRow("English gone") << true << wednesday << "today" << QDate();
    QTest::newRow("untranslated stays") << true << wednesday << "yesterday" << QDate(2025, 3, 11);
    QTest::newRow("Agora") << true << wednesday << "AGORA" << wednesday;
    QTest::newRow("Terça") << true << wednesday << "TERÇA" << QDate(2025, 3, 11);
    QTest::newRow("Primeiro Segunda") << true << wednesday << "primeiro segunda" << QDate(2025, 3, 3);
    // Here "segundos" is the ordinal, while "segunda" in the row above is Monday. March 2025
    // starts on a Saturday, so the second one is the 8th.
    QTest::newRow("segundos Sabado") << true << wednesday << "segundos sabado" << QDate(2025, 3, 8);
    QTest::newRow("third stays English") << true << wednesday << "third Domingo" << QDate(2025, 3, 16);
}

void TestDateWords::dateWords()
{
    QFETCH(bool, portuguese);
    QFETCH(QDate, today);
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    if (portuguese)
        installPortugueseWords();
    // Two null dates compare equal, so rows expecting QDate() pass when the text is refused.
    QCOMPARE(DateWords::toDate(text, today), expected);
}

QTEST_MAIN(TestDateWords)
#include "tst_datewords.moc"
