/*
 * Draws a grid's column header and turns mouse, keyboard and drag input into signals; sorting,
 * filtering and moving columns are left to whoever receives them, and only resizing stays with
 * QHeaderView. A left press on a section is remembered, then becomes either a column drag once the
 * pointer has moved far enough or a sort request on release. Keyboard input works on one focused
 * section, which is also painted with a frame and announced to screen readers. Drags carry the
 * identity of the owner, so a header accepts only columns of its own grid. Sections are named by
 * logical index, while move and drop targets are visual places.
 */
#include "components/grid/GridHeaderView.h"

#include "components/core/ComponentTexts.h"
#include "components/core/GridViewModel.h"
#include "components/grid/FilterTexts.h"
#include "components/grid/GridHeaderAccessible.h"
#include "components/grid/GridTreeView.h"
#include "components/widgets/AccessibilityNotice.h"

#include <QAccessible>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QToolTip>

namespace {
const QString columnMimeType = QStringLiteral("application/x-quelbor-grid-column");
// Both sizes are in pixels and shared by measuring, painting and hit testing, so the caption,
// arrow and button keep clear of each other.
constexpr int filterButtonSize = 14;
constexpr int sortArrowWidth = 10;
}

GridHeaderView::GridHeaderView(const QObject* owner, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_owner(owner)
{
    setSectionsClickable(true);
    setSectionsMovable(false); // we move them ourselves, with the same drag that groups
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setStretchLastSection(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setAcceptDrops(true);
    setMouseTracking(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // In the tab order right after the rows (the header is made after them, inside their view).
    setFocusPolicy(Qt::TabFocus);
    setToolTip(keyboardHelp());
    GridHeaderAccessible::installFactory();
}

QString GridHeaderView::keyboardHelp()
{
    return ComponentTexts::get(QStringLiteral("Grid"),
        QStringLiteral("Column header (Alt+Up from the rows): Left/Right choose the column, Space sorts "
                       "(Ctrl: adds a sort key), Alt+Down opens its filter list, Shift+F10 its menu, Esc "
                       "goes back to the rows"));
}

// Returns the focused section and repairs the stored one on the way, although it is const; the
// result is -1 only if no section is visible. With sections standing as 3, 0, 2, 1 and the focused
// 0 now hidden, the search starts at visual place 1 and finds 2; were 2 and 1 hidden as well, the
// second loop would find 3.
int GridHeaderView::focusSection() const
{
    if (m_focusSection >= 0 && m_focusSection < count() && !isSectionHidden(m_focusSection))
        return m_focusSection;
    // The section focused before is hidden or gone: the nearest visible one to its right, else to its left.
    const int from = m_focusSection >= 0 && m_focusSection < count() ? visualIndex(m_focusSection) : 0;
    int found = -1;
    for (int visual = from; visual < count() && found < 0; ++visual) {
        if (!isSectionHidden(logicalIndex(visual)))
            found = logicalIndex(visual);
    }
    for (int visual = from - 1; visual >= 0 && found < 0; --visual) {
        if (!isSectionHidden(logicalIndex(visual)))
            found = logicalIndex(visual);
    }
    if (found >= 0)
        m_focusSection = found;
    return found;
}

// Moves the keyboard focus within the header; a hidden or unknown index is ignored and the old
// focus stays. It does not give the header itself the focus.
void GridHeaderView::setFocusSection(int logicalIndex)
{
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex))
        return;
    const int before = m_focusSection;
    m_focusSection = logicalIndex;
    // The section comes into sight: the rows' view scrolls sideways, and the header with it.
    if (auto* view = qobject_cast<QAbstractItemView*>(parentWidget())) {
        const int left = sectionPosition(logicalIndex);
        const int right = left + sectionSize(logicalIndex);
        QScrollBar* bar = view->horizontalScrollBar();
        // Scrolls no further than needed. With a viewport 400 wide at scroll value 0, a section
        // from 500 to 600 sets the value to 200 and ends at the right edge. A section from 500 to
        // 1100 is too wide to fit, and the minimum picks 500 so that its start shows.
        if (left < bar->value())
            bar->setValue(left);
        else if (right > bar->value() + viewport()->width())
            bar->setValue(std::min(left, right - viewport()->width()));
    }
    viewport()->update();
    // Screen readers hear of a change only, and only while the header has the focus;
    // focusInEvent() announces the section on entry.
    if (before != logicalIndex && hasFocus())
        announceFocus();
}

// Walks the given number of visible sections to the right, or to the left if negative, and stops
// at the last visible one when the header ends. It gives -1 only if nothing is visible.
int GridHeaderView::visibleNeighbour(int steps) const
{
    const int current = focusSection();
    if (current < 0)
        return -1;
    int visual = visualIndex(current);
    int result = current;
    const int step = steps < 0 ? -1 : 1;
    // The count falls only on visible sections. With 0, 1, 2, 3 in order and 1 hidden, two steps
    // from 0 pass over 1, count 2 and then 3, and return 3.
    for (int left = std::abs(steps); left > 0;) {
        visual += step;
        if (visual < 0 || visual >= count())
            break;
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        result = logical;
        --left;
    }
    return result;
}

// Without a visible section, also for index -1, the menu opens at the header's bottom left corner.
QPoint GridHeaderView::menuPosition(int logicalIndex) const
{
    const QRect section = sectionRect(logicalIndex);
    return viewport()->mapToGlobal(section.isNull() ? QPoint(0, height()) : section.bottomLeft());
}

void GridHeaderView::keyPressEvent(QKeyEvent* event)
{
    const int section = focusSection();
    // Keys on the number pad carry an extra modifier, which would make the exact comparisons below
    // fail.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (section < 0 || alt)
            break;
        const int target = visibleNeighbour(event->key() == Qt::Key_Left ? -1 : 1);
        // The target is the visual place of the next visible section, so one key press jumps over
        // hidden columns. The logical index does not change when a section moves, so focusing it
        // again keeps the focus on the moved column and scrolls to it if the move is already done.
        if (ctrl) {
            if (target != section)
                emit moveRequested(section, visualIndex(target));
            setFocusSection(section);
        } else {
            setFocusSection(target);
        }
        return;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        // No section can be count() visible steps away, so the walk runs to the outermost visible
        // one.
        if (section >= 0)
            setFocusSection(visibleNeighbour(event->key() == Qt::Key_Home ? -count() : count()));
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (section >= 0) {
            // The mouse adds a sort key with Shift; by keyboard Ctrl does too.
            const bool add = ctrl || (modifiers & Qt::ShiftModifier);
            // Ctrl is translated to Shift and not passed on, because sortRequested with Ctrl takes
            // the column out of the sort keys, as Delete does below.
            emit sortRequested(section, add ? Qt::ShiftModifier : Qt::NoModifier);
        }
        return;
    case Qt::Key_Delete:
        // The column leaves the sort keys, as a click with Ctrl takes it out.
        if (section >= 0 && modifiers == Qt::NoModifier) {
            emit sortRequested(section, Qt::ControlModifier);
            return;
        }
        break;
    case Qt::Key_Down:
        if (alt && section >= 0) {
            emit filterButtonClicked(section);
            return;
        }
        break;
    case Qt::Key_F4:
        if (section >= 0) {
            emit filterButtonClicked(section);
            return;
        }
        break;
    case Qt::Key_Menu:
        // The menu is requested even when no section is visible; receivers then get section -1.
        emit contextMenuRequested(section, menuPosition(section));
        return;
    case Qt::Key_F10:
        if (modifiers == Qt::ShiftModifier) {
            emit contextMenuRequested(section, menuPosition(section));
            return;
        }
        break;
    case Qt::Key_Escape:
        emit leaveRequested();
        return;
    default:
        break;
    }
    QHeaderView::keyPressEvent(event);
}

// Accepting the override makes Qt deliver the key as an ordinary key press, which keyPressEvent()
// then handles.
bool GridHeaderView::event(QEvent* event)
{
    // Shift+F10 and the Menu key belong to the header while it has the focus, as Esc does: no window
    // shortcut takes them first.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Menu
            || (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
            event->accept();
            return true;
        }
    }
    return QHeaderView::event(event);
}

void GridHeaderView::focusInEvent(QFocusEvent* event)
{
    QHeaderView::focusInEvent(event);
    setToolTip(keyboardHelp()); // texts installed since the header was made show too
    // Called for its side effect: a focused section hidden in the meantime is replaced before
    // painting and announcing.
    focusSection();
    viewport()->update();
    announceFocus();
}

void GridHeaderView::focusOutEvent(QFocusEvent* event)
{
    QHeaderView::focusOutEvent(event);
    viewport()->update();
}

// The event is sent for the header with a child index, which counts visible sections only and so
// differs from the logical index. Screen readers resolve it through the header's accessible row.
void GridHeaderView::announceFocus()
{
    const int child = GridHeaderAccessible::childOfSection(this, focusSection());
    if (child < 0)
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(child);
    AccessibilityNotice::send(focus);
}

// Writes three numbers separated by spaces: owner address, column, and 1 for a drag from the group
// box. Column 3 dragged from the header ends in " 3 0". The address serves as an identity to
// compare and is never turned back into a pointer. The caller owns the returned object.
QMimeData* GridHeaderView::columnMimeData(const QObject* owner, int column, bool fromGroupBox)
{
    auto* data = new QMimeData;
    data->setData(columnMimeType,
        QStringLiteral("%1 %2 %3").arg(quintptr(owner)).arg(column).arg(fromGroupBox ? 1 : 0).toLatin1());
    return data;
}

// Accepts only data written by columnMimeData() for the same owner, so a column of another grid is
// refused. Both output pointers may be null, and they are left untouched when the result is false.
bool GridHeaderView::readColumnMimeData(
    const QMimeData* data, const QObject* owner, int* column, bool* fromGroupBox)
{
    if (!data || !data->hasFormat(columnMimeType))
        return false;
    const QList<QByteArray> parts = data->data(columnMimeType).split(' ');
    if (parts.size() != 3 || parts[0].toULongLong() != quintptr(owner))
        return false;
    bool ok = false;
    const int value = parts[1].toInt(&ok);
    if (!ok || value < 0)
        return false;
    if (column)
        *column = value;
    if (fromGroupBox)
        *fromGroupBox = parts[2] == "1";
    return true;
}

// The rectangle is in viewport coordinates, so it shifts with scrolling; it is null for a hidden
// or unknown section, which callers use as their test.
QRect GridHeaderView::sectionRect(int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex))
        return {};
    return QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
}

QRect GridHeaderView::filterButtonRect(int logicalIndex) const
{
    const QRect section = sectionRect(logicalIndex);
    // Below 22 pixels there is no button, which also covers the null rectangle of a hidden
    // section. For a section from x 100 with width 80, right() is 179 and the button starts at
    // 162, leaving 4 pixels free behind it.
    if (section.width() < filterButtonSize + 8)
        return {};
    return QRect(section.right() - filterButtonSize - 3, section.center().y() - filterButtonSize / 2,
        filterButtonSize, filterButtonSize);
}

QSize GridHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    // Every section is measured again each time the grid lays its lines anew (a sort, a filter, a group), and
    // laying out the caption's text is most of that work; the caption, its font and the style rarely change.
    const QAbstractItemModel* source = model();
    const auto headerText = [&](int role) {
        return source ? source->headerData(logicalIndex, orientation(), role).toString() : QString();
    };
    // The basis must hold everything the measured size depends on; an input left out would keep a
    // stale size in use. The separators keep neighbouring parts from running together into the
    // same string for different inputs.
    const QString basis = headerText(Qt::DisplayRole) + QChar(0x1f) + headerText(Qt::FontRole) + QChar(0x1f)
        + font().key() + QChar(0x1f) + style()->name() + QChar(0x1f)
        + QString::number(isSortIndicatorShown() && sortIndicatorSection() == logicalIndex);
    const auto found = m_measured.constFind(logicalIndex);
    if (found != m_measured.cend() && found->basis == basis)
        return found->size;
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Leaves room for the filter button with 4 pixels above and below it, even with a small font.
    size.setHeight(std::max(size.height(), filterButtonSize + 8));
    m_measured.insert(logicalIndex, { basis, size });
    return size;
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    // The style draws the bare section only; caption, sort arrow and filter button are painted
    // below, where their places are known.
    option.text.clear();
    option.sortIndicator = QStyleOptionHeader::None;
    option.state |= QStyle::State_Enabled;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    const QAbstractItemModel* source = model();
    // Any negative value means unsorted. Qt::AscendingOrder is 0, and an empty QVariant also reads
    // as 0, so the model has to return a negative number for columns without a sort.
    const int sortOrder = source
        ? source->headerData(logicalIndex, Qt::Horizontal, GridViewModel::HeaderSortOrderRole).toInt()
        : -1;
    const bool filtered = source
        && source->headerData(logicalIndex, Qt::Horizontal, GridViewModel::HeaderFilteredRole).toBool();
    const QString caption = source ? source->headerData(logicalIndex, Qt::Horizontal).toString() : QString();

    // Reserves the right end for the button and, if sorted, the arrow. In a section 100 wide at x
    // 0 the text runs from 4 to 79, or to 67 when sorted; the arrow then spans 70 to 78 and the
    // button starts at 82.
    QRect textRect = rect.adjusted(4, 0, -(filterButtonSize + 6), 0);
    if (sortOrder >= 0)
        textRect.setRight(textRect.right() - sortArrowWidth - 2);
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width()));

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (sortOrder >= 0) {
        const double x = textRect.right() + 3;
        const double y = rect.center().y();
        painter->setBrush(palette().color(QPalette::ButtonText));
        // The y axis points down, so the tip at y - 3 makes the ascending arrow point up.
        if (sortOrder == Qt::AscendingOrder) {
            const QPointF arrow[] = { { x, y + 3 }, { x + sortArrowWidth - 2, y + 3 },
                { x + (sortArrowWidth - 2) / 2.0, y - 3 } };
            painter->drawPolygon(arrow, 3);
        } else {
            const QPointF arrow[] = { { x, y - 3 }, { x + sortArrowWidth - 2, y - 3 },
                { x + (sortArrowWidth - 2) / 2.0, y + 3 } };
            painter->drawPolygon(arrow, 3);
        }
    }

    // The filter button: a small drop-down arrow, filled in the highlight colour while the column filters.
    const QRect button = filterButtonRect(logicalIndex);
    if (!button.isNull()) {
        painter->setPen(palette().color(QPalette::Mid));
        painter->setBrush(
            filtered ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
        // The half pixel inset puts the one pixel outline on pixel centres, which keeps it sharp
        // under antialiasing.
        painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(
            filtered ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::ButtonText));
        const QPointF c = QRectF(button).center();
        const QPointF arrow[]
            = { { c.x() - 3.5, c.y() - 1.5 }, { c.x() + 3.5, c.y() - 1.5 }, { c.x(), c.y() + 2.5 } };
        painter->drawPolygon(arrow, 3);
    }
    // Restoring first drops the antialiasing and brush set above, so the focus frame is drawn with
    // the painter's original settings.
    painter->restore();

    if (hasFocus() && logicalIndex == focusSection())
        GridTreeView::drawDottedFrame(
            painter, rect.adjusted(2, 2, -2, -2), palette().color(QPalette::ButtonText));
}

void GridHeaderView::paintEvent(QPaintEvent* event)
{
    // The base class paints the sections first; the marker would otherwise be covered by them.
    QHeaderView::paintEvent(event);
    if (m_dropMarker < 0)
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(m_dropMarker, 0, m_dropMarker, height());
}

// Tells whether a press belongs to QHeaderView's resizing. With a grip of 4, a section from 100 to
// 180 answers yes from 176 on and below 104. The leftmost section has no left zone, as there is no
// neighbour before it to resize.
bool GridHeaderView::atResizeHandle(const QPoint& pos) const
{
    const int logical = logicalIndexAt(pos);
    if (logical < 0)
        return false;
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int start = sectionViewportPosition(logical);
    const int end = start + sectionSize(logical);
    return pos.x() >= end - grip || (visualIndex(logical) > 0 && pos.x() < start + grip);
}

void GridHeaderView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int logical = logicalIndexAt(pos);
    // Tested before the resize handle, so where the two zones overlap the button wins.
    if (event->button() == Qt::LeftButton && logical >= 0 && filterButtonRect(logical).contains(pos)) {
        emit filterButtonClicked(logical);
        return;
    }
    // The base class does not see this press, so it starts no click or selection of its own; the
    // sort waits for the release because a drag may still follow.
    if (event->button() == Qt::LeftButton && logical >= 0 && !atResizeHandle(pos)) {
        m_pressedSection = logical;
        m_pressPos = pos;
        m_pressModifiers = event->modifiers();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeaderView::mouseMoveEvent(QMouseEvent* event)
{
    // No section is held: the base class handles resizing and its cursor, and the tooltip follows
    // the pointer between filter button and section.
    if (m_pressedSection < 0) {
        QHeaderView::mouseMoveEvent(event);
        const QPoint pos = event->position().toPoint();
        const int logical = logicalIndexAt(pos);
        setToolTip(logical >= 0 && filterButtonRect(logical).contains(pos) ? FilterTexts::control("Filter")
                                                                           : keyboardHelp());
        return;
    }
    if ((event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const int section = m_pressedSection;
        // Cleared before the drag starts, because the drag runs its own event loop and the button
        // release goes to it; a section left here would still count as pressed afterwards.
        m_pressedSection = -1;
        startColumnDrag(section);
    }
}

void GridHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressedSection < 0) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    const int section = m_pressedSection;
    m_pressedSection = -1;
    // Releasing over another section cancels the click.
    if (event->button() == Qt::LeftButton && logicalIndexAt(event->position().toPoint()) == section) {
        // Set directly, without setFocusSection(): the section is under the pointer, so there is
        // no need to scroll to it.
        m_focusSection = section;
        // Modifiers of press and release are combined, so Shift held at either moment counts.
        emit sortRequested(section, m_pressModifiers | event->modifiers());
    }
}

// Blocks until the drop or its cancelling. The drag object takes over the mime data, and the hot
// spot keeps the picture where it was gripped: pressed at x 130 in a section starting at 100, it
// is held at 30.
void GridHeaderView::startColumnDrag(int logicalIndex)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(columnMimeData(m_owner, logicalIndex, false));
    const QRect section = sectionRect(logicalIndex);
    drag->setPixmap(viewport()->grab(section));
    drag->setHotSpot(m_pressPos - section.topLeft());
    drag->exec(Qt::MoveAction);
}

// Returns a gap between sections, from 0 to count(), counted with the dragged column still in its
// place. For visual place 2 from x 100 with width 80 the middle is 140: x 139 gives 2 and x 140
// gives 3.
int GridHeaderView::dropVisualIndex(const QPoint& pos) const
{
    const int logical = logicalIndexAt(pos);
    if (logical < 0)
        return pos.x() < 0 ? 0 : count();
    const int visual = visualIndex(logical);
    const int middle = sectionViewportPosition(logical) + sectionSize(logical) / 2;
    return pos.x() < middle ? visual : visual + 1;
}

void GridHeaderView::dragEnterEvent(QDragEnterEvent* event)
{
    if (readColumnMimeData(event->mimeData(), m_owner, nullptr, nullptr))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GridHeaderView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!readColumnMimeData(event->mimeData(), m_owner, nullptr, nullptr)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const int visual = dropVisualIndex(event->position().toPoint());
    int x = 0;
    // The gap after the last section has no section to ask, so its x is the total length less the
    // scroll offset: 600 long and scrolled by 200 gives 400.
    if (visual >= count()) {
        x = length() - offset();
    } else {
        x = sectionViewportPosition(logicalIndex(visual));
    }
    // Move events arrive in quick succession; only a new gap is worth a repaint.
    if (x != m_dropMarker) {
        m_dropMarker = x;
        viewport()->update();
    }
}

void GridHeaderView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropMarker = -1;
    viewport()->update();
}

void GridHeaderView::dropEvent(QDropEvent* event)
{
    // A drop is not followed by a leave event, so the marker has to be cleared here too, also when
    // the data is then refused.
    m_dropMarker = -1;
    viewport()->update();
    int column = -1;
    bool fromGroupBox = false;
    if (!readColumnMimeData(event->mimeData(), m_owner, &column, &fromGroupBox)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit columnDropped(column, dropVisualIndex(event->position().toPoint()), fromGroupBox);
}

void GridHeaderView::contextMenuEvent(QContextMenuEvent* event)
{
    // A request from the keyboard concerns the focused section, wherever the pointer is; one from
    // the mouse takes the section under it, or -1 beyond the last.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const int section = focusSection();
        emit contextMenuRequested(section, menuPosition(section));
        return;
    }
    emit contextMenuRequested(logicalIndexAt(event->pos()), event->globalPos());
}
