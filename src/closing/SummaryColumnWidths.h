#pragma once

#include <QList>

// The widths of the summary grid's shown columns, from what each needs to show its caption and its texts
// whole. When the needs fit the width, each column gets its need and a share of what is left over in
// proportion to it. When they do not, the columns that need least get what they need and the others share
// the rest evenly: as many columns as the width allows show whole, and the cut ones are the widest.
namespace SummaryColumnWidths {

QList<int> fitted(const QList<int>& needs, int available);

}
