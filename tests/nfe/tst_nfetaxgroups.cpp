// The tax groups a month's analysis needs, as the reader finds them in small hand-made notes (tests/data/nfe/
// tributos): PIS and COFINS in each of their forms, each of the ways IBSCBS taxes an item, the single-phase
// groups in both of their layouts, IS, the purposes of credit and debit notes, the totals' subgroups, and
// groups the reader does not know, which are skipped.
#include "nfe/NfeXmlReader.h"
#include "support/NfeFixture.h"

#include <QHash>
#include <QtTest>

#include <functional>

namespace {
// What the path names in the document: a field's text, or nothing when its group is absent. A group's own
// path reads "sim" when it is there.
using Lookup = std::function<std::optional<QString>(const NfeDocument&)>;

// Stands for an empty optional when groups() builds the text to compare, so a missing group reads
// "1.pis=-". A field whose real text was a lone "-" would look the same.
const QString absent = QStringLiteral("-");

// Turns the presence of a group into text, so that a path naming a whole group has the same result
// type as one naming a field. It takes any optional, including the optional text behind
// "transfer".
template <typename Group> std::optional<QString> present(const std::optional<Group>& group)
{
    return group ? std::optional<QString>(QStringLiteral("sim")) : std::nullopt;
}

// Keeps two kinds of missing apart: no group gives an empty optional, shown as "-", while a group
// without the field gives the member's empty string, shown as nothing after "=". The expectations
// rely on that difference.
template <typename Group>
std::optional<QString> field(const std::optional<Group>& group, QString Group::*member)
{
    return group ? std::optional<QString>((*group).*member) : std::nullopt;
}

// Searches by the item's own number, not by its position in the list, and the first match wins.
// The pointer leads into the note's list, so it is good only while the note lives unchanged; an
// unknown number gives null.
const NfeItem* itemNumbered(const NfeDocument& note, int nItem)
{
    for (const NfeItem& item : note.items) {
        if (item.nItem == nItem)
            return &item;
    }
    return nullptr;
}

// "3.uf.pDif" looks in item 3; "tot.vDifCBS" and "ide.finNFe" in the note.
using ItemLookup = std::function<std::optional<QString>(const NfeItem&)>;

// Builds the paths inside one item, still without the item number, which noteLookups() puts in
// front. Tables pair a path name with a pointer to member, so covering another plain text field
// takes one more table entry. Names must stay distinct, because a second insert under the same key
// replaces the first.
QHash<QString, ItemLookup> itemLookups()
{
    QHash<QString, ItemLookup> lookups;
    lookups.insert(QStringLiteral("icms.vICMS"), [](const NfeItem& item) { return item.icms.vICMS; });
    // Both taxes share one type, so this table crossed with the seven fields below gives 2 + 2 x 7
    // = 16 paths, from "pis" to "cofins.value".
    const std::pair<const char*, std::optional<NfeItemContribution> NfeItem::*> contributions[]
        = { { "pis", &NfeItem::pis }, { "cofins", &NfeItem::cofins } };
    const std::pair<const char*, QString NfeItemContribution::*> contributionFields[]
        = { { "group", &NfeItemContribution::group }, { "CST", &NfeItemContribution::CST },
              { "vBC", &NfeItemContribution::vBC }, { "pAliq", &NfeItemContribution::pAliq },
              { "qBCProd", &NfeItemContribution::qBCProd }, { "vAliqProd", &NfeItemContribution::vAliqProd },
              { "value", &NfeItemContribution::value } };
    for (const auto& entry : contributions) {
        const char* const name = entry.first;
        // The lambdas outlive these local tables, so they capture the member pointer by value; a
        // captured reference to the entry would dangle once the function returns.
        const auto member = entry.second;
        lookups.insert(QLatin1String(name), [member](const NfeItem& item) { return present(item.*member); });
        for (const auto& fieldEntry : contributionFields) {
            const char* const fieldName = fieldEntry.first;
            const auto fieldMember = fieldEntry.second;
            lookups.insert(QLatin1String(name) + QLatin1Char('.') + QLatin1String(fieldName),
                [member, fieldMember](const NfeItem& item) { return field(item.*member, fieldMember); });
        }
    }

    // Tells only that the item has its IBSCBS data, not which way it is taxed: the single-phase
    // items answer here too, while their "uf" reads "-".
    lookups.insert(QStringLiteral("ibs"), [](const NfeItem& item) { return present(item.ibsCbs); });
    // These fields sit directly in the item's IBSCBS data, and some repeat what a sphere holds:
    // for item 2 of reforma-integral.xml both "ibs.vIBSUF" and "uf.value" are 0.06. The rows check
    // both places, so a reader change must keep them in step.
    const std::pair<const char*, QString NfeItemIbsCbs::*> ibsCbsFields[]
        = { { "CST", &NfeItemIbsCbs::CST }, { "cClassTrib", &NfeItemIbsCbs::cClassTrib },
              { "vBC", &NfeItemIbsCbs::vBC }, { "pIBSUF", &NfeItemIbsCbs::pIBSUF },
              { "vIBSUF", &NfeItemIbsCbs::vIBSUF }, { "pIBSMun", &NfeItemIbsCbs::pIBSMun },
              { "vIBSMun", &NfeItemIbsCbs::vIBSMun }, { "vIBS", &NfeItemIbsCbs::vIBS },
              { "pCBS", &NfeItemIbsCbs::pCBS }, { "vCBS", &NfeItemIbsCbs::vCBS } };
    for (const auto& entry : ibsCbsFields) {
        const char* const name = entry.first;
        const auto member = entry.second;
        lookups.insert(QStringLiteral("ibs.") + QLatin1String(name),
            [member](const NfeItem& item) { return field(item.ibsCbs, member); });
    }
    // The adjustment has no optional of its own; its three texts lie in the IBSCBS data. An item
    // without one therefore reads "adjust.period=" and not "adjust.period=-", as long as it has
    // IBSCBS.
    lookups.insert(QStringLiteral("adjust.period"),
        [](const NfeItem& item) { return field(item.ibsCbs, &NfeItemIbsCbs::adjustmentPeriod); });
    lookups.insert(QStringLiteral("adjust.ibs"),
        [](const NfeItem& item) { return field(item.ibsCbs, &NfeItemIbsCbs::adjustmentIbs); });
    lookups.insert(QStringLiteral("adjust.cbs"),
        [](const NfeItem& item) { return field(item.ibsCbs, &NfeItemIbsCbs::adjustmentCbs); });
    // The transferred IBS is itself optional, and its presence alone stands for the whole transfer
    // group here. The outer check has to come first, since dereferencing an empty optional is
    // undefined behaviour.
    lookups.insert(QStringLiteral("transfer"),
        [](const NfeItem& item) { return item.ibsCbs ? present(item.ibsCbs->transferIbs) : std::nullopt; });
    lookups.insert(QStringLiteral("transfer.ibs"),
        [](const NfeItem& item) { return item.ibsCbs ? item.ibsCbs->transferIbs : std::nullopt; });
    // Reads "-" on its own account when only this amount is missing, whatever "transfer" says.
    lookups.insert(QStringLiteral("transfer.cbs"),
        [](const NfeItem& item) { return item.ibsCbs ? item.ibsCbs->transferCbs : std::nullopt; });

    // Three optionals of one type inside the optional IBSCBS data, so each lookup has two levels
    // to get through before it reaches a field.
    const std::pair<const char*, std::optional<NfeReformTax> NfeItemIbsCbs::*> spheres[]
        = { { "uf", &NfeItemIbsCbs::ibsUf }, { "mun", &NfeItemIbsCbs::ibsMun },
              { "cbs", &NfeItemIbsCbs::cbs } };
    const std::pair<const char*, QString NfeReformTax::*> sphereFields[]
        = { { "rate", &NfeReformTax::rate }, { "pDif", &NfeReformTax::pDif }, { "vDif", &NfeReformTax::vDif },
              { "vDevTrib", &NfeReformTax::vDevTrib }, { "pRedAliq", &NfeReformTax::pRedAliq },
              { "pAliqEfet", &NfeReformTax::pAliqEfet }, { "value", &NfeReformTax::value } };
    for (const auto& entry : spheres) {
        const char* const name = entry.first;
        const auto member = entry.second;
        // "uf=-" results both from an item without IBSCBS and from one whose IBSCBS lacks this
        // sphere. A row that cares which it is adds a path such as "1.ibs.CST".
        lookups.insert(QLatin1String(name), [member](const NfeItem& item) {
            return item.ibsCbs ? present((*item.ibsCbs).*member) : std::nullopt;
        });
        for (const auto& fieldEntry : sphereFields) {
            const char* const fieldName = fieldEntry.first;
            const auto fieldMember = fieldEntry.second;
            lookups.insert(QLatin1String(name) + QLatin1Char('.') + QLatin1String(fieldName),
                [member, fieldMember](const NfeItem& item) {
                    // The conditional guards the outer optional and field() guards the inner one;
                    // neither can stand in for the other.
                    return item.ibsCbs ? field((*item.ibsCbs).*member, fieldMember) : std::nullopt;
                });
        }
    }

    lookups.insert(QStringLiteral("mono"),
        [](const NfeItem& item) { return item.ibsCbs ? present(item.ibsCbs->monophase) : std::nullopt; });
    // One structure serves both single-phase layouts, and fields that a note's layout does not
    // carry stay empty: item 1 of reforma-monofasica.xml has "vBCMono=", and item 2 has
    // "adRemIBS=".
    const std::pair<const char*, QString NfeReformMonophase::*> monophaseFields[] = {
        { "qBCMono", &NfeReformMonophase::qBCMono },
        { "adRemIBS", &NfeReformMonophase::adRemIBS },
        { "adRemCBS", &NfeReformMonophase::adRemCBS },
        { "vIBSMono", &NfeReformMonophase::vIBSMono },
        { "vCBSMono", &NfeReformMonophase::vCBSMono },
        { "vTotIBSMonoItem", &NfeReformMonophase::vTotIBSMonoItem },
        { "vTotCBSMonoItem", &NfeReformMonophase::vTotCBSMonoItem },
        { "vBCMono", &NfeReformMonophase::vBCMono },
        { "pAliqMonoUF", &NfeReformMonophase::pAliqMonoUF },
        { "vIBSMonoUF", &NfeReformMonophase::vIBSMonoUF },
        { "pAliqMonoMun", &NfeReformMonophase::pAliqMonoMun },
        { "vIBSMonoMun", &NfeReformMonophase::vIBSMonoMun },
        { "pAliqMonoCBS", &NfeReformMonophase::pAliqMonoCBS },
        { "vIBSMonoReten", &NfeReformMonophase::vIBSMonoReten },
        { "vCBSMonoReten", &NfeReformMonophase::vCBSMonoReten },
        { "vIBSMonoRet", &NfeReformMonophase::vIBSMonoRet },
        { "vCBSMonoRet", &NfeReformMonophase::vCBSMonoRet },
    };
    for (const auto& entry : monophaseFields) {
        const char* const name = entry.first;
        const auto member = entry.second;
        lookups.insert(QStringLiteral("mono.") + QLatin1String(name), [member](const NfeItem& item) {
            return item.ibsCbs ? field(item.ibsCbs->monophase, member) : std::nullopt;
        });
    }

    // IS hangs on the item itself and not on its IBSCBS data, so its lookups need no outer check
    // and work for an item without IBSCBS.
    lookups.insert(QStringLiteral("is"), [](const NfeItem& item) { return present(item.selectiveTax); });
    const std::pair<const char*, QString NfeItemSelectiveTax::*> selectiveFields[]
        = { { "CSTIS", &NfeItemSelectiveTax::CSTIS }, { "vBCIS", &NfeItemSelectiveTax::vBCIS },
              { "pIS", &NfeItemSelectiveTax::pIS }, { "pISEspec", &NfeItemSelectiveTax::pISEspec },
              { "uTrib", &NfeItemSelectiveTax::uTrib }, { "qTrib", &NfeItemSelectiveTax::qTrib },
              { "vIS", &NfeItemSelectiveTax::vIS } };
    for (const auto& entry : selectiveFields) {
        const char* const name = entry.first;
        const auto member = entry.second;
        lookups.insert(QStringLiteral("is.") + QLatin1String(name),
            [member](const NfeItem& item) { return field(item.selectiveTax, member); });
    }
    return lookups;
}

// Joins the paths of the note as a whole with those of its items in one table. The first part of
// the path, "ide", "tot" or a number, keeps equal field names apart, as in "tot.vIBS" and
// "1.ibs.vIBS".
QHash<QString, Lookup> noteLookups()
{
    QHash<QString, Lookup> lookups;
    // The identification is not optional, so a field the note lacks reads as empty text:
    // "ide.tpNFDebito=", never "-".
    const std::pair<const char*, QString NfeIdentification::*> ideFields[]
        = { { "finNFe", &NfeIdentification::finNFe }, { "tpNFDebito", &NfeIdentification::tpNFDebito },
              { "tpNFCredito", &NfeIdentification::tpNFCredito },
              { "cMunFGIBS", &NfeIdentification::cMunFGIBS } };
    for (const auto& entry : ideFields) {
        const char* const name = entry.first;
        const auto member = entry.second;
        lookups.insert(QStringLiteral("ide.") + QLatin1String(name),
            [member](const NfeDocument& note) { return note.identification.*member; });
    }
    lookups.insert(
        QStringLiteral("tot.ibsCbs"), [](const NfeDocument& note) { return present(note.totals.ibsCbs); });
    // Held outside the IBSCBS totals, so it can be there without them. A note without IS totals
    // gives "tot.vIS=-", whereas the missing vNFTot beside it gives "tot.vNFTot=".
    lookups.insert(QStringLiteral("tot.vIS"), [](const NfeDocument& note) { return note.totals.vIS; });
    lookups.insert(QStringLiteral("tot.vNFTot"), [](const NfeDocument& note) { return note.totals.vNFTot; });
    // These all go through the optional IBSCBS totals. When that group is missing each reads "-";
    // when only a subgroup is missing, its fields read empty, as "tot.vIBSMono=" does for a note
    // with no single-phase totals.
    const std::pair<const char*, QString NfeIbsCbsTotals::*> totalFields[] = {
        { "vBCIBSCBS", &NfeIbsCbsTotals::vBCIBSCBS },
        { "vIBSUF", &NfeIbsCbsTotals::vIBSUF },
        { "vIBSMun", &NfeIbsCbsTotals::vIBSMun },
        { "vIBS", &NfeIbsCbsTotals::vIBS },
        { "vCredPres", &NfeIbsCbsTotals::vCredPres },
        { "vCBS", &NfeIbsCbsTotals::vCBS },
        { "vDifIBSUF", &NfeIbsCbsTotals::vDifIBSUF },
        { "vDevTribIBSUF", &NfeIbsCbsTotals::vDevTribIBSUF },
        { "vDifIBSMun", &NfeIbsCbsTotals::vDifIBSMun },
        { "vDevTribIBSMun", &NfeIbsCbsTotals::vDevTribIBSMun },
        { "vDifCBS", &NfeIbsCbsTotals::vDifCBS },
        { "vDevTribCBS", &NfeIbsCbsTotals::vDevTribCBS },
        { "vCredPresCBS", &NfeIbsCbsTotals::vCredPresCBS },
        { "vIBSMono", &NfeIbsCbsTotals::vIBSMono },
        { "vCBSMono", &NfeIbsCbsTotals::vCBSMono },
        { "vIBSMonoReten", &NfeIbsCbsTotals::vIBSMonoReten },
        { "vCBSMonoReten", &NfeIbsCbsTotals::vCBSMonoReten },
        { "vIBSMonoRet", &NfeIbsCbsTotals::vIBSMonoRet },
        { "vCBSMonoRet", &NfeIbsCbsTotals::vCBSMonoRet },
    };
    for (const auto& entry : totalFields) {
        const char* const name = entry.first;
        const auto member = entry.second;
        lookups.insert(QStringLiteral("tot.") + QLatin1String(name),
            [member](const NfeDocument& note) { return field(note.totals.ibsCbs, member); });
    }

    static const QHash<QString, ItemLookup> perItem = itemLookups();
    for (auto at = perItem.cbegin(); at != perItem.cend(); ++at) {
        // Items 1 to 4 are the ones that can be named. A row about item 5 would stop the run as an
        // unknown path until this bound is raised.
        for (int nItem = 1; nItem <= 4; ++nItem) {
            lookups.insert(QString::number(nItem) + QLatin1Char('.') + at.key(),
                [nItem, lookup = at.value()](const NfeDocument& note) -> std::optional<QString> {
                    const NfeItem* item = itemNumbered(note, nItem);
                    // Returning nothing here would let an expectation such as "2.pis=-" pass for a
                    // note that has no item 2, so a wrong item number ends the run instead.
                    if (!item)
                        qFatal("the note has no item %d", nItem);
                    return lookup(*item);
                });
        }
    }
    return lookups;
}

QByteArray fixture(const QString& name)
{
    return NfeFixture::read(QStringLiteral("tributos/") + name);
}
}

// QtTest runs each slot once per row of its "_data" partner. The first pair reads notes as they
// stand and compares paths; the second spoils one number in a note that otherwise reads well and
// expects a refusal. A new case is normally just a new row.
class TestNfeTaxGroups : public QObject
{
    Q_OBJECT

private slots:
    void groups_data();
    void groups();
    void numbersAreChecked_data();
    void numbersAreChecked();
};

// Several rows may read the same note and look at different items or totals, so changing a file
// can affect more than one row. The amounts are compared as text, with their trailing zeros:
// "1.6500" does not equal "1.65".
void TestNfeTaxGroups::groups_data()
{
    QTest::addColumn<QString>("file");
    // "path=text"; "path=-" when the group is not there, "path=" when it is there and the field is not.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("none of the groups")
        << "sem-grupos.xml"
        << QStringList { "1.icms.vICMS=18.00", "1.pis=-", "1.cofins=-", "1.ibs=-", "1.is=-", "tot.ibsCbs=-",
               "tot.vIS=-", "tot.vNFTot=", "ide.finNFe=1",
               "ide.tpNFDebito=", "ide.tpNFCredito=", "ide.cMunFGIBS=" };
    // Percentage form: 100.00 at 1.6500% is 1.65, and at 7.6000% is 7.60. The quantity fields must
    // stay empty rather than take a zero.
    QTest::newRow("PIS and COFINS by rate")
        << "pis-cofins.xml"
        << QStringList { "1.pis.group=PISAliq", "1.pis.CST=01", "1.pis.vBC=100.00", "1.pis.pAliq=1.6500",
               "1.pis.value=1.65", "1.pis.qBCProd=", "1.pis.vAliqProd=", "1.cofins.group=COFINSAliq",
               "1.cofins.CST=01", "1.cofins.vBC=100.00", "1.cofins.pAliq=7.6000", "1.cofins.value=7.60",
               "1.ibs=-" };
    // Quantity form: 250 x 0.1234 = 30.85 and 250 x 0.5678 = 141.95, with base and percentage left
    // empty.
    QTest::newRow("PIS and COFINS by quantity")
        << "pis-cofins.xml"
        << QStringList { "2.pis.group=PISQtde", "2.pis.CST=03", "2.pis.qBCProd=250.0000",
               "2.pis.vAliqProd=0.1234", "2.pis.value=30.85",
               "2.pis.vBC=", "2.pis.pAliq=", "2.cofins.group=COFINSQtde", "2.cofins.qBCProd=250.0000",
               "2.cofins.vAliqProd=0.5678", "2.cofins.value=141.95" };
    // An untaxed item still has its group and CST; only the value is empty, so it differs from an
    // item without PIS.
    QTest::newRow("PIS and COFINS not taxed")
        << "pis-cofins.xml"
        << QStringList { "3.pis.group=PISNT", "3.pis.CST=06", "3.pis.value=", "3.cofins.group=COFINSNT",
               "3.cofins.CST=07", "3.cofins.value=" };
    // PISST is a group of its own beside PIS: its value is not the item's PIS.
    QTest::newRow("PIS and COFINS otherwise, PISST beside")
        << "pis-cofins.xml"
        << QStringList { "4.pis.group=PISOutr", "4.pis.CST=49", "4.pis.vBC=80.00", "4.pis.pAliq=0.6500",
               "4.pis.value=0.52", "4.cofins.group=COFINSOutr", "4.cofins.CST=99", "4.cofins.qBCProd=10.0000",
               "4.cofins.vAliqProd=0.2000", "4.cofins.value=2.00" };
    // The plain case: 100.00 at 0.1000% gives 0.10 and at 0.9000% gives 0.90. A municipal rate of
    // zero is kept as "0.0000" and not treated as missing.
    QTest::newRow("gIBSCBS without gRed, gDif or gDevTrib")
        << "reforma-integral.xml"
        << QStringList { "1.ibs.CST=000", "1.ibs.cClassTrib=000001", "1.ibs.vBC=100.00", "1.uf.rate=0.1000",
               "1.uf.value=0.10", "1.uf.pDif=", "1.uf.vDif=", "1.uf.vDevTrib=", "1.uf.pRedAliq=",
               "1.uf.pAliqEfet=", "1.mun.rate=0.0000", "1.mun.value=0.00", "1.cbs.rate=0.9000",
               "1.cbs.value=0.90", "1.ibs.pIBSUF=0.1000", "1.ibs.vIBSUF=0.10", "1.ibs.vIBS=0.10",
               "1.ibs.pCBS=0.9000", "1.ibs.vCBS=0.90", "1.mono=-", "1.transfer=-",
               "1.adjust.period=", "1.pis.group=PISAliq", "1.is=-" };
    // The value is what remains after deferral: for the UF 40% of 0.10 is 0.04, leaving 0.06, and
    // for CBS 40% of 0.90 is 0.36, leaving 0.54. vIBS is 0.06 + 0.03 = 0.09.
    QTest::newRow("gIBSCBS with gDif")
        << "reforma-integral.xml"
        << QStringList { "2.ibs.CST=510", "2.uf.pDif=40.0000", "2.uf.vDif=0.04", "2.uf.value=0.06",
               "2.mun.rate=0.0500", "2.mun.pDif=40.0000", "2.mun.vDif=0.02", "2.mun.value=0.03",
               "2.cbs.pDif=40.0000", "2.cbs.vDif=0.36", "2.cbs.value=0.54",
               "2.uf.pRedAliq=", "2.uf.vDevTrib=", "2.ibs.vIBSUF=0.06", "2.ibs.pIBSMun=0.0500",
               "2.ibs.vIBSMun=0.03", "2.ibs.vCBS=0.54", "2.ibs.vIBS=0.09" };
    // A 60% reduction turns the rate 0.1000 into 0.0400 and 0.9000 into 0.3600, while the
    // municipal part has no reduction and reads empty. IS adds both ways of charging: 10% of
    // 100.00 is 10.00, plus 0.5000 x 12.5000 = 6.25, in all 16.25.
    QTest::newRow("gIBSCBS with gRed, and IS by a specific rate")
        << "reforma-integral.xml"
        << QStringList { "3.ibs.CST=200", "3.uf.pRedAliq=60.0000", "3.uf.pAliqEfet=0.0400", "3.uf.value=0.04",
               "3.uf.pDif=", "3.mun.pRedAliq=", "3.cbs.pRedAliq=60.0000", "3.cbs.pAliqEfet=0.3600",
               "3.cbs.value=0.36", "3.is.CSTIS=000", "3.is.vBCIS=100.00", "3.is.pIS=10.0000",
               "3.is.pISEspec=0.5000", "3.is.uTrib=LT", "3.is.qTrib=12.5000", "3.is.vIS=16.25" };
    // Each sphere has its own refund or none: the UF and CBS have one, the municipality does not.
    // The UF value stays 0.10 beside the refund of 0.01.
    QTest::newRow("gIBSCBS with gDevTrib")
        << "reforma-integral.xml"
        << QStringList { "4.uf.vDevTrib=0.01", "4.uf.value=0.10", "4.mun.vDevTrib=", "4.cbs.vDevTrib=0.09",
               "4.cbs.pDif=", "4.is=-" };
    // The UF total matches the four items: 0.10 + 0.06 + 0.04 + 0.10 = 0.30. With 0.03 for the
    // municipality, vIBS is 0.33.
    QTest::newRow("debit note and the totals' subgroups")
        << "reforma-integral.xml"
        << QStringList { "ide.finNFe=6", "ide.tpNFDebito=01", "ide.tpNFCredito=", "ide.cMunFGIBS=3509502",
               "tot.vBCIBSCBS=400.00", "tot.vDifIBSUF=0.04", "tot.vDevTribIBSUF=0.01", "tot.vIBSUF=0.30",
               "tot.vDifIBSMun=0.02", "tot.vDevTribIBSMun=0.00", "tot.vIBSMun=0.03", "tot.vIBS=0.33",
               "tot.vCredPres=0.00", "tot.vDifCBS=0.36", "tot.vDevTribCBS=0.09", "tot.vCBS=2.70",
               "tot.vCredPresCBS=0.05", "tot.vIBSMono=", "tot.vIS=16.25", "tot.vNFTot=119.28" };
    // One quantity serves both taxes: 1000 x 0.1200 = 120.00 and 1000 x 0.3400 = 340.00. The item
    // totals are less the Reten amounts, 120.00 - 12.00 = 108.00 and 340.00 - 34.00 = 306.00; the
    // Ret amounts do not enter.
    QTest::newRow("gIBSCBSMono, one gMonoPadrao for both taxes")
        << "reforma-monofasica.xml"
        << QStringList { "1.ibs.CST=620", "1.mono.qBCMono=1000.0000", "1.mono.adRemIBS=0.1200",
               "1.mono.adRemCBS=0.3400", "1.mono.vIBSMono=120.00", "1.mono.vCBSMono=340.00",
               "1.mono.vIBSMonoReten=12.00", "1.mono.vCBSMonoReten=34.00", "1.mono.vIBSMonoRet=6.00",
               "1.mono.vCBSMonoRet=17.00", "1.mono.vTotIBSMonoItem=108.00", "1.mono.vTotCBSMonoItem=306.00",
               "1.mono.vBCMono=", "1.uf=-", "1.cbs=-",
               "1.ibs.vBC=", "1.ibs.pIBSUF=", "1.ibs.vCBS=", "1.transfer=-" };
    // Here IBS goes by value and CBS by quantity within one item: 0.0500% of 500.00 is 0.25 for
    // each IBS part, together 0.50, and 200 x 0.3400 = 68.00. The item totals are compared as the
    // note states them, not recomputed.
    QTest::newRow("gIBSCBSMono, a group per tax and way of charging")
        << "reforma-monofasica.xml"
        << QStringList { "2.mono.vBCMono=500.00", "2.mono.pAliqMonoUF=0.0500", "2.mono.vIBSMonoUF=0.25",
               "2.mono.pAliqMonoMun=0.0500", "2.mono.vIBSMonoMun=0.25", "2.mono.vIBSMono=0.50",
               "2.mono.vIBSMonoRet=0.10", "2.mono.qBCMono=200.0000", "2.mono.adRemCBS=0.3400",
               "2.mono.adRemIBS=", "2.mono.vCBSMono=68.00", "2.mono.vCBSMonoReten=6.80",
               "2.mono.vIBSMonoReten=", "2.mono.vTotIBSMonoItem=0.50", "2.mono.vTotCBSMonoItem=68.00",
               "2.uf=-" };
    // Sums of the two items above: 120.00 + 0.50 = 120.50 for IBS and 340.00 + 68.00 = 408.00 for
    // CBS. The ordinary vIBS and vCBS stay empty and do not pick up these amounts.
    QTest::newRow("single-phase totals")
        << "reforma-monofasica.xml"
        << QStringList { "tot.vBCIBSCBS=0.00", "tot.vIBSMono=120.50", "tot.vCBSMono=408.00",
               "tot.vIBSMonoReten=12.00", "tot.vCBSMonoReten=40.80", "tot.vIBSMonoRet=6.10",
               "tot.vCBSMonoRet=17.00", "tot.vIBS=", "tot.vCBS=" };
    // The transferred amounts must not end up in the item's own vIBS and vCBS, which stay empty.
    QTest::newRow("gTransfCred in a credit note")
        << "reforma-transferencia-ajuste.xml"
        << QStringList { "ide.finNFe=5", "ide.tpNFCredito=02", "ide.tpNFDebito=", "1.ibs.CST=800",
               "1.transfer=sim", "1.transfer.ibs=15.30", "1.transfer.cbs=137.70",
               "1.ibs.vIBS=", "1.ibs.vCBS=", "1.uf=-", "1.mono=-", "1.adjust.period=" };
    // As with a transfer, the adjusted IBS stays out of the item's vIBS. This note also shows
    // items with IBSCBS data while the totals have none.
    QTest::newRow("gAjusteCompet") << "reforma-transferencia-ajuste.xml"
                                   << QStringList { "2.ibs.CST=811", "2.adjust.period=2026-11",
                                          "2.adjust.ibs=1.20", "2.adjust.cbs=10.80", "2.transfer=-", "2.uf=-",
                                          "2.ibs.vIBS=", "tot.ibsCbs=-" };
    // Inside and beside the known groups, including a PIS of a form the layout does not have and an
    // unknown group holding text that is no number.
    QTest::newRow("unknown groups skipped")
        << "grupos-desconhecidos.xml"
        << QStringList { "ide.finNFe=1", "1.icms.vICMS=18.00", "1.pis=sim",
               "1.pis.group=", "1.pis.value=", "1.ibs.CST=000", "1.uf.rate=0.1000", "1.uf.value=0.10",
               "1.ibs.vIBSUF=0.10", "1.cbs.value=0.90", "1.ibs.vCBS=0.90", "1.ibs.vIBS=0.10", "1.mono=-",
               "1.transfer=-", "tot.vIBSUF=0.10", "tot.vCBS=0.90", "tot.vIBS=0.10" };
}

void TestNfeTaxGroups::groups()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);

    const NfeReadResult result = NfeXmlReader::read(fixture(file));
    // Has to come before the document is dereferenced below; on failure the macro leaves the
    // function and shows the reader's own message.
    QVERIFY2(result.ok(), qPrintable(result.failure));
    // Built at the first row and shared by the later ones, which works because the lookups hold no
    // note and receive it at each call.
    static const QHash<QString, Lookup> lookups = noteLookups();
    for (const QString& expectation : expected) {
        const QString path = expectation.section(QLatin1Char('='), 0, 0);
        // A misspelt path would otherwise give an empty std::function, and calling that throws.
        // Ending the run here names the path instead.
        if (!lookups.contains(path))
            qFatal("the test knows no path %s", qPrintable(path));
        const std::optional<QString> found = lookups.value(path)(*result.document);
        // The path is put back in front so that a mismatch shows which field differed. Nothing
        // found becomes "1.pis=-", found but empty becomes "tot.vNFTot=". The first mismatch ends
        // the row, leaving its later expectations unchecked.
        QCOMPARE(path + QLatin1Char('=') + found.value_or(absent), expectation);
    }
}

// "from" must occur in the file exactly as written and be replaced so that the XML stays well
// formed; otherwise the reader would refuse the note for another reason. "failure" is only the
// start of the message: the bad text and its element.
void TestNfeTaxGroups::numbersAreChecked_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("failure");

    // A decimal comma is refused, not read as 1.65 or cut off at 1.
    QTest::newRow("PIS rate") << "pis-cofins.xml"
                              << "<pPIS>1.6500</pPIS>"
                              << "<pPIS>1,6500</pPIS>"
                              << "O valor \"1,6500\" em <pPIS>";
    QTest::newRow("COFINS amount per unit") << "pis-cofins.xml"
                                            << "<vAliqProd>0.5678</vAliqProd>"
                                            << "<vAliqProd>0.56a</vAliqProd>"
                                            << "O valor \"0.56a\" em <vAliqProd>";
    // The effective rate after it picks out the UF: the CBS reduction is also 60.0000, but is
    // followed by 0.3600.
    QTest::newRow("rate reduction") << "reforma-integral.xml"
                                    << "<pRedAliq>60.0000</pRedAliq><pAliqEfet>0.0400"
                                    << "<pRedAliq>sessenta</pRedAliq><pAliqEfet>0.0400"
                                    << "O valor \"sessenta\" em <pRedAliq>";
    // Item 2 also defers 0.36 of CBS, so the refund of 0.09 is included to aim at the totals.
    QTest::newRow("deferral of the totals") << "reforma-integral.xml"
                                            << "<vDif>0.36</vDif><vDevTrib>0.09"
                                            << "<vDif>0.3.6</vDif><vDevTrib>0.09"
                                            << "O valor \"0.3.6\" em <vDif>";
    QTest::newRow("IS quantity") << "reforma-integral.xml"
                                 << "<qTrib>12.5000</qTrib>"
                                 << "<qTrib>12.5e0</qTrib>"
                                 << "O valor \"12.5e0\" em <qTrib>";
    QTest::newRow("single-phase item total") << "reforma-monofasica.xml"
                                             << "<vTotIBSMonoItem>108.00"
                                             << "<vTotIBSMonoItem>R$ 108"
                                             << "O valor \"R$ 108\" em <vTotIBSMonoItem>";
    QTest::newRow("single-phase rate in the later layout") << "reforma-monofasica.xml"
                                                           << "<pAliqMonoUF>0.0500"
                                                           << "<pAliqMonoUF>5%"
                                                           << "O valor \"5%\" em <pAliqMonoUF>";
    // An element that is there but empty is an error, unlike a missing field, which simply reads
    // as empty text.
    QTest::newRow("credit transferred") << "reforma-transferencia-ajuste.xml"
                                        << "<vIBS>15.30</vIBS>"
                                        << "<vIBS></vIBS>"
                                        << "O valor \"\" em <vIBS>";
}

void TestNfeTaxGroups::numbersAreChecked()
{
    QFETCH(QString, file);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, failure);

    QByteArray xml = fixture(file);
    // Without this, a fixture that no longer holds the text would go through unspoiled, and the
    // failure below would wrongly point at the reader.
    QVERIFY2(xml.contains(from.toUtf8()), qPrintable(from));
    // Replaces every occurrence, so a "from" that is too short would spoil several fields at once.
    xml.replace(from.toUtf8(), to.toUtf8());
    const NfeReadResult result = NfeXmlReader::read(xml);
    QVERIFY(!result.ok());
    // Start and end of the message are checked apart, which leaves the wording between them free.
    QVERIFY2(result.failure.startsWith(failure), qPrintable(result.failure));
    QVERIFY2(result.failure.endsWith(QStringLiteral("não é um número")), qPrintable(result.failure));
}

// No application object is created; the tests only parse bytes in memory and need no event loop.
// The moc file is included below because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_APPLESS_MAIN(TestNfeTaxGroups)
#include "tst_nfetaxgroups.moc"
