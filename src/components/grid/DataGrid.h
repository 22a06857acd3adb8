#pragma once

#include "components/core/FilterNode.h"
#include "components/core/GridColumn.h"
#include "components/core/GridExporter.h"
#include "components/core/GridViewModel.h"
#include "components/grid/GridCellDraw.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class FilterDropDown;
class GridCustomizationForm;
class GridFilterBar;
class GridGroupByBox;
class GridHeaderView;
class GridRowIndicator;
class GridTreeView;
class QMenu;

// A data grid over any item model: the model's rows as rows, its fields (horizontal header texts) as the
// columns added with addColumn(). The user sorts by clicking headers (shift adds keys), groups by dragging
// headers to the group-by box, filters through the headers' filter buttons, the custom filter dialog and the
// filter builder, moves and sizes columns, and hides them in the customisation form. Cells show the model's
// display texts and alignment; sorting, grouping and filtering use the raw values of rawValueRole()
// (nulls: invalid QVariants).
//
// All of it works by keyboard too: the tab order is group-by box (while grouped), rows, header, filter bar;
// the keys are those of GridGroupByBox, GridTreeView and GridHeaderView. Screen readers read cells and group
// lines by their texts (GridViewAccessible: the columns shown, no hidden one), header sections by caption
// with sort and filter state, and find an open pop-up of the grid among its children (DataGridAccessible).
//
// The view (filter, then group order, then sort order) is what the focused row, viewDataRowCount() and the
// export see. The focused row is reported as a source row; the owner binds it to its own current row.
//
// Texts: every built-in text is fetched through ComponentTexts::get(family, built-in text) when it is shown,
// so replacements installed later show. Families and built-in texts this grid and its dialogs use:
//   GridGroupByBox: "Drag a column header here to group by that column"
//   Grid: "<Filter is Empty>", "Customization", "Columns", "Customize...", "Group By This Field",
//         "Remove from grouping", "Clear Grouping", "Can't create the export output file", "Column header",
//         the header's keyboard help, "Clear filter", "Filter active", and the header states of
//         GridViewModel
//   GridGroupByBox: "Grouped by: %1", "ascending", "descending", "%1 of %2", the box's keyboard help
//     (not shown, as this grid neither edits, adds nor deletes rows, nor has bands: "Confirm",
//      "Delete record?", "Delete all selected records?", "Click here to add a new row", "Bands")
//   FilterList: "(All)", "(Custom...)", "(Blanks)", "(NonBlanks)"
//   FilterOperator: "equals", "does not equal", "is less than", "is less than or equal to", "is greater
//   than",
//     "is greater than or equal to", "like", "not like", "between", "not between", "in", "not in", "blank",
//     "is blank", "is not blank", "begins with", "does not begin with", "ends with", "does not end with",
//     "contains", "does not contain"
//   CustomFilter: "Custom Filter", "Show rows where:", "AND", "OR", "Use", "to represent any single
//   character",
//     "to represent any series of characters"
//   FilterControl: "AND", "OR", "NOT AND", "NOT OR", "Filter", "Add &Condition", "Add &Group", "&Remove Row",
//     "Clear &All", "press the button to add a new condition", "applies to the following conditions",
//     "<root>", "<empty>", "Invalid value", "Can't build filter from source", "OK", "Cancel",
//     "untitled.flt", "flt"
//   FilterBuilder: "Filter builder", "Open an existing filter", "Save the active filter to file",
//     "&Save As...", "&Open...", "&Apply", "Filters (*.flt)|*.flt"
class DataGrid : public QWidget
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;
    // The role whose data is a cell's raw value; Qt::UserRole + 1 unless set.
    void setRawValueRole(int role);
    int rawValueRole() const;

    GridColumn& addColumn(const QString& caption, const QString& fieldName, int designWidth);
    int columnCount() const;
    GridColumn& column(int column);
    int columnOfField(const QString& fieldName) const;
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    // Grid columns as the header shows them, left to right, hidden ones left out.
    QList<int> visibleColumns() const;
    // Moves a column to a place among all columns (visual index), as a header drag does.
    void moveColumn(int column, int visualIndex);

    // View options; the defaults are those of the notes result.
    void setGridLinesShown(bool shown); // default false
    void setRowIndicatorShown(bool shown); // default false
    void setRowSelect(bool rowSelect); // default true: whole-row selection, no focused cell
    // Default false: one row at a time. True: several rows, with Shift and Ctrl by mouse and keyboard (Shift
    // and the arrows, Ctrl+Space), Ctrl+A for all.
    void setMultiSelect(bool multi);
    void setFocusRectDrawn(bool drawn); // default true
    void setSelectionHiddenWithoutFocus(bool hidden); // default true
    void setHeaderShown(bool shown); // default true
    void setGroupByBoxShown(bool shown); // default true
    // The filter bar shows while there is a filter; always shown, it reads "<Filter is Empty>" when there is
    // none.
    void setFilterBarAlwaysShown(bool always); // default false
    // Default false: the visible columns share the grid's width in the proportions of their design widths
    // (and of the user's sizing), so nothing ever scrolls sideways. True: every column keeps its own width
    // (its design width until sized), and the rows scroll sideways with their header when they are wider
    // than the view; the scroll bar shows only then. The group-by box and the filter bar keep the grid's
    // width.
    void setScrollsSideways(bool sideways);
    bool scrollsSideways() const;

    // Rows 1, 3, 5... from the top of the view get the odd style, rows 2, 4, 6... the even one.
    void setOddRowStyle(const QColor& background, const QFont& font);
    void setEvenRowStyle(const QColor& background);
    void setRowTextColor(const QColor& color);
    // Called before each data cell is drawn; the cell is drawn with the colours the hook leaves.
    void setCustomDrawCell(std::function<void(GridCellDraw&)> hook);
    // Shown on a right click in the rows (the row under the mouse becomes focused first).
    void setPopupMenu(QMenu* menu);
    QMenu* popupMenu() const;

    // -1 when no data row is focused (no rows, or a group row is).
    int focusedSourceRow() const;
    // Focuses the row showing the source row, opening its groups; a row the filter hides leaves no row
    // focused.
    void setFocusedSourceRow(int sourceRow);
    // While false (the owner's bound controls are suspended) the grid follows neither focus requests nor
    // model changes, repaints nothing because of them and reports no focus change; switched back on, it
    // catches up with the model and focuses the row last asked for (or the one it had).
    void setFollowsSource(bool follows);
    bool followsSource() const;

    // Sorting: a click makes the column the only key (again: turns its order around), shift adds it as
    // the next key (or turns the order of an existing key around), control removes it.
    void sortByColumn(int column, Qt::SortOrder order, bool addKey = false);
    void headerClicked(int column, Qt::KeyboardModifiers modifiers);
    void clearSorting();
    QList<GridSortKey> sortKeys() const;

    // Grouping: position -1 appends the column as the innermost group.
    void groupByColumn(int column, int position = -1);
    void ungroupColumn(int column);
    void clearGrouping();
    void setGroupOrder(int column, Qt::SortOrder order);
    QList<int> groupColumns() const;
    void expandAll();
    void collapseAll();

    // Filtering.
    void setFilter(const FilterNode& filter);
    FilterNode filter() const;
    void clearFilter();
    void setFilterEnabled(bool enabled);
    bool filterEnabled() const;
    // The filter in words, as the filter bar shows it.
    QString filterText() const;
    // Replaces the column's part of the filter (the top-level conditions on its field alone) by `node`;
    // an empty node removes it.
    void setColumnFilter(int column, const FilterNode& node);
    FilterNode columnFilter(int column) const;
    // The list closes and deletes itself once an entry is chosen or it loses the mouse.
    FilterDropDown* showColumnFilterList(int column);
    void showCustomFilterDialog(int column);
    void showFilterBuilder();
    void showCustomization();
    // Gives the header the keyboard focus, on the column given (else on the one it had); nothing while the
    // header is hidden.
    void focusHeader(int column = -1);

    // The source rows of the selected data lines, in view order (group lines hold none).
    QList<int> selectedSourceRows() const;
    // How many data rows are selected: what an action on the selected rows acts on.
    int selectedRowCount() const;
    // Every data row of the view, in view order, as if all groups were expanded.
    int viewDataRowCount() const;
    int sourceRowAtViewDataRow(int dataRow) const;

    // Writes the view (all groups expanded, which they stay) to the file, whose extension becomes the
    // format's: the captions of the visible columns, then every group line (its text as the grid shows it)
    // and every data row, in view order. Throws Failure with the text "Can't create the export output file"
    // (family Grid) when the file cannot be written; a file under the final name is then left as it was.
    void exportToFile(const QString& fileName, GridExportFormat format);

    GridTreeView* view() const { return m_view; }
    GridHeaderView* headerView() const { return m_header; }
    GridGroupByBox* groupByBox() const { return m_groupBox; }
    GridFilterBar* filterBar() const { return m_filterBar; }
    GridViewModel* viewModel() const { return m_model; }

signals:
    void doubleClicked();
    void focusedSourceRowChanged(int sourceRow);
    // Columns were added, hidden, shown or moved.
    void columnsChanged();
    // Rows were selected or deselected (the count may stay: read selectedRowCount()).
    void selectedRowsChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void linesReset(GridViewModel::ResetReason reason);
    void currentLineChanged();
    void focusLine(int line);
    void reportFocus();
    void applyColumnWidths();
    void applyOwnWidths(const QList<int>& columns);
    void restoreHiddenColumns();
    void sectionResized(int logicalIndex, int oldSize, int newSize);
    void headerContextMenu(int column, const QPoint& globalPos);
    void columnDroppedOnHeader(int column, int visualIndex, bool fromGroupBox);
    void filterChanged();
    void updateFilterBar();
    void setFilterAndEnabled(const FilterNode& filter, bool enabled);

    GridViewModel* m_model;
    GridGroupByBox* m_groupBox;
    GridTreeView* m_view;
    GridHeaderView* m_header;
    GridFilterBar* m_filterBar;
    GridRowIndicator* m_indicator;
    QPointer<QMenu> m_popupMenu;
    QPointer<GridCustomizationForm> m_customization;
    std::vector<double> m_weights; // per grid column, the share of the width
    // Per grid column, hidden by the program or the user; the header forgets it whenever the rows are
    // replaced.
    std::vector<bool> m_hidden;
    bool m_applyingWidths = false;
    bool m_follows = true;
    int m_focusedSourceRow = -1;
    int m_pendingFocus = -1;
    bool m_hasPendingFocus = false;
    bool m_restoringFocus = false;
    bool m_resuming = false;
    bool m_resumeReplaced = false;
    bool m_groupByBoxShown = true;
    bool m_filterBarAlways = false;
    bool m_scrollsSideways = false;
};
