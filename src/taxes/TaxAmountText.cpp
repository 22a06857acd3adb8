/*
 * Fixes the amount at two decimals, then has NfeFormat write it.
 */
#include "taxes/TaxAmountText.h"

#include "nfe/NfeFormat.h"

QString TaxAmountText::of(const ExactDecimal& amount)
{
    return NfeFormat::money(amount.toFixed(2));
}
