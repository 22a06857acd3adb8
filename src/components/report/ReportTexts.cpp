/*
 * Looks up the report's own texts in the "ReportPreview" family of component texts.
 */
#include "components/report/ReportTexts.h"

#include "components/core/ComponentTexts.h"

QString ReportTexts::get(const char* builtIn)
{
    return ComponentTexts::get(QStringLiteral("ReportPreview"), QString::fromUtf8(builtIn));
}
