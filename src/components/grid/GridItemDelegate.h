#pragma once

#include "components/grid/GridCellDraw.h"

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class GridTreeView;

// Draws the data cells of a DataGrid: the row styles (odd and even rows counted from 1 at the top of the
// view), the selection while it is to be shown, the custom draw hook, grid lines, and the group indent of the
// first column when rows are grouped. Group lines are drawn by the view itself.
class GridItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit GridItemDelegate(GridTreeView* view);

    void setOddRowStyle(const QColor& background, const QFont& font);
    void setEvenRowStyle(const QColor& background);
    void setRowTextColor(const QColor& color);
    void setCustomDrawCell(std::function<void(GridCellDraw&)> hook);
    void setGridLinesShown(bool shown);
    bool gridLinesShown() const { return m_gridLines; }

    // The colours and font a data cell gets, hook included; what paint() uses.
    GridCellDraw cellLook(const QStyleOptionViewItem& option, const QModelIndex& index, QFont* font) const;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    GridTreeView* m_view;
    QColor m_oddBackground;
    std::optional<QFont> m_oddFont;
    QColor m_evenBackground;
    QColor m_textColor;
    std::function<void(GridCellDraw&)> m_hook;
    bool m_gridLines = false;
};
