#include "taxes/MonthTaxes.h"

// The plain values of the analysis hold no behaviour of their own: this file gives the library its one source
// until the analysis is built beside it.
