/*
 * Shares equal fonts under one index and turns a text's alignment into an x.
 */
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

int ReportItem::anchor() const
{
    // QRect::right() is left + width - 1, one dot short of the edge.
    if (alignment & Qt::AlignRight)
        return rect.right() + 1;
    if (alignment & Qt::AlignHCenter)
        return rect.center().x();
    return rect.left();
}
