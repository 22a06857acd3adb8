// What a screen reader gets from the grid and its dialogs, read back through QAccessible: cells, header
// sections with their state, names of every control the Tab key reaches, and the events that make changes
// heard.

#include "tst_datagrid_fixture.h"

#include "components/core/ComponentTexts.h"
#include "components/grid/DataGrid.h"
#include "components/grid/FilterBuilderDialog.h"
#include "components/grid/FilterCustomDialog.h"
#include "components/grid/FilterDropDown.h"
#include "components/grid/GridCustomizationForm.h"
#include "components/grid/GridFilterBar.h"
#include "components/grid/GridGroupByBox.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"
#include "components/widgets/AccessibilityNotice.h"
#include "components/widgets/StatusBarPanels.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {
enum Column { Nome, Valor, Data, Recibo, Codigo };

struct Heard
{
    QObject* object;
    QAccessible::Event type;
    int child;
};

// Catches the accessibility events our components send while it lives (QAccessible itself passes none on
// while no screen reader is active, as on the offscreen platform).
struct Listener
{
    QList<Heard> heard;

    Listener()
    {
        AccessibilityNotice::setObserverForTests([this](const QAccessibleEvent& event) {
            heard << Heard { event.object(), event.type(), event.child() };
        });
    }
    ~Listener() { AccessibilityNotice::setObserverForTests({}); }
    QList<Heard> of(QObject* object, QAccessible::Event type) const
    {
        QList<Heard> found;
        for (const Heard& h : heard) {
            if (h.object == object && h.type == type)
                found << h;
        }
        return found;
    }
};

struct GridFixture
{
    FixtureModel model { FixtureModel::standardFields(), FixtureModel::standardRows() };
    DataGrid grid;

    GridFixture()
    {
        grid.addColumn(QStringLiteral("Nome"), QStringLiteral("NOME"), 100);
        grid.addColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 100);
        grid.addColumn(QStringLiteral("Data"), QStringLiteral("DATA"), 100);
        grid.addColumn(QStringLiteral("Recibo"), QStringLiteral("RECIBO"), 100);
        grid.addColumn(QStringLiteral("Código"), QStringLiteral("CODIGO"), 100);
        grid.setModel(&model);
        grid.resize(640, 300);
    }

    bool show()
    {
        grid.show();
        if (!QTest::qWaitForWindowExposed(&grid))
            return false;
        grid.activateWindow();
        grid.view()->setFocus();
        return QTest::qWaitFor([this] { return grid.view()->hasFocus(); });
    }
};

QAccessibleInterface* iface(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The interfaces of the view's column header cells, left to right.
QList<QAccessibleInterface*> viewHeaderCells(QAccessibleInterface* view)
{
    QList<QAccessibleInterface*> cells;
    for (int i = 0; i < view->childCount(); ++i) {
        if (QAccessibleInterface* child = view->child(i); child && child->role() == QAccessible::ColumnHeader)
            cells << child;
    }
    return cells;
}

// Every control of `top` that Tab can reach (focusable by Tab, shown, enabled), each with its accessible
// name; the check fails for one without a name or with only the name of its window. A combo box's own name
// counts: on Linux Qt reads a combo's current text as its name and leaves the name given to it (and the
// description) to the screen reader as its label.
QStringList tabStopNames(QWidget* top)
{
    QStringList names;
    QWidget* w = top;
    do {
        w = w->nextInFocusChain();
        if (!top->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(top)
            || !w->isEnabled() || w->focusProxy())
            continue;
        QAccessibleInterface* control = iface(w);
        const QString name = !w->accessibleName().isEmpty() ? w->accessibleName()
            : control                                       ? control->text(QAccessible::Name)
                                                            : QString();
        if (name.isEmpty() || name == top->windowTitle())
            return { QStringLiteral("UNNAMED %1 %2").arg(w->metaObject()->className(), w->objectName()) };
        names << name;
    } while (w != top);
    return names;
}

// Runs `act` on the next pop-up (a menu or a list) once it is open; call it before the key that opens it, as
// a menu runs its own event loop.
void whenPopupOpens(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        timer->stop();
        timer->deleteLater();
        act(popup);
    });
    timer->start();
}

QStringList childNames(QAccessibleInterface* parent, QAccessible::Role role)
{
    QStringList names;
    for (int i = 0; i < parent->childCount(); ++i) {
        if (QAccessibleInterface* child = parent->child(i); child && child->role() == role)
            names << child->text(QAccessible::Name);
    }
    return names;
}
}

class TestDataGridAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init() { ComponentTexts::resetForTests(); }

    void cellsReadTheirTexts();
    void viewHeaderCellsTellSortAndFilter();
    void headerSectionsAndFocus();
    void groupByBoxNamesTheFocusedGroup();
    void hiddenColumnsAreNotExposed();
    void chosenColumnIsFocusedAndSelected();
    void groupLinesTellWhetherOpen();
    void popupsAreChildrenWhileOpen_data();
    void popupsAreChildrenWhileOpen();
    void everyTabStopIsNamed_data();
    void everyTabStopIsNamed();
    void builderRowsReadAsConditions();
    void statusPanelTellsItsNewText();
};

// Data cells read as shown; a group line reads its text; the selected rows are the table's selected rows.
void TestDataGridAccessibility::cellsReadTheirTexts()
{
    GridFixture f;
    f.grid.setMultiSelect(true);
    QVERIFY(f.show());
    f.grid.sortByColumn(Valor, Qt::DescendingOrder);
    QAccessibleInterface* view = iface(f.grid.view());
    QVERIFY(view);
    QAccessibleTableInterface* table = view->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->columnCount(), 5);
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(table->cellAt(0, Nome)->text(QAccessible::Name), QStringLiteral("cereja"));
    QCOMPARE(table->cellAt(0, Valor)->text(QAccessible::Name), QStringLiteral("100,00"));
    QCOMPARE(table->cellAt(1, Data)->text(QAccessible::Name), QStringLiteral("02/03/2025"));

    QTest::keyClick(f.grid.view(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(f.grid.view(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(table->selectedRowCount(), 2);

    f.grid.groupByColumn(Data);
    QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), f.grid.viewModel()->groupTextAtLine(0));
    QVERIFY(table->cellAt(0, 0)->text(QAccessible::Name).contains(QStringLiteral("Data")));
}

// The view's own header cells (those of its table) carry the caption and the state in words.
void TestDataGridAccessibility::viewHeaderCellsTellSortAndFilter()
{
    GridFixture f;
    QVERIFY(f.show());
    QAccessibleInterface* view = iface(f.grid.view());
    QList<QAccessibleInterface*> cells = viewHeaderCells(view);
    QCOMPARE(cells.size(), 5);
    QCOMPARE(cells[Nome]->text(QAccessible::Name), QStringLiteral("Nome"));
    QCOMPARE(cells[Nome]->text(QAccessible::Description), QString());

    f.grid.sortByColumn(Valor, Qt::DescendingOrder);
    f.grid.sortByColumn(Nome, Qt::AscendingOrder, true);
    f.grid.setColumnFilter(
        Recibo, FilterNode::condition(QStringLiteral("RECIBO"), FilterOperator::IsNotBlank));
    f.grid.groupByColumn(Data);
    cells = viewHeaderCells(view);
    QCOMPARE(cells[Valor]->text(QAccessible::Description), QStringLiteral("sorted descending, sort key 1"));
    QCOMPARE(cells[Nome]->text(QAccessible::Description), QStringLiteral("sorted ascending, sort key 2"));
    QCOMPARE(cells[Recibo]->text(QAccessible::Description), QStringLiteral("filtered"));
    QCOMPARE(cells[Data]->text(QAccessible::Description), QStringLiteral("grouped ascending"));
    f.grid.setFilterEnabled(false);
    QCOMPARE(
        viewHeaderCells(view)[Recibo]->text(QAccessible::Description), QStringLiteral("filter switched off"));

    // Installed texts are read, as shown elsewhere.
    ComponentTexts::install(
        QStringLiteral("Grid"), QStringLiteral("sorted descending"), QStringLiteral("ordenada decrescente"));
    ComponentTexts::install(
        QStringLiteral("Grid"), QStringLiteral("sort key %1"), QStringLiteral("%1ª chave de ordenação"));
    QCOMPARE(viewHeaderCells(view)[Valor]->text(QAccessible::Description),
        QStringLiteral("ordenada decrescente, 1ª chave de ordenação"));
}

// The header as a focus stop: a named row of column headers (visible ones, in visual order), the focused one
// its focus child; moving the focus along it tells which child has it.
void TestDataGridAccessibility::headerSectionsAndFocus()
{
    GridFixture f;
    QVERIFY(f.show());
    f.grid.setColumnVisible(Recibo, false);
    f.grid.moveColumn(Codigo, 0);
    GridHeaderView* header = f.grid.headerView();
    QAccessibleInterface* row = iface(header);
    QVERIFY(row);
    QCOMPARE(row->role(), QAccessible::Row);
    QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Column header"));
    QVERIFY(row->text(QAccessible::Description).contains(QStringLiteral("Shift+F10")));
    QCOMPARE(row->childCount(), 4);
    QStringList names;
    for (int i = 0; i < row->childCount(); ++i) {
        QCOMPARE(row->child(i)->role(), QAccessible::ColumnHeader);
        QCOMPARE(row->child(i)->parent(), row);
        QCOMPARE(row->indexOfChild(row->child(i)), i);
        names << row->child(i)->text(QAccessible::Name);
    }
    QCOMPARE(names,
        (QStringList { QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Valor"),
            QStringLiteral("Data") }));
    QVERIFY(!row->child(0)->rect().isEmpty());

    Listener listener;
    QTest::keyClick(f.grid.view(), Qt::Key_Up, Qt::AltModifier);
    QTRY_VERIFY(header->hasFocus());
    QTest::keyClick(header, Qt::Key_Right);
    QTest::keyClick(header, Qt::Key_Right);
    const QList<Heard> focus = listener.of(header, QAccessible::Focus);
    QCOMPARE(focus.size(), 3);
    QCOMPARE(focus.last().child, 2);
    QCOMPARE(row->focusChild(), row->child(2));
    QVERIFY(row->child(2)->state().focused);
    QVERIFY(!row->child(1)->state().focused);

    // The section's press action sorts by it; its description follows.
    QAccessibleActionInterface* actions = row->child(2)->actionInterface();
    QVERIFY(actions);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(f.grid.sortKeys(), (QList<GridSortKey> { { Valor, Qt::AscendingOrder } }));
    QCOMPARE(row->child(2)->text(QAccessible::Description), QStringLiteral("sorted ascending"));
}

// The group-by box reads its hint while nothing is grouped, then the focused group with its order and
// place.
void TestDataGridAccessibility::groupByBoxNamesTheFocusedGroup()
{
    GridFixture f;
    QVERIFY(f.show());
    GridGroupByBox* box = f.grid.groupByBox();
    QCOMPARE(iface(box)->text(QAccessible::Name), GridGroupByBox::hintText());
    f.grid.groupByColumn(Data);
    f.grid.groupByColumn(Nome);
    f.grid.setGroupOrder(Nome, Qt::DescendingOrder);
    QCOMPARE(iface(box)->text(QAccessible::Name), QStringLiteral("Grouped by: Data, ascending (1 of 2)"));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Right);
    QCOMPARE(iface(box)->text(QAccessible::Name), QStringLiteral("Grouped by: Nome, descending (2 of 2)"));
    QCOMPARE(iface(box)->text(QAccessible::Description), GridGroupByBox::keyboardHelp());
}

// A hidden column is no part of the table: neither its header cell nor its cells are there, the columns come
// in the order the header shows them, and the focus notices number the cells as the table does: a row of a
// grid that selects whole rows is focused at its first column shown.
void TestDataGridAccessibility::hiddenColumnsAreNotExposed()
{
    GridFixture f;
    f.grid.setColumnVisible(Recibo, false);
    f.grid.moveColumn(Codigo, 0);
    QVERIFY(f.show());
    QAccessibleInterface* view = iface(f.grid.view());
    QAccessibleTableInterface* table = view->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->columnCount(), 4);
    QCOMPARE(childNames(view, QAccessible::ColumnHeader),
        (QStringList { QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Valor"),
            QStringLiteral("Data") }));
    QCOMPARE(view->childCount(), (1 + 6) * 4);
    QStringList firstLine;
    for (int column = 0; column < table->columnCount(); ++column)
        firstLine << table->cellAt(0, column)->text(QAccessible::Name);
    QCOMPARE(firstLine,
        (QStringList { QStringLiteral("10"), QStringLiteral("banana"), QStringLiteral("10,50"),
            QStringLiteral("02/03/2025") }));
    for (int i = 0; i < view->childCount(); ++i) {
        QAccessibleInterface* child = view->child(i);
        QVERIFY(child);
        QCOMPARE(child->parent(), view);
        QCOMPARE(view->indexOfChild(child), i);
        QVERIFY(!child->text(QAccessible::Name).contains(QStringLiteral("R1")));
    }
    QCOMPARE(table->cellAt(1, 0)->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name),
        QStringLiteral("Código"));

    Listener listener;
    QTest::keyClick(f.grid.view(), Qt::Key_Down);
    const QList<Heard> focus = listener.of(f.grid.view(), QAccessible::Focus);
    QVERIFY(!focus.isEmpty());
    QAccessibleInterface* focused = view->child(focus.last().child);
    QVERIFY(focused);
    QCOMPARE(focused, view->focusChild());
    QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("9"));
    QCOMPARE(focused->tableCellInterface()->rowIndex(), 1);
    QVERIFY(focused->state().focused);
    QVERIFY(focused->state().selected);
}

// The column the dotted frame marks is the focused and selected header cell, in the header's own row of
// sections and among the table's column headers; when the header lets the focus go, none is.
void TestDataGridAccessibility::chosenColumnIsFocusedAndSelected()
{
    GridFixture f;
    QVERIFY(f.show());
    QAccessibleInterface* sections = iface(f.grid.headerView());
    QAccessibleInterface* view = iface(f.grid.view());
    const auto chosen = [&](QAccessibleInterface* parent) -> QStringList {
        QStringList names;
        for (int i = 0; i < parent->childCount(); ++i) {
            QAccessibleInterface* child = parent->child(i);
            if (child->role() != QAccessible::ColumnHeader)
                continue;
            const QAccessible::State state = child->state();
            if (state.focused || state.selected)
                names << child->text(QAccessible::Name)
                        + (state.focused && state.selected ? QString() : QStringLiteral(" (half)"));
        }
        return names;
    };
    QCOMPARE(chosen(sections), QStringList());
    QTest::keyClick(f.grid.view(), Qt::Key_Up, Qt::AltModifier);
    QTRY_VERIFY(f.grid.headerView()->hasFocus());
    QTest::keyClick(f.grid.headerView(), Qt::Key_Right);
    QTest::keyClick(f.grid.headerView(), Qt::Key_Right);
    QCOMPARE(chosen(sections), QStringList { QStringLiteral("Data") });
    QCOMPARE(chosen(view), QStringList { QStringLiteral("Data") });
    QTest::keyClick(f.grid.headerView(), Qt::Key_Escape);
    QTRY_VERIFY(f.grid.view()->hasFocus());
    QCOMPARE(chosen(sections), QStringList());
    QCOMPARE(chosen(view), QStringList());
}

// A group line's cell is expandable and tells whether it is open; opening or closing it by key (or by its
// toggle action) is heard as a state change of that cell. A data row is not expandable.
void TestDataGridAccessibility::groupLinesTellWhetherOpen()
{
    GridFixture f;
    f.grid.setColumnVisible(Nome, false);
    f.grid.groupByColumn(Data);
    QVERIFY(f.show());
    QAccessibleInterface* view = iface(f.grid.view());
    QAccessibleTableInterface* table = view->tableInterface();
    QTest::keyClick(f.grid.view(), Qt::Key_Home, Qt::ControlModifier);
    QVERIFY(f.grid.viewModel()->isGroupLine(0));
    const auto groupCell = [&] { return table->cellAt(0, 0); };
    QCOMPARE(groupCell()->text(QAccessible::Name), f.grid.viewModel()->groupTextAtLine(0));
    QVERIFY(groupCell()->state().expandable);
    QVERIFY(groupCell()->state().collapsed);
    QVERIFY(!groupCell()->state().expanded);

    Listener listener;
    QTest::keyClick(f.grid.view(), Qt::Key_Right);
    QVERIFY(groupCell()->state().expanded);
    QVERIFY(!groupCell()->state().collapsed);
    QList<Heard> changes = listener.of(f.grid.view(), QAccessible::StateChanged);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(view->child(changes.last().child), groupCell());
    QVERIFY(!f.grid.viewModel()->isGroupLine(1));
    QVERIFY(!table->cellAt(1, 0)->state().expandable);
    QTest::keyClick(f.grid.view(), Qt::Key_Left);
    QVERIFY(groupCell()->state().collapsed);
    QCOMPARE(listener.of(f.grid.view(), QAccessible::StateChanged).size(), 2);

    QAccessibleActionInterface* actions = groupCell()->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList { QAccessibleActionInterface::toggleAction() });
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(f.grid.viewModel()->isExpandedAtLine(0));
    QVERIFY(groupCell()->state().expanded);
}

void TestDataGridAccessibility::popupsAreChildrenWhileOpen_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("rows' menu") << QStringLiteral("rows");
    QTest::newRow("header menu") << QStringLiteral("header");
    QTest::newRow("filter list") << QStringLiteral("filter");
}

// While a pop-up of the grid is open, a screen reader walking the tree finds it as the grid's child, with
// its entries inside; once closed it is gone from there.
void TestDataGridAccessibility::popupsAreChildrenWhileOpen()
{
    QFETCH(QString, which);
    GridFixture f;
    QMenu rowsMenu;
    rowsMenu.addAction(QStringLiteral("Detalhes"));
    f.grid.setPopupMenu(&rowsMenu);
    QVERIFY(f.show());
    QAccessibleInterface* grid = iface(&f.grid);
    QVERIFY(grid);
    const int parts = grid->childCount();
    QWidget* seen = nullptr;
    QStringList entries;
    int childrenWhileOpen = 0;
    bool parentIsGrid = false;
    whenPopupOpens([&](QWidget* popup) {
        seen = popup;
        childrenWhileOpen = grid->childCount();
        QAccessibleInterface* child = grid->child(childrenWhileOpen - 1);
        if (child && child->object() == popup) {
            QCOMPARE(grid->indexOfChild(child), childrenWhileOpen - 1);
            parentIsGrid = child->parent() == grid;
            QAccessibleInterface* inner = child;
            if (auto* list = popup->findChild<QListView*>())
                inner = iface(list);
            for (int i = 0; i < inner->childCount(); ++i)
                entries << inner->child(i)->text(QAccessible::Name);
        }
        popup->close();
    });
    if (which == QLatin1String("rows")) {
        QTest::keyClick(f.grid.view(), Qt::Key_F10, Qt::ShiftModifier);
    } else {
        QTest::keyClick(f.grid.view(), Qt::Key_Up, Qt::AltModifier);
        QTRY_VERIFY(f.grid.headerView()->hasFocus());
        if (which == QLatin1String("header"))
            QTest::keyClick(f.grid.headerView(), Qt::Key_F10, Qt::ShiftModifier);
        else
            QTest::keyClick(f.grid.headerView(), Qt::Key_Down, Qt::AltModifier);
    }
    QTRY_VERIFY(seen);
    QCOMPARE(childrenWhileOpen, parts + 1);
    if (which == QLatin1String("rows"))
        QCOMPARE(entries, QStringList { QStringLiteral("Detalhes") });
    else if (which == QLatin1String("header"))
        QVERIFY2(
            entries.contains(QStringLiteral("Customize...")), qPrintable(entries.join(QLatin1Char('|'))));
    else
        QVERIFY2(entries.contains(QStringLiteral("(All)")) && entries.contains(QStringLiteral("banana")),
            qPrintable(entries.join(QLatin1Char('|'))));
    // Qt's menus name the application as their parent, whichever widget owns them.
    if (which == QLatin1String("filter"))
        QVERIFY(parentIsGrid);
    QTRY_COMPARE(grid->childCount(), parts);
}

void TestDataGridAccessibility::everyTabStopIsNamed_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("filter bar") << QStringLiteral("filterBar")
                                << QStringList { QStringLiteral("Clear filter"),
                                       QStringLiteral("Filter active"), QStringLiteral("Customize...") };
    QTest::newRow("custom filter") << QStringLiteral("custom")
                                   << QStringList { QStringLiteral("Operator of condition 1"),
                                          QStringLiteral("Value of condition 1"), QStringLiteral("AND"),
                                          QStringLiteral("OR"), QStringLiteral("Operator of condition 2"),
                                          QStringLiteral("OK"), QStringLiteral("Cancel") };
    QTest::newRow("filter builder") << QStringLiteral("builder")
                                    << QStringList { QStringLiteral("Filter"),
                                           QStringLiteral("Group operator"), QStringLiteral("Field"),
                                           QStringLiteral("Operator"), QStringLiteral("Value"),
                                           QStringLiteral("Add Condition"), QStringLiteral("Add Group"),
                                           QStringLiteral("Remove Row"), QStringLiteral("Clear All"),
                                           QStringLiteral("Open..."), QStringLiteral("Save As..."),
                                           QStringLiteral("OK"), QStringLiteral("Cancel"),
                                           QStringLiteral("Apply") };
    QTest::newRow("customization") << QStringLiteral("customization")
                                   << QStringList { QStringLiteral("Columns"), QStringLiteral("Columns") };
}

// Every control Tab reaches in the filter bar and the dialogs has a name of its own, in tab order.
void TestDataGridAccessibility::everyTabStopIsNamed()
{
    QFETCH(QString, what);
    QFETCH(QStringList, expected);
    GridFixture f;
    std::unique_ptr<QWidget> owned;
    QWidget* top = nullptr;
    if (what == QLatin1String("filterBar")) {
        f.grid.setFilter(FilterNode::condition(QStringLiteral("NOME"), FilterOperator::IsNotBlank));
        QVERIFY(f.show());
        top = f.grid.filterBar();
    } else if (what == QLatin1String("custom")) {
        owned = std::make_unique<FilterCustomDialog>(QStringLiteral("Nome"), QStringLiteral("NOME"),
            QMetaType::fromType<QString>(), f.grid.viewModel()->distinctValues(Nome));
        top = owned.get();
        QCOMPARE(iface(top->findChild<QWidget*>(QStringLiteral("operator1")))->text(QAccessible::Description),
            QStringLiteral("Operator of condition 1 — Show rows where: Nome"));
    } else if (what == QLatin1String("builder")) {
        auto* builder = new FilterBuilderDialog(
            { { QStringLiteral("NOME"), QStringLiteral("Nome"), QMetaType::fromType<QString>() } });
        owned.reset(builder);
        builder->setFilter(FilterNode::condition(QStringLiteral("NOME"), FilterOperator::IsNotBlank));
        builder->addCondition();
        top = builder;
    } else {
        f.grid.showCustomization();
        top = f.grid.findChild<GridCustomizationForm*>();
    }
    QVERIFY(top);
    top->show();
    QVERIFY(QTest::qWaitForWindowExposed(top->window()));
    QStringList names = tabStopNames(top);
    if (what == QLatin1String("builder")) {
        // Two conditions: the first one's operator ("is not blank") leaves out the value box.
        QCOMPARE(names.count(QStringLiteral("Field")), 2);
        names.removeOne(QStringLiteral("Field"));
        names.removeOne(QStringLiteral("Operator"));
    }
    QCOMPARE(names, expected);
}

// Each row of the builder's tree reads as the whole condition or group it holds, and follows its boxes.
void TestDataGridAccessibility::builderRowsReadAsConditions()
{
    FilterBuilderDialog dialog(
        { { QStringLiteral("NOME"), QStringLiteral("Nome"), QMetaType::fromType<QString>() },
            { QStringLiteral("VALOR"), QStringLiteral("Valor"), QMetaType::fromType<double>() } });
    dialog.setFilter(FilterNode::group(FilterGroupOperator::Or,
        { FilterNode::condition(QStringLiteral("VALOR"), FilterOperator::Between, { 1.0, 5.0 },
            { QStringLiteral("1"), QStringLiteral("5") }) }));
    QTreeWidget* tree = dialog.tree();
    QAccessibleTableInterface* table = iface(tree)->tableInterface();
    QVERIFY(table);
    QCOMPARE(iface(tree)->text(QAccessible::Name), QStringLiteral("Filter"));
    QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name),
        QStringLiteral("<root> OR applies to the following conditions"));
    QCOMPARE(table->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("Valor between 1 5"));
    QCOMPARE(dialog.rowText(dialog.rootItem()->child(0)), QStringLiteral("Valor between 1 5"));

    auto* value
        = tree->itemWidget(dialog.rootItem()->child(0), 0)->findChild<QLineEdit*>(QStringLiteral("value"));
    value->setText(QStringLiteral("2"));
    QCOMPARE(table->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("Valor between 2 5"));
    QCOMPARE(iface(value)->text(QAccessible::Description), QStringLiteral("Value — Valor between 2 5"));
}

// The panel reporting a search or a save tells its new text; the same text again tells nothing.
void TestDataGridAccessibility::statusPanelTellsItsNewText()
{
    QStatusBar bar;
    bar.setObjectName(QStringLiteral("StatusBar1"));
    const QList<QLabel*> panels = StatusBarPanels::add(&bar, { { 100, QString() }, { 200, QString() } });
    Listener listener;
    StatusBarPanels::setText(panels[1], QStringLiteral("Buscando..."));
    QCOMPARE(panels[1]->text(), QStringLiteral("Buscando..."));
    QCOMPARE(listener.of(panels[1], QAccessible::NameChanged).size(), 1);
    QCOMPARE(iface(panels[1])->text(QAccessible::Name), QStringLiteral("Buscando..."));
    StatusBarPanels::setText(panels[1], QStringLiteral("Buscando..."));
    QCOMPARE(listener.of(panels[1], QAccessible::NameChanged).size(), 1);
    StatusBarPanels::setText(panels[1], QStringLiteral("12 notas encontradas"));
    QCOMPARE(listener.of(panels[1], QAccessible::NameChanged).size(), 2);
    QCOMPARE(iface(panels[1])->text(QAccessible::Name), QStringLiteral("12 notas encontradas"));
    QVERIFY(listener.of(panels[0], QAccessible::NameChanged).isEmpty());
}

QTEST_MAIN(TestDataGridAccessibility)
#include "tst_datagrid_accessibility.moc"
