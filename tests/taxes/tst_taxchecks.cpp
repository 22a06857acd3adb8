// The checks of the month's taxes, each on a note made to fail it and on its near neighbour that must pass:
// a note's totals against its items, an item's tax against base × rate (reduced and deferred rates, the
// cent's tolerance), the CFOP against the note's direction and destination, the reform's group by regime
// and month. The rounding of base × rate at half a cent.
#include "taxes/CfopFitCheck.h"
#include "taxes/ItemRateCheck.h"
#include "taxes/NoteTotalsCheck.h"
#include "taxes/ReformGroupCheck.h"
#include "taxes/ReformSchedule.h"

#include <QtTest>

#include <functional>

namespace {

using Setup = std::function<void(TaxNote&, QList<TaxItem>&)>;

// Shorthand for the figures below. The text must be a number with a decimal point, since the
// parsed result is dereferenced without a check.
ExactDecimal d(const char* text)
{
    return *ExactDecimal::parse(QString::fromLatin1(text));
}

// A sale of the regime normal in January 2026 whose every figure agrees: 100,00 at ICMS 18%, IBS UF 0,1%,
// IBS Mun 0%, CBS 0,9%.
void soundNote(TaxNote& note, QList<TaxItem>& items)
{
    note.key = QStringLiteral("35260111111111000191550010000000011123456780");
    note.number = QStringLiteral("1");
    note.issued = QDate(2026, 1, 15);
    note.tpNF = QStringLiteral("1");
    note.idDest = QStringLiteral("1");
    note.crt = QStringLiteral("3");
    note.finNFe = QStringLiteral("1");
    TaxItem item;
    // The index of the item's note; with one note per case it is always 0.
    item.note = 0;
    item.nItem = 1;
    item.CFOP = QStringLiteral("5102");
    item.cstIcms = QStringLiteral("00");
    item.vProd = d("100.00");
    item.vBC = d("100.00");
    item.pICMS = d("18.00");
    item.vICMS = d("18.00");
    item.hasIbsCbs = true;
    item.vBCIbsCbs = d("100.00");
    item.pIBSUF = d("0.1000");
    item.vIBSUF = d("0.10");
    item.pIBSMun = d("0.0000");
    item.pCBS = d("0.9000");
    item.vCBS = d("0.90");
    // IBS is the state's part plus the municipality's: 0.10 + 0.00.
    item.vIBS = d("0.10");
    items = { item };
    note.hasReformGroup = true;
    note.hasIbsCbsTotals = true;
    // The totals repeat the figures of the one item. A case that changes one side alone breaks the
    // totals, and a case aimed at another check has to change both.
    note.vProd = d("100.00");
    note.vICMS = d("18.00");
    note.vBCIBSCBS = d("100.00");
    note.vIBSUF = d("0.10");
    note.vIBS = d("0.10");
    note.vCBS = d("0.90");
}

void withoutReform(TaxNote& note, QList<TaxItem>& items)
{
    // Each item is rebuilt from an empty one with just the fields outside the reform, so the
    // reform's fields fall back to their defaults without being named. A new field outside the
    // reform that soundNote fills must be copied here too, or the cases would fail for another
    // reason than the missing group.
    for (TaxItem& item : items) {
        TaxItem plain;
        plain.note = item.note;
        plain.nItem = item.nItem;
        plain.CFOP = item.CFOP;
        plain.cstIcms = item.cstIcms;
        plain.vProd = item.vProd;
        plain.vBC = item.vBC;
        plain.pICMS = item.pICMS;
        plain.vICMS = item.vICMS;
        item = plain;
    }
    note.hasReformGroup = false;
    note.hasIbsCbsTotals = false;
    note.vBCIBSCBS = note.vIBSUF = note.vIBS = note.vCBS = ExactDecimal();
}

// Runs the four checks together, so a case proves that its own check speaks and that the others
// stay silent. Totals and reform group look at the whole note, rates and CFOP at one item at a
// time. The rate check gives a list, the CFOP check at most one result.
QList<TaxCheck> allChecks(const TaxNote& note, const QList<TaxItem>& items)
{
    QList<TaxCheck> checks = NoteTotalsCheck::of(note, items.constData(), items.size());
    for (const TaxItem& item : items) {
        checks += ItemRateCheck::of(note, item);
        if (const std::optional<TaxCheck> cfop = CfopFitCheck::of(note, item))
            checks += *cfop;
    }
    checks += ReformGroupCheck::of(note, items.constData(), items.size());
    return checks;
}

} // namespace

// QtTest keeps the values of the data rows in its own typed table, so the types used as columns
// must be known to the meta-type system. The macro specialises a Qt template and therefore stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(TaxCheck::Kind)

class TestTaxChecks : public QObject
{
    Q_OBJECT

private slots:
    // Rates are percentages and the deferral is an amount in money, taken off after the
    // multiplication.
    void baseTimesRateRounds_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("deferred");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CBS of 100,00") << "100.00"
                                       << "0.9000"
                                       << "0.00"
                                       << "0.90";
        // 5.00 × 0.1% = 0.005, exactly half a cent. Rounding to the even cent would give 0.00, so
        // this row fixes the half as going up.
        QTest::newRow("half a cent up") << "5.00"
                                        << "0.1000"
                                        << "0.00"
                                        << "0.01";
        // 4.99 × 0.1% = 0.00499, which stays below the half.
        QTest::newRow("just under half") << "4.99"
                                         << "0.1000"
                                         << "0.00"
                                         << "0.00";
        // -0.005 becomes -0.01: the half goes away from zero, not towards the larger number.
        QTest::newRow("half a cent of a negative away from zero") << "-5.00"
                                                                  << "0.1000"
                                                                  << "0.00"
                                                                  << "-0.01";
        // 0.25 × 18% = 0.045. Rounding to the even cent would give 0.04.
        QTest::newRow("ICMS half cent") << "0.25"
                                        << "18.00"
                                        << "0.00"
                                        << "0.05";
        QTest::newRow("effective rate") << "2500.00"
                                        << "9.00"
                                        << "0.00"
                                        << "225.00";
        // 2500.00 × 9% = 225.00, less 25.00 = 200.00. Read as a percentage, the same 25 would
        // leave 168.75.
        QTest::newRow("less the deferral") << "2500.00"
                                           << "9.00"
                                           << "25.00"
                                           << "200.00";
        // 33.33 × 0.1% = 0.03333, which is cut to 0.03.
        QTest::newRow("thirds") << "33.33"
                                << "0.1000"
                                << "0.00"
                                << "0.03";
    }
    void baseTimesRateRounds()
    {
        QFETCH(QString, base);
        QFETCH(QString, rate);
        QFETCH(QString, deferred);
        QFETCH(QString, expected);
        const ExactDecimal value = ItemRateCheck::expected(
            *ExactDecimal::parse(base), *ExactDecimal::parse(rate), *ExactDecimal::parse(deferred));
        // Compared as text with two places, so a failure prints the amounts as they are written in
        // the rows.
        QCOMPARE(value.toFixed(2), expected);
    }

    // The cases of eachCheck all start from this note, so if this test fails, their counts mean
    // nothing until it is put right.
    void soundNotePasses()
    {
        TaxNote note;
        QList<TaxItem> items;
        soundNote(note, items);
        const QList<TaxCheck> checks = allChecks(note, items);
        // value(0) gives an empty check where the list is empty; at(0) would fail there, and the
        // message can be evaluated even when the test passes.
        QVERIFY2(checks.isEmpty(), qPrintable(checks.value(0).sentence));
    }

    // Each row gives a change to the sound note and what the checks must then say. In rows with
    // count 0 the kind only tells which check the case comes close to, and nItem and the sentence
    // are fillers that eachCheck does not compare. An nItem of 0 in a failing row means the check
    // concerns the whole note.
    void eachCheck_data()
    {
        // The lambdas in the rows are wrapped in Setup because QtTest compares a value's type with
        // its column's, and a bare lambda has a type of its own.
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("count"); // 0: the note must pass
        QTest::addColumn<TaxCheck::Kind>("kind");
        QTest::addColumn<int>("nItem");
        QTest::addColumn<QString>("sentence");
        using K = TaxCheck::Kind;

        // 0.92 against 0.90 is two cents apart, one more than is tolerated; the next row is the
        // same kind of change at one cent.
        QTest::newRow("vCBS total two cents off")
            << Setup([](TaxNote& n, QList<TaxItem>&) { n.vCBS = d("0.92"); }) << 1 << K::NoteTotalsDiffer << 0
            << "Soma dos itens vCBS 0,90 difere do total da nota 0,92";
        // vIBS is raised along with vIBSUF, so both totals are one cent above their items and both
        // must be let through.
        QTest::newRow("vIBSUF total one cent off passes") << Setup([](TaxNote& n, QList<TaxItem>&) {
            n.vIBSUF = d("0.11");
            n.vIBS = d("0.11");
        }) << 0 << K::NoteTotalsDiffer << 0 << "";
        QTest::newRow("vBCIBSCBS total")
            << Setup([](TaxNote& n, QList<TaxItem>&) { n.vBCIBSCBS = d("1100.00"); }) << 1
            << K::NoteTotalsDiffer << 0 << "Soma dos itens vBCIBSCBS 100,00 difere do total da nota 1.100,00";
        QTest::newRow("vProd total") << Setup([](TaxNote& n, QList<TaxItem>&) { n.vProd = d("99.00"); }) << 1
                                     << K::NoteTotalsDiffer << 0
                                     << "Soma dos itens vProd 100,00 difere do total da nota 99,00";
        // The 50.00 is not added because inTotal is false, so the sum stays 100.00. The item says
        // it has the reform's group and has a CFOP that fits, which keeps the other checks silent.
        QTest::newRow("an item outside vProd passes") << Setup([](TaxNote&, QList<TaxItem>& items) {
            TaxItem outside;
            outside.note = 0;
            outside.nItem = 2;
            outside.CFOP = QStringLiteral("5949");
            outside.vProd = d("50.00");
            outside.inTotal = false;
            outside.hasIbsCbs = true;
            items.append(outside);
        }) << 0 << K::NoteTotalsDiffer << 0 << "";
        // The missing totals group of the reform does not switch off the comparison of vICMS.
        QTest::newRow("vICMS of the note without IBSCBSTot") << Setup([](TaxNote& n, QList<TaxItem>&) {
            n.hasIbsCbsTotals = false;
            n.vICMS = d("18.50");
        }) << 1 << K::NoteTotalsDiffer << 0 << "Soma dos itens vICMS 18,00 difere do total da nota 18,50";

        // Item and total get the same 18.02, so the totals agree and just the rate check is left
        // to object: 100.00 × 18% = 18.00, two cents away.
        QTest::newRow("ICMS not base times rate")
            << Setup([](TaxNote& n, QList<TaxItem>& items) {
                   items[0].vICMS = d("18.02");
                   n.vICMS = d("18.02");
               })
            << 1 << K::TaxNotBaseTimesRate << 1
            << "vICMS do item: base 100,00 × alíquota 18% dá 18,00, a nota informa 18,02";
        QTest::newRow("ICMS one cent off passes") << Setup([](TaxNote& n, QList<TaxItem>& items) {
            items[0].vICMS = d("18.01");
            n.vICMS = d("18.01");
        }) << 0 << K::TaxNotBaseTimesRate << 0 << "";
        // 18% of 100.00 would be 18.00, so the 12.00 passes only because the rate check leaves CST
        // 51 alone.
        QTest::newRow("ICMS of CST 51 is deferred, not checked") << Setup(
            [](TaxNote& n, QList<TaxItem>& items) {
                items[0].cstIcms = QStringLiteral("51");
                items[0].vICMS = d("12.00");
                n.vICMS = d("12.00");
            }) << 0 << K::TaxNotBaseTimesRate << 0 << "";
        // An absent rate counts as 0%, so any value beyond the tolerance is reported instead of
        // being skipped.
        QTest::newRow("ICMS valued without a rate")
            << Setup([](TaxNote& n, QList<TaxItem>& items) {
                   items[0].pICMS = ExactDecimal();
                   items[0].vICMS = d("5.00");
                   n.vICMS = d("5.00");
               })
            << 1 << K::TaxNotBaseTimesRate << 1
            << "vICMS do item: base 100,00 × alíquota 0% dá 0,00, a nota informa 5,00";
        // A 40% reduction of 0.9% leaves 0.54%, and 100.00 × 0.54% = 0.54. With hasRedCBS set, the
        // effective rate takes the place of pCBS, which is still 0.9000 here.
        QTest::newRow("CBS at the effective rate of gRed passes") << Setup(
            [](TaxNote& n, QList<TaxItem>& items) {
                items[0].hasRedCBS = true;
                items[0].pRedCBS = d("40.00");
                items[0].pAliqEfetCBS = d("0.5400");
                items[0].vCBS = d("0.54");
                n.vCBS = d("0.54");
            }) << 0 << K::TaxNotBaseTimesRate << 0 << "";
        // vCBS stays at 0.90 in both item and total, so the totals agree and the one complaint is
        // about the rate, quoted as the reduced 0,54%.
        QTest::newRow("CBS at the full rate though reduced")
            << Setup([](TaxNote&, QList<TaxItem>& items) {
                   items[0].hasRedCBS = true;
                   items[0].pRedCBS = d("40.00");
                   items[0].pAliqEfetCBS = d("0.5400");
               })
            << 1 << K::TaxNotBaseTimesRate << 1
            << "vCBS do item: base 100,00 × alíquota 0,54% dá 0,54, a nota informa 0,90";
        // 100.00 × 0.1% = 0.10, less the 0.10 deferred, leaves 0.00. The item's vIBS and the
        // note's totals go to zero with it.
        QTest::newRow("IBS UF deferred whole passes") << Setup([](TaxNote& n, QList<TaxItem>& items) {
            items[0].vDifIBSUF = d("0.10");
            items[0].vIBSUF = ExactDecimal();
            items[0].vIBS = ExactDecimal();
            n.vIBSUF = n.vIBS = ExactDecimal();
        }) << 0 << K::TaxNotBaseTimesRate << 0 << "";
        // The same deferral with 0.20 charged. The sentence gains a part naming the deferral,
        // which the other rate sentences do not have.
        QTest::newRow("IBS UF deferred but charged")
            << Setup([](TaxNote& n, QList<TaxItem>& items) {
                   items[0].vDifIBSUF = d("0.10");
                   items[0].vIBSUF = d("0.20");
                   items[0].vIBS = d("0.20");
                   n.vIBSUF = n.vIBS = d("0.20");
               })
            << 1 << K::TaxNotBaseTimesRate << 1
            << "vIBSUF do item: base 100,00 × alíquota 0,1% menos o diferimento 0,10 dá 0,00, a nota informa "
               "0,20";

        // The first digit of the CFOP tells both direction and destination: 6 is right for an exit
        // but belongs to another state, while idDest 1 is a note within the state.
        QTest::newRow("CFOP of an interstate exit on an internal note")
            << Setup([](TaxNote&, QList<TaxItem>& items) { items[0].CFOP = QStringLiteral("6102"); }) << 1
            << K::CfopDoesNotFit << 1
            << "CFOP 6102 não corresponde à nota: destino interno (idDest 1) usa CFOP iniciado por 6";
        // 1 is right for a note within the state but marks an entry, so only the direction is
        // named.
        QTest::newRow("CFOP of an entry on an exit")
            << Setup([](TaxNote&, QList<TaxItem>& items) { items[0].CFOP = QStringLiteral("1102"); }) << 1
            << K::CfopDoesNotFit << 1
            << "CFOP 1102 não corresponde à nota: uma nota de saída (tpNF 1) usa CFOP iniciado por 1";
        // 2 is wrong on both counts, yet the result is one check whose sentence joins the two
        // reasons with a semicolon.
        QTest::newRow("CFOP wrong both ways")
            << Setup([](TaxNote&, QList<TaxItem>& items) { items[0].CFOP = QStringLiteral("2102"); }) << 1
            << K::CfopDoesNotFit << 1
            << "CFOP 2102 não corresponde à nota: uma nota de saída (tpNF 1) usa CFOP iniciado por 2; "
               "destino "
               "interno (idDest 1) usa CFOP iniciado por 2";
        // tpNF, idDest and CFOP change together; changing just one of them would make a misfit of
        // its own.
        QTest::newRow("interstate entry passes") << Setup([](TaxNote& n, QList<TaxItem>& items) {
            n.tpNF = QStringLiteral("0");
            n.idDest = QStringLiteral("2");
            items[0].CFOP = QStringLiteral("2102");
        }) << 0 << K::CfopDoesNotFit << 0 << "";
        QTest::newRow("export passes") << Setup([](TaxNote& n, QList<TaxItem>& items) {
            n.idDest = QStringLiteral("3");
            items[0].CFOP = QStringLiteral("7101");
        }) << 0 << K::CfopDoesNotFit << 0
                                       << "";

        // withoutReform has the signature of a Setup and is passed as it is. Day and regime remain
        // those of the sound note, 15 January 2026 and CRT 3.
        QTest::newRow("regime normal without IBSCBS in January 2026")
            << Setup(withoutReform) << 1 << K::ReformGroupMissing << 0
            << "Nota sem o grupo IBSCBS, obrigatório para o regime CRT 3 desde 01/2026";
        // The day before the obligation of CRT 3 begins; the check goes by the issue date of the
        // note.
        QTest::newRow("regime normal without IBSCBS in December 2025 passes") << Setup(
            [](TaxNote& n, QList<TaxItem>& items) {
                withoutReform(n, items);
                n.issued = QDate(2025, 12, 31);
            }) << 0 << K::ReformGroupMissing << 0 << "";
        // The last day on which CRT 1 may still leave the group out, almost a year after it became
        // due for CRT 3.
        QTest::newRow("Simples Nacional without IBSCBS in December 2026 passes") << Setup(
            [](TaxNote& n, QList<TaxItem>& items) {
                withoutReform(n, items);
                n.crt = QStringLiteral("1");
                n.issued = QDate(2026, 12, 31);
            }) << 0 << K::ReformGroupMissing << 0 << "";
        QTest::newRow("Simples Nacional without IBSCBS in January 2027")
            << Setup([](TaxNote& n, QList<TaxItem>& items) {
                   withoutReform(n, items);
                   n.crt = QStringLiteral("1");
                   n.issued = QDate(2027, 1, 4);
               })
            << 1 << K::ReformGroupMissing << 0
            << "Nota sem o grupo IBSCBS, obrigatório para o regime CRT 1 desde 01/2027";
        QTest::newRow("MEI without IBSCBS in February 2027")
            << Setup([](TaxNote& n, QList<TaxItem>& items) {
                   withoutReform(n, items);
                   n.crt = QStringLiteral("4");
                   n.issued = QDate(2027, 2, 1);
               })
            << 1 << K::ReformGroupMissing << 0
            << "Nota sem o grupo IBSCBS, obrigatório para o regime CRT 4 desde 01/2027";
        // The second item adds 100.00 of goods and 18.00 of ICMS, so those totals are doubled to
        // keep the totals check silent; its reform figures are zero, so the reform's totals stay
        // as they were. Since the first item has the group, the check names item 2 and not the
        // note.
        QTest::newRow("one item of two without IBSCBS")
            << Setup([](TaxNote& n, QList<TaxItem>& items) {
                   TaxItem second = items[0];
                   second.nItem = 2;
                   second.hasIbsCbs = false;
                   second.vBCIbsCbs = second.vIBSUF = second.vIBS = second.vCBS = ExactDecimal();
                   second.pIBSUF = second.pCBS = ExactDecimal();
                   items.append(second);
                   n.vProd = d("200.00");
                   n.vICMS = d("36.00");
               })
            << 1 << K::ReformGroupMissing << 2
            << "Item sem o grupo IBSCBS, obrigatório para o regime CRT 3 desde 01/2026";
    }
    // Starts from the sound note, applies the row's change and runs every check, so a side effect
    // of the change shows up as a wrong count.
    void eachCheck()
    {
        QFETCH(Setup, setup);
        QFETCH(int, count);
        QFETCH(TaxCheck::Kind, kind);
        QFETCH(int, nItem);
        QFETCH(QString, sentence);
        TaxNote note;
        QList<TaxItem> items;
        soundNote(note, items);
        setup(note, items);
        const QList<TaxCheck> checks = allChecks(note, items);
        QStringList said;
        for (const TaxCheck& check : checks)
            said << check.sentence;
        // The count comes first, with all the sentences as its message: it shows what was said
        // beyond the expected, and it keeps constFirst() below from being called on an empty list.
        QVERIFY2(checks.size() == count, qPrintable(said.join(QLatin1Char('\n'))));
        if (count == 0)
            return;
        const TaxCheck& check = checks.constFirst();
        QCOMPARE(check.kind, kind);
        QCOMPARE(check.nItem, nItem);
        QCOMPARE(check.sentence, sentence);
        // A check carries the key and number of its note, whichever of the four made it, so it can
        // be traced back when the notes of a month are mixed.
        QCOMPARE(check.key, note.key);
        QCOMPARE(check.number, note.number);
    }

    // Asks the schedule directly, without a note. The rows for CRT 3 sit on both sides of 1
    // January 2026; those for CRT 2, which eachCheck does not try, show it still free in mid-2026
    // and bound on 1 January 2027. A regime the schedule does not know is not bound even in 2030.
    void scheduleByRegime_data()
    {
        QTest::addColumn<QString>("crt");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("required");
        QTest::newRow("3 on the first day of 2026") << "3" << QDate(2026, 1, 1) << true;
        QTest::newRow("3 in 2025") << "3" << QDate(2025, 12, 31) << false;
        QTest::newRow("2 in 2026") << "2" << QDate(2026, 6, 1) << false;
        QTest::newRow("2 in 2027") << "2" << QDate(2027, 1, 1) << true;
        QTest::newRow("unknown regime") << "" << QDate(2030, 1, 1) << false;
    }
    void scheduleByRegime()
    {
        QFETCH(QString, crt);
        QFETCH(QDate, day);
        QFETCH(bool, required);
        QCOMPARE(ReformSchedule::required(crt, day), required);
    }
};

// The checks work on plain values, so a core application without a GUI is enough and the test runs
// without a display. A test that needs widgets would have to use QTEST_MAIN.
QTEST_GUILESS_MAIN(TestTaxChecks)
#include "tst_taxchecks.moc"
