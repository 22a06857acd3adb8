#pragma once

#include "taxes/MonthTaxes.h"

#include <QList>

// A note of a regime that must carry IBSCBS in the note's month (ReformSchedule) and does not: the note
// once when none of its items has the group, else each item without it.
class ReformGroupCheck
{
public:
    static QList<TaxCheck> of(const TaxNote& note, const TaxItem* items, qsizetype count);
};
