#pragma once

#include "taxes/MonthTaxes.h"

// A check that failed on the note (nItem 0) or on one of its items.
inline TaxCheck taxCheckOf(TaxCheck::Kind kind, const TaxNote& note, int nItem, const QString& sentence)
{
    TaxCheck check;
    check.kind = kind;
    check.key = note.key;
    check.number = note.number;
    check.nItem = nItem;
    check.sentence = sentence;
    return check;
}
