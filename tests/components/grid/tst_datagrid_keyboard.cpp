// Each grid feature walked by keyboard alone (QTest key events, no mouse), with what it did read back.

#include "tst_datagrid_fixture.h"

#include "components/core/ComponentTexts.h"
#include "components/grid/DataGrid.h"
#include "components/grid/FilterBuilderDialog.h"
#include "components/grid/FilterDropDown.h"
#include "components/grid/GridCustomizationForm.h"
#include "components/grid/GridFilterBar.h"
#include "components/grid/GridGroupByBox.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

using Rows = QList<int>;

namespace {
enum Column { Nome, Valor, Data, Recibo, Codigo };

// The standard rows in a grid between two edits, so that the tab order around it shows.
struct KeyboardFixture
{
    FixtureModel model { FixtureModel::standardFields(), FixtureModel::standardRows() };
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    DataGrid* grid = new DataGrid(&window);
    QLineEdit* after = new QLineEdit(&window);

    KeyboardFixture()
    {
        before->setObjectName(QStringLiteral("before"));
        after->setObjectName(QStringLiteral("after"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(grid, 1);
        layout->addWidget(after);
        grid->addColumn(QStringLiteral("Nome"), QStringLiteral("NOME"), 100);
        grid->addColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 100);
        grid->addColumn(QStringLiteral("Data"), QStringLiteral("DATA"), 100);
        grid->addColumn(QStringLiteral("Recibo"), QStringLiteral("RECIBO"), 100);
        grid->addColumn(QStringLiteral("Código"), QStringLiteral("CODIGO"), 100);
        grid->setModel(&model);
        window.resize(640, 400);
    }

    // Shows the window with the rows focused; false (after a failed check) when that does not happen.
    bool showWithRowsFocused()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        window.activateWindow();
        grid->view()->setFocus();
        return QTest::qWaitFor([this] { return grid->view()->hasFocus(); });
    }

    Rows viewOrder() const
    {
        Rows rows;
        for (int i = 0; i < grid->viewDataRowCount(); ++i)
            rows << grid->sourceRowAtViewDataRow(i);
        return rows;
    }

    static QWidget* focus() { return QApplication::focusWidget(); }
    static void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focus(), Qt::Key(key), modifiers);
    }
};

// Runs `act` once the next pop-up (a menu or a drop-down list) is open; call it before the key that opens
// the pop-up, as a menu runs its own event loop.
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

// The window the menu was opened in is active again once the menu is gone, as window managers make it; the
// offscreen platform of the tests leaves no window active instead.
void reactivate(QWidget* window)
{
    if (!QApplication::activeWindow())
        window->activateWindow();
}

QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return texts;
}
}

class TestDataGridKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init() { ComponentTexts::resetForTests(); }

    void headerComesAfterTheRows();
    void headerSorts();
    void headerMovesColumns();
    void headerFocusIsMarked();
    void currentRowIsMarked_data();
    void currentRowIsMarked();
    void filterListByKeyboard();
    void headerMenuGroupsAndUngroups();
    void headerMenuOpensCustomization();
    void groupLinesOpenAndClose();
    void groupByBoxByKeyboard();
    void severalRowsByKeyboard();
    void singleSelectionStaysSingle();
    void rowMenuKeepsTheSelection();
    void filterBarByKeyboard();
    void filterBuilderTreeByKeyboard();
};

// The rows' pop-up menu, by the Menu key, Shift+F10 or a right click on a selected row, opens without
// touching the selection, so its actions on several rows act on every selected one; a right click elsewhere
// makes that row the one selected.
void TestDataGridKeyboard::rowMenuKeepsTheSelection()
{
    KeyboardFixture f;
    f.grid->setMultiSelect(true);
    QMenu menu;
    menu.addAction(QStringLiteral("Ação"));
    f.grid->setPopupMenu(&menu);
    QVERIFY(f.showWithRowsFocused());
    f.key(Qt::Key_Home, Qt::ControlModifier);
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(f.grid->selectedSourceRows(), (Rows { 0, 1, 2 }));

    const auto openAndClose = [&](const std::function<void()>& open) {
        bool opened = false;
        whenPopupOpens([&opened](QWidget* popup) {
            opened = true;
            popup->close();
        });
        open();
        QTRY_VERIFY(opened);
        reactivate(&f.window);
    };
    openAndClose([&] { f.key(Qt::Key_F10, Qt::ShiftModifier); });
    QCOMPARE(f.grid->selectedSourceRows(), (Rows { 0, 1, 2 }));
    openAndClose([&] {
        QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(1, 1));
        QApplication::sendEvent(f.grid->view(), &byKey);
    });
    QCOMPARE(f.grid->selectedSourceRows(), (Rows { 0, 1, 2 }));

    QTreeView* view = f.grid->view();
    const QPoint onSecond = view->visualRect(view->model()->index(1, 0)).center();
    openAndClose([&] {
        QContextMenuEvent click(QContextMenuEvent::Mouse, onSecond, view->viewport()->mapToGlobal(onSecond));
        QApplication::sendEvent(view->viewport(), &click);
    });
    QCOMPARE(f.grid->selectedSourceRows(), (Rows { 0, 1, 2 }));
    QCOMPARE(f.grid->focusedSourceRow(), 1);
    const QPoint onFifth = view->visualRect(view->model()->index(4, 0)).center();
    openAndClose([&] {
        QContextMenuEvent click(QContextMenuEvent::Mouse, onFifth, view->viewport()->mapToGlobal(onFifth));
        QApplication::sendEvent(view->viewport(), &click);
    });
    QCOMPARE(f.grid->selectedSourceRows(), Rows { 4 });
}

// Tab: rows, header, what follows the grid; Shift+Tab back. Alt+Up reaches the header from the rows and Esc
// leaves it for the rows again.
void TestDataGridKeyboard::headerComesAfterTheRows()
{
    KeyboardFixture f;
    QVERIFY(f.showWithRowsFocused());
    f.before->setFocus();
    QTRY_VERIFY(f.before->hasFocus());

    QTest::keyClick(f.before, Qt::Key_Tab);
    QCOMPARE(f.focus(), f.grid->view());
    f.key(Qt::Key_Tab);
    QCOMPARE(f.focus(), f.grid->headerView());
    f.key(Qt::Key_Tab);
    QCOMPARE(f.focus(), f.after);
    f.key(Qt::Key_Backtab);
    QCOMPARE(f.focus(), f.grid->headerView());
    f.key(Qt::Key_Backtab);
    QCOMPARE(f.focus(), f.grid->view());

    f.key(Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(f.focus(), f.grid->headerView());
    QCOMPARE(f.grid->headerView()->focusSection(), int(Nome));
    // Its tooltip names the way there.
    QVERIFY(f.grid->headerView()->toolTip().contains(QStringLiteral("Alt+Up")));
    f.key(Qt::Key_Escape);
    QCOMPARE(f.focus(), f.grid->view());
    QVERIFY(f.window.isVisible());

    // A hidden header is no stop.
    f.grid->setHeaderShown(false);
    f.key(Qt::Key_Tab);
    QCOMPARE(f.focus(), f.after);
}

// Space sorts by the focused column, again turns the order around, Ctrl adds the next key; the focus skips
// hidden columns.
void TestDataGridKeyboard::headerSorts()
{
    KeyboardFixture f;
    QVERIFY(f.showWithRowsFocused());
    f.grid->setColumnVisible(Data, false);
    f.key(Qt::Key_Up, Qt::AltModifier);

    f.key(Qt::Key_Right);
    QCOMPARE(f.grid->headerView()->focusSection(), int(Valor));
    f.key(Qt::Key_Space);
    QCOMPARE(f.grid->sortKeys(), (QList<GridSortKey> { { Valor, Qt::AscendingOrder } }));
    // Nulls first, then -3, 2, 10.5 (two rows, source order), 100.
    QCOMPARE(f.viewOrder(), (Rows { 3, 5, 1, 0, 4, 2 }));
    f.key(Qt::Key_Return);
    QCOMPARE(f.grid->sortKeys(), (QList<GridSortKey> { { Valor, Qt::DescendingOrder } }));
    QCOMPARE(f.viewOrder(), (Rows { 2, 0, 4, 1, 5, 3 }));

    // Right skips the hidden Data column; Ctrl+Space makes Recibo the second key.
    f.key(Qt::Key_Right);
    QCOMPARE(f.grid->headerView()->focusSection(), int(Recibo));
    f.key(Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(f.grid->sortKeys(),
        (QList<GridSortKey> { { Valor, Qt::DescendingOrder }, { Recibo, Qt::AscendingOrder } }));
    // The two 10.5 rows: "" (row 4) before "R1" (row 0).
    QCOMPARE(f.viewOrder(), (Rows { 2, 4, 0, 1, 5, 3 }));
    // Delete takes the focused column out of the keys.
    f.key(Qt::Key_Left);
    f.key(Qt::Key_Delete);
    QCOMPARE(f.grid->sortKeys(), (QList<GridSortKey> { { Recibo, Qt::AscendingOrder } }));
    f.key(Qt::Key_Right);

    // End and Home reach the ends; the rows keep the focus they had meanwhile.
    f.key(Qt::Key_End);
    QCOMPARE(f.grid->headerView()->focusSection(), int(Codigo));
    f.key(Qt::Key_Right);
    QCOMPARE(f.grid->headerView()->focusSection(), int(Codigo));
    f.key(Qt::Key_Home);
    QCOMPARE(f.grid->headerView()->focusSection(), int(Nome));
    f.key(Qt::Key_Left);
    QCOMPARE(f.grid->headerView()->focusSection(), int(Nome));
}

void TestDataGridKeyboard::headerMovesColumns()
{
    KeyboardFixture f;
    QVERIFY(f.showWithRowsFocused());
    QSignalSpy changed(f.grid, &DataGrid::columnsChanged);
    f.key(Qt::Key_Up, Qt::AltModifier);
    f.key(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(f.grid->visibleColumns(), (QList<int> { Valor, Nome, Data, Recibo, Codigo }));
    // The column keeps the focus where it went.
    QCOMPARE(f.grid->headerView()->focusSection(), int(Nome));
    f.key(Qt::Key_Right, Qt::ControlModifier);
    f.key(Qt::Key_Right, Qt::ControlModifier);
    f.key(Qt::Key_Right, Qt::ControlModifier);
    f.key(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(f.grid->visibleColumns(), (QList<int> { Valor, Data, Recibo, Codigo, Nome }));
    f.key(Qt::Key_Home);
    f.key(Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(f.grid->visibleColumns(), (QList<int> { Valor, Data, Recibo, Codigo, Nome }));
    QCOMPARE(changed.count(), 4);
}

// The focused section is framed while the header has the focus, and only then.
void TestDataGridKeyboard::headerFocusIsMarked()
{
    KeyboardFixture f;
    QVERIFY(f.showWithRowsFocused());
    GridHeaderView* header = f.grid->headerView();
    const auto sectionImage
        = [header](int column) { return header->viewport()->grab(header->sectionRect(column)).toImage(); };
    const QImage valor = sectionImage(Valor);
    const QImage data = sectionImage(Data);
    f.key(Qt::Key_Up, Qt::AltModifier);
    f.key(Qt::Key_Right);
    QTRY_VERIFY(sectionImage(Valor) != valor);
    QCOMPARE(sectionImage(Data), data);
    f.key(Qt::Key_Right);
    QTRY_COMPARE(sectionImage(Valor), valor);
    QVERIFY(sectionImage(Data) != data);
    f.key(Qt::Key_Escape);
    QTRY_COMPARE(sectionImage(Data), data);
}

void TestDataGridKeyboard::currentRowIsMarked_data()
{
    QTest::addColumn<bool>("hiddenFirstColumn");
    QTest::newRow("all columns") << false;
    QTest::newRow("first column hidden") << true;
}

// The current row carries the dotted frame, selected or not: Ctrl+Down moves it off the selection and the
// frame goes with it, and it still marks the row when the first column is hidden.
void TestDataGridKeyboard::currentRowIsMarked()
{
    QFETCH(bool, hiddenFirstColumn);
    KeyboardFixture f;
    f.grid->setMultiSelect(true);
    if (hiddenFirstColumn)
        f.grid->setColumnVisible(Nome, false);
    QVERIFY(f.showWithRowsFocused());
    GridTreeView* view = f.grid->view();
    f.key(Qt::Key_Home, Qt::ControlModifier);
    const auto lineImage
        = [view](int line) { return view->viewport()->grab(view->lineRect(line)).toImage(); };
    QTRY_VERIFY(!view->lineRect(1).isEmpty());
    const QImage plain = lineImage(1);
    f.key(Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(view->currentIndex().row(), 1);
    QCOMPARE(f.grid->selectedSourceRows().size(), 1);
    QVERIFY(!view->selectionModel()->isRowSelected(1, QModelIndex()));
    // The frame's dots along the line's left edge, in the text colour.
    const QImage marked = lineImage(1);
    const QColor frame = view->palette().color(QPalette::Text);
    int dots = 0;
    for (int y = 0; y < marked.height(); ++y)
        dots += marked.pixelColor(0, y) == frame ? 1 : 0;
    QVERIFY2(dots >= marked.height() / 3, qPrintable(QString::number(dots)));
    QVERIFY(marked != plain);
    f.key(Qt::Key_Down, Qt::ControlModifier);
    QTRY_COMPARE(lineImage(1), plain);
}

// Alt+Down opens the focused column's filter list; the arrows and Enter pick a value, which filters, and the
// header has the focus again. Esc closes the list and leaves the filter as it was.
void TestDataGridKeyboard::filterListByKeyboard()
{
    KeyboardFixture f;
    QVERIFY(f.showWithRowsFocused());
    f.key(Qt::Key_Up, Qt::AltModifier);
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Right);
    QCOMPARE(f.grid->headerView()->focusSection(), int(Data));

    f.key(Qt::Key_Down, Qt::AltModifier);
    auto* dropDown = qobject_cast<FilterDropDown*>(QApplication::activePopupWidget());
    QVERIFY(dropDown);
    QTRY_COMPARE(f.focus(), dropDown->list());
    const int entry = int(dropDown->entryTexts().indexOf(QStringLiteral("02/03/2025")));
    QVERIFY(entry > 0);
    for (int i = 0; i < entry; ++i)
        f.key(Qt::Key_Down);
    f.key(Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(f.viewOrder(), (Rows { 0, 2 }));
    QVERIFY(!f.grid->columnFilter(Data).isEmpty());
    QTRY_COMPARE(f.focus(), f.grid->headerView());

    // F4 opens it too; Esc closes it with the filter left alone.
    f.key(Qt::Key_F4);
    QVERIFY(qobject_cast<FilterDropDown*>(QApplication::activePopupWidget()));
    f.key(Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(f.viewOrder(), (Rows { 0, 2 }));
    QTRY_COMPARE(f.focus(), f.grid->headerView());

    // The first entry, "(All)", is current when the list opens: Enter takes the filter away.
    f.key(Qt::Key_Down, Qt::AltModifier);
    QVERIFY(qobject_cast<FilterDropDown*>(QApplication::activePopupWidget()));
    f.key(Qt::Key_Enter);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(f.grid->viewDataRowCount(), 6);
    QVERIFY(f.grid->filter().isEmpty());
}

// Shift+F10 opens the header menu on the focused column, its first entry ready: Enter groups by the column;
// the Menu key, Down and Enter take the grouping away again ("Clear Grouping").
void TestDataGridKeyboard::headerMenuGroupsAndUngroups()
{
    KeyboardFixture f;
    QVERIFY(f.showWithRowsFocused());
    f.key(Qt::Key_Up, Qt::AltModifier);
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Right);

    QStringList shown;
    whenPopupOpens([&shown](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        QVERIFY(menu);
        shown = menuTexts(menu);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    f.key(Qt::Key_F10, Qt::ShiftModifier);
    reactivate(&f.window);
    QCOMPARE(shown,
        (QStringList { QStringLiteral("Group By This Field"), QStringLiteral("Clear Grouping (off)"),
            QStringLiteral("Customize...") }));
    QCOMPARE(f.grid->groupColumns(), QList<int> { Data });
    QTRY_COMPARE(f.focus(), f.grid->headerView());

    // Another column joins the grouping the same way; then one entry takes both away.
    f.key(Qt::Key_Left);
    whenPopupOpens([](QWidget* popup) { QTest::keyClick(popup, Qt::Key_Return); });
    f.key(Qt::Key_Menu);
    reactivate(&f.window);
    QCOMPARE(f.grid->groupColumns(), (QList<int> { Data, Valor }));
    QTRY_COMPARE(f.focus(), f.grid->headerView());
    whenPopupOpens([&shown](QWidget* popup) {
        shown = menuTexts(qobject_cast<QMenu*>(popup));
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    f.key(Qt::Key_Menu);
    reactivate(&f.window);
    QCOMPARE(shown,
        (QStringList { QStringLiteral("Remove from grouping"), QStringLiteral("Clear Grouping"),
            QStringLiteral("Customize...") }));
    QVERIFY(f.grid->groupColumns().isEmpty());
    QTRY_COMPARE(f.focus(), f.grid->headerView());
}

// The menu's last entry opens the customisation form with its list of columns focused: Space hides the
// current column, Down and Space the next; Esc closes the form.
void TestDataGridKeyboard::headerMenuOpensCustomization()
{
    KeyboardFixture f;
    QVERIFY(f.showWithRowsFocused());
    f.key(Qt::Key_Up, Qt::AltModifier);
    whenPopupOpens([](QWidget* popup) {
        QTest::keyClick(popup, Qt::Key_Up);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    f.key(Qt::Key_F10, Qt::ShiftModifier);
    auto* form = f.grid->findChild<GridCustomizationForm*>();
    QVERIFY(form);
    QTRY_VERIFY(form->isVisible());
    QTRY_COMPARE(f.focus(), form->columnList());
    f.key(Qt::Key_Space);
    QVERIFY(!f.grid->isColumnVisible(Nome));
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Space);
    QVERIFY(!f.grid->isColumnVisible(Valor));
    f.key(Qt::Key_Space);
    QVERIFY(f.grid->isColumnVisible(Valor));
    f.key(Qt::Key_Escape);
    QTRY_VERIFY(!form->isVisible());
}

// On a group line Left/- close it and Right/+ open it; Right on an open group goes to its first line, Left on
// a data row closes the row's group and focuses its line, Left on a closed group goes to the outer one.
void TestDataGridKeyboard::groupLinesOpenAndClose()
{
    KeyboardFixture f;
    QVERIFY(f.showWithRowsFocused());
    // Grouped by keyboard too: header, Data, menu, "Group By This Field"; then Recibo inside it.
    f.key(Qt::Key_Up, Qt::AltModifier);
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Right);
    whenPopupOpens([](QWidget* popup) { QTest::keyClick(popup, Qt::Key_Return); });
    f.key(Qt::Key_Menu);
    reactivate(&f.window);
    QCOMPARE(f.grid->groupColumns(), QList<int> { Data });
    QTRY_COMPARE(f.focus(), f.grid->headerView());
    f.key(Qt::Key_Escape);
    QCOMPARE(f.focus(), f.grid->view());

    const GridViewModel* lines = f.grid->viewModel();
    f.key(Qt::Key_Home, Qt::ControlModifier);
    const auto current = [&f] { return f.grid->view()->currentIndex().row(); };
    QCOMPARE(current(), 0);
    QVERIFY(lines->isGroupLine(0));
    const int groups = lines->rowCount();
    f.key(Qt::Key_Right);
    QVERIFY(lines->isExpandedAtLine(0));
    QVERIFY(lines->rowCount() > groups);
    f.key(Qt::Key_Right);
    QCOMPARE(current(), 1);
    QVERIFY(!lines->isGroupLine(1));
    QVERIFY(f.grid->focusedSourceRow() >= 0);

    // Left on the data row closes its group, whose line takes the focus (and no row is focused).
    f.key(Qt::Key_Left);
    QCOMPARE(current(), 0);
    QVERIFY(!lines->isExpandedAtLine(0));
    QCOMPARE(lines->rowCount(), groups);
    QCOMPARE(f.grid->focusedSourceRow(), -1);
    f.key(Qt::Key_Plus, Qt::ShiftModifier); // as typed on a Brazilian keyboard
    QVERIFY(lines->isExpandedAtLine(0));
    f.key(Qt::Key_Minus);
    QVERIFY(!lines->isExpandedAtLine(0));

    // Nested: Left on an inner closed group goes to its outer group's line.
    f.grid->groupByColumn(Recibo);
    f.grid->collapseAll();
    f.key(Qt::Key_Home, Qt::ControlModifier);
    f.key(Qt::Key_Plus);
    f.key(Qt::Key_Down);
    QCOMPARE(lines->groupLevelAtLine(current()), 1);
    QVERIFY(!lines->isExpandedAtLine(current()));
    f.key(Qt::Key_Left);
    QCOMPARE(current(), 0);
    QVERIFY(lines->isExpandedAtLine(0));
}

// While grouped, Shift+Tab from the rows reaches the group-by box: the arrows choose a group, Ctrl+arrows
// move it, Space turns its order around, Delete takes it out; with nothing grouped the box is no stop.
void TestDataGridKeyboard::groupByBoxByKeyboard()
{
    KeyboardFixture f;
    QVERIFY(f.showWithRowsFocused());
    GridGroupByBox* box = f.grid->groupByBox();
    f.key(Qt::Key_Backtab);
    QCOMPARE(f.focus(), f.before);

    f.grid->groupByColumn(Data);
    f.grid->groupByColumn(Nome);
    f.grid->view()->setFocus();
    f.key(Qt::Key_Backtab);
    QCOMPARE(f.focus(), box);
    QCOMPARE(box->focusGroup(), 0);

    f.key(Qt::Key_Right);
    QCOMPARE(box->focusGroup(), 1);
    f.key(Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(f.grid->groupColumns(), (QList<int> { Nome, Data }));
    QCOMPARE(box->focusGroup(), 0); // the moved group keeps the focus
    f.key(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(f.grid->groupColumns(), (QList<int> { Data, Nome }));
    QCOMPARE(box->focusGroup(), 1);

    f.key(Qt::Key_Space);
    QCOMPARE(f.grid->viewModel()->groupKeys().at(1).order, Qt::DescendingOrder);
    f.key(Qt::Key_Home);
    f.key(Qt::Key_Delete);
    QCOMPARE(f.grid->groupColumns(), QList<int> { Nome });
    QCOMPARE(f.focus(), box);
    f.key(Qt::Key_Backspace);
    QVERIFY(f.grid->groupColumns().isEmpty());
    // Nothing left to act on: the rows take the focus.
    QTRY_COMPARE(f.focus(), f.grid->view());

    f.grid->groupByColumn(Valor);
    f.key(Qt::Key_Backtab);
    QCOMPARE(f.focus(), box);
    f.key(Qt::Key_Escape);
    QCOMPARE(f.focus(), f.grid->view());
}

// Shift with the arrows, Page keys, Home and End extends the selection; Ctrl+arrows move without selecting
// and Ctrl+Space toggles; Ctrl+A takes all. The focused row follows the cursor all along, and every change
// is reported.
void TestDataGridKeyboard::severalRowsByKeyboard()
{
    KeyboardFixture f;
    f.grid->setMultiSelect(true);
    QVERIFY(f.showWithRowsFocused());
    QSignalSpy changes(f.grid, &DataGrid::selectedRowsChanged);
    f.key(Qt::Key_Home, Qt::ControlModifier);
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(f.grid->selectedSourceRows(), (Rows { 1, 2, 3 }));
    QCOMPARE(f.grid->selectedRowCount(), 3);
    QCOMPARE(f.grid->focusedSourceRow(), 3);
    QVERIFY(changes.count() >= 3);

    f.key(Qt::Key_Down, Qt::ControlModifier);
    f.key(Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(f.grid->focusedSourceRow(), 5);
    QCOMPARE(f.grid->selectedRowCount(), 3);
    f.key(Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(f.grid->selectedSourceRows(), (Rows { 1, 2, 3, 5 }));
    f.key(Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(f.grid->selectedSourceRows(), (Rows { 1, 2, 3 }));

    f.key(Qt::Key_Up);
    f.key(Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(f.grid->selectedSourceRows(), (Rows { 0, 1, 2, 3, 4 }));
    f.key(Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(f.grid->selectedSourceRows(), (Rows { 4, 5 }));
    f.key(Qt::Key_PageUp, Qt::ShiftModifier);
    QCOMPARE(f.grid->selectedSourceRows(), (Rows { 0, 1, 2, 3, 4 }));
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Home);
    QCOMPARE(f.grid->selectedSourceRows(), Rows { 0 });
    f.key(Qt::Key_PageDown, Qt::ShiftModifier);
    QVERIFY(f.grid->selectedRowCount() > 1);
    QCOMPARE(f.grid->selectedSourceRows().first(), 0);
    QCOMPARE(f.grid->selectedSourceRows().last(), f.grid->focusedSourceRow());
    const int focused = f.grid->focusedSourceRow();
    f.key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.grid->selectedRowCount(), 6);
    QCOMPARE(f.grid->focusedSourceRow(), focused);

    // Group lines count for nothing: grouped with every group open, Ctrl+A still selects six rows; a closed
    // group's rows are not among the lines and stay unselected.
    f.grid->groupByColumn(Data);
    f.grid->expandAll();
    f.key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.grid->selectedRowCount(), 6);
    QCOMPARE(f.grid->selectedSourceRows().size(), 6);
    f.grid->collapseAll();
    f.key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.grid->selectedRowCount(), 0);
}

void TestDataGridKeyboard::singleSelectionStaysSingle()
{
    KeyboardFixture f;
    QVERIFY(f.showWithRowsFocused());
    f.key(Qt::Key_Home, Qt::ControlModifier);
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(f.grid->selectedSourceRows(), Rows { 2 });
    f.key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.grid->selectedRowCount(), 1);
    f.key(Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(f.grid->selectedRowCount() <= 1);
    QCOMPARE(f.grid->focusedSourceRow(), 2);
}

// Tab goes on from the header into the filter bar: its box switches the filter off and on, its first button
// clears it.
void TestDataGridKeyboard::filterBarByKeyboard()
{
    KeyboardFixture f;
    f.grid->setColumnFilter(Nome,
        FilterNode::condition(QStringLiteral("NOME"), FilterOperator::Like, { QStringLiteral("%an%") }));
    QVERIFY(f.showWithRowsFocused());
    QCOMPARE(f.grid->viewDataRowCount(), 2);
    f.key(Qt::Key_Tab);
    QCOMPARE(f.focus(), f.grid->headerView());
    f.key(Qt::Key_Tab);
    QCOMPARE(f.focus()->objectName(), QStringLiteral("filterClear"));
    f.key(Qt::Key_Tab);
    QCOMPARE(f.focus()->objectName(), QStringLiteral("filterEnabled"));
    f.key(Qt::Key_Space);
    QVERIFY(!f.grid->filterEnabled());
    QCOMPARE(f.grid->viewDataRowCount(), 6);
    f.key(Qt::Key_Space);
    QCOMPARE(f.grid->viewDataRowCount(), 2);
    f.key(Qt::Key_Tab);
    QCOMPARE(f.focus()->objectName(), QStringLiteral("filterBuilderButton"));
    f.key(Qt::Key_Backtab);
    f.key(Qt::Key_Backtab);
    QCOMPARE(f.focus()->objectName(), QStringLiteral("filterClear"));
    f.key(Qt::Key_Space);
    QVERIFY(f.grid->filter().isEmpty());
    QCOMPARE(f.grid->viewDataRowCount(), 6);
}

// The builder's tree by keyboard: Insert adds a condition, F2 goes into it, Esc comes back; Ctrl+Insert adds
// a group and Delete removes it; the root's operator changes from its box. The boxes are in the tab order in
// the tree's order.
void TestDataGridKeyboard::filterBuilderTreeByKeyboard()
{
    const QList<FilterBuilderDialog::Field> fields
        = { { QStringLiteral("NOME"), QStringLiteral("Nome"), QMetaType::fromType<QString>() },
              { QStringLiteral("VALOR"), QStringLiteral("Valor"), QMetaType::fromType<double>() } };
    FilterBuilderDialog dialog(fields);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QTreeWidget* tree = dialog.tree();
    tree->setFocus();
    QTRY_VERIFY(tree->hasFocus());
    const auto key
        = [](int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { KeyboardFixture::key(k, modifiers); };
    const auto focus = KeyboardFixture::focus;

    key(Qt::Key_Insert);
    QCOMPARE(dialog.rootItem()->childCount(), 1);
    QTreeWidgetItem* condition = dialog.rootItem()->child(0);
    QCOMPARE(tree->currentItem(), condition);
    key(Qt::Key_F2);
    QCOMPARE(focus()->objectName(), QStringLiteral("field"));
    key(Qt::Key_Down); // Valor
    key(Qt::Key_Tab);
    QCOMPARE(focus()->objectName(), QStringLiteral("operator"));
    key(Qt::Key_End); // the last operator...
    while (
        qobject_cast<QComboBox*>(focus())->currentData().toInt() != static_cast<int>(FilterOperator::Greater))
        key(Qt::Key_Up); // ...back up to "is greater than"
    key(Qt::Key_Tab);
    QCOMPARE(focus()->objectName(), QStringLiteral("value"));
    QTest::keyClicks(focus(), QStringLiteral("5"));
    key(Qt::Key_Escape);
    QCOMPARE(focus(), tree);
    QVERIFY(dialog.isVisible());
    QCOMPARE(tree->currentItem(), condition);

    // A group, then away with it.
    key(Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(dialog.rootItem()->childCount(), 2);
    key(Qt::Key_Delete);
    QCOMPARE(dialog.rootItem()->childCount(), 1);

    // The root's operator: its row, F2, Down.
    tree->setCurrentItem(dialog.rootItem());
    key(Qt::Key_Space);
    QCOMPARE(focus()->objectName(), QStringLiteral("groupOperator"));
    key(Qt::Key_Down);
    key(Qt::Key_Escape);
    QCOMPARE(focus(), tree);

    const std::optional<FilterNode> built = dialog.buildFilter();
    QVERIFY(built);
    QCOMPARE(built->groupOperator(), FilterGroupOperator::Or);
    QCOMPARE(int(built->children().size()), 1);
    QCOMPARE(built->children().front().fieldName(), QStringLiteral("VALOR"));
    QCOMPARE(built->children().front().op(), FilterOperator::Greater);
    QCOMPARE(built->children().front().values().value(0).toDouble(), 5.0);

    // Tab from the tree: the root's box, then the condition's, in the tree's order, then the buttons.
    QStringList order;
    tree->setFocus();
    for (int i = 0; i < 6; ++i) {
        key(Qt::Key_Tab);
        order << focus()->objectName();
    }
    QCOMPARE(order,
        (QStringList { QStringLiteral("groupOperator"), QStringLiteral("field"), QStringLiteral("operator"),
            QStringLiteral("value"), QStringLiteral("addConditionButton"),
            QStringLiteral("addGroupButton") }));
}

QTEST_MAIN(TestDataGridKeyboard)
#include "tst_datagrid_keyboard.moc"
