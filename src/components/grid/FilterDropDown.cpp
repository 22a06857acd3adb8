/*
 * Shows a column's filter choices as a popup list and reports the one taken. setValues puts four
 * fixed entries before the column's values, popupAt sizes and places the popup, and both click and
 * activation end in choose. Row numbers tie the parts together: a value's row is its index in
 * m_values plus the fixed entries. The popup deletes itself once closed, so an instance serves one
 * choice.
 */
#include "components/grid/FilterDropDown.h"

#include "components/core/ComponentTexts.h"

#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {
// Has to match the fixed texts in setValues and the rows that choose tells apart.
constexpr int specialEntries = 4;
}

FilterDropDown::FilterDropDown(QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_list(new QListView(this))
    , m_entries(new QStringListModel(this))
{
    setObjectName(QStringLiteral("filterDropDown"));
    // The object must be created with new, and its owner must not use the pointer after the popup
    // has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    m_list->setObjectName(QStringLiteral("filterDropDownList"));
    m_list->setModel(m_entries);
    m_list->setUniformItemSizes(true); // a column of 100,000 different values still opens at once
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameStyle(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_list);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
}

void FilterDropDown::setValues(const QList<GridViewModel::DistinctValue>& values)
{
    m_values = values;
    QStringList texts;
    texts.reserve(values.size() + specialEntries);
    const QString family = QStringLiteral("FilterList");
    texts << ComponentTexts::get(family, QStringLiteral("(All)"))
          << ComponentTexts::get(family, QStringLiteral("(Custom...)"))
          << ComponentTexts::get(family, QStringLiteral("(Blanks)"))
          << ComponentTexts::get(family, QStringLiteral("(NonBlanks)"));
    for (const GridViewModel::DistinctValue& value : values)
        texts << value.text;
    m_entries->setStringList(texts);
}

QStringList FilterDropDown::entryTexts() const
{
    return m_entries->stringList();
}

void FilterDropDown::popupAt(const QPoint& globalPos, int width)
{
    // Shows at most 16 rows, the list scrolls for the rest: 40 entries of 20 pixels give a height
    // of 16 * 20 + 4 = 324.
    const int rows = std::min(int(m_entries->rowCount()), 16);
    const int rowHeight = std::max(m_list->sizeHintForRow(0), fontMetrics().height() + 2);
    resize(width, rows * rowHeight + 4);
    QPoint pos = globalPos;
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow, when the popup is wider than the screen.
        pos.setX(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() - width)));
        // With no room below, the popup opens upwards from the given point: at y 1000 with height
        // 324 on a screen ending at 1079 it moves to 676.
        if (pos.y() + height() > area.bottom())
            pos.setY(std::max(area.top(), pos.y() - height()));
    }
    move(pos);
    show();
    // Opened by keyboard as well: the first entry is current, so Enter and the arrows act at once.
    m_list->setCurrentIndex(m_entries->index(0));
    m_list->setFocus();
}

void FilterDropDown::choose(int row)
{
    if (row < 0 || row >= m_entries->rowCount())
        return;
    const Entry entry = row == 0 ? Entry::All
        : row == 1               ? Entry::Custom
        : row == 2               ? Entry::Blanks
        : row == 3               ? Entry::NonBlanks
                                 : Entry::Value;
    QVariant raw;
    QString text;
    if (entry == Entry::Value) {
        // Row 4 is the first value, index 0. Both parts are copied out before the popup closes.
        raw = m_values[row - specialEntries].raw;
        text = m_values[row - specialEntries].text;
    }
    // Closing only schedules the deletion, so the signal can still be sent from here.
    close();
    emit chosen(entry, raw, text);
}
