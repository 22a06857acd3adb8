#include "received/ReceivedGridWidths.h"

#include "components/grid/DataGrid.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"

#include <QFontMetrics>
#include <QHash>
#include <QMultiMap>
#include <QStringList>

namespace {
// Beside a caption the header draws its margins, the filter button and, while sorted by it, the arrow; beside
// a cell's text the grid leaves a margin on each side.
constexpr int headerRoom = 4 + 14 + 6 + 10 + 2 + 2;
constexpr int cellRoom = 3 + 3 + 2;

// The model's column a grid column shows: the one whose header is the column's field name.
int modelColumnOf(const QAbstractItemModel& model, const QString& fieldName)
{
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.headerData(column, Qt::Horizontal).toString() == fieldName)
            return column;
    }
    return -1;
}

// The widest of the texts, in either font. Measuring every text of a long list costs seconds, so each is
// first estimated from its characters' advances (kept per character) and only the widest few estimates are
// measured whole; the column takes the larger of those and the widest estimate, so no text is cut.
int widestText(const QStringList& texts, const QFontMetrics& odd, const QFontMetrics& even)
{
    QHash<QChar, int> advances;
    QMultiMap<int, int> widest; // estimate -> text, the widest few
    constexpr int measuredWhole = 16;
    int estimateBound = 0;
    for (int i = 0; i < texts.size(); ++i) {
        int estimate = 0;
        for (const QChar c : texts[i]) {
            auto found = advances.find(c);
            if (found == advances.end())
                found = advances.insert(c, qMax(odd.horizontalAdvance(c), even.horizontalAdvance(c)));
            estimate += found.value();
        }
        estimateBound = qMax(estimateBound, estimate);
        if (widest.size() < measuredWhole || estimate > widest.firstKey()) {
            widest.insert(estimate, i);
            if (widest.size() > measuredWhole)
                widest.erase(widest.begin());
        }
    }
    int need = 0;
    for (const int i : widest)
        need = qMax(need, qMax(odd.horizontalAdvance(texts[i]), even.horizontalAdvance(texts[i])));
    return qMax(need, estimateBound);
}
}

void ReceivedGridWidths::fit(DataGrid& grid, const QFont& oddRowFont)
{
    const QFontMetrics header = grid.headerView()->fontMetrics();
    const QFontMetrics odd(oddRowFont);
    const QFontMetrics even(grid.view()->font());
    const QAbstractItemModel* model = grid.model();
    for (const int column : grid.visibleColumns()) {
        const int source = model ? modelColumnOf(*model, grid.column(column).fieldName()) : -1;
        QStringList texts;
        for (int row = 0; source >= 0 && row < model->rowCount(); ++row)
            texts << model->index(row, source).data().toString();
        const int need = qMax(header.horizontalAdvance(grid.column(column).caption()) + headerRoom,
            widestText(texts, odd, even) + cellRoom);
        grid.headerView()->resizeSection(column, need);
    }
}
