// The month's notes turned into items, totals and checks, from the XML an issuer writes: totals known by
// construction (rounding at half a cent, a note without the reform's groups, a credit and a debit note, the
// reform's deferral, reduction and return, PIS and COFINS),
// the notes left out and said so (cancelled, without XML, unreadable), the notes put in date order with
// their items, and the repeated texts held once.
#include "TaxNoteXml.h"
#include "taxes/TaxAnalysisMessages.h"
#include "taxes/TaxNoteCollector.h"

#include <QtTest>

using namespace TaxNoteXml;

namespace {

// Both the issuer field and the access key of every note built here come from this one CNPJ, so
// the two agree in the XML.
const QString issuer = QStringLiteral("11111111000191");
// The collector is opened with the first day of the month, and the result gives that same date
// back as its month.
const QDate january(2026, 1, 1);

// Builds the note with a key made from the same issuer, number and day as its fields. What isn't
// set here, such as crt, keeps the default of Note, so a caller that needs another value changes
// the returned copy.
Note noteOf(qint64 number, const QDate& day, const QString& finNFe, const QList<Item>& items)
{
    Note note;
    note.issuerCnpj = issuer;
    note.number = QString::number(number);
    note.day = day;
    note.key = keyOf(issuer, number, day);
    note.finNFe = finNFe;
    note.items = items;
    return note;
}

// Works on a copy of the item and returns it, so calls can be nested around item() or exempt().
Item reformed(Item item, const Reform& r, const QString& cfop = QStringLiteral("5102"),
    const QString& ncm = QStringLiteral("19059090"))
{
    item.reform = r;
    // The CFOP and the NCM are overwritten even when the caller leaves them out. An exempt item
    // must therefore pass 5949 and 00000000 again, or it would land in the groups of 5102 and
    // 19059090.
    item.cfop = cfop;
    item.ncm = ncm;
    return item;
}

// Outside the ICMS (CST 40): only the value and the reform's taxes.
Item exempt(const QString& vProd)
{
    Item item;
    item.cstIcms = QStringLiteral("40");
    item.vProd = vProd;
    item.cfop = QStringLiteral("5949");
    item.ncm = QStringLiteral("00000000");
    return item;
}

// A sale with a half-cent ICMS and thirds, a credit note, a debit note, and a sale of the Simples Nacional
// in 2026, when its notes need no reform group.
QList<Note> month()
{
    // This item doesn't go through reformed(), so it carries no reform group. It is dated the last
    // day of January, which also tests the end of the month and puts this note last in date order.
    Note simples = noteOf(4, QDate(2026, 1, 31), QStringLiteral("1"), { item("50.00", "18.00", "9.00") });
    simples.crt = QStringLiteral("1");
    // In the first note, 33.33 × 18% is 5.9994 and gives 6.00, while 0.25 × 18% is exactly 0.045
    // and must go up to 0.05. The same 0.25 is too small for the reform's taxes: 0.9% of it is
    // 0.00225, written as 0.00. Changing any value here means working out again the totals
    // expected in the tests below.
    return {
        noteOf(1, QDate(2026, 1, 5), QStringLiteral("1"),
            { reformed(item("100.00", "18.00", "18.00"), reform("100.00", "0.10", "0.00", "0.90")),
                reformed(item("33.33", "18.00", "6.00"), reform("33.33", "0.03", "0.00", "0.30"),
                    QStringLiteral("5405"), QStringLiteral("22021000")),
                reformed(item("0.25", "18.00", "0.05"), reform("0.25", "0.00", "0.00", "0.00")) }),
        noteOf(2, QDate(2026, 1, 10), QStringLiteral("5"),
            { reformed(exempt("10.00"), reform("10.00", "0.01", "0.00", "0.09"), QStringLiteral("5949"),
                QStringLiteral("00000000")) }),
        noteOf(3, QDate(2026, 1, 20), QStringLiteral("6"),
            { reformed(exempt("20.00"), reform("20.00", "0.02", "0.00", "0.18"), QStringLiteral("5949"),
                QStringLiteral("00000000")) }),
        simples,
    };
}

// Feeds the notes in the order of the list, all as issued ones, to a new collector. The key and
// the number are passed beside the XML, so a check can name its note even when the XML can't be
// read.
MonthTaxes collect(const QList<Note>& notes)
{
    TaxNoteCollector collector(january);
    for (const Note& note : notes)
        collector.addAuthorised(xmlOf(note), TaxNote::Side::Issued, note.key, note.number);
    return collector.finish(false);
}

// Returns a pointer into the caller's list, good only while that list lives unchanged, or null
// when no group has exactly this name.
const TaxTotals* groupOf(const QList<TaxTotals>& list, const QString& name)
{
    for (const TaxTotals& totals : list) {
        if (totals.group == name)
            return &totals;
    }
    return nullptr;
}

QString money(const ExactDecimal& value)
{
    return value.toFixed(2);
}

} // namespace

// Qt Test runs each private slot as a test, except that reformAlternatives_data only supplies the
// rows with which reformAlternatives is run. Every test run fills its own collector, so nothing
// passes from one to the next.
class TestTaxCollector : public QObject
{
    Q_OBJECT

private slots:
    void sumsKnownByConstruction()
    {
        const MonthTaxes taxes = collect(month());
        // The sentences are gathered first so that a failure prints which checks were raised, not
        // just that the list wasn't empty.
        QStringList said;
        for (const TaxCheck& check : taxes.checks)
            said << check.sentence;
        QVERIFY2(taxes.checks.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
        QCOMPARE(taxes.month, january);
        QCOMPARE(taxes.notes.size(), 4);
        QCOMPARE(taxes.items.size(), 6);

        // The goods are 133.58 + 10.00 + 20.00 + 50.00 = 213.58, and the ICMS is 24.05 from the
        // first note plus 9.00 from the last. The CBS is 1.20 + 0.09 + 0.18 = 1.47.
        const TaxTotals& all = taxes.wholeMonth;
        QCOMPARE(all.notes, 4);
        QCOMPARE(all.items, 6);
        QCOMPARE(money(all.vProd), QStringLiteral("213.58"));
        QCOMPARE(money(all.vICMS), QStringLiteral("33.05"));
        QCOMPARE(money(all.vIBSUF), QStringLiteral("0.16"));
        QCOMPARE(money(all.vIBS), QStringLiteral("0.16"));
        QCOMPARE(money(all.vCBS), QStringLiteral("1.47"));

        // Notes are split by finNFe: 1 goes to the sales, 5 to the credit notes and 6 to the debit
        // notes. The sales are notes 1 and 4, 133.58 + 50.00 = 183.58; the whole month above adds
        // all three kinds without subtracting any.
        QCOMPARE(taxes.sales.notes, 2);
        QCOMPARE(money(taxes.sales.vProd), QStringLiteral("183.58"));
        QCOMPARE(money(taxes.sales.vCBS), QStringLiteral("1.20"));
        QCOMPARE(taxes.creditNotes.notes, 1);
        QCOMPARE(money(taxes.creditNotes.vCBS), QStringLiteral("0.09"));
        QCOMPARE(taxes.debitNotes.notes, 1);
        QCOMPARE(money(taxes.debitNotes.vIBSUF), QStringLiteral("0.02"));

        // The group holds the first and third items of note 1 and the only item of note 4, so its
        // ICMS is 18.00 + 0.05 + 9.00 = 27.05. The other two groups are 5405 and 5949.
        const TaxTotals* sale = groupOf(taxes.byCfop, QStringLiteral("5102"));
        QVERIFY(sale);
        QCOMPARE(sale->notes, 2); // the first note's two items count it once
        QCOMPARE(sale->items, 3);
        QCOMPARE(money(sale->vICMS), QStringLiteral("27.05"));
        QCOMPARE(taxes.byCfop.size(), 3);

        // The group's name starts with the ICMS CST and goes on with the reform's codes when the
        // item has them. The sale without a reform group is thus kept apart under a bare "00",
        // though its ICMS CST is the same.
        const TaxTotals* reformCst = groupOf(taxes.byCst, QStringLiteral("00 / 000 / 000001"));
        QVERIFY(reformCst);
        QCOMPARE(reformCst->items, 3);
        const TaxTotals* noReform = groupOf(taxes.byCst, QStringLiteral("00"));
        QVERIFY(noReform);
        QCOMPARE(money(noReform->vProd), QStringLiteral("50.00"));
        QVERIFY(groupOf(taxes.byCst, QStringLiteral("40 / 000 / 000001")));
        QCOMPARE(money(groupOf(taxes.byNcm, QStringLiteral("22021000"))->vCBS), QStringLiteral("0.30"));

        // Every group list adds up to the month.
        for (const QList<TaxTotals>* list : { &taxes.byCfop, &taxes.byCst, &taxes.byNcm }) {
            // The sums are compared as exact decimals, not as text of two places, so a difference
            // smaller than a cent would also fail.
            ExactDecimal vProd, vCBS;
            for (const TaxTotals& group : *list) {
                vProd += group.vProd;
                vCBS += group.vCBS;
            }
            QCOMPARE(vProd, all.vProd);
            QCOMPARE(vCBS, all.vCBS);
        }

        const TaxNote& first = taxes.notes.constFirst();
        QCOMPARE(first.number, QStringLiteral("1"));
        QCOMPARE(first.counterpartCnpj, QStringLiteral("99888777000161"));
        QVERIFY(first.hasReformGroup);
        QVERIFY(first.hasIbsCbsTotals);
        QCOMPARE(money(first.vCBS), QStringLiteral("1.20"));
        QVERIFY(!taxes.notes.constLast().hasReformGroup);
    }

    void faultyNoteIsChecked()
    {
        Note note = month().constFirst();
        // Only the total written in the note changes. Its items still add up to 0.90 + 0.30 + 0.00
        // = 1.20, which is what the check must set against 1.23.
        note.totalOverrides = { { QStringLiteral("vCBS"), QStringLiteral("1.23") } };
        // The right value is 6.00, so the note's ICMS as written becomes 18.00 + 6.50 + 0.05 =
        // 24.55, the sum expected at the end.
        note.items[1].vICMS = QStringLiteral("6.50");
        const MonthTaxes taxes = collect({ note });
        QCOMPARE(taxes.checks.size(), 2); // the item's ICMS (the note's vICMS sums it as written) and vCBS
        QStringList sentences;
        for (const TaxCheck& check : taxes.checks) {
            QCOMPARE(check.key, note.key);
            QCOMPARE(check.number, QStringLiteral("1"));
            sentences << check.sentence;
        }
        QVERIFY(sentences.contains(QStringLiteral("Soma dos itens vCBS 1,20 difere do total da nota 1,23")));
        QVERIFY(sentences.contains(
            QStringLiteral("vICMS do item: base 33,33 × alíquota 18% dá 6,00, a nota informa 6,50")));
        // A faulty note is still summed as it is written.
        QCOMPARE(taxes.wholeMonth.vICMS.toFixed(2), QStringLiteral("24.55"));
    }

    // The reform's alternatives as the reader reads them: a deferral (gDif) and a reduced rate (gRed), each
    // as the technical note computes it and as an issuer gets it wrong; PIS and COFINS summed beside them.
    void reformAlternatives_data()
    {
        QTest::addColumn<QByteArray>("ufGroups");
        QTest::addColumn<QByteArray>("cbsGroups");
        QTest::addColumn<QString>("vIBSUF");
        QTest::addColumn<QString>("vCBS");
        QTest::addColumn<QString>("sentence"); // empty: no check
        // The tax due is the full tax less the deferral: 0.10 − 0.04 = 0.06 for the IBS and 0.90 −
        // 0.36 = 0.54 for the CBS.
        QTest::newRow("deferred 40%")
            << QByteArray("<gDif><pDif>40.0000</pDif><vDif>0.04</vDif></gDif>")
            << QByteArray("<gDif><pDif>40.0000</pDif><vDif>0.36</vDif></gDif>") << "0.06"
            << "0.54"
            << "";
        // Only the CBS has a deferral here. The IBS without a group is rightly 0.10, so one
        // sentence is expected and not two.
        QTest::newRow("deferred, the deferral not taken off")
            << QByteArray() << QByteArray("<gDif><pDif>40.0000</pDif><vDif>0.36</vDif></gDif>") << "0.10"
            << "0.90"
            << "vCBS do item: base 100,00 × alíquota 0,9% menos o diferimento 0,36 dá 0,54, a nota "
               "informa 0,90";
        // A reduction of 60% leaves 40% of the rate: 0.1% becomes 0.04% and 0.9% becomes 0.36%,
        // which on a base of 100.00 give 0.04 and 0.36.
        QTest::newRow("reduced 60%")
            << QByteArray("<gRed><pRedAliq>60.0000</pRedAliq><pAliqEfet>0.0400</pAliqEfet></gRed>")
            << QByteArray("<gRed><pRedAliq>60.0000</pRedAliq><pAliqEfet>0.3600</pAliqEfet></gRed>") << "0.04"
            << "0.36"
            << "";
        QTest::newRow("reduced, charged at the full rate")
            << QByteArray("<gRed><pRedAliq>60.0000</pRedAliq><pAliqEfet>0.0400</pAliqEfet></gRed>")
            << QByteArray() << "0.10"
            << "0.90"
            << "vIBSUF do item: base 100,00 × alíquota 0,04% dá 0,04, a nota informa 0,10";
        // Unlike the deferral, the returned amount isn't taken off: 0.10 and 0.90 stand beside
        // returns of 0.01 and 0.09, and no check may come of it.
        QTest::newRow("returned tax leaves the value as it is")
            << QByteArray("<gDevTrib><vDevTrib>0.01</vDevTrib></gDevTrib>")
            << QByteArray("<gDevTrib><vDevTrib>0.09</vDevTrib></gDevTrib>") << "0.10"
            << "0.90"
            << "";
    }
    void reformAlternatives()
    {
        QFETCH(QByteArray, ufGroups);
        QFETCH(QByteArray, cbsGroups);
        QFETCH(QString, vIBSUF);
        QFETCH(QString, vCBS);
        QFETCH(QString, sentence);
        // The row's values are what the issuer writes, and the totals below must give them back
        // even in the rows that raise a check.
        Reform r = reform(QStringLiteral("100.00"), vIBSUF, QStringLiteral("0.00"), vCBS);
        r.ufGroups = ufGroups;
        r.cbsGroups = cbsGroups;
        Item sold = reformed(item("100.00", "18.00", "18.00"), r);
        sold.vPIS = QStringLiteral("1.65");
        sold.vCOFINS = QStringLiteral("7.60");
        const MonthTaxes taxes = collect({ noteOf(1, QDate(2026, 1, 5), QStringLiteral("1"), { sold }) });
        QStringList said;
        for (const TaxCheck& check : taxes.checks)
            said << check.sentence;
        // The whole list is compared, so an extra check fails the test just as a missing one does.
        QCOMPARE(said, sentence.isEmpty() ? QStringList() : QStringList(sentence));
        QCOMPARE(money(taxes.wholeMonth.vIBSUF), vIBSUF);
        QCOMPARE(money(taxes.wholeMonth.vCBS), vCBS);
        QCOMPARE(money(taxes.wholeMonth.vPIS), QStringLiteral("1.65"));
        QCOMPARE(money(taxes.wholeMonth.vCOFINS), QStringLiteral("7.60"));
        const TaxItem& kept = taxes.items.constFirst();
        QCOMPARE(kept.cstPis, QStringLiteral("01"));
        QCOMPARE(money(kept.pPIS), QStringLiteral("1.65"));
    }

    void notesLeftOutAreSaid()
    {
        TaxNoteCollector collector(january);
        const Note kept = month().constFirst();
        collector.addCancelled(QStringLiteral("K-CANCELADA"), QStringLiteral("7"));
        collector.addAuthorised(
            QByteArray(), TaxNote::Side::Issued, QStringLiteral("K-SEM-XML"), QStringLiteral("8"));
        collector.addAuthorised(
            "<nfeProc><NFe><infNFe", TaxNote::Side::Issued, QStringLiteral("K-CORTADA"), QStringLiteral("9"));
        // 1e2 is 100 to a common number parser, but the collector must refuse the exponent form
        // and leave the note out.
        QByteArray notANumber = xmlOf(kept);
        notANumber.replace("<vProd>100.00</vProd>", "<vProd>1e2</vProd>");
        collector.addAuthorised(notANumber, TaxNote::Side::Issued, kept.key, kept.number);
        // The same key comes again, now with its XML intact. It must be taken in: the refused copy
        // neither blocks it nor leaves any of its items in the sums, which stay at 133.58.
        collector.addAuthorised(xmlOf(kept), TaxNote::Side::Issued, kept.key, kept.number);
        const MonthTaxes taxes = collector.finish(false);

        QCOMPARE(taxes.notes.size(), 1);
        QCOMPARE(taxes.cancelledLeftOut, 1);
        QCOMPARE(taxes.wholeMonth.vProd.toFixed(2), QStringLiteral("133.58"));
        // One check for each note left out, in the order they were added, and none for the good
        // one. The cancelled note alone counts in cancelledLeftOut.
        QCOMPARE(taxes.checks.size(), 4);
        QCOMPARE(taxes.checks.at(0).kind, TaxCheck::Kind::CancelledLeftOut);
        QCOMPARE(taxes.checks.at(0).key, QStringLiteral("K-CANCELADA"));
        QCOMPARE(taxes.checks.at(0).sentence, TaxAnalysisMessages::canceladaFora);
        QCOMPARE(taxes.checks.at(1).kind, TaxCheck::Kind::Unreadable);
        QCOMPARE(taxes.checks.at(1).number, QStringLiteral("8"));
        QCOMPARE(taxes.checks.at(2).kind, TaxCheck::Kind::Unreadable);
        QCOMPARE(taxes.checks.at(2).key, QStringLiteral("K-CORTADA"));
        QVERIFY2(
            taxes.checks.at(2).sentence.startsWith(QStringLiteral("XML ilegível, nota fora da apuração: ")),
            qPrintable(taxes.checks.at(2).sentence));
        QCOMPARE(taxes.checks.at(3).kind, TaxCheck::Kind::Unreadable);
        QCOMPARE(taxes.checks.at(3).key, kept.key);
    }

    // The collector is given notes 4, 3, 1 and 2 and must sort them by day. The items have to move
    // with their notes, because each holds the position of its note in the sorted list.
    void notesInDateOrderWithTheirItems()
    {
        const QList<Note> notes = month();
        // The last first, as received notes come after the issued ones.
        const MonthTaxes taxes = collect({ notes.at(3), notes.at(2), notes.at(0), notes.at(1) });
        QStringList numbers;
        for (const TaxNote& note : taxes.notes)
            numbers << note.number;
        QCOMPARE(numbers, QStringList({ "1", "2", "3", "4" }));
        QList<int> owners;
        for (const TaxItem& item : taxes.items)
            owners << item.note;
        // The three zeros are the items of note 1, still in their order within the note, as the
        // CFOP 5405 at position 1 confirms.
        QCOMPARE(owners, QList<int>({ 0, 0, 0, 1, 2, 3 }));
        QCOMPARE(taxes.items.at(1).CFOP, QStringLiteral("5405"));
        QCOMPARE(taxes.items.at(4).vProd.toFixed(2), QStringLiteral("20.00"));
    }

    void repeatedTextsHeldOnce()
    {
        const MonthTaxes taxes = collect(month());
        const TaxItem& first = taxes.items.at(0);
        const TaxItem& third = taxes.items.at(2);
        const TaxItem& simples = taxes.items.at(5);
        QCOMPARE(first.CFOP, simples.CFOP);
        // Equal addresses mean that both strings share one buffer, which equal text alone wouldn't
        // prove. constData() is needed because data() on a string that isn't const could detach it
        // and make a copy. These two items come from different notes, so the sharing must reach
        // across the month.
        QVERIFY(first.CFOP.constData() == simples.CFOP.constData());
        QVERIFY(first.NCM.constData() == third.NCM.constData());
        QVERIFY(first.cClassTrib.constData() == third.cClassTrib.constData());
        QVERIFY(first.uCom.constData() == simples.uCom.constData());
    }
};

// The test runs without a GUI application, so nothing in it may use widgets. The moc file is
// included below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestTaxCollector)
#include "tst_taxcollector.moc"
