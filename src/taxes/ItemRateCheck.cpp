/*
 * Recomputes an item's ICMS, IBS and CBS amounts and reports those that stray from the stated
 * values. The public entry picks base, rate, value and deferred amount for each tax and hands them
 * to one shared comparison, which appends to a common list. An item can therefore yield several
 * checks, one per tax at fault.
 */
#include "taxes/ItemRateCheck.h"

#include "taxes/TaxAnalysisMessages.h"
#include "taxes/TaxCheckOf.h"
#include "taxes/TaxNumber.h"

namespace {

const ExactDecimal rateTolerance = ExactDecimal::fromCents(1);

struct RatedTax
{
    const char* name;
    ExactDecimal rate, value, deferred;
};

void checkOne(const TaxNote& note, const TaxItem& item, const ExactDecimal& base, const RatedTax& sphere,
    QList<TaxCheck>& checks)
{
    // Both must be zero to skip: a value stated with a zero rate is still compared, and so is a
    // rate with no value.
    if (sphere.rate.isZero() && sphere.value.isZero())
        return;
    const ExactDecimal expected = ItemRateCheck::expected(base, sphere.rate, sphere.deferred);
    if ((expected - sphere.value).abs() <= rateTolerance)
        return;
    const QString name = QLatin1String(sphere.name);
    const QString sentence = sphere.deferred.isZero()
        ? TaxAnalysisMessages::impostoDifere.arg(name, TaxNumber::money(base), TaxNumber::rate(sphere.rate),
            TaxNumber::money(expected), TaxNumber::money(sphere.value))
        : TaxAnalysisMessages::impostoDiferidoDifere.arg(name, TaxNumber::money(base),
            TaxNumber::rate(sphere.rate), TaxNumber::money(sphere.deferred), TaxNumber::money(expected),
            TaxNumber::money(sphere.value));
    checks.append(taxCheckOf(TaxCheck::Kind::TaxNotBaseTimesRate, note, item.nItem, sentence));
}

}

ExactDecimal ItemRateCheck::expected(
    const ExactDecimal& base, const ExactDecimal& rate, const ExactDecimal& deferred)
{
    static const ExactDecimal hundredth = *ExactDecimal::parse(u"0.01");
    // Rounding comes before the subtraction: 1234.56 at 18 gives 222.2208, rounded to 222.22, and
    // a deferred 22.22 leaves 200.00.
    return (base * rate * hundredth).rounded(2) - deferred;
}

QList<TaxCheck> ItemRateCheck::of(const TaxNote& note, const TaxItem& item)
{
    QList<TaxCheck> checks;
    if (item.cstIcms != QLatin1String("51"))
        checkOne(note, item, item.vBC, { "vICMS", item.pICMS, item.vICMS, {} }, checks);
    if (!item.hasIbsCbs)
        return checks;
    // The choice follows the presence of the reduction group, not the effective rate's value, so a
    // reduction to zero is applied as zero.
    const auto rateOf = [](bool reduced, const ExactDecimal& rate, const ExactDecimal& effective) {
        return reduced ? effective : rate;
    };
    checkOne(note, item, item.vBCIbsCbs,
        { "vIBSUF", rateOf(item.hasRedIBSUF, item.pIBSUF, item.pAliqEfetIBSUF), item.vIBSUF, item.vDifIBSUF },
        checks);
    checkOne(note, item, item.vBCIbsCbs,
        { "vIBSMun", rateOf(item.hasRedIBSMun, item.pIBSMun, item.pAliqEfetIBSMun), item.vIBSMun,
            item.vDifIBSMun },
        checks);
    checkOne(note, item, item.vBCIbsCbs,
        { "vCBS", rateOf(item.hasRedCBS, item.pCBS, item.pAliqEfetCBS), item.vCBS, item.vDifCBS }, checks);
    return checks;
}
