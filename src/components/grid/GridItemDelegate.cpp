/*
 * Paints one data cell of the grid at a time. The setters only store styles; paint() has
 * cellLook() turn them, the palette, the selection and the hook into final colours and a font,
 * then fills, rules and writes the cell. The view is asked afresh at each paint for its model,
 * header, focus and selection settings. No setter requests a repaint, so a new style shows with
 * the next one.
 */
#include "components/grid/GridItemDelegate.h"

#include "components/core/GridViewModel.h"
#include "components/grid/GridTreeView.h"

#include <QHeaderView>
#include <QPainter>

GridItemDelegate::GridItemDelegate(GridTreeView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

// Until this is first called there is no odd font, and odd rows use the option's font as even rows
// do.
void GridItemDelegate::setOddRowStyle(const QColor& background, const QFont& font)
{
    m_oddBackground = background;
    m_oddFont = font;
}

void GridItemDelegate::setEvenRowStyle(const QColor& background)
{
    m_evenBackground = background;
}
void GridItemDelegate::setRowTextColor(const QColor& color)
{
    m_textColor = color;
}
void GridItemDelegate::setCustomDrawCell(std::function<void(GridCellDraw&)> hook)
{
    m_hook = std::move(hook);
}
void GridItemDelegate::setGridLinesShown(bool shown)
{
    m_gridLines = shown;
}

// Colours settle in layers, each over the last: row style, selection, hook. An unset (invalid)
// colour falls back to the palette, `font` may be null, and without a model the source row is -1.
GridCellDraw GridItemDelegate::cellLook(
    const QStyleOptionViewItem& option, const QModelIndex& index, QFont* font) const
{
    const GridViewModel* model = m_view->gridModel();
    GridCellDraw cell(model, model ? model->sourceRowAtLine(index.row()) : -1, index.column());
    // Rows are counted from 1 at the top of the view: line 0 is row 1, an odd row.
    const bool odd = index.row() % 2 == 0;
    cell.background = odd ? m_oddBackground : m_evenBackground;
    if (!cell.background.isValid())
        cell.background = option.palette.color(QPalette::Base);
    cell.text = m_textColor.isValid() ? m_textColor : option.palette.color(QPalette::Text);
    if (font)
        *font = odd && m_oddFont ? *m_oddFont : option.font;

    cell.selected = (option.state & QStyle::State_Selected) && m_view->selectionShown();
    if (cell.selected) {
        const QPalette::ColorGroup group = m_view->hasFocus() ? QPalette::Active : QPalette::Inactive;
        cell.background = option.palette.color(group, QPalette::Highlight);
        cell.text = option.palette.color(group, QPalette::HighlightedText);
    }
    // The hook runs last, so it sees whether the cell is selected and can replace even the
    // selection colours.
    if (m_hook)
        m_hook(cell);
    return cell;
}

void GridItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QFont font;
    const GridCellDraw cell = cellLook(option, index, &font);
    const GridViewModel* model = m_view->gridModel();

    QRect rect = option.rect;
    painter->save();
    // Grouped rows sit indented under their group lines, in the first column shown.
    const int depth = model ? model->groupDepth() : 0;
    if (depth > 0) {
        const QHeaderView* header = m_view->header();
        int first = 0;
        // Searches in visual order, since columns can be moved. With all columns hidden it stops
        // at count(), whose logical index is -1 and matches no cell.
        while (first < header->count() && header->isSectionHidden(header->logicalIndex(first)))
            ++first;
        if (header->logicalIndex(first) == index.column()) {
            // Depth 2 with a 16 pixel indent takes 32 pixels; a column only 20 wide gives up all
            // 20 and no more.
            const int indent = std::min(rect.width(), depth * m_view->groupIndent());
            QRect indentRect = rect;
            indentRect.setWidth(indent);
            painter->fillRect(indentRect, option.palette.color(QPalette::Window));
            rect.setLeft(rect.left() + indent);
        }
    }
    painter->fillRect(rect, cell.background);

    if (m_gridLines) {
        painter->setPen(option.palette.color(QPalette::Mid));
        // Each cell draws only its right and bottom edge; the neighbours' edges close the other
        // two sides.
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }

    const QVariant alignmentValue = index.data(Qt::TextAlignmentRole);
    Qt::Alignment alignment = alignmentValue.isValid() ? Qt::Alignment(alignmentValue.toInt())
                                                       : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    QString text = index.data(Qt::DisplayRole).toString();
    // One line per cell: a line break would only cut the text in half.
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QRect textRect = rect.adjusted(3, 0, -3, 0);
    painter->setFont(font);
    painter->setPen(cell.text);
    painter->drawText(textRect, int(alignment) | Qt::TextSingleLine,
        QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));

    // This frame is for cell selection only. With row selection GridTreeView::drawRow() frames the
    // whole line instead.
    if (!m_view->rowSelect() && m_view->focusRectDrawn() && m_view->hasFocus()
        && m_view->currentIndex() == index)
        GridTreeView::drawDottedFrame(painter, rect, cell.text);
    painter->restore();
}

// The view uses uniform row heights, so one hint must fit odd and even rows alike: fonts 15 and 18
// pixels high give 24.
QSize GridItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    int height = QFontMetrics(option.font).height();
    if (m_oddFont)
        height = std::max(height, QFontMetrics(*m_oddFont).height());
    return QSize(50, height + 6);
}
