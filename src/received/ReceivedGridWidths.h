#pragma once

#include <QFont>
#include <QModelIndex>
#include <QObject>

class DataGrid;

// The received notes' grid keeps every text it shows whole: each shown column as wide as its caption and the
// longest text of the lines in view need, in the fonts the rows are drawn in (odd rows in their own), and the
// grid scrolls sideways when together they are wider than it. Only the lines in view are measured, before
// each painting of the grid: a search of 100,000 notes would otherwise measure 800,000 texts nobody sees. A
// column widens as scrolling, sorting or filtering bring longer texts into view and never narrows under the
// user's eyes; a new list starts again from the captions.
class ReceivedGridWidths : public QObject
{
public:
    ReceivedGridWidths(DataGrid& grid, const QFont& oddRowFont);

    void restart(); // a new list: the captions' widths, then the lines in view

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void widenForLinesInView();
    QModelIndex firstLineInView() const;

    DataGrid& m_grid;
    QFont m_oddRowFont;
};
