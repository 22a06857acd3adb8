#include "components/grid/GridGroupByBox.h"

#include "components/core/ComponentTexts.h"
#include "components/core/GridViewModel.h"
#include "components/grid/GridHeaderView.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {
constexpr int margin = 6;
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
    return QSize(200, 2 * margin + buttonHeight() + steps * buttonHeight() / 2);
}

QSize GridGroupByBox::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void GridGroupByBox::refresh()
{
    updateGeometry();
    update();
}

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
            painter.drawLine(outer.right() - gap, outer.bottom(), outer.right() - gap, button.center().y());
            painter.drawLine(outer.right() - gap, button.center().y(), button.left(), button.center().y());
        }
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = button;
        option.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
        painter.setPen(palette().color(QPalette::ButtonText));
        const QRect textRect = button.adjusted(8, 0, -(arrowWidth + 8), 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            m_model->gridColumn(keys[i].column).caption());
        const double x = textRect.right() + 4;
        const double y = button.center().y();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::ButtonText));
        const double dy = keys[i].order == Qt::AscendingOrder ? -3 : 3;
        const QPointF arrow[]
            = { { x, y - dy }, { x + arrowWidth - 2, y - dy }, { x + (arrowWidth - 2) / 2.0, y + dy } };
        painter.drawPolygon(arrow, 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    if (m_dropMarker >= 0) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawLine(m_dropMarker, margin, m_dropMarker, height() - margin);
    }
}

void GridGroupByBox::mousePressEvent(QMouseEvent* event)
{
    m_pressedGroup = event->button() == Qt::LeftButton ? groupIndexAt(event->position().toPoint()) : -1;
    m_pressPos = event->position().toPoint();
}

void GridGroupByBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedGroup < 0
        || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    const int column = m_model->groupKeys().value(m_pressedGroup).column;
    const QRect button = buttonRect(m_pressedGroup);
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
    if (m_pressedGroup >= 0 && groupIndexAt(event->position().toPoint()) == m_pressedGroup)
        emit groupClicked(m_model->groupKeys().value(m_pressedGroup).column);
    m_pressedGroup = -1;
}

void GridGroupByBox::dragEnterEvent(QDragEnterEvent* event)
{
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
    const int x = groups == 0 ? margin
        : position < groups   ? buttonRect(position).left() - gap / 2
                              : buttonRect(groups - 1).right() + gap / 2;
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
    m_dropMarker = -1;
    update();
    int column = -1;
    if (!GridHeaderView::readColumnMimeData(event->mimeData(), m_owner, &column, nullptr)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit columnDropped(column, dropPosition(event->position().toPoint()));
}
