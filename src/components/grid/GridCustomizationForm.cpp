#include "components/grid/GridCustomizationForm.h"

#include "components/core/ComponentTexts.h"
#include "components/grid/DataGrid.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

GridCustomizationForm::GridCustomizationForm(DataGrid* grid)
    : QDialog(grid, Qt::Tool)
    , m_grid(grid)
    , m_list(new QListWidget)
{
    setObjectName(QStringLiteral("gridCustomization"));
    setWindowTitle(ComponentTexts::get(QStringLiteral("Grid"), QStringLiteral("Customization")));
    m_list->setObjectName(QStringLiteral("customizationColumns"));
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("customizationTabs"));
    const QString columns = ComponentTexts::get(QStringLiteral("Grid"), QStringLiteral("Columns"));
    tabs->addTab(m_list, columns);
    // The list is named by its page's caption; the page alone would leave a screen reader with no name.
    m_list->setAccessibleName(columns);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    resize(220, 300);

    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        m_grid->setColumnVisible(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
    });
    connect(grid, &DataGrid::columnsChanged, this, &GridCustomizationForm::refresh);
    refresh();
}

void GridCustomizationForm::refresh()
{
    // Items are updated where they are: this runs inside the list's own itemChanged too, when a check box
    // hides a column, and the item being reported must live on.
    const QSignalBlocker blocker(m_list);
    while (m_list->count() > m_grid->columnCount())
        delete m_list->takeItem(m_list->count() - 1);
    while (m_list->count() < m_grid->columnCount()) {
        auto* item = new QListWidgetItem(m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
    for (int column = 0; column < m_grid->columnCount(); ++column) {
        QListWidgetItem* item = m_list->item(column);
        item->setText(m_grid->column(column).caption());
        item->setData(Qt::UserRole, column);
        item->setCheckState(m_grid->isColumnVisible(column) ? Qt::Checked : Qt::Unchecked);
    }
    // Space toggles the current entry: there is one from the start.
    if (!m_list->currentItem() && m_list->count() > 0)
        m_list->setCurrentRow(0);
}
