/*
 * Draws the grouped columns as a staircase of buttons and turns mouse, drag and keyboard actions
 * into signals. The grouping lives in the model and is read anew on each call; nothing here
 * changes it, so the owner has to answer the signals and then call refresh. buttonRect is the one
 * source of geometry: painting, hit tests and drop positions all go through it. The focused group
 * is remembered by column and by place, so it follows a column that moves and falls back to the
 * place when the column leaves.
 */
#include "components/grid/GridGroupByBox.h"

#include "components/core/ComponentTexts.h"
#include "components/core/GridViewModel.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {
constexpr int margin = 6;

QString groupBoxText(const char* builtIn)
{
    return ComponentTexts::get(QStringLiteral("GridGroupByBox"), QString::fromLatin1(builtIn));
}
constexpr int gap = 10;
constexpr int arrowWidth = 10;
}

GridGroupByBox::GridGroupByBox(GridViewModel* model, const QObject* owner, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_owner(owner)
{
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Mid);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    updateAccessibleTexts();
}

QString GridGroupByBox::keyboardHelp()
{
    return groupBoxText("Left/Right choose the group, Ctrl+Left/Right move it, Space turns its order around, "
                        "Delete removes it from the grouping");
}

QString GridGroupByBox::hintText()
{
    return ComponentTexts::get(QStringLiteral("GridGroupByBox"),
        QStringLiteral("Drag a column header here to group by that column"));
}

int GridGroupByBox::buttonHeight() const
{
    return fontMetrics().height() + 8;
}

QSize GridGroupByBox::sizeHint() const
{
    const int groups = m_model->groupKeys().size();
    const int steps = std::max(0, groups - 1);
    // Each further group sits half a button lower: with buttons 24 high, one group needs 12 + 24 =
    // 36 and three need 12 + 24 + 24 = 60. The steps must match those in buttonRect.
    return QSize(200, 2 * margin + buttonHeight() + steps * buttonHeight() / 2);
}

QSize GridGroupByBox::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void GridGroupByBox::refresh()
{
    const bool grouped = !m_model->groupKeys().isEmpty();
    // Only something to act on earns the box a place in the tab order.
    setFocusPolicy(grouped ? Qt::TabFocus : Qt::NoFocus);
    // Taking the focus policy away does not take the focus itself, so it is handed to the parent;
    // otherwise keys would keep going to an empty box.
    if (!grouped && hasFocus() && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    updateGeometry();
    update();
    updateAccessibleTexts();
}

// Returns -1 without groups, otherwise a valid index. The remembered column wins wherever it now
// stands. If it is gone, the remembered place is clamped: after the last of three groups is
// removed, place 2 becomes 1.
int GridGroupByBox::focusGroup() const
{
    const QList<GridSortKey>& keys = m_model->groupKeys();
    if (keys.isEmpty())
        return -1;
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i].column == m_focusColumn)
            return i;
    }
    return std::clamp(m_focusPlace, 0, int(keys.size()) - 1);
}

void GridGroupByBox::setFocusGroup(int place)
{
    const QList<GridSortKey>& keys = m_model->groupKeys();
    // Also takes the -1 that focusGroup gives for an empty box, and then leaves the remembered
    // group alone.
    if (place < 0 || place >= keys.size())
        return;
    m_focusColumn = keys[place].column;
    m_focusPlace = place;
    update();
    updateAccessibleTexts();
}

void GridGroupByBox::updateAccessibleTexts()
{
    const QList<GridSortKey>& keys = m_model->groupKeys();
    const int place = focusGroup();
    QString name = hintText();
    QString description;
    if (place >= 0) {
        const GridSortKey& key = keys[place];
        // With the built-in texts, the first of two groups reads "Name, ascending (1 of 2)". The
        // inner arg() works on the bracketed part alone, so a percent sign in a caption is left as
        // it is.
        const QString item = m_model->gridColumn(key.column).caption() + QStringLiteral(", ")
            + groupBoxText(key.order == Qt::DescendingOrder ? "descending" : "ascending")
            + QStringLiteral(" (%1)").arg(groupBoxText("%1 of %2").arg(place + 1).arg(keys.size()));
        name = groupBoxText("Grouped by: %1").arg(item);
        description = keyboardHelp();
    }
    // Each change is announced: only real ones are made (this runs whenever the grid lays its lines anew).
    if (accessibleName() != name)
        setAccessibleName(name);
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

void GridGroupByBox::keyPressEvent(QKeyEvent* event)
{
    const int place = focusGroup();
    const QList<GridSortKey>& keys = m_model->groupKeys();
    if (place < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Copied before a signal goes out, since the receiver may change the grouping that keys refers
    // to.
    const int column = keys[place].column;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // Clamping makes the arrows stop at both ends; with Ctrl, an unchanged target then means
        // there is nothing to move.
        const int target = std::clamp(place + step, 0, int(keys.size()) - 1);
        if (!ctrl) {
            setFocusGroup(target);
        } else if (target != place) {
            // A drop before the button now at `target` (after it when moving right).
            m_focusColumn = column;
            // Positions count the gaps before the move. With groups A, B, C, moving A right gives
            // target 1 and position 2, the gap between B and C; moving C left gives position 1,
            // the gap before B.
            emit columnDropped(column, step < 0 ? target : target + 1);
        }
        return;
    }
    case Qt::Key_Home:
        setFocusGroup(0);
        return;
    case Qt::Key_End:
        setFocusGroup(int(keys.size()) - 1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit groupClicked(column);
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // The column is about to leave, so the place is what focusGroup goes by afterwards: the
        // focus lands on the group that moves up into it, or on the last one.
        m_focusPlace = place;
        emit groupDraggedOut(column);
        return;
    case Qt::Key_Escape:
        emit leaveRequested();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void GridGroupByBox::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Fixes the focused group to a column again when it was found by place only, and brings the
    // accessible texts up to date.
    setFocusGroup(focusGroup());
}

void GridGroupByBox::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

// Walks the buttons from the left, as each one starts where the widths before it end. With
// captions 40 wide and buttons 24 high, a button is 40 + 10 + 20 = 70 wide: the first is at (6,
// 6), the second at x 6 + 70 + 10 = 86 and y 6 + 12 = 18. An index out of range gives an empty
// rectangle.
QRect GridGroupByBox::buttonRect(int groupIndex) const
{
    const QList<GridSortKey>& keys = m_model->groupKeys();
    if (groupIndex < 0 || groupIndex >= keys.size())
        return {};
    int x = margin;
    for (int i = 0; i <= groupIndex; ++i) {
        const QString caption = m_model->gridColumn(keys[i].column).caption();
        const int width = fontMetrics().horizontalAdvance(caption) + arrowWidth + 20;
        if (i == groupIndex)
            return QRect(x, margin + i * buttonHeight() / 2, width, buttonHeight());
        x += width + gap;
    }
    return {};
}

int GridGroupByBox::groupIndexAt(const QPoint& pos) const
{
    for (int i = 0; i < m_model->groupKeys().size(); ++i) {
        if (buttonRect(i).contains(pos))
            return i;
    }
    return -1;
}

// Gives the index to insert before, from 0 to the number of groups. Only x counts: left of a
// button's middle means before it, and past the last middle, or with no groups, means at the end.
int GridGroupByBox::dropPosition(const QPoint& pos) const
{
    const int groups = m_model->groupKeys().size();
    for (int i = 0; i < groups; ++i) {
        if (pos.x() < buttonRect(i).center().x())
            return i;
    }
    return groups;
}

void GridGroupByBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QList<GridSortKey>& keys = m_model->groupKeys();
    if (keys.isEmpty()) {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(rect().adjusted(margin + 2, 0, -margin, 0),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, hintText());
    }
    for (int i = 0; i < keys.size(); ++i) {
        const QRect button = buttonRect(i);
        if (i > 0) {
            // The step line from the outer group to this one.
            const QRect outer = buttonRect(i - 1);
            painter.setPen(palette().color(QPalette::Dark));
            // Runs down from the outer button's lower edge, near its right end, and then across to
            // the middle of this button's left side.
            painter.drawLine(outer.right() - gap, outer.bottom(), outer.right() - gap, button.center().y());
            painter.drawLine(outer.right() - gap, button.center().y(), button.left(), button.center().y());
        }
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = button;
        option.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
        painter.setPen(palette().color(QPalette::ButtonText));
        // Leaves room at the right for the arrow, which is drawn from the end of this rectangle.
        const QRect textRect = button.adjusted(8, 0, -(arrowWidth + 8), 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            m_model->gridColumn(keys[i].column).caption());
        const double x = textRect.right() + 4;
        const double y = button.center().y();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::ButtonText));
        // The sign turns the triangle over. Ascending gives dy -3: the base lies at y + 3 and the
        // tip at y - 3, so it points up; descending points down.
        const double dy = keys[i].order == Qt::AscendingOrder ? -3 : 3;
        const QPointF arrow[]
            = { { x, y - dy }, { x + arrowWidth - 2, y - dy }, { x + (arrowWidth - 2) / 2.0, y + dy } };
        painter.drawPolygon(arrow, 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (hasFocus() && i == focusGroup())
            GridTreeView::drawDottedFrame(
                &painter, button.adjusted(3, 3, -3, -3), palette().color(QPalette::ButtonText));
    }
    // A negative marker means that no drag is over the box.
    if (m_dropMarker >= 0) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawLine(m_dropMarker, margin, m_dropMarker, height() - margin);
    }
}

void GridGroupByBox::mousePressEvent(QMouseEvent* event)
{
    // Any other mouse button stores -1, which keeps both the drag and the click from starting.
    m_pressedGroup = event->button() == Qt::LeftButton ? groupIndexAt(event->position().toPoint()) : -1;
    m_pressPos = event->position().toPoint();
}

void GridGroupByBox::mouseMoveEvent(QMouseEvent* event)
{
    // Small movements of the hand stay a click; a drag starts only after the platform's drag
    // distance.
    if (m_pressedGroup < 0
        || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // The column and rectangle are taken before the drag runs, because a drop on this very box
    // emits columnDropped from within exec() and may change the grouping.
    const int column = m_model->groupKeys().value(m_pressedGroup).column;
    const QRect button = buttonRect(m_pressedGroup);
    // Ends the press here, so that neither a later move starts a second drag nor a release counts
    // as a click.
    m_pressedGroup = -1;
    auto* drag = new QDrag(this);
    drag->setMimeData(GridHeaderView::columnMimeData(m_owner, column, true));
    drag->setPixmap(grab(button));
    drag->setHotSpot(m_pressPos - button.topLeft());
    // Dropped where nobody takes it (not on this box, not on the header): the column leaves the grouping.
    if (drag->exec(Qt::MoveAction) == Qt::IgnoreAction)
        emit groupDraggedOut(column);
}

void GridGroupByBox::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs press and release on the same button; after a drag the index is -1 and nothing
    // is sent.
    if (m_pressedGroup >= 0 && groupIndexAt(event->position().toPoint()) == m_pressedGroup)
        emit groupClicked(m_model->groupKeys().value(m_pressedGroup).column);
    m_pressedGroup = -1;
}

void GridGroupByBox::dragEnterEvent(QDragEnterEvent* event)
{
    // The null pointers ask only whether the data is a column of this owner's grid; the column
    // itself is read at the drop.
    if (GridHeaderView::readColumnMimeData(event->mimeData(), m_owner, nullptr, nullptr))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GridGroupByBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (!GridHeaderView::readColumnMimeData(event->mimeData(), m_owner, nullptr, nullptr)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const int position = dropPosition(event->position().toPoint());
    const int groups = m_model->groupKeys().size();
    // The marker stands in the middle of the gap, 5 pixels before the button at the position or 5
    // after the last one; in an empty box it stands at the margin.
    const int x = groups == 0 ? margin
        : position < groups   ? buttonRect(position).left() - gap / 2
                              : buttonRect(groups - 1).right() + gap / 2;
    // Drag moves come in quick succession, so the box is repainted only when the marker changes
    // place.
    if (x != m_dropMarker) {
        m_dropMarker = x;
        update();
    }
}

void GridGroupByBox::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropMarker = -1;
    update();
}

void GridGroupByBox::dropEvent(QDropEvent* event)
{
    // No leave event follows a drop, so the marker is cleared here, also for data that is then
    // refused.
    m_dropMarker = -1;
    update();
    int column = -1;
    if (!GridHeaderView::readColumnMimeData(event->mimeData(), m_owner, &column, nullptr)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The position is worked out from the grouping as it stands before the drop, the same counting
    // that Ctrl+Left/Right uses.
    emit columnDropped(column, dropPosition(event->position().toPoint()));
}
