#pragma once

#include "taxes/MonthTaxes.h"

#include <QList>

// A note's own totals against the sums of its items: IBSCBSTot (vBCIBSCBS, vIBSUF, vIBSMun, vIBS, vCBS), when
// the note has it, and ICMSTot (vProd of the items that count in it, vICMS, vST, vIPI, vPIS, vCOFINS, vFCP).
// A difference of one cent is the issuer's rounding; more than that fails, one check per field.
class NoteTotalsCheck
{
public:
    static QList<TaxCheck> of(const TaxNote& note, const TaxItem* items, qsizetype count);
};
