#pragma once

#include "components/core/ExactDecimal.h"

#include <QString>

// The figures of the checks' sentences, as the accountant reads them whatever the workstation's locale:
// money "1.234,56", a rate with up to four decimals "17,5".
class TaxNumber
{
public:
    static QString money(const ExactDecimal& value);
    static QString rate(const ExactDecimal& value);
};
