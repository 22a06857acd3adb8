/*
 * Draws an arrow level with the view's current row, in a strip that is a separate widget. It keeps
 * no position of its own: a change of current line, a scroll or a viewport resize triggers a
 * repaint, and paintEvent() works the place out again.
 */
#include "components/grid/GridRowIndicator.h"

#include "components/grid/GridTreeView.h"

#include <QPainter>
#include <QScrollBar>

GridRowIndicator::GridRowIndicator(GridTreeView* view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    const auto repaint = [this] { update(); };
    connect(view, &GridTreeView::currentLineChanged, this, repaint);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(view, &GridTreeView::viewportResized, this, repaint);
}

QSize GridRowIndicator::sizeHint() const
{
    return QSize(14, 100);
}

void GridRowIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    const QRect row = m_view->visualRect(current);
    if (row.isEmpty())
        return;
    const QWidget* viewport = m_view->viewport();
    // Strip and viewport have different origins, so the row's centre goes through global
    // coordinates. If the viewport starts at 24 here, a centre at 30 gets an arrow, one scrolled
    // up to 10 none.
    const int y = mapFromGlobal(viewport->mapToGlobal(row.center())).y();
    if (y < mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))).y() || y > height())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::ButtonText));
    const QPointF arrow[] = { { 4.0, y - 4.0 }, { 9.0, double(y) }, { 4.0, y + 4.0 } };
    painter.drawPolygon(arrow, 3);
}
