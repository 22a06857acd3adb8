#include "components/report/ReportDocument.h"

int ReportDocument::fontIndex(const QFont& font)
{
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i] == font)
            return int(i);
    }
    fonts.push_back(font);
    return int(fonts.size()) - 1;
}
