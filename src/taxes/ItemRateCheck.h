#pragma once

#include "taxes/MonthTaxes.h"

#include <QList>

// An item's taxes against base × rate, as the technical notes compute them: ICMS vBC × pICMS / 100; IBS of
// the state and of the municipality and CBS vBC × rate / 100, the rate being gRed's effective one
// (pAliqEfet) when the rate is reduced, less the deferred value (gDif/vDif) when deferred. The product is
// rounded to the cent half away from zero; a difference over one cent fails. A tax neither rated nor valued
// is not checked, nor the ICMS of CST 51, whose deferral the analysis does not keep.
class ItemRateCheck
{
public:
    static QList<TaxCheck> of(const TaxNote& note, const TaxItem& item);

    // base × rate / 100 less the deferred value, rounded to the cent half away from zero.
    static ExactDecimal expected(
        const ExactDecimal& base, const ExactDecimal& rate, const ExactDecimal& deferred = ExactDecimal());
};
