#pragma once

class DataGrid;
class QFont;

// The received notes' grid keeps every column whole: each shown column as wide as its caption and its longest
// text need, in the fonts the rows are drawn in (odd rows in their own), and the grid scrolls sideways when
// together they are wider than it.
namespace ReceivedGridWidths {
void fit(DataGrid& grid, const QFont& oddRowFont);
}
