#pragma once

class GridTreeView;
class QModelIndex;

// What screen readers see of a DataGrid's rows: a tree table whose columns are the visible columns in the
// order the header shows them (a hidden column is not there at all). Its children are the column header
// cells, then each line's cells, row by row. A header cell is focused and selected while the header has the
// keyboard focus on its column (the dotted frame); a group line's cell is expandable, expanded or collapsed,
// and its toggle action opens or closes the group; a data cell reads the text shown.
namespace GridViewAccessible {

// Makes Qt use these interfaces for every GridTreeView; the view calls it before it is first asked for.
void installFactory();
// The child index of the cell that stands for `index`: on its line, at its column, or at the first column
// shown when that one is hidden or the grid selects whole rows; -1 for none.
int childOfIndex(const GridTreeView* view, const QModelIndex& index);

}
