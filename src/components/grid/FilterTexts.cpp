/*
 * Looks texts up under the family "FilterControl", keeping no copy here.
 */
#include "components/grid/FilterTexts.h"

#include "components/core/ComponentTexts.h"

QString FilterTexts::control(const char* builtIn)
{
    return ComponentTexts::get(QStringLiteral("FilterControl"), QString::fromLatin1(builtIn));
}
