/*
 * Presents a GridTreeView to screen readers as a tree that is also a table, with cells as its
 * direct children. The factory makes one AccessibleGridView per view; this makes
 * AccessibleGridCell objects on request and keeps their ids for reuse until the model changes or
 * it is destroyed itself. Children are numbered row by row over the shown columns, with the header
 * as the first row unless it is hidden. child(), indexOfChild() and
 * GridViewAccessible::childOfIndex() must keep to that same numbering, or notices would point at
 * the wrong cell.
 */
#include "components/grid/GridViewAccessible.h"

#include "components/core/GridViewModel.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace {

// Stands in a cell's line for the header row. Being below 0 it can't clash with a model line, and
// it passes the line check in isValid() even when the model has no rows.
constexpr int headerLine = -1;

// The logical columns the header shows, left to right.
QList<int> shownColumns(const GridTreeView* view)
{
    // The position in the list is the column number a screen reader sees, the value is the model's
    // column. With the visual order 2, 0, 1 and column 0 hidden the list is 2, 1, so the reader's
    // column 1 is the model's column 1 and its column 0 is the model's column 2.
    QList<int> columns;
    const QHeaderView* header = view->header();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

int lineCount(const GridTreeView* view)
{
    return view->model() ? view->model()->rowCount() : 0;
}

// One cell, known by its line and logical column alone. It stores no index or text and asks the
// view at each call, so it shows whatever is at that place now. A reader may hold it after the
// view has shrunk or gone, which is why the methods that read the view's contents check isValid()
// first.
class AccessibleGridCell : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface
{
public:
    AccessibleGridCell(GridTreeView* view, int line, int column)
        : m_view(view)
        , m_line(line)
        , m_column(column)
    {
    }

    int line() const { return m_line; }
    int column() const { return m_column; }

    bool isValid() const override
    {
        // The column is checked against the model before the header is asked about it. A cell
        // whose line has gone, or whose column was hidden since, turns invalid and then gives
        // empty answers.
        return m_view && m_view->model() && m_column < m_view->model()->columnCount()
            && !m_view->header()->isSectionHidden(m_column) && m_line < lineCount(m_view);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override { }

    QAccessible::Role role() const override
    {
        return m_line == headerLine ? QAccessible::ColumnHeader : QAccessible::TreeItem;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const QAbstractItemModel* model = m_view->model();
        if (m_line == headerLine) {
            // The name is the caption; the description is the text the model gives for the sort
            // and filter state.
            if (t == QAccessible::Name)
                return model->headerData(m_column, Qt::Horizontal, Qt::DisplayRole).toString();
            if (t == QAccessible::Description)
                return model->headerData(m_column, Qt::Horizontal, Qt::AccessibleDescriptionRole).toString();
            return {};
        }
        if (t != QAccessible::Name)
            return {};
        // A group line shows its text across the line, from the first column shown.
        if (isGroupLine())
            return shownColumns(m_view).value(0, -1) == m_column
                ? m_view->gridModel()->groupTextAtLine(m_line)
                : QString();
        return modelIndex().data(Qt::DisplayRole).toString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        if (m_line == headerLine) {
            const auto* header = qobject_cast<GridHeaderView*>(m_view->header());
            const QRect section = header ? header->sectionRect(m_column) : QRect();
            // A null rectangle is passed on as null and not mapped, since mapping would turn it
            // into a real place on the screen.
            return section.isNull()
                ? QRect()
                : QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size());
        }
        const QRect cell = m_view->visualRect(modelIndex());
        return cell.isNull() ? QRect() : QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        if (m_line == headerLine) {
            // The chosen column: the one the header's dotted frame marks while the header has the focus.
            const auto* header = qobject_cast<GridHeaderView*>(m_view->header());
            const bool chosen = header && header->hasFocus() && header->focusSection() == m_column;
            state.focusable = true;
            state.selectable = true;
            state.focused = chosen;
            state.selected = chosen;
            state.invisible = m_view->isHeaderHidden();
            return state;
        }
        const QRect cell = m_view->visualRect(modelIndex());
        state.invisible = !m_view->isVisible();
        state.offscreen = !cell.intersects(m_view->viewport()->rect());
        state.focusable = true;
        state.selectable = m_view->selectionMode() != QAbstractItemView::NoSelection;
        state.selected = isSelected();
        // Compares child numbers, not columns, so this agrees with the focus notices. When whole
        // rows are selected both numbers are those of the line's start, and each cell of the
        // current line counts as focused. Otherwise it is the current cell alone, or the first
        // shown one if the current column is hidden.
        state.focused = m_view->hasFocus() && m_view->currentIndex().row() == m_line
            && GridViewAccessible::childOfIndex(m_view, m_view->currentIndex())
                == GridViewAccessible::childOfIndex(m_view, modelIndex());
        if (isGroupLine()) {
            state.expandable = true;
            state.expanded = m_view->gridModel()->isExpandedAtLine(m_line);
            state.collapsed = !state.expanded;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The result is a void pointer that the caller casts straight back to the interface type.
        // With several base classes their addresses differ, so the cast to the exact base must be
        // made here.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // ---- table cell ----
    bool isSelected() const override
    {
        return isValid() && m_line != headerLine && m_view->selectionModel()
            && m_view->selectionModel()->isRowSelected(m_line, QModelIndex());
    }
    // Defined below AccessibleGridView, because it needs that class's cell().
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // The place among the shown columns, not the model's column; rowIndex() on the other hand is
    // the model's line, or -1 for a header cell. indexOfChild() turns the pair into a child
    // number.
    int columnIndex() const override { return isValid() ? int(shownColumns(m_view).indexOf(m_column)) : -1; }
    int rowIndex() const override { return m_line; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return QAccessible::queryAccessibleInterface(m_view); }

    // ---- actions: a group line opens and closes ----
    QStringList actionNames() const override
    {
        return isValid() && isGroupLine() ? QStringList { toggleAction() } : QStringList();
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        // Matches GridTreeView::groupKey(), where Enter toggles a group line.
        return name == toggleAction() ? QStringList { QStringLiteral("Enter") } : QStringList();
    }
    void doAction(const QString& name) override
    {
        // Checked again here, since the line may have become a data row, or gone, after the reader
        // fetched the action names.
        if (name == toggleAction() && isValid() && isGroupLine())
            m_view->gridModel()->setExpandedAtLine(m_line, !m_view->gridModel()->isExpandedAtLine(m_line));
    }

private:
    // This and isGroupLine() use the view without a check of their own: call them only once
    // isValid() has returned true.
    QModelIndex modelIndex() const { return m_view->model()->index(m_line, m_column); }
    bool isGroupLine() const
    {
        return m_line != headerLine && m_view->gridModel() && m_view->gridModel()->isGroupLine(m_line);
    }

    // Turns null when the view is destroyed, which makes the cell invalid.
    QPointer<GridTreeView> m_view;
    int m_line;
    int m_column;
};

// The accessible object of the view itself and the maker of its cells. As a widget's child list it
// counts the header row in; as a table it counts lines only, so row 0 of the table is child row 1
// while the header is shown.
class AccessibleGridView : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit AccessibleGridView(GridTreeView* view)
        : QAccessibleWidget(view, QAccessible::Tree)
    {
    }

    // The cells are registered with Qt separately and would otherwise outlive the table that made
    // them.
    ~AccessibleGridView() override { forgetCells(); }

    GridTreeView* view() const { return static_cast<GridTreeView*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiSelectable = view()->selectionMode() == QAbstractItemView::ExtendedSelection
            || view()->selectionMode() == QAbstractItemView::MultiSelection;
        return state;
    }

    int headerRows() const { return view()->isHeaderHidden() ? 0 : 1; }

    int childCount() const override
    {
        // With 3 shown columns, 10 lines and a visible header this is (1 + 10) * 3 = 33; with
        // every column hidden it is 0.
        return (headerRows() + lineCount(view())) * int(shownColumns(view()).size());
    }

    QAccessibleInterface* child(int index) const override
    {
        const QList<int> columns = shownColumns(view());
        // The empty list has to be ruled out before the division and the remainder below.
        if (index < 0 || columns.isEmpty() || index >= childCount())
            return nullptr;
        const int row = index / int(columns.size());
        const int column = columns[index % columns.size()];
        return cell(row - headerRows() < 0 ? headerLine : row - headerRows(), column);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const auto* cellInterface = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        // Only cells of this very view are counted; a cell of another grid gets -1 and not a
        // number that would fit here by chance.
        if (!cellInterface || child->parent() != this)
            return -1;
        const QList<int> columns = shownColumns(view());
        const int place = cellInterface->columnIndex();
        const int row
            = cellInterface->rowIndex() == headerLine ? 0 : cellInterface->rowIndex() + headerRows();
        return place < 0 ? -1 : row * int(columns.size()) + place;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint global(x, y);
        QHeaderView* header = view()->header();
        // The point comes in screen coordinates and is mapped separately for the header and the
        // rows, as each has its own viewport. The header is tried first; a point in it beyond the
        // last section hits nothing.
        if (!view()->isHeaderHidden() && header->rect().contains(header->mapFromGlobal(global))) {
            const int logical = header->logicalIndexAt(header->viewport()->mapFromGlobal(global));
            return logical >= 0 && !header->isSectionHidden(logical) ? cell(headerLine, logical) : nullptr;
        }
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(global));
        return index.isValid() ? cell(index.row(), index.column()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        if (!view()->hasFocus())
            return nullptr;
        // Without a current index childOfIndex() gives -1, which child() answers with null.
        return child(GridViewAccessible::childOfIndex(view(), view()->currentIndex()));
    }

    // ---- table ----
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QString columnDescription(int column) const override
    {
        // The column asked for is a place among the shown ones; a place out of range becomes -1
        // and gives an empty text.
        const int logical = shownColumns(view()).value(column, -1);
        return logical >= 0 && view()->model()
            ? view()->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString()
            : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override { return int(shownColumns(view()).size()); }
    int rowCount() const override { return lineCount(view()); }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (!view()->selectionModel())
            return rows;
        // Goes through all lines at each call, so the cost grows with the size of the grid;
        // selectedRowCount() and selectedCells() pay it too.
        for (int line = 0; line < lineCount(view()); ++line) {
            if (view()->selectionModel()->isRowSelected(line, QModelIndex()))
                rows << line;
        }
        return rows;
    }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedColumns() const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        const QList<int> columns = shownColumns(view());
        for (const int line : selectedRows()) {
            for (const int column : columns)
                cells << cell(line, column);
        }
        return cells;
    }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        return view()->selectionModel() && view()->selectionModel()->isRowSelected(row, QModelIndex());
    }
    bool selectRow(int row) override { return changeRow(row, true); }
    bool unselectRow(int row) override { return changeRow(row, false); }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        const int logical = shownColumns(view()).value(column, -1);
        // Rows start at 0 with the first line, so header cells can't be reached here, only through
        // columnHeaderCells() or as children.
        return row >= 0 && row < lineCount(view()) && logical >= 0 ? cell(row, logical) : nullptr;
    }
    // Drops the cells made for the old lines; later requests make new ones. Pointers to cells
    // obtained earlier must not be used after this.
    void modelChange(QAccessibleTableModelChangeEvent*) override { forgetCells(); }

    QAccessibleInterface* cell(int line, int column) const
    {
        const quint64 key = (quint64(quint32(line)) << 32) | quint32(column);
        const auto found = m_cells.constFind(key);
        if (found != m_cells.cend()) {
            // An id Qt no longer knows gives null; a new cell is then made and replaces the old
            // entry.
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(*found))
                return known;
        }
        auto* made = new AccessibleGridCell(view(), line, column);
        // Registering hands the cell over to Qt, so only the id is kept here and forgetCells()
        // deletes through Qt as well.
        m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

private:
    bool changeRow(int row, bool select)
    {
        if (!view()->selectionModel() || row < 0 || row >= lineCount(view())
            || view()->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        // Works on the selection model directly, which doesn't know the view's selection mode. In
        // single selection the old row must therefore be cleared along with selecting the new one,
        // or two would stay selected. The current index doesn't move.
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
        if (!select)
            flags |= QItemSelectionModel::Deselect;
        else if (view()->selectionMode() == QAbstractItemView::SingleSelection)
            flags |= QItemSelectionModel::ClearAndSelect;
        else
            flags |= QItemSelectionModel::Select;
        view()->selectionModel()->select(view()->model()->index(row, 0), flags);
        return true;
    }

    void forgetCells()
    {
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    mutable QHash<quint64, QAccessible::Id> m_cells;
};

QList<QAccessibleInterface*> AccessibleGridCell::columnHeaderCells() const
{
    if (!isValid() || m_view->isHeaderHidden() || m_line == headerLine)
        return {};
    // The cast gives null if the view's interface is not of this class, and the cell then reports
    // no header.
    auto* table = dynamic_cast<AccessibleGridView*>(QAccessible::queryAccessibleInterface(m_view));
    return table ? QList<QAccessibleInterface*> { table->cell(headerLine, m_column) }
                 : QList<QAccessibleInterface*>();
}

QAccessibleInterface* accessibleViewFactory(const QString& className, QObject* object)
{
    // Qt asks with the class names of the object, from its own up through its base classes, so a
    // class derived from GridTreeView gets this interface too. Null leaves the object to other
    // factories.
    if (className == QLatin1String("GridTreeView") && object && object->isWidgetType())
        return new AccessibleGridView(static_cast<GridTreeView*>(object));
    return nullptr;
}

}

void GridViewAccessible::installFactory()
{
    // Each GridTreeView constructor comes through here; the static makes the installation run at
    // the first call only.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

int GridViewAccessible::childOfIndex(const GridTreeView* view, const QModelIndex& index)
{
    if (!view || !index.isValid() || index.row() >= lineCount(view))
        return -1;
    const QList<int> columns = shownColumns(view);
    if (columns.isEmpty())
        return -1;
    // A grid that selects whole rows has no current cell: its line is read from its start.
    const int place = view->rowSelect() ? 0 : std::max(0, int(columns.indexOf(index.column())));
    return (index.row() + (view->isHeaderHidden() ? 0 : 1)) * int(columns.size()) + place;
}
