#include "received/ReceivedGridWidths.h"

#include "components/grid/DataGrid.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"

#include <QFontMetrics>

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
}

void ReceivedGridWidths::fit(DataGrid& grid, const QFont& oddRowFont)
{
    const QFontMetrics header = grid.headerView()->fontMetrics();
    const QFontMetrics odd(oddRowFont);
    const QFontMetrics even(grid.view()->font());
    const QAbstractItemModel* model = grid.model();
    for (const int column : grid.visibleColumns()) {
        const int source = model ? modelColumnOf(*model, grid.column(column).fieldName()) : -1;
        int need = header.horizontalAdvance(grid.column(column).caption()) + headerRoom;
        for (int row = 0; source >= 0 && row < model->rowCount(); ++row) {
            const QString text = model->index(row, source).data().toString();
            need = qMax(need, qMax(odd.horizontalAdvance(text), even.horizontalAdvance(text)) + cellRoom);
        }
        grid.headerView()->resizeSection(column, need);
    }
}
