/*
 * Shows a GridViewModel as a flat list in which group lines and data rows are both plain rows, so
 * groups open and close by asking the model, not through the tree's own expansion. Mouse and key
 * handlers find the line under the pointer or the current one and change its state in the model;
 * painting asks the model what the line is and draws group lines by hand. Selection colours and
 * focus frames depend on hasFocus(), so a focus change repaints the whole viewport. Notices for
 * screen readers use the child numbers of GridViewAccessible.
 */
#include "components/grid/GridTreeView.h"

#include "components/core/GridViewModel.h"
#include "components/grid/GridItemDelegate.h"
#include "components/grid/GridViewAccessible.h"
#include "components/widgets/AccessibilityNotice.h"

#include <QAccessible>

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

GridTreeView::GridTreeView(QWidget* parent)
    : QTreeView(parent)
    , m_delegate(new GridItemDelegate(this))
{
    setItemDelegate(m_delegate);
    setUniformRowHeights(true);
    // Branch marks, expansion and indentation are switched off because the rows have no children
    // to open: drawGroupLine() draws the levels and toggleGroup() changes them in the model. The
    // focus frame is likewise drawn here, around the whole line.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(false);
    setExpandsOnDoubleClick(false);
    setSortingEnabled(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    GridViewAccessible::installFactory();
}

void GridTreeView::setGridModel(GridViewModel* model)
{
    m_model = model;
    setModel(model);
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            // Only a change of exactly one cell is taken as a possible opening or closing;
            // announceExpansion() then drops it unless the line is a group line. Changes over a
            // wider range send no notice from here.
            if (topLeft == bottomRight)
                announceExpansion(topLeft.row());
        });
}

// A group line opened or closed tells a screen reader so; the line stays where it is, so nothing else would.
void GridTreeView::announceExpansion(int line)
{
    if (!m_model || !m_model->isGroupLine(line))
        return;
    QAccessible::State changed;
    // The event carries which states changed, not their new values, so both flags are set whether
    // the group opened or closed. The new value is read from the cell's state().
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    event.setChild(GridViewAccessible::childOfIndex(this, m_model->index(line, 0)));
    AccessibilityNotice::send(event);
}

void GridTreeView::setSelectionHiddenWithoutFocus(bool hidden)
{
    m_hideSelection = hidden;
    viewport()->update();
}

void GridTreeView::setFocusRectDrawn(bool drawn)
{
    m_focusRect = drawn;
    viewport()->update();
}

void GridTreeView::setRowSelect(bool rowSelect)
{
    m_rowSelect = rowSelect;
    setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // Selects the current cell again, so that the selection matches the new behaviour at once:
    // with Rows it widens to the full line, without it shrinks to the one cell. NoUpdate is zero
    // and adds nothing to the flags.
    if (currentIndex().isValid())
        selectionModel()->select(currentIndex(),
            QItemSelectionModel::ClearAndSelect
                | (rowSelect ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    viewport()->update();
}

bool GridTreeView::selectionShown() const
{
    return hasFocus() || !m_hideSelection;
}

int GridTreeView::groupIndent() const
{
    // The floor of 16 keeps room for the 9 pixel expand box when the font is small; a font 20
    // pixels high gives an indent of 20.
    return std::max(16, fontMetrics().height());
}

QRect GridTreeView::lineRect(int line) const
{
    // Measured on a column that is shown: a hidden one has no place, and the line would have none either.
    int shown = 0;
    while (shown < header()->count() && header()->isSectionHidden(header()->logicalIndex(shown)))
        ++shown;
    // Without a model, or with every column hidden, an invalid index goes in and a null rectangle
    // comes out, which ends in the empty result below.
    const QRect cell = visualRect(model() && shown < header()->count()
            ? model()->index(line, header()->logicalIndex(shown))
            : QModelIndex());
    if (cell.isNull())
        return {};
    // The line spans all columns and at least the viewport. With a viewport of 400, columns of 600
    // in total and a scroll offset of 100, left is -100 and right is 500; with columns of only 300
    // and no offset, right is 400, so the line still reaches the edge.
    const int left = -horizontalOffset();
    const int right = std::max(viewport()->width(), header()->length() - horizontalOffset());
    return QRect(left, cell.top(), right - left, cell.height());
}

QRect GridTreeView::expandBoxRect(int line) const
{
    if (!m_model || !m_model->isGroupLine(line))
        return {};
    const QRect row = lineRect(line);
    const int indent = groupIndent();
    // Centres the 9 pixel box in the indent step of its own level. At level 1 with an indent of 18
    // it starts at 18 + (18 - 9) / 2 = 22 pixels from the line's left edge. drawGroupLine() and
    // the mouse handlers share this rectangle, so the box is clicked where it is drawn.
    const int x = row.left() + m_model->groupLevelAtLine(line) * indent + (indent - 9) / 2;
    return QRect(x, row.center().y() - 4, 9, 9);
}

void GridTreeView::drawRow(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Group lines bypass the base class, which would draw them cell by cell through the delegate.
    // For data rows the frame comes after the cells, or they would cover it.
    if (m_model && m_model->isGroupLine(index.row())) {
        drawGroupLine(painter, option, index);
        return;
    }
    QTreeView::drawRow(painter, option, index);
    if (m_rowSelect && m_focusRect && hasFocus() && currentIndex().row() == index.row())
        drawFocusFrame(painter, lineRect(index.row()));
}

void GridTreeView::drawGroupLine(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int line = index.row();
    const QRect row = lineRect(line);
    const int indent = groupIndent();
    const int level = m_model->groupLevelAtLine(line);
    const bool selected
        = selectionModel() && selectionModel()->isRowSelected(line, QModelIndex()) && selectionShown();

    painter->save();
    painter->fillRect(row, option.palette.color(QPalette::Window));
    // The band starts at the group's own level, so the highlight and the focus frame leave the
    // indent of the outer groups in the window colour.
    QRect band = row.adjusted(level * indent, 0, 0, 0);
    if (selected)
        painter->fillRect(band,
            option.palette.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(band.bottomLeft(), band.bottomRight());

    // The classic box: a plus while closed, a minus while open.
    const QRect box = expandBoxRect(line);
    painter->setPen(option.palette.color(QPalette::Dark));
    painter->setBrush(option.palette.color(QPalette::Base));
    // With a one pixel pen drawRect() covers one pixel more than the rectangle's width and height,
    // so it is shrunk by one to stay within the 9 by 9 box. The centre is then at offset 4 and the
    // strokes run from 2 to 6, even on all sides.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->setPen(option.palette.color(QPalette::Text));
    const int cy = box.top() + box.height() / 2;
    const int cx = box.left() + box.width() / 2;
    painter->drawLine(box.left() + 2, cy, box.right() - 2, cy);
    if (!m_model->isExpandedAtLine(line))
        painter->drawLine(cx, box.top() + 2, cx, box.bottom() - 2);

    const QRect textRect = band.adjusted(indent + 2, 0, -4, 0);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(hasFocus() ? QPalette::Active : QPalette::Inactive,
        selected ? QPalette::HighlightedText : QPalette::WindowText));
    const QString text = m_model->groupTextAtLine(line);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();

    if (m_focusRect && hasFocus() && currentIndex().row() == line)
        drawFocusFrame(painter, band);
}

void GridTreeView::drawFocusFrame(QPainter* painter, const QRect& rect) const
{
    // The classic dotted frame, drawn over the cells without tinting them: the owner's colours stay exact.
    drawDottedFrame(painter, rect, palette().color(QPalette::Text));
}

void GridTreeView::drawDottedFrame(QPainter* painter, const QRect& rect, const QColor& color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(color, 1, Qt::DotLine));
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void GridTreeView::toggleGroup(int line)
{
    // Lines that are not group lines are ignored here, and mousePressEvent() relies on that.
    if (m_model && m_model->isGroupLine(line))
        m_model->setExpandedAtLine(line, !m_model->isExpandedAtLine(line));
}

void GridTreeView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The base class goes first, so the pressed row is already current when its group opens or
    // closes.
    QTreeView::mousePressEvent(event);
    // The box takes clicks 3 pixels around it, 15 by 15 in all. For a data row expandBoxRect() is
    // empty, yet grown by 3 it still covers the points 0 to 2 in the viewport's corner; the check
    // in toggleGroup() makes such a click harmless.
    if (index.isValid() && event->button() == Qt::LeftButton
        && expandBoxRect(index.row()).adjusted(-3, -3, 3, 3).contains(event->position().toPoint()))
        toggleGroup(index.row());
}

void GridTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && m_model && m_model->isGroupLine(index.row())) {
        // The first press of a double click on the box has already toggled the group in
        // mousePressEvent(); toggling here too would undo it. Elsewhere on the line the press did
        // nothing, so the toggle happens here.
        if (!expandBoxRect(index.row()).adjusted(-3, -3, 3, 3).contains(event->position().toPoint()))
            toggleGroup(index.row());
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
    emit dataDoubleClicked();
}

int GridTreeView::parentGroupLine(int line) const
{
    if (!m_model || line < 0 || line >= m_model->rowCount())
        return -1;
    // Data lines sit right under their innermost group's line; a group line under the line of its outer
    // group, after the lines of its elder siblings, whose levels are not lower.
    const int level = m_model->isGroupLine(line) ? m_model->groupLevelAtLine(line) : m_model->groupDepth();
    for (int above = line - 1; above >= 0; --above) {
        if (m_model->isGroupLine(above) && m_model->groupLevelAtLine(above) < level)
            return above;
    }
    return -1;
}

void GridTreeView::focusLine(int line)
{
    // A line out of range is ignored, so Right on an open group at the very end does nothing. The
    // model must be set; groupKey() checks it before coming here.
    if (line < 0 || line >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(line, currentIndex().isValid() ? currentIndex().column() : 0);
    // The selection follows the focus as a plain arrow key moves it.
    selectionModel()->setCurrentIndex(index,
        QItemSelectionModel::ClearAndSelect
            | (m_rowSelect ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    scrollTo(index);
}

bool GridTreeView::groupKey(QKeyEvent* event)
{
    // With no current index the row is -1, and the key goes on to the base class. True means the
    // key is used up, even where nothing changed.
    const int line = currentIndex().row();
    // "+" takes Shift on many layouts (the Brazilian one too): it does not count as a modifier there.
    Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Plus)
        modifiers &= ~Qt::ShiftModifier;
    if (!m_model || line < 0 || modifiers != Qt::NoModifier)
        return false;
    const bool groupLine = m_model->isGroupLine(line);
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Right:
        if (!groupLine)
            return false;
        if (!m_model->isExpandedAtLine(line))
            m_model->setExpandedAtLine(line, true);
        else if (event->key() == Qt::Key_Right)
            focusLine(line + 1);
        return true;
    case Qt::Key_Minus:
    case Qt::Key_Left: {
        if (groupLine && m_model->isExpandedAtLine(line)) {
            m_model->setExpandedAtLine(line, false);
            return true;
        }
        if (groupLine && event->key() == Qt::Key_Minus)
            return true;
        // A data row, or a closed group: to the group holding it, which a data row's key closes too.
        const int parent = parentGroupLine(line);
        // On an outermost closed group the key is used up without effect; a data row with no group
        // above it leaves the key to the tree view.
        if (parent < 0)
            return groupLine;
        // The parent's number is still right after closing it, since the lines that vanish lie
        // below it.
        if (!groupLine)
            m_model->setExpandedAtLine(parent, false);
        focusLine(parent);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!groupLine)
            return false;
        toggleGroup(line);
        return true;
    default:
        return false;
    }
}

void GridTreeView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
        emit headerFocusRequested();
        return;
    }
    if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        openMenuAtCurrentRow();
        return;
    }
    // The group keys come before the base class, which would otherwise use the arrows for its own
    // moves; what groupKey() turns down gets the usual handling.
    if (groupKey(event))
        return;
    QTreeView::keyPressEvent(event);
}

void GridTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        openMenuAtCurrentRow();
        return;
    }
    // The row under the mouse becomes current first, so the menu acts on the row it was opened on. A click
    // on one of the selected rows keeps the selection: the menu's actions on several rows act on them all.
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        if (selectionModel()->isSelected(index))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        else
            setCurrentIndex(index);
    }
    emit contextMenuRequested(event->globalPos());
}

void GridTreeView::openMenuAtCurrentRow()
{
    // By keyboard the menu opens on the current row and leaves the selection as it is.
    const QRect row = visualRect(currentIndex());
    // Without a current row the rectangle is not valid, and the menu opens near the viewport's top
    // left corner.
    const QPoint at = row.isValid() ? QPoint(row.left() + 10, row.bottom()) : QPoint(10, 10);
    emit contextMenuRequested(viewport()->mapToGlobal(at));
}

void GridTreeView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void GridTreeView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

bool GridTreeView::viewportEvent(QEvent* event)
{
    // The signal follows the base class's handling, so receivers find the view already adjusted to
    // its new size.
    const bool result = QTreeView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        emit viewportResized();
    return result;
}

// The tree view's own notices count every column, hidden ones too, where a screen reader knows only the
// columns shown: the notices go out here, numbered as GridViewAccessible numbers the cells.
void GridTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Calls the grandparent on purpose, passing over QTreeView's version with its own notices. The
    // old and the new line are then repainted in full, because the focus frame spans all columns
    // and not just the current cell.
    QAbstractItemView::currentChanged(current, previous);
    if (hasFocus() && current.isValid()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(GridViewAccessible::childOfIndex(this, current));
        AccessibilityNotice::send(focus);
    }
    if (previous.isValid())
        viewport()->update(lineRect(previous.row()));
    if (current.isValid())
        viewport()->update(lineRect(current.row()));
    emit currentLineChanged();
}

void GridTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Passes over QTreeView's version for the same reason as currentChanged(); a single notice
    // stands for the whole change, however many rows it covers.
    QAbstractItemView::selectionChanged(selected, deselected);
    QAccessibleEvent changed(this, QAccessible::SelectionWithin);
    AccessibilityNotice::send(changed);
}
