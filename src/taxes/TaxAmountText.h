#pragma once

#include "components/core/ExactDecimal.h"

#include <QString>

// An amount of the month's taxes as every list of the window shows, exports and prints it: rounded to the
// cent from the exact decimal and written the Brazilian way, "1.234,56", "-0,01". The same text everywhere,
// so the file and the paper say what the screen says.
namespace TaxAmountText {
QString of(const ExactDecimal& amount);
}
