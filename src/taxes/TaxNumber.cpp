/*
 * Turns an exact decimal into plain text first, which NfeFormat then lays out.
 */
#include "taxes/TaxNumber.h"

#include "nfe/NfeFormat.h"

QString TaxNumber::money(const ExactDecimal& value)
{
    return NfeFormat::money(value.toFixed(2));
}

QString TaxNumber::rate(const ExactDecimal& value)
{
    return NfeFormat::decimal(value.toString(0), 0, 4);
}
