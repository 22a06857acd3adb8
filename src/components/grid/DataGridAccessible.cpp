#include "components/grid/DataGridAccessible.h"

#include "components/grid/DataGrid.h"
#include "components/grid/FilterDropDown.h"

#include <QAccessibleWidget>
#include <QMenu>

namespace {

class AccessibleDataGrid : public QAccessibleWidget
{
public:
    explicit AccessibleDataGrid(DataGrid* grid)
        : QAccessibleWidget(grid, QAccessible::Grouping)
    {
    }

    DataGrid* grid() const { return static_cast<DataGrid*>(widget()); }

    int childCount() const override { return QAccessibleWidget::childCount() + int(openPopups().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int parts = QAccessibleWidget::childCount();
        if (index < parts)
            return QAccessibleWidget::child(index);
        const QList<QWidget*> popups = openPopups();
        return index - parts < popups.size() ? QAccessible::queryAccessibleInterface(popups[index - parts])
                                             : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QList<QWidget*> popups = openPopups();
        for (int i = 0; child && i < popups.size(); ++i) {
            if (child->object() == popups[i])
                return QAccessibleWidget::childCount() + i;
        }
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    // The grid's own pop-ups (menus and filter lists made on it) and the rows' menu, while shown.
    QList<QWidget*> openPopups() const
    {
        QList<QWidget*> popups;
        for (QObject* child : grid()->children()) {
            auto* popup = qobject_cast<QWidget*>(child);
            if (popup && popup->isWindow() && popup->isVisible()
                && (qobject_cast<QMenu*>(popup) || qobject_cast<FilterDropDown*>(popup)))
                popups << popup;
        }
        QMenu* rowsMenu = grid()->popupMenu();
        if (rowsMenu && rowsMenu->isVisible() && !popups.contains(rowsMenu))
            popups << rowsMenu;
        return popups;
    }
};

// A filter list is a window of its own, which Qt would place under the application: it belongs to the grid
// that lists it.
class AccessibleFilterList : public QAccessibleWidget
{
public:
    explicit AccessibleFilterList(FilterDropDown* list)
        : QAccessibleWidget(list, QAccessible::Window)
    {
    }

    QAccessibleInterface* parent() const override
    {
        QWidget* owner = widget()->parentWidget();
        return owner ? QAccessible::queryAccessibleInterface(owner) : QAccessibleWidget::parent();
    }
};

QAccessibleInterface* accessibleGridFactory(const QString& className, QObject* object)
{
    // Qt asks for every object that gains the focus or announces anything, the browser engine's included,
    // some of them while they are being built or torn down: the class name alone decides, and nothing is
    // called on an object that is not one of ours.
    if (!object)
        return nullptr;
    if (className == QLatin1String("DataGrid"))
        return new AccessibleDataGrid(static_cast<DataGrid*>(object));
    if (className == QLatin1String("FilterDropDown"))
        return new AccessibleFilterList(static_cast<FilterDropDown*>(object));
    return nullptr;
}

}

void DataGridAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleGridFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
