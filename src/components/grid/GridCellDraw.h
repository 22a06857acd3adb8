#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

class GridViewModel;

// What a DataGrid's custom draw hook gets before a data cell is drawn: the cell's source row and grid column,
// whether its row shows as selected, and the colours it is about to be drawn with. The hook may change the
// two colours; the cell is then drawn with them.
class GridCellDraw
{
public:
    GridCellDraw(const GridViewModel* model, int sourceRow, int column);

    int sourceRow;
    int column;
    bool selected = false;
    QColor background;
    QColor text;

    // The raw value of any field of the cell's row (null: an invalid QVariant), found by the model's
    // header text, case-insensitive; also for fields the grid has no column for.
    QVariant rawValue(const QString& fieldName) const;

private:
    const GridViewModel* m_model;
};
