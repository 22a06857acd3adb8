#pragma once

#include "taxes/MonthTaxes.h"

#include <QList>

#include <optional>

// An item's CFOP against its note's direction and destination: an entry (tpNF 0) takes CFOPs beginning with
// 1, 2 or 3 and an exit (tpNF 1) 5, 6 or 7; an internal operation (idDest 1) 1 or 5, an interstate one (2) 2
// or 6, one abroad (3) 3 or 7. A note whose tpNF or idDest is none of these is not judged on it.
class CfopFitCheck
{
public:
    static std::optional<TaxCheck> of(const TaxNote& note, const TaxItem& item);
};
