/*
 * Tests how NumberingGaps::check sorts invoice notes into series by the model and series in their
 * access keys, and finds missing numbers, repeated numbers and unreadable keys. The helpers build
 * notes with complete keys, which the cases pass to check before comparing the report's fields or
 * the Portuguese texts made from it. Two cases are driven by tables whose rows pair input with the
 * expected text. The cases share no state, so they can run in any order.
 */
#include "nfe/AccessKey.h"
#include "nfe/NumberingGaps.h"

#include <QtTest>

namespace {
// A key of the company 11.111.111/0001-91 issued in SP in March 2025, with its check digit.
QString keyOf(int model, int series, qint64 number)
{
    // Placeholders one by one: "%3" followed by the emission type's "1" would read as "%31".
    const QString first43 = QStringLiteral("35250311111111000191")
        + QStringLiteral("%1").arg(model, 2, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(series, 3, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0')) + QStringLiteral("112345678");
    // The literals and padded fields add up to 43 digits (20 + 2 + 3 + 9 + 9), and the check digit
    // is the 44th. A wider series or number would not be cut, so it would shift the digits after
    // it.
    return first43 + QString::number(AccessKey::checkDigitOf(first43));
}

// The number is given twice: padded to nine digits inside the key, and as plain text beside it.
NumberingGaps::Note note(int model, int series, qint64 number, bool cancelled = false)
{
    return { keyOf(model, series, number), QString::number(number), cancelled };
}

using Range = NumberingGaps::Range;
using Repeat = NumberingGaps::Repeat;
}

Q_DECLARE_METATYPE(QList<Range>)
Q_DECLARE_METATYPE(QList<Repeat>)

class TestNumberingGaps : public QObject
{
    Q_OBJECT

private slots:
    // Guards the other cases: if the helper built bad keys, their notes would land among the
    // invalid ones and the gap checks would fail for the wrong reason.
    void keysOfTheFixtureAreValid()
    {
        QVERIFY(AccessKey(keyOf(55, 1, 100)).isValid());
        QCOMPARE(AccessKey(keyOf(65, 7, 1234)).series(), 7);
    }

    // Two series of NF-e and one of NFC-e sharing a series number with one of them, given out of order: a
    // gap right after the first number and one right before the last, a cancelled note in between, a
    // number seen twice, ranges of gaps, and a note whose key cannot be read.
    void fixtureOfThreeSeries()
    {
        std::vector<NumberingGaps::Note> notes { note(55, 1, 105), note(55, 2, 1210), note(55, 1, 100),
            note(65, 1, 2), note(55, 1, 103), note(55, 1, 104, true), note(55, 2, 1200), note(55, 1, 107),
            note(65, 1, 1), note(55, 1, 102), note(55, 2, 1203), note(55, 1, 105), note(65, 1, 3) };
        // Cutting the key to 43 characters drops its check digit. The number's text keeps its
        // leading zeros, so the report must repeat it as given.
        notes.push_back({ keyOf(55, 1, 101).left(43), QStringLiteral("00101"), false });

        const NumberingGaps::Report report = NumberingGaps::check(notes);
        // Thirteen notes with whole keys plus the cut one: unreadable notes still count in this
        // total.
        QCOMPARE(report.notes, 14);
        QCOMPARE(report.invalidKeys, 1);
        QCOMPARE(report.invalidKeyNumbers, QStringList { QStringLiteral("00101") });
        // QCOMPARE leaves the function on failure, so this size check also protects the indexing
        // below.
        QCOMPARE(report.series.size(), 3);

        const NumberingGaps::Series& first = report.series[0];
        QCOMPARE(std::pair(first.model, first.series), std::pair(55, 1));
        QCOMPARE(std::pair(first.first, first.last), std::pair(qint64(100), qint64(107)));
        // Both notes numbered 105 and the cancelled 104 count here: seven notes, six distinct
        // numbers.
        QCOMPARE(first.notes, 7);
        QCOMPARE(first.cancelled, 1);
        // 101 stays missing although a note claims it, because that note's key cannot be read.
        QCOMPARE(first.missing, QList<Range>({ { 101, 101 }, { 106, 106 } }));
        QCOMPARE(first.missingCount, qint64(2));
        // The second value is how many times the number was seen, not how many extra copies there
        // are.
        QCOMPARE(first.repeated, QList<Repeat>({ { 105, 2 } }));

        const NumberingGaps::Series& second = report.series[1];
        QCOMPARE(std::pair(second.model, second.series), std::pair(55, 2));
        QCOMPARE(std::pair(second.first, second.last), std::pair(qint64(1200), qint64(1210)));
        QCOMPARE(second.notes, 3);
        QCOMPARE(second.missing, QList<Range>({ { 1201, 1202 }, { 1204, 1209 } }));
        // Both ends of a range are missing numbers: 1201 to 1202 is 2 and 1204 to 1209 is 6.
        QCOMPARE(second.missingCount, qint64(8));
        QVERIFY(second.repeated.isEmpty());
        QCOMPARE(NumberingGaps::rangesText(second.missing), QStringLiteral("1.201 a 1.202, 1.204 a 1.209"));

        const NumberingGaps::Series& nfce = report.series[2];
        QCOMPARE(std::pair(nfce.model, nfce.series), std::pair(65, 1));
        QCOMPARE(std::pair(nfce.first, nfce.last), std::pair(qint64(1), qint64(3)));
        QVERIFY(nfce.missing.isEmpty());

        // Sum over the series: 2 + 8 + 0.
        QCOMPARE(report.missingCount(), qint64(10));
        QCOMPARE(report.repeatedCount(), 1);
        QCOMPARE(NumberingGaps::statusText(report),
            QStringLiteral("Falhas na numeração: 10 números faltando, 1 número repetido; 1 nota com chave "
                           "inválida ficou fora da verificação (número 00101)"));
    }

    // A cancelled note keeps its number in use: the sequence around it has no gap.
    void cancelledNoteFillsItsPlace()
    {
        const NumberingGaps::Report report
            = NumberingGaps::check({ note(55, 1, 1), note(55, 1, 2, true), note(55, 1, 3) });
        QVERIFY(!report.hasFaults());
        // value(0) yields a default entry if the list is empty, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(report.series.value(0).cancelled, 1);
        QCOMPARE(NumberingGaps::statusText(report), QStringLiteral("Nenhuma falha na numeração"));
    }

    void texts_data()
    {
        QTest::addColumn<QList<Range>>("ranges");
        QTest::addColumn<QString>("rangesText");
        QTest::addColumn<QList<Repeat>>("repeats");
        QTest::addColumn<QString>("repeatsText");
        QTest::newRow("none") << QList<Range>() << "" << QList<Repeat>() << "";
        // A range whose ends are equal is written as one number, without "a".
        QTest::newRow("single numbers") << QList<Range>({ { 7, 7 }, { 1204, 1204 } }) << "7, 1.204"
                                        << QList<Repeat>({ { 9, 3 } }) << "9 (3 vezes)";
        // The second range crosses a million, so its ends need one and two thousands separators.
        QTest::newRow("ranges") << QList<Range>({ { 1204, 1209 }, { 999998, 1000001 } })
                                << "1.204 a 1.209, 999.998 a 1.000.001"
                                << QList<Repeat>({ { 1250, 2 }, { 1251, 2 } })
                                << "1.250 (2 vezes), 1.251 (2 vezes)";
    }

    void texts()
    {
        QFETCH(QList<Range>, ranges);
        QFETCH(QList<Repeat>, repeats);
        QTEST(NumberingGaps::rangesText(ranges), "rangesText");
        QTEST(NumberingGaps::repeatsText(repeats), "repeatsText");
    }

    // A stray number far beyond the others is one range, never a list of every missing number.
    void wideGapIsOneRange()
    {
        // 999999999 is the largest number that fits the key's nine digits.
        const NumberingGaps::Report report = NumberingGaps::check({ note(55, 1, 1), note(55, 1, 999999999) });
        QCOMPARE(report.series.value(0).missing, QList<Range>({ { 2, 999999998 } }));
        // 999999998 - 2 + 1.
        QCOMPARE(report.missingCount(), qint64(999999997));
        QCOMPARE(NumberingGaps::statusText(report),
            QStringLiteral("Falhas na numeração: 999.999.997 números faltando"));
    }

    void statusTexts_data()
    {
        QTest::addColumn<int>("invalidKeys");
        QTest::addColumn<bool>("withGap");
        QTest::addColumn<QString>("status");
        QTest::newRow("nothing in the period") << 0 << false << "Nenhuma nota no período";
        QTest::newRow("one missing") << 0 << true << "Falhas na numeração: 1 número faltando";
        // Notes were given, though none could be checked, so the text must differ from that of an
        // empty period.
        QTest::newRow("only invalid keys") << 2 << false
                                           << "Nenhuma falha na numeração; 2 notas com chave inválida "
                                              "ficaram fora da verificação (números 1, 2)";
        // Twelve numbers go in, but the text names the first ten and ends with an ellipsis.
        QTest::newRow("many invalid keys")
            << 12 << false
            << "Nenhuma falha na numeração; 12 notas com chave inválida ficaram "
               "fora da verificação (números 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ...)";
    }

    void statusTexts()
    {
        QFETCH(int, invalidKeys);
        QFETCH(bool, withGap);
        std::vector<NumberingGaps::Note> notes;
        for (int i = 1; i <= invalidKeys; ++i)
            notes.push_back({ QStringLiteral("123"), QString::number(i), false });
        // Numbers 1 and 3 leave exactly one gap, at 2, which calls for the singular wording.
        if (withGap) {
            notes.push_back(note(55, 1, 1));
            notes.push_back(note(55, 1, 3));
        }
        QTEST(NumberingGaps::statusText(NumberingGaps::check(notes)), "status");
    }
};

QTEST_APPLESS_MAIN(TestNumberingGaps)
#include "tst_numberinggaps.moc"
