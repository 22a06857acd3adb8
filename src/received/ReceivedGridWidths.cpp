#include "received/ReceivedGridWidths.h"

#include "components/core/GridViewModel.h"
#include "components/grid/DataGrid.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"

#include <QEvent>
#include <QFontMetrics>

namespace {
// Beside a caption the header draws its margins, the filter button and, while sorted by it, the arrow; beside
// a cell's text the grid leaves a margin on each side.
constexpr int headerRoom = 4 + 14 + 6 + 10 + 2 + 2;
constexpr int cellRoom = 3 + 3 + 2;
}

ReceivedGridWidths::ReceivedGridWidths(DataGrid& grid, const QFont& oddRowFont)
    : QObject(&grid)
    , m_grid(grid)
    , m_oddRowFont(oddRowFont)
{
    m_grid.view()->viewport()->installEventFilter(this);
}

void ReceivedGridWidths::restart()
{
    const QFontMetrics header = m_grid.headerView()->fontMetrics();
    for (const int column : m_grid.visibleColumns())
        m_grid.headerView()->resizeSection(
            column, header.horizontalAdvance(m_grid.column(column).caption()) + headerRoom);
    widenForLinesInView();
}

bool ReceivedGridWidths::eventFilter(QObject* watched, QEvent* event)
{
    // Widened before the lines are drawn, so that this very painting shows them whole.
    if (event->type() == QEvent::Paint)
        widenForLinesInView();
    return QObject::eventFilter(watched, event);
}

void ReceivedGridWidths::widenForLinesInView()
{
    GridTreeView* view = m_grid.view();
    const QAbstractItemModel* lines = view->model();
    const QModelIndex first = firstLineInView();
    if (!lines || !first.isValid())
        return;
    const QFontMetrics odd(m_oddRowFont);
    const QFontMetrics even(view->font());
    const int bottom = view->viewport()->height();
    const QList<int> columns = m_grid.visibleColumns();
    for (QModelIndex line = first; line.isValid(); line = view->indexBelow(line)) {
        const QRect place = view->visualRect(line);
        if (place.isEmpty() || place.top() >= bottom)
            break;
        if (line.data(GridViewModel::GroupLineRole).toBool())
            continue;
        for (const int column : columns) {
            const QString text = lines->index(line.row(), column).data().toString();
            const int need = qMax(odd.horizontalAdvance(text), even.horizontalAdvance(text)) + cellRoom;
            if (need > m_grid.headerView()->sectionSize(column))
                m_grid.headerView()->resizeSection(column, need);
        }
    }
}

// The line at the top of the viewport, found through the column at its left edge (the grid may be scrolled
// sideways), invalid when there is none.
QModelIndex ReceivedGridWidths::firstLineInView() const
{
    GridTreeView* view = m_grid.view();
    int column = m_grid.headerView()->logicalIndexAt(0);
    const QList<int> columns = m_grid.visibleColumns();
    if (column < 0 && !columns.isEmpty())
        column = columns.first();
    if (column < 0)
        return {};
    const int x = qMax(0, m_grid.headerView()->sectionViewportPosition(column));
    return view->indexAt(QPoint(x, 0));
}
