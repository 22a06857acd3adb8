/*
 * Adds up a note's items field by field and compares each sum with the total the note states. Two
 * tables pair a note's field with the item's field, and one template walks either table. The
 * caller passes the note's own items as a contiguous array.
 */
#include "taxes/NoteTotalsCheck.h"

#include "taxes/TaxAnalysisMessages.h"
#include "taxes/TaxCheckOf.h"
#include "taxes/TaxNumber.h"

namespace {

// Pointers to members let one loop serve all the fields; a new comparison needs only a new row.
struct Field
{
    const char* name;
    ExactDecimal TaxNote::*total;
    ExactDecimal TaxItem::*item;
    bool onlyInTotal = false; // only the items with indTot 1 add up to it
};

const Field icmsFields[] = {
    { "vProd", &TaxNote::vProd, &TaxItem::vProd, true },
    { "vICMS", &TaxNote::vICMS, &TaxItem::vICMS },
    { "vST", &TaxNote::vST, &TaxItem::vICMSST },
    { "vIPI", &TaxNote::vIPI, &TaxItem::vIPI },
    { "vPIS", &TaxNote::vPIS, &TaxItem::vPIS },
    { "vCOFINS", &TaxNote::vCOFINS, &TaxItem::vCOFINS },
    { "vFCP", &TaxNote::vFCP, &TaxItem::vFCP },
};

const Field reformFields[] = {
    { "vBCIBSCBS", &TaxNote::vBCIBSCBS, &TaxItem::vBCIbsCbs },
    { "vIBSUF", &TaxNote::vIBSUF, &TaxItem::vIBSUF },
    { "vIBSMun", &TaxNote::vIBSMun, &TaxItem::vIBSMun },
    { "vIBS", &TaxNote::vIBS, &TaxItem::vIBS },
    { "vCBS", &TaxNote::vCBS, &TaxItem::vCBS },
};

const ExactDecimal totalsTolerance = ExactDecimal::fromCents(1);

template <size_t N>
void compare(const Field (&fields)[N], const TaxNote& note, const TaxItem* items, qsizetype count,
    QList<TaxCheck>& checks)
{
    for (const Field& field : fields) {
        ExactDecimal sum;
        for (qsizetype i = 0; i < count; ++i) {
            // Items outside the total are skipped only for fields marked so; their taxes still
            // count in the other sums.
            if (!field.onlyInTotal || items[i].inTotal)
                sum += items[i].*field.item;
        }
        const ExactDecimal total = note.*field.total;
        // Items of 10.00 and 5.00 pass against a total of 15.01 and fail against 15.02. With no
        // items the sum stays zero.
        if ((sum - total).abs() > totalsTolerance)
            checks.append(taxCheckOf(TaxCheck::Kind::NoteTotalsDiffer, note, 0,
                TaxAnalysisMessages::totalDifere.arg(
                    QLatin1String(field.name), TaxNumber::money(sum), TaxNumber::money(total))));
    }
}

}

QList<TaxCheck> NoteTotalsCheck::of(const TaxNote& note, const TaxItem* items, qsizetype count)
{
    QList<TaxCheck> checks;
    // Without this group the note's fields keep their defaults, and comparing them would report
    // differences against totals it never stated.
    if (note.hasIbsCbsTotals)
        compare(reformFields, note, items, count, checks);
    compare(icmsFields, note, items, count, checks);
    return checks;
}
