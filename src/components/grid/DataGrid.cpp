/*
 * Joins a view model, tree view, header, group-by box, filter bar and row indicator into one grid
 * widget. Requests to sort, group or filter become a new key list or filter tree for the view
 * model, whose linesReset signal leads back here to find the focused row again and refresh the
 * bars. The focus is remembered as a source row rather than a line, since lines move with each
 * arrangement. Column weights and hidden flags are kept here by logical column, and widths are
 * worked out from the weights. Flags mark changes the grid makes itself, so they are not taken for
 * the user's.
 */
#include "components/grid/DataGrid.h"

#include "components/core/ComponentTexts.h"
#include "components/grid/DataGridAccessible.h"
#include "components/grid/FilterBuilderDialog.h"
#include "components/grid/FilterCustomDialog.h"
#include "components/grid/FilterDropDown.h"
#include "components/grid/FilterTexts.h"
#include "components/grid/GridCustomizationForm.h"
#include "components/grid/GridFilterBar.h"
#include "components/grid/GridGroupByBox.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridItemDelegate.h"
#include "components/grid/GridRowIndicator.h"
#include "components/grid/GridTreeView.h"

#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

#include <numeric>

namespace {
// In pixels. It limits the column being sized and is reserved for each column that shares the
// rest; applyColumnWidths itself guarantees only one pixel.
constexpr int minimumColumnWidth = 20;

QString gridText(const char* builtIn)
{
    return ComponentTexts::get(QStringLiteral("Grid"), QString::fromLatin1(builtIn));
}

Qt::SortOrder opposite(Qt::SortOrder order)
{
    return order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

// The index is also the key's rank, or -1 when the column is no key. With keys on columns 3 and 7,
// column 7 gives 1.
int placeOf(const QList<GridSortKey>& keys, int column)
{
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i].column == column)
            return i;
    }
    return -1;
}
}

// Members are initialised in the order the class declares them, whatever the order written here.
// The group box is handed m_model, and the header and the indicator are handed m_view, so those
// two must be declared ahead of their users.
DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent)
    , m_model(new GridViewModel(this))
    , m_groupBox(new GridGroupByBox(m_model, this, this))
    , m_view(new GridTreeView(this))
    , m_header(new GridHeaderView(this, m_view))
    , m_filterBar(new GridFilterBar(this))
    , m_indicator(new GridRowIndicator(m_view, this))
{
    m_groupBox->setObjectName(QStringLiteral("groupByBox"));
    m_view->setObjectName(QStringLiteral("gridView"));
    m_header->setObjectName(QStringLiteral("gridHeader"));
    m_filterBar->setObjectName(QStringLiteral("filterBar"));
    m_view->setHeader(m_header);
    m_view->setGridModel(m_model);
    m_filterBar->hide();
    m_indicator->hide();
    setFocusProxy(m_view);
    DataGridAccessible::installFactory();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupBox);
    auto* rows = new QHBoxLayout;
    rows->setSpacing(0);
    rows->addWidget(m_indicator);
    rows->addWidget(m_view, 1);
    layout->addLayout(rows, 1);
    layout->addWidget(m_filterBar);

    connect(m_model, &GridViewModel::linesReset, this, &DataGrid::linesReset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::restoreHiddenColumns);
    // This ties to the selection model the view holds now. A view gets a new one when another
    // model is set on it, so the view must keep m_model for good; DataGrid::setModel changes only
    // the source behind it.
    connect(
        m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::currentLineChanged);
    connect(m_view, &GridTreeView::dataDoubleClicked, this, &DataGrid::doubleClicked);
    // The menu is looked up at each request, so one set or replaced later is used; with none set,
    // nothing opens.
    connect(m_view, &GridTreeView::contextMenuRequested, this, [this](const QPoint& globalPos) {
        if (m_popupMenu)
            m_popupMenu->popup(globalPos);
    });
    connect(m_view, &GridTreeView::viewportResized, this, &DataGrid::applyColumnWidths);
    connect(m_header, &QHeaderView::sectionResized, this, &DataGrid::sectionResized);
    connect(m_header, &GridHeaderView::sortRequested, this, &DataGrid::headerClicked);
    connect(m_header, &GridHeaderView::filterButtonClicked, this,
        [this](int column) { showColumnFilterList(column); });
    connect(m_header, &GridHeaderView::columnDropped, this, &DataGrid::columnDroppedOnHeader);
    connect(m_header, &GridHeaderView::contextMenuRequested, this, &DataGrid::headerContextMenu);
    connect(m_header, &GridHeaderView::moveRequested, this, &DataGrid::moveColumn);
    connect(
        m_header, &GridHeaderView::leaveRequested, this, [this] { m_view->setFocus(Qt::OtherFocusReason); });
    connect(m_view, &GridTreeView::headerFocusRequested, this, [this] { focusHeader(); });
    connect(m_groupBox, &GridGroupByBox::leaveRequested, this,
        [this] { m_view->setFocus(Qt::OtherFocusReason); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &DataGrid::selectedRowsChanged);
    connect(m_groupBox, &GridGroupByBox::columnDropped, this,
        [this](int column, int position) { groupByColumn(column, position); });
    connect(m_groupBox, &GridGroupByBox::groupClicked, this, [this](int column) {
        // The click may name a column that is no longer grouped; -1 must not reach the key list as
        // an index.
        const int place = placeOf(m_model->groupKeys(), column);
        if (place >= 0)
            setGroupOrder(column, opposite(m_model->groupKeys()[place].order));
    });
    connect(m_groupBox, &GridGroupByBox::groupDraggedOut, this, &DataGrid::ungroupColumn);
    connect(m_filterBar, &GridFilterBar::clearClicked, this, &DataGrid::clearFilter);
    connect(m_filterBar, &GridFilterBar::enabledToggled, this, &DataGrid::setFilterEnabled);
    connect(m_filterBar, &GridFilterBar::builderClicked, this, &DataGrid::showFilterBuilder);
}

DataGrid::~DataGrid() = default;

void DataGrid::setModel(QAbstractItemModel* model)
{
    m_model->setSourceModel(model);
}
QAbstractItemModel* DataGrid::model() const
{
    return m_model->sourceModel();
}
void DataGrid::setRawValueRole(int role)
{
    m_model->setRawValueRole(role);
}
int DataGrid::rawValueRole() const
{
    return m_model->rawValueRole();
}

// One weight and one hidden flag are appended per column, so that position i in both lists stays
// column i. The design width is the first weight. If the model's own change signals reach
// visibleColumns or restoreHiddenColumns before the flag is appended, their bounds checks skip the
// new column.
GridColumn& DataGrid::addColumn(const QString& caption, const QString& fieldName, int designWidth)
{
    GridColumn& column = m_model->addColumn(caption, fieldName, designWidth);
    m_weights.push_back(column.designWidth());
    m_hidden.push_back(false);
    applyColumnWidths();
    emit columnsChanged();
    return column;
}

int DataGrid::columnCount() const
{
    return m_model->gridColumnCount();
}
GridColumn& DataGrid::column(int column)
{
    return m_model->gridColumn(column);
}
int DataGrid::columnOfField(const QString& fieldName) const
{
    return m_model->columnOfField(fieldName);
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    // The range test is needed beside isColumnVisible: that answers false for an unknown column,
    // so showing column -1 would pass as a real change and index m_hidden out of range.
    if (column < 0 || column >= columnCount() || isColumnVisible(column) == visible)
        return;
    m_hidden[size_t(column)] = !visible;
    // The header gives a section shown again the size it last had (next to none for one hidden before the
    // grid was laid out); that is not the user sizing it: the column takes back its own share.
    m_applyingWidths = true;
    m_header->setSectionHidden(column, !visible);
    // Must be cleared before the next call, because applyColumnWidths returns at once while the
    // flag is set.
    m_applyingWidths = false;
    applyColumnWidths();
    emit columnsChanged();
}

bool DataGrid::isColumnVisible(int column) const
{
    return column >= 0 && column < columnCount() && !m_hidden[size_t(column)];
}

// Logical column numbers from left to right as shown. If the header's order is 2, 0, 1 and column
// 0 is hidden, the result is 2, 1. Widths, keyboard focus and export all rely on this order.
QList<int> DataGrid::visibleColumns() const
{
    QList<int> columns;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (logical >= 0 && logical < int(m_hidden.size()) && !m_hidden[size_t(logical)])
            columns << logical;
    }
    return columns;
}

// The target position counts hidden sections too, and one beyond either end is brought to that
// end.
void DataGrid::moveColumn(int column, int visualIndex)
{
    if (column < 0 || column >= columnCount())
        return;
    const int from = m_header->visualIndex(column);
    const int to = std::clamp(visualIndex, 0, m_header->count() - 1);
    if (from == to)
        return;
    m_header->moveSection(from, to);
    // Widths are rounded cumulatively from left to right, so a new order can shift a column by a
    // pixel.
    applyColumnWidths();
    emit columnsChanged();
}

void DataGrid::setGridLinesShown(bool shown)
{
    m_view->gridDelegate()->setGridLinesShown(shown);
    m_view->viewport()->update();
}

void DataGrid::setRowIndicatorShown(bool shown)
{
    m_indicator->setVisible(shown);
}
void DataGrid::setRowSelect(bool rowSelect)
{
    m_view->setRowSelect(rowSelect);
}
void DataGrid::setMultiSelect(bool multi)
{
    m_view->setSelectionMode(
        multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

int DataGrid::selectedRowCount() const
{
    return int(selectedSourceRows().size());
}

// Rows come in the order the view shows them, with group lines left out. isRowSelected asks for
// the whole row, so a row with only some of its cells selected is not listed. Every line is
// visited, and selectedRowCount pays the same price.
QList<int> DataGrid::selectedSourceRows() const
{
    QList<int> rows;
    for (int line = 0; line < m_model->rowCount(); ++line) {
        if (!m_model->isGroupLine(line) && m_view->selectionModel()->isRowSelected(line, QModelIndex()))
            rows << m_model->sourceRowAtLine(line);
    }
    return rows;
}

void DataGrid::setFocusRectDrawn(bool drawn)
{
    m_view->setFocusRectDrawn(drawn);
}
void DataGrid::setSelectionHiddenWithoutFocus(bool hidden)
{
    m_view->setSelectionHiddenWithoutFocus(hidden);
}
void DataGrid::setHeaderShown(bool shown)
{
    m_view->setHeaderHidden(!shown);
}

void DataGrid::setGroupByBoxShown(bool shown)
{
    // Kept apart from the widget's own visibility because showEvent applies it again each time the
    // grid is shown.
    m_groupByBoxShown = shown;
    m_groupBox->setVisible(shown);
}

void DataGrid::setFilterBarAlwaysShown(bool always)
{
    m_filterBarAlways = always;
    updateFilterBar();
}

void DataGrid::setOddRowStyle(const QColor& background, const QFont& font)
{
    m_view->gridDelegate()->setOddRowStyle(background, font);
    // The rows take the height of the larger of the two fonts; uniform heights are measured once per layout.
    m_view->doItemsLayout();
    m_view->viewport()->update();
}

void DataGrid::setEvenRowStyle(const QColor& background)
{
    m_view->gridDelegate()->setEvenRowStyle(background);
    m_view->viewport()->update();
}

void DataGrid::setRowTextColor(const QColor& color)
{
    m_view->gridDelegate()->setRowTextColor(color);
    m_view->viewport()->update();
}

void DataGrid::setCustomDrawCell(std::function<void(GridCellDraw&)> hook)
{
    m_view->gridDelegate()->setCustomDrawCell(std::move(hook));
    m_view->viewport()->update();
}

void DataGrid::setPopupMenu(QMenu* menu)
{
    m_popupMenu = menu;
}

QMenu* DataGrid::popupMenu() const
{
    return m_popupMenu;
}

// ---- focused row ----

int DataGrid::focusedSourceRow() const
{
    return m_focusedSourceRow;
}

// A line outside the view clears both the selection and the current index. Otherwise moving the
// current index runs currentLineChanged during the call, so callers that want no report yet must
// set m_restoringFocus first.
void DataGrid::focusLine(int line)
{
    if (line < 0 || line >= m_model->rowCount()) {
        m_view->selectionModel()->clear();
        return;
    }
    const QList<int> columns = visibleColumns();
    // The first visible column is used so that the current cell is one the user can see; column 0
    // stands in when all are hidden.
    const QModelIndex index = m_model->index(line, columns.isEmpty() ? 0 : columns.first());
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
}

// The new row is stored before the signal goes out, so a slot asking focusedSourceRow() gets the
// same answer as its argument. Nothing is stored while the grid does not follow its source, which
// keeps the last reported row available for catching up in setFollowsSource.
void DataGrid::reportFocus()
{
    if (!m_follows)
        return;
    const int row = m_model->sourceRowAtLine(m_view->currentIndex().row());
    if (row == m_focusedSourceRow)
        return;
    m_focusedSourceRow = row;
    emit focusedSourceRowChanged(row);
}

// Moves made while the focus is being restored are passing ones; the code that restores it reports
// the outcome when it is done.
void DataGrid::currentLineChanged()
{
    if (!m_restoringFocus)
        reportFocus();
}

void DataGrid::setFocusedSourceRow(int sourceRow)
{
    if (!m_follows) {
        m_pendingFocus = sourceRow;
        // A flag of its own is needed because -1 is a valid request, meaning no focused row. A
        // later request before resuming replaces an earlier one.
        m_hasPendingFocus = true;
        return;
    }
    focusLine(sourceRow >= 0 ? m_model->lineOfSourceRow(sourceRow, true) : -1);
    // Usually the move has already been reported through currentChanged. This covers the case
    // where the current line stays the same but stands for another source row, and does nothing
    // when the row is unchanged.
    reportFocus();
}

void DataGrid::setFollowsSource(bool follows)
{
    if (follows == m_follows)
        return;
    m_follows = follows;
    // Lifting the suspension can rebuild the lines inside the setSuspended call and so run
    // linesReset. With this flag set, linesReset leaves the reporting to the end of this method
    // and only notes whether the rows were replaced, so the flags must be set before that call.
    m_resuming = follows;
    m_resumeReplaced = false;
    m_model->setSuspended(!follows);
    m_resuming = false;
    if (!follows)
        return;
    // Catch up as bound controls do when switched back on: the row asked for last, else the row we had
    // (unless the model's rows were replaced meanwhile: then the first line, which the rebuild focused).
    m_restoringFocus = true;
    // A pending request wins even after a replacement and is read as a row of the rows present
    // now. With row 12 focused and row 40 asked for while suspended, row 40 is looked up; without
    // that request, row 12 is looked up again, unless the rows were replaced.
    if (m_hasPendingFocus)
        focusLine(m_pendingFocus >= 0 ? m_model->lineOfSourceRow(m_pendingFocus, true) : -1);
    else if (!m_resumeReplaced)
        focusLine(m_focusedSourceRow >= 0 ? m_model->lineOfSourceRow(m_focusedSourceRow, true) : -1);
    m_hasPendingFocus = false;
    m_restoringFocus = false;
    reportFocus();
}

bool DataGrid::followsSource() const
{
    return m_follows;
}

void DataGrid::linesReset(GridViewModel::ResetReason reason)
{
    // A new arrangement keeps the focused row, opening its groups; after all groups were closed the focus
    // goes to the group holding it. A row the filter hides gives way to the first line, and so does
    // everything when the model's rows are other rows now.
    m_restoringFocus = true;
    int line = -1;
    if (m_focusedSourceRow >= 0) {
        switch (reason) {
        case GridViewModel::ResetReason::SourceReplaced:
            break;
        case GridViewModel::ResetReason::Rearranged:
            line = m_model->lineOfSourceRow(m_focusedSourceRow, true);
            break;
        case GridViewModel::ResetReason::ExpansionChanged:
            // Looking the row up as for a rearrangement would open its groups again and undo the
            // collapse that caused this reset.
            line = m_model->lineShowingSourceRow(m_focusedSourceRow);
            break;
        }
    }
    // This also applies when no row was focused before, so a reset that leaves lines tries to
    // focus one. With no lines at all, -1 goes on and focusLine clears the selection.
    if (line < 0 && m_model->rowCount() > 0)
        line = 0;
    focusLine(line);
    m_restoringFocus = false;
    // Several resets can arrive during one resume; a replacement once seen must not be forgotten
    // when a reset of another kind follows.
    if (m_resuming)
        m_resumeReplaced = m_resumeReplaced || reason == GridViewModel::ResetReason::SourceReplaced;
    else
        reportFocus();
    m_header->viewport()->update();
    m_groupBox->refresh();
    updateFilterBar();
}

// ---- sorting and grouping ----

void DataGrid::sortByColumn(int column, Qt::SortOrder order, bool addKey)
{
    if (column < 0 || column >= columnCount())
        return;
    // Without addKey the list starts empty and the column becomes the only key. With it, a column
    // that is already a key keeps its rank and changes only its order, while a new one ranks last.
    QList<GridSortKey> keys = addKey ? m_model->sortKeys() : QList<GridSortKey>();
    const int place = placeOf(keys, column);
    if (place >= 0)
        keys[place].order = order;
    else
        keys << GridSortKey { column, order };
    m_model->setSortKeys(keys);
}

// A grouped column just reverses its group order, whatever keys are held. Otherwise, with keys A
// ascending and B descending, a plain click on B leaves B ascending alone, Shift keeps A first and
// turns B ascending, and Ctrl removes B. Ctrl is tested first, so it wins when both are held.
void DataGrid::headerClicked(int column, Qt::KeyboardModifiers modifiers)
{
    if (column < 0 || column >= columnCount())
        return;
    const int grouped = placeOf(m_model->groupKeys(), column);
    if (grouped >= 0) {
        setGroupOrder(column, opposite(m_model->groupKeys()[grouped].order));
        return;
    }
    QList<GridSortKey> keys = m_model->sortKeys();
    const int place = placeOf(keys, column);
    if (modifiers & Qt::ControlModifier) {
        if (place < 0)
            return;
        keys.removeAt(place);
    } else if (modifiers & Qt::ShiftModifier) {
        if (place >= 0)
            keys[place].order = opposite(keys[place].order);
        else
            keys << GridSortKey { column, Qt::AscendingOrder };
    } else {
        const Qt::SortOrder order = place >= 0 ? opposite(keys[place].order) : Qt::AscendingOrder;
        keys = { GridSortKey { column, order } };
    }
    m_model->setSortKeys(keys);
}

void DataGrid::clearSorting()
{
    m_model->setSortKeys({});
}
QList<GridSortKey> DataGrid::sortKeys() const
{
    return m_model->sortKeys();
}

void DataGrid::groupByColumn(int column, int position)
{
    if (column < 0 || column >= columnCount())
        return;
    QList<GridSortKey> keys = m_model->groupKeys();
    const int place = placeOf(keys, column);
    // A column keeps the order it was sorted or grouped in.
    Qt::SortOrder order = Qt::AscendingOrder;
    if (place >= 0) {
        order = keys[place].order;
        keys.removeAt(place);
        // The position counts the groups as they stood before the removal. With groups A, B, C,
        // moving A to position 2 first leaves B, C; the position drops to 1 and the result is B,
        // A, C.
        if (position > place)
            --position;
    } else if (const int sorted = placeOf(m_model->sortKeys(), column); sorted >= 0) {
        order = m_model->sortKeys()[sorted].order;
    }
    // A negative position, or one past the end, makes the column the last group.
    if (position < 0 || position > keys.size())
        position = int(keys.size());
    keys.insert(position, GridSortKey { column, order });
    m_model->setGroupKeys(keys);
}

void DataGrid::ungroupColumn(int column)
{
    QList<GridSortKey> keys = m_model->groupKeys();
    const int place = placeOf(keys, column);
    if (place < 0)
        return;
    keys.removeAt(place);
    m_model->setGroupKeys(keys);
}

void DataGrid::clearGrouping()
{
    if (!m_model->groupKeys().isEmpty())
        m_model->setGroupKeys({});
}

void DataGrid::setGroupOrder(int column, Qt::SortOrder order)
{
    QList<GridSortKey> keys = m_model->groupKeys();
    const int place = placeOf(keys, column);
    if (place < 0 || keys[place].order == order)
        return;
    keys[place].order = order;
    m_model->setGroupKeys(keys);
}

QList<int> DataGrid::groupColumns() const
{
    QList<int> columns;
    for (const GridSortKey& key : m_model->groupKeys())
        columns << key.column;
    return columns;
}

void DataGrid::expandAll()
{
    m_model->expandAll();
}
void DataGrid::collapseAll()
{
    m_model->collapseAll();
}

int DataGrid::viewDataRowCount() const
{
    return m_model->viewDataRowCount();
}
int DataGrid::sourceRowAtViewDataRow(int dataRow) const
{
    return m_model->sourceRowAtViewDataRow(dataRow);
}

// ---- filtering ----

void DataGrid::setFilterAndEnabled(const FilterNode& filter, bool enabled)
{
    // The root is always a group, so a column's part can be found among its children.
    FilterNode root = filter.isGroup() ? filter : FilterNode::group(FilterGroupOperator::And, { filter });
    m_model->setFilter(root, enabled);
    // Called here as well as from linesReset, so the bar shows the new text and state whether or
    // not the model's lines were reset.
    updateFilterBar();
}

// Setting a filter also switches filtering on again if it was off, and clearFilter does the same.
// Only setFilterEnabled keeps the conditions and changes the switch alone.
void DataGrid::setFilter(const FilterNode& filter)
{
    setFilterAndEnabled(filter, true);
}
FilterNode DataGrid::filter() const
{
    return m_model->filter();
}
void DataGrid::clearFilter()
{
    setFilterAndEnabled(FilterNode(), true);
}

void DataGrid::setFilterEnabled(bool enabled)
{
    if (enabled != m_model->filterEnabled())
        setFilterAndEnabled(m_model->filter(), enabled);
}

bool DataGrid::filterEnabled() const
{
    return m_model->filterEnabled();
}

QString DataGrid::filterText() const
{
    return m_model->filter().toText([this](const QString& field) { return m_model->captionOfField(field); });
}

void DataGrid::updateFilterBar()
{
    // Being switched off does not hide the bar while there are conditions, so the user still has a
    // place to switch them on again.
    m_filterBar->setVisible(m_filterBarAlways || !m_model->filter().isEmpty());
    m_filterBar->showFilter(filterText(), m_model->filterEnabled());
    m_header->viewport()->update();
}

// Replaces what the filter says about this column alone and leaves the rest in place. The work is
// done on a copy, which reaches the model only through setFilterAndEnabled.
void DataGrid::setColumnFilter(int column, const FilterNode& node)
{
    if (column < 0 || column >= columnCount())
        return;
    const QString field = m_model->gridColumn(column).fieldName();
    FilterNode root = m_model->filter();
    // Column filters are joined by AND at the top; a root of another kind becomes one part of such a group.
    if (root.groupOperator() != FilterGroupOperator::And && !root.isEmpty())
        root = FilterNode::group(FilterGroupOperator::And, { root });
    std::vector<FilterNode>& children = root.children();
    // A part that mixes this column with others stays. For column A, "(A = 1 or B = 2) and A > 3"
    // given "A = 5" becomes "(A = 1 or B = 2) and A = 5".
    children.erase(std::remove_if(children.begin(), children.end(),
                       [&](const FilterNode& child) { return child.onlyConcerns(field) || child.isEmpty(); }),
        children.end());
    // An empty node adds nothing, so passing one removes the column's filter; the list's All entry
    // works this way.
    if (!node.isEmpty())
        children.push_back(node);
    setFilterAndEnabled(root, true);
}

// The reading side of setColumnFilter. Only the parts of a top-level AND group hold independently
// of each other, so under any other operator no part can be given as the column's own and the
// result is empty. One part is returned as it is; several come joined in a new AND group, which is
// empty when there are none.
FilterNode DataGrid::columnFilter(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    const QString field = m_model->gridColumn(column).fieldName();
    const FilterNode& root = m_model->filter();
    if (root.groupOperator() != FilterGroupOperator::And)
        return {};
    std::vector<FilterNode> parts;
    for (const FilterNode& child : root.children()) {
        if (child.onlyConcerns(field))
            parts.push_back(child);
    }
    if (parts.size() == 1)
        return parts.front();
    return FilterNode::group(FilterGroupOperator::And, parts);
}

FilterDropDown* DataGrid::showColumnFilterList(int column)
{
    if (column < 0 || column >= columnCount())
        return nullptr;
    auto* dropDown = new FilterDropDown(this);
    dropDown->setValues(m_model->distinctValues(column));
    dropDown->list()->setAccessibleName(
        FilterTexts::control("Filter") + QStringLiteral(": ") + m_model->gridColumn(column).caption());
    dropDown->setAccessibleName(dropDown->list()->accessibleName());
    // The choice is made after this method has returned, so the column number is captured by value
    // and the field name is read only when an entry is chosen.
    connect(dropDown, &FilterDropDown::chosen, this,
        [this, column](FilterDropDown::Entry entry, const QVariant& raw, const QString& text) {
            const QString field = m_model->gridColumn(column).fieldName();
            switch (entry) {
            case FilterDropDown::Entry::All:
                setColumnFilter(column, FilterNode());
                break;
            case FilterDropDown::Entry::Custom:
                // The list closes first; the dialog opens once it is gone.
                QMetaObject::invokeMethod(
                    this, [this, column] { showCustomFilterDialog(column); }, Qt::QueuedConnection);
                break;
            case FilterDropDown::Entry::Blanks:
                setColumnFilter(column, FilterNode::condition(field, FilterOperator::IsBlank));
                break;
            case FilterDropDown::Entry::NonBlanks:
                setColumnFilter(column, FilterNode::condition(field, FilterOperator::IsNotBlank));
                break;
            case FilterDropDown::Entry::Value:
                setColumnFilter(
                    column, FilterNode::condition(field, FilterOperator::Equal, { raw }, { text }));
                break;
            }
        });
    const QRect button = m_header->filterButtonRect(column);
    const QRect section = m_header->sectionRect(column);
    // The list lines up with the left edge of the column and opens just under the filter button,
    // or under the section when there is no button. It is as wide as the column but at least 180
    // pixels: a column of 90 gives 180, one of 240 gives 240.
    const QPoint anchor
        = button.isNull() ? section.bottomLeft() : QPoint(section.left(), button.bottom() + 3);
    dropDown->popupAt(m_header->viewport()->mapToGlobal(anchor), std::max(section.width(), 180));
    return dropDown;
}

void DataGrid::showCustomFilterDialog(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    const GridColumn& gridColumn = m_model->gridColumn(column);
    FilterCustomDialog dialog(gridColumn.caption(), gridColumn.fieldName(), m_model->columnType(column),
        m_model->distinctValues(column), this);
    // When the filter's root is not an AND group the dialog starts blank. Accepting it then joins
    // the new condition to the existing filter by AND, or replaces that filter when it concerns
    // this column only.
    dialog.setFilter(columnFilter(column));
    if (dialog.exec() == QDialog::Accepted)
        setColumnFilter(column, dialog.filter());
}

void DataGrid::showFilterBuilder()
{
    // Hidden columns are offered too, so rows can be filtered by a field that is not on screen.
    QList<FilterBuilderDialog::Field> fields;
    for (int column = 0; column < columnCount(); ++column) {
        const GridColumn& gridColumn = m_model->gridColumn(column);
        fields << FilterBuilderDialog::Field { gridColumn.fieldName(), gridColumn.caption(),
            m_model->columnType(column) };
    }
    FilterBuilderDialog dialog(fields, this);
    dialog.setFilter(m_model->filter());
    // The grid takes the filter from this signal, not from the dialog's result, which is why the
    // return value of exec() is not looked at.
    connect(&dialog, &FilterBuilderDialog::applied, this, &DataGrid::setFilter);
    dialog.exec();
}

void DataGrid::showCustomization()
{
    // The form is created on first use and kept; it is refreshed at each opening because columns
    // may have changed since the last one.
    if (!m_customization)
        m_customization = new GridCustomizationForm(this);
    m_customization->refresh();
    m_customization->show();
    m_customization->raise();
    // Opened from the keyboard too: the list of columns takes the keys at once.
    m_customization->activateWindow();
    m_customization->columnList()->setFocus(Qt::OtherFocusReason);
}

void DataGrid::focusHeader(int column)
{
    if (m_view->isHeaderHidden())
        return;
    // A negative column leaves the header's own focused section as it is.
    if (column >= 0)
        m_header->setFocusSection(column);
    m_header->setFocus(Qt::ShortcutFocusReason);
}

// ---- header ----

void DataGrid::headerContextMenu(int column, const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("headerMenu"));
    // A negative column means the menu was asked for outside the columns, so only the entries for
    // the whole grid appear.
    if (column >= 0) {
        if (placeOf(m_model->groupKeys(), column) >= 0)
            menu.addAction(gridText("Remove from grouping"), this, [this, column] { ungroupColumn(column); });
        else
            menu.addAction(gridText("Group By This Field"), this, [this, column] { groupByColumn(column); });
    }
    // Every grouping at once, the way back from a grouping made without the group-by box.
    menu.addAction(gridText("Clear Grouping"), this, &DataGrid::clearGrouping)
        ->setEnabled(!m_model->groupKeys().isEmpty());
    menu.addSeparator();
    menu.addAction(gridText("Customize..."), this, &DataGrid::showCustomization);
    // Opened from the keyboard, the first entry is ready for Enter.
    if (m_header->hasFocus()) {
        for (QAction* action : menu.actions()) {
            if (action->isEnabled() && !action->isSeparator()) {
                menu.setActiveAction(action);
                break;
            }
        }
    }
    menu.exec(globalPos);
}

void DataGrid::columnDroppedOnHeader(int column, int visualIndex, bool fromGroupBox)
{
    if (column < 0 || column >= columnCount())
        return;
    if (fromGroupBox)
        ungroupColumn(column);
    const int from = m_header->visualIndex(column);
    // The drop position is a gap counted while the column is still in its old place; taking it out
    // shifts everything to its right by one. A column at 1 dropped at gap 3 goes to 2, just before
    // the section that was at 3. Gaps 1 and 2 both give 1, where moveColumn does nothing.
    moveColumn(column, visualIndex > from ? visualIndex - 1 : visualIndex);
}

// m_hidden is the lasting record of which columns are hidden, and it is put back on the header
// after a model reset. The loop stops at the shorter of the two counts because header and list may
// differ in length while columns are being added.
void DataGrid::restoreHiddenColumns()
{
    for (int column = 0; column < int(m_hidden.size()) && column < m_header->count(); ++column)
        m_header->setSectionHidden(column, m_hidden[size_t(column)]);
    applyColumnWidths();
}

void DataGrid::setScrollsSideways(bool sideways)
{
    if (m_scrollsSideways == sideways)
        return;
    m_scrollsSideways = sideways;
    // The weights survive the change of mode: what were proportions are now read as pixels, and
    // the other way round.
    applyColumnWidths();
}

bool DataGrid::scrollsSideways() const
{
    return m_scrollsSideways;
}

// Shares the viewport's width among the visible columns by weight, or gives each its own width
// when scrolling sideways. It can be called at any time: it returns during a pass already under
// way, and before the viewport has a width, in which case showEvent calls it again.
void DataGrid::applyColumnWidths()
{
    const int available = m_view->viewport()->width();
    const QList<int> columns = visibleColumns();
    if (m_applyingWidths || columns.isEmpty())
        return;
    // Own widths do not depend on the viewport, so this comes before the test for a usable width.
    if (m_scrollsSideways) {
        applyOwnWidths(columns);
        return;
    }
    if (available <= 0)
        return;
    double total = 0;
    for (const int column : columns)
        total += m_weights[column];
    if (total <= 0)
        return;
    // Cumulative rounding: the widths add up to the width available, to the pixel.
    m_applyingWidths = true;
    // Each right edge is rounded, not each width. Three equal weights in 200 pixels put the edges
    // at 67, 133 and 200, giving widths of 67, 66 and 67; rounding each width alone would give
    // 201. A share that rounds to nothing still gets one pixel, and then the sum can exceed the
    // space.
    double sum = 0;
    int edge = 0;
    for (const int column : columns) {
        sum += m_weights[column];
        const int next = int(std::lround(sum * available / total));
        m_header->resizeSection(column, std::max(1, next - edge));
        edge = next;
    }
    m_applyingWidths = false;
}

// Scrolling sideways, a column's weight is its width: sizing one leaves the others as they are.
void DataGrid::applyOwnWidths(const QList<int>& columns)
{
    m_applyingWidths = true;
    for (const int column : columns)
        m_header->resizeSection(column, std::max(1, int(std::lround(m_weights[column]))));
    m_applyingWidths = false;
}

// Turns a section sized by the user into new weights. Sizes the grid sets itself also arrive here,
// and the flag keeps them from overwriting the weights they were computed from.
void DataGrid::sectionResized(int logicalIndex, int, int newSize)
{
    if (m_applyingWidths || logicalIndex < 0 || logicalIndex >= int(m_weights.size()))
        return;
    if (m_scrollsSideways) {
        m_weights[logicalIndex] = std::max(1, newSize);
        return;
    }
    const int available = m_view->viewport()->width();
    const QList<int> columns = visibleColumns();
    const int place = int(columns.indexOf(logicalIndex));
    // Without a viewport width, or for a hidden column, there is nothing to share out, so the size
    // is only stored for the next layout.
    if (available <= 0 || place < 0) {
        m_weights[logicalIndex] = std::max(1, newSize);
        return;
    }
    // The columns left of the sized one keep their widths, the ones right of it share what is left in their
    // proportions; sizing the last column makes the ones before it share the rest.
    const int after = int(columns.size()) - place - 1;
    int before = 0;
    for (int i = 0; i < place; ++i)
        before += m_header->sectionSize(columns[i]);
    if (after > 0) {
        // With 600 pixels and three columns of 200, dragging the first to 300 is within the limit
        // of 560, leaves 300 for the others and gives them 150 each. The inner maximum keeps the
        // upper bound from falling below the lower one in a narrow viewport, which std::clamp does
        // not allow.
        const int width = std::clamp(newSize, minimumColumnWidth,
            std::max(minimumColumnWidth, available - before - after * minimumColumnWidth));
        const double rest = available - before - width;
        double afterWeights = 0;
        for (int i = place + 1; i < columns.size(); ++i)
            afterWeights += m_weights[columns[i]];
        // The columns to the left get their present pixel sizes as weights. All weights are then
        // in pixels and add up to the available width, so applyColumnWidths gives these columns
        // back the sizes they had.
        for (int i = 0; i < place; ++i)
            m_weights[columns[i]] = m_header->sectionSize(columns[i]);
        for (int i = place + 1; i < columns.size(); ++i)
            m_weights[columns[i]]
                = afterWeights > 0 ? m_weights[columns[i]] * rest / afterWeights : rest / after;
        m_weights[logicalIndex] = width;
    } else {
        // There is no column to the right to give or take space, so those to the left do, in
        // proportion to their present sizes. With three columns of 200 in 600 pixels, dragging the
        // last to 300 leaves 150 for each of the others. A sole visible column goes back to the
        // full width, as its weight is then the whole total.
        const int width = std::clamp(newSize, minimumColumnWidth,
            std::max(minimumColumnWidth, available - place * minimumColumnWidth));
        const double rest = available - width;
        for (int i = 0; i < place; ++i)
            m_weights[columns[i]]
                = before > 0 ? m_header->sectionSize(columns[i]) * rest / before : rest / place;
        m_weights[logicalIndex] = width;
    }
    // The header already shows the size as dragged; this puts the limited size and the neighbours'
    // new shares in its place.
    applyColumnWidths();
}

// Before the first showing the viewport may have had no final width, so the shares are worked out
// again here, and the visibility of both bars is set from the grid's own state.
void DataGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyColumnWidths();
    updateFilterBar();
    m_groupBox->setVisible(m_groupByBoxShown);
}

// ---- export ----

void DataGrid::exportToFile(const QString& fileName, GridExportFormat format)
{
    // With every group open the view's lines are every group line and every data row the filter lets through,
    // so a group the user had closed loses none of its rows in the file.
    expandAll();
    const QList<int> columns = visibleColumns();
    QStringList captions;
    // Each column's texts are read from the source once, not once per cell.
    std::vector<const std::vector<QString>*> texts;
    for (const int column : columns) {
        captions << m_model->gridColumn(column).caption();
        // The lists are held by address and indexed by source row, so the model must keep each one
        // in place while later columns are fetched and until the last line has been built.
        texts.push_back(&m_model->displayTexts(m_model->sourceColumn(column)));
    }
    // Counted only after expandAll, which can add lines.
    const int lineCount = m_model->rowCount();
    QList<GridExportLine> lines;
    lines.reserve(lineCount);
    for (int line = 0; line < lineCount; ++line) {
        if (m_model->isGroupLine(line)) {
            lines << GridExportLine::group(m_model->groupLevelAtLine(line), m_model->groupTextAtLine(line));
            continue;
        }
        const int sourceRow = m_model->sourceRowAtLine(line);
        QStringList cells;
        cells.reserve(columns.size());
        // A source row beyond the end of a column's list gives an empty cell, so each data row
        // keeps as many cells as there are captions.
        for (const std::vector<QString>* column : texts)
            cells << (size_t(sourceRow) < column->size() ? (*column)[size_t(sourceRow)] : QString());
        lines << GridExportLine::dataRow(std::move(cells));
    }
    GridExporter::write(GridExporter::targetFileName(fileName, format), format, captions, lines);
}
