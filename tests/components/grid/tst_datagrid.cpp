#include "tst_datagrid_fixture.h"

#include "components/core/ComponentTexts.h"
#include "components/grid/DataGrid.h"
#include "components/grid/GridCustomizationForm.h"
#include "components/grid/GridFilterBar.h"
#include "components/grid/GridGroupByBox.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <limits>

using Clicks = QList<QPair<int, Qt::KeyboardModifiers>>;
using Rows = QList<int>;

namespace {
enum Column { Nome, Valor, Data, Recibo, Codigo };

// The standard fixture shown in a grid; field names are given in other cases than the model's on purpose.
struct Fixture
{
    FixtureModel model { FixtureModel::standardFields(), FixtureModel::standardRows() };
    DataGrid grid;

    Fixture()
    {
        grid.addColumn(QStringLiteral("Nome"), QStringLiteral("nome"), 100);
        grid.addColumn(QStringLiteral("Valor"), QStringLiteral("Valor"), 100);
        grid.addColumn(QStringLiteral("Data"), QStringLiteral("DATA"), 100)
            .setGroupSummaryFormat(QStringLiteral("Registros: 0"));
        grid.addColumn(QStringLiteral("Recibo"), QStringLiteral("RECIBO"), 100);
        grid.addColumn(QStringLiteral("Código"), QStringLiteral("CODIGO"), 100);
        grid.setModel(&model);
        grid.resize(600, 300);
        // Every sort, grouping, expansion and filter the tests do is checked against the item model rules.
        tester = std::make_unique<QAbstractItemModelTester>(
            grid.viewModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    std::unique_ptr<QAbstractItemModelTester> tester;

    Rows viewOrder() const
    {
        Rows rows;
        for (int i = 0; i < grid.viewDataRowCount(); ++i)
            rows << grid.sourceRowAtViewDataRow(i);
        return rows;
    }

    // Each line as the view shows it: a group line's text, or "row N" for a data line of source row N.
    QStringList lines() const
    {
        QStringList result;
        const GridViewModel* view = grid.viewModel();
        for (int line = 0; line < view->rowCount(); ++line) {
            result << (view->isGroupLine(line) ? view->groupTextAtLine(line)
                                               : QStringLiteral("row %1").arg(view->sourceRowAtLine(line)));
        }
        return result;
    }

    int lineOfText(const QString& text) const { return int(lines().indexOf(text)); }

    QRect lineRect(int line) const { return grid.view()->visualRect(grid.viewModel()->index(line, 0)); }

    void showAndFocus()
    {
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.activateWindow();
        grid.view()->setFocus();
        QTRY_VERIFY(grid.view()->hasFocus());
    }
};

void sendDrop(QWidget* target, const QPoint& pos, QMimeData* data)
{
    QDragEnterEvent enter(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(pos), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    delete data;
}
}

class TestDataGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void widthsFollowDesignWidths();
    void hiddenColumnShownTakesItsShare();
    void sort_data();
    void sort();
    void sortMatchesPlainNumericOrder();
    void headerClickSorts();
    void groups();
    void nestedGroupsExpandAndCollapse();
    void groupByDragAndDrop();
    void focusedRow();
    void severalRowsSelected();
    void focusFollowsArrangement();
    void suspendedGridHoldsStill();
    void customDrawHookColours();
    void doubleClickAndPopupMenu();
    void customizationHidesColumns();
    void installedTextsShow();
};

void TestDataGrid::initTestCase()
{
    // Collation and date reading follow the locale: the tests fix it.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void TestDataGrid::init()
{
    ComponentTexts::resetForTests();
}

void TestDataGrid::widthsFollowDesignWidths()
{
    FixtureModel model(FixtureModel::standardFields(), FixtureModel::standardRows());
    DataGrid grid;
    const QList<int> design { 100, 200, 50, 150 };
    for (int i = 0; i < design.size(); ++i)
        grid.addColumn(QStringLiteral("C%1").arg(i), FixtureModel::standardFields()[i], design[i]);
    grid.setModel(&model);
    grid.resize(540, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    const auto checkShares = [&](const QList<double>& weights) {
        const int width = grid.view()->viewport()->width();
        double total = 0;
        int sum = 0;
        for (int i = 0; i < weights.size(); ++i) {
            total += weights[i];
            sum += grid.headerView()->sectionSize(i);
        }
        QCOMPARE(sum, width);
        for (int i = 0; i < weights.size(); ++i)
            QVERIFY2(qAbs(grid.headerView()->sectionSize(i) - width * weights[i] / total) <= 1.0,
                qPrintable(QString::number(i)));
    };
    checkShares({ 100, 200, 50, 150 });
    grid.resize(1040, 200);
    QTRY_COMPARE(grid.view()->viewport()->width() > 900, true);
    checkShares({ 100, 200, 50, 150 });

    // The user widens the first column: the columns right of it share the rest in their proportions.
    const int width = grid.view()->viewport()->width();
    grid.headerView()->resizeSection(0, 300);
    QCOMPARE(grid.headerView()->sectionSize(0), 300);
    const double rest = width - 300;
    QVERIFY(qAbs(grid.headerView()->sectionSize(1) - rest * 200 / 400) <= 1.0);
    QVERIFY(qAbs(grid.headerView()->sectionSize(3) - rest * 150 / 400) <= 1.0);

    // A hidden column gives its share to the others.
    grid.setColumnVisible(1, false);
    const auto visibleShare = [&] {
        int sum = 0;
        for (const int column : grid.visibleColumns())
            sum += grid.headerView()->sectionSize(column);
        return sum;
    };
    QCOMPARE(visibleShare(), width);

    // New rows (a new search) leave a hidden column hidden and the widths as they were.
    const QList<int> before { grid.headerView()->sectionSize(0), grid.headerView()->sectionSize(2),
        grid.headerView()->sectionSize(3) };
    model.setRows(FixtureModel::standardRows().mid(0, 2));
    QVERIFY(!grid.isColumnVisible(1));
    QVERIFY(grid.headerView()->isSectionHidden(1));
    QCOMPARE(visibleShare(), width);
    QCOMPARE(QList<int>({ grid.headerView()->sectionSize(0), grid.headerView()->sectionSize(2),
                 grid.headerView()->sectionSize(3) }),
        before);
}

// A column hidden before the grid was ever laid out, shown later (as a window shows the columns of what was
// asked for), takes its design share, not the header's leftover size for it.
void TestDataGrid::hiddenColumnShownTakesItsShare()
{
    FixtureModel model(FixtureModel::standardFields(), FixtureModel::standardRows());
    DataGrid grid;
    const QList<int> design { 100, 200, 50, 150 };
    for (int i = 0; i < design.size(); ++i)
        grid.addColumn(QStringLiteral("C%1").arg(i), FixtureModel::standardFields()[i], design[i]);
    grid.setColumnVisible(3, false);
    grid.setModel(&model);
    grid.resize(540, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    grid.setColumnVisible(3, true);
    const int width = grid.view()->viewport()->width();
    int sum = 0;
    for (int i = 0; i < design.size(); ++i) {
        sum += grid.headerView()->sectionSize(i);
        QVERIFY2(qAbs(grid.headerView()->sectionSize(i) - width * design[i] / 500.0) <= 1.0,
            qPrintable(QStringLiteral("%1: %2").arg(i).arg(grid.headerView()->sectionSize(i))));
    }
    QCOMPARE(sum, width);
}

void TestDataGrid::sort_data()
{
    QTest::addColumn<Clicks>("clicks");
    QTest::addColumn<Rows>("expected");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Texts in the collation order of the locale, not by character codes: "Abacate" before "abacaxi".
    QTest::newRow("text ascending") << Clicks { { Nome, none } } << Rows { 1, 3, 5, 0, 4, 2 };
    QTest::newRow("text descending") << Clicks { { Nome, none }, { Nome, none } }
                                     << Rows { 2, 4, 0, 5, 3, 1 };
    QTest::newRow("numbers, nulls first") << Clicks { { Valor, none } } << Rows { 3, 5, 1, 0, 4, 2 };
    QTest::newRow("numbers descending, ties in model order")
        << Clicks { { Valor, none }, { Valor, none } } << Rows { 2, 0, 4, 1, 5, 3 };
    QTest::newRow("digits in a text column sort as text")
        << Clicks { { Codigo, none } } << Rows { 4, 0, 2, 3, 5, 1 };
    QTest::newRow("dates chronologically") << Clicks { { Data, none } } << Rows { 5, 3, 1, 4, 0, 2 };
    QTest::newRow("shift adds a second key") << Clicks { { Data, none }, { Nome, Qt::ShiftModifier },
        { Nome, Qt::ShiftModifier } } << Rows { 5, 3, 4, 1, 2, 0 };
    QTest::newRow("a plain click makes one key again") << Clicks { { Data, none },
        { Nome, Qt::ShiftModifier }, { Valor, none } } << Rows { 3, 5, 1, 0, 4, 2 };
    QTest::newRow("control removes a key") << Clicks { { Data, none }, { Nome, Qt::ShiftModifier },
        { Data, Qt::ControlModifier } } << Rows { 1, 3, 5, 0, 4, 2 };
}

void TestDataGrid::sort()
{
    QFETCH(Clicks, clicks);
    QFETCH(Rows, expected);
    Fixture f;
    for (const auto& [column, modifiers] : clicks)
        f.grid.headerClicked(column, modifiers);
    QCOMPARE(f.viewOrder(), expected);
    QCOMPARE(f.lines().size(), expected.size());
}

// Numbers of every sign and size, integers and fractions mixed, many ties: the grid's order is the plain
// numeric order, ties in model order, minus zero equal to zero; descending is its mirror with ties kept.
void TestDataGrid::sortMatchesPlainNumericOrder()
{
    const QList<QVariant> samples { -1e300, -2.5, -1.0, -0.0, 0.0, 1e-300, 0.1, 0.25, 3, qlonglong(1) << 53,
        1e15, 1e300, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
        int(-7), qlonglong(-(qlonglong(1) << 40)), 123456.78, -123456.78 };
    QList<QVariantList> rows;
    QRandomGenerator random(7);
    for (int row = 0; row < 3000; ++row)
        rows.append({ samples[random.bounded(int(samples.size()))] });
    FixtureModel model({ QStringLiteral("VALOR") }, rows);
    DataGrid grid;
    grid.addColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 100);
    grid.setModel(&model);

    Rows expected;
    for (int row = 0; row < rows.size(); ++row)
        expected << row;
    const auto number = [&](int row) { return rows[row].first().toDouble(); };
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return number(a) < number(b); });
    const auto viewOrder = [&] {
        Rows order;
        for (int i = 0; i < grid.viewDataRowCount(); ++i)
            order << grid.sourceRowAtViewDataRow(i);
        return order;
    };
    grid.sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(viewOrder(), expected);

    // The ascending order has its ties in model order, and a stable sort keeps them so.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return number(b) < number(a); });
    grid.sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(viewOrder(), expected);
}

void TestDataGrid::headerClickSorts()
{
    Fixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    GridHeaderView* header = f.grid.headerView();
    const auto clickSection = [&](int column, Qt::KeyboardModifiers modifiers) {
        const QRect section = header->sectionRect(column);
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, modifiers, QPoint(section.left() + 10, section.center().y()));
    };
    clickSection(Data, Qt::NoModifier);
    clickSection(Nome, Qt::ShiftModifier);
    clickSection(Nome, Qt::ShiftModifier);
    QCOMPARE(f.viewOrder(), (Rows { 5, 3, 4, 1, 2, 0 }));
    QCOMPARE(f.grid.sortKeys().size(), 2);
    QCOMPARE(header->model()->headerData(Nome, Qt::Horizontal, GridViewModel::HeaderSortOrderRole).toInt(),
        int(Qt::DescendingOrder));

    // A click on the filter button asks for the filter list and does not sort.
    QSignalSpy filterClicks(header, &GridHeaderView::filterButtonClicked);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->filterButtonRect(Valor).center());
    QCOMPARE(filterClicks.size(), 1);
    QCOMPARE(filterClicks.first().first().toInt(), int(Valor));
    QCOMPARE(f.grid.sortKeys().size(), 2);
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    QApplication::activePopupWidget()->close();
}

void TestDataGrid::groups()
{
    Fixture f;
    f.grid.groupByColumn(Data);
    // New groups start closed, but for the one holding the focused row (row 0).
    QCOMPARE(f.lines(),
        (QStringList { QStringLiteral("Data :  (Registros: 1)"),
            QStringLiteral("Data : 31/12/2024 (Registros: 1)"),
            QStringLiteral("Data : 15/01/2025 (Registros: 2)"),
            QStringLiteral("Data : 02/03/2025 (Registros: 2)"), QStringLiteral("row 0"),
            QStringLiteral("row 2") }));
    QCOMPARE(f.grid.focusedSourceRow(), 0);
    // The view's data rows are there all the same, group by group.
    QCOMPARE(f.viewOrder(), (Rows { 5, 3, 1, 4, 0, 2 }));

    f.grid.sortByColumn(Nome, Qt::DescendingOrder);
    QCOMPARE(f.viewOrder(), (Rows { 5, 3, 4, 1, 2, 0 }));

    f.grid.setGroupOrder(Data, Qt::DescendingOrder);
    QCOMPARE(f.viewOrder(), (Rows { 2, 0, 4, 1, 3, 5 }));
    QCOMPARE(f.lines().first(), QStringLiteral("Data : 02/03/2025 (Registros: 2)"));

    // A column without a summary format shows no count.
    f.grid.ungroupColumn(Data);
    f.grid.groupByColumn(Recibo);
    QVERIFY(f.lines().contains(QStringLiteral("Recibo : R1")));
    f.grid.ungroupColumn(Recibo);
    QCOMPARE(f.lines().size(), 6);
    QCOMPARE(f.viewOrder(), (Rows { 2, 4, 0, 5, 3, 1 }));
}

void TestDataGrid::nestedGroupsExpandAndCollapse()
{
    Fixture f;
    f.grid.groupByColumn(Data);
    f.grid.groupByColumn(Valor);
    f.grid.expandAll();
    const QStringList all {
        QStringLiteral("Data :  (Registros: 1)"),
        QStringLiteral("Valor : -3,00"),
        QStringLiteral("row 5"),
        QStringLiteral("Data : 31/12/2024 (Registros: 1)"),
        QStringLiteral("Valor : "),
        QStringLiteral("row 3"),
        QStringLiteral("Data : 15/01/2025 (Registros: 2)"),
        QStringLiteral("Valor : 2,00"),
        QStringLiteral("row 1"),
        QStringLiteral("Valor : 10,50"),
        QStringLiteral("row 4"),
        QStringLiteral("Data : 02/03/2025 (Registros: 2)"),
        QStringLiteral("Valor : 10,50"),
        QStringLiteral("row 0"),
        QStringLiteral("Valor : 100,00"),
        QStringLiteral("row 2"),
    };
    QCOMPARE(f.lines(), all);

    GridViewModel* view = f.grid.viewModel();
    const int january = f.lineOfText(QStringLiteral("Data : 15/01/2025 (Registros: 2)"));
    view->setExpandedAtLine(january, false);
    QStringList collapsed = all;
    collapsed.remove(january + 1, 4);
    QCOMPARE(f.lines(), collapsed);
    QCOMPARE(f.viewOrder(), (Rows { 5, 3, 1, 4, 0, 2 }));

    // Reopened, its inner groups come back as they were.
    view->setExpandedAtLine(january, true);
    QCOMPARE(f.lines(), all);
    view->setExpandedAtLine(january + 1, false);
    QCOMPARE(f.lines().size(), all.size() - 1);

    // A new sort keeps open groups open.
    f.grid.sortByColumn(Nome, Qt::AscendingOrder);
    QCOMPARE(f.lines().size(), all.size() - 1);

    f.grid.collapseAll();
    QCOMPARE(f.lines().size(), 4);
    f.grid.expandAll();
    QCOMPARE(f.lines(), all);
}

void TestDataGrid::groupByDragAndDrop()
{
    Fixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    GridGroupByBox* box = f.grid.groupByBox();

    // A column of another grid is refused.
    DataGrid other;
    sendDrop(box, QPoint(10, 10), GridHeaderView::columnMimeData(&other, Data, false));
    QVERIFY(f.grid.groupColumns().isEmpty());

    sendDrop(box, QPoint(10, 10), GridHeaderView::columnMimeData(&f.grid, Data, false));
    QCOMPARE(f.grid.groupColumns(), (QList<int> { Data }));
    // Dropped left of the first group button, the new column becomes the outer group.
    sendDrop(box, QPoint(1, 10), GridHeaderView::columnMimeData(&f.grid, Recibo, false));
    QCOMPARE(f.grid.groupColumns(), (QList<int> { Recibo, Data }));
    QVERIFY(box->height() > box->buttonRect(0).height());

    // A group button dropped on the header leaves the grouping, and the column goes where it was dropped.
    GridHeaderView* header = f.grid.headerView();
    sendDrop(header->viewport(), QPoint(2, header->height() / 2),
        GridHeaderView::columnMimeData(&f.grid, Data, true));
    QCOMPARE(f.grid.groupColumns(), (QList<int> { Recibo }));
    QCOMPARE(f.grid.visibleColumns().first(), int(Data));
    QCOMPARE(header->visualIndex(Data), 0);
}

// One row at a time unless asked; then Shift and Ctrl add rows by mouse and keyboard, Ctrl+A takes all, and
// the rows come back in view order.
void TestDataGrid::severalRowsSelected()
{
    Fixture f;
    f.showAndFocus();
    QWidget* viewport = f.grid.view()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, f.lineRect(1).center());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, f.lineRect(3).center());
    QCOMPARE(f.grid.selectedSourceRows(), QList<int> { 3 });

    f.grid.setMultiSelect(true);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, f.lineRect(1).center());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, f.lineRect(3).center());
    QCOMPARE(f.grid.selectedSourceRows(), (QList<int> { 1, 2, 3 }));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, f.lineRect(2).center());
    QCOMPARE(f.grid.selectedSourceRows(), (QList<int> { 1, 3 }));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, f.lineRect(5).center());
    QCOMPARE(f.grid.selectedSourceRows(), (QList<int> { 1, 3, 5 }));

    // By keyboard: a row, then Shift and the arrow down twice.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, f.lineRect(0).center());
    QTest::keyClick(f.grid.view(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(f.grid.view(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(f.grid.selectedSourceRows(), (QList<int> { 0, 1, 2 }));
    QTest::keyClick(f.grid.view(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.grid.selectedSourceRows().size(), f.grid.viewDataRowCount());

    // Sorted, the rows come in the order shown.
    f.grid.sortByColumn(Valor, Qt::DescendingOrder);
    QTest::keyClick(f.grid.view(), Qt::Key_A, Qt::ControlModifier);
    QList<int> shown;
    for (int line = 0; line < f.grid.viewDataRowCount(); ++line)
        shown << f.grid.sourceRowAtViewDataRow(line);
    QCOMPARE(f.grid.selectedSourceRows(), shown);
}

void TestDataGrid::focusedRow()
{
    Fixture f;
    QSignalSpy spy(&f.grid, &DataGrid::focusedSourceRowChanged);
    // Opened, the grid focuses its first row.
    QCOMPARE(f.grid.focusedSourceRow(), 0);

    f.grid.setFocusedSourceRow(3);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.last().first().toInt(), 3);
    QCOMPARE(f.grid.view()->currentIndex().row(), 3);
    f.grid.setFocusedSourceRow(3);
    QCOMPARE(spy.size(), 1);

    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QTest::mouseClick(f.grid.view()->viewport(), Qt::LeftButton, {}, f.lineRect(5).center());
    QCOMPARE(f.grid.focusedSourceRow(), 5);
    QCOMPARE(spy.last().first().toInt(), 5);

    // Focusing a row inside closed groups opens them.
    f.grid.groupByColumn(Data);
    QCOMPARE(f.grid.focusedSourceRow(), 5);
    // Closing all groups leaves the focus on the group of the row.
    f.grid.collapseAll();
    QCOMPARE(f.grid.focusedSourceRow(), -1);
    QCOMPARE(f.grid.view()->currentIndex().row(), 0);
    const int reported = int(spy.size());
    f.grid.setFocusedSourceRow(4);
    QCOMPARE(f.grid.focusedSourceRow(), 4);
    QCOMPARE(f.grid.viewModel()->sourceRowAtLine(f.grid.view()->currentIndex().row()), 4);
    QCOMPARE(spy.size(), reported + 1);

    // Closing the group of the focused row focuses its group line: no data row.
    const int line = f.grid.view()->currentIndex().row();
    f.grid.viewModel()->setExpandedAtLine(line - 2, false);
    QVERIFY(f.grid.viewModel()->isGroupLine(f.grid.view()->currentIndex().row()));
    QCOMPARE(f.grid.focusedSourceRow(), -1);
    QCOMPARE(spy.last().first().toInt(), -1);
}

void TestDataGrid::focusFollowsArrangement()
{
    Fixture f;
    QSignalSpy spy(&f.grid, &DataGrid::focusedSourceRowChanged);
    f.grid.setFocusedSourceRow(3);
    spy.clear();

    // Sorting moves the row, not the focus.
    f.grid.sortByColumn(Valor, Qt::DescendingOrder);
    QCOMPARE(f.grid.focusedSourceRow(), 3);
    QCOMPARE(f.grid.viewModel()->sourceRowAtLine(f.grid.view()->currentIndex().row()), 3);
    QCOMPARE(spy.size(), 0);

    // A filter that hides the focused row hands the focus to the first line.
    f.grid.setFilter(FilterNode::condition(QStringLiteral("VALOR"), FilterOperator::IsNotBlank));
    QCOMPARE(f.grid.focusedSourceRow(), 2);
    QCOMPARE(spy.size(), 1);
    f.grid.setFocusedSourceRow(3);
    QCOMPARE(f.grid.focusedSourceRow(), -1);

    // New rows in the model: the focus starts over at the first line.
    f.grid.clearFilter();
    f.grid.clearSorting();
    f.grid.setFocusedSourceRow(4);
    f.model.setRows(FixtureModel::standardRows().mid(0, 5));
    QCOMPARE(f.grid.focusedSourceRow(), 0);
    f.model.setRows({});
    QCOMPARE(f.grid.focusedSourceRow(), -1);
    QCOMPARE(spy.last().first().toInt(), -1);
}

void TestDataGrid::suspendedGridHoldsStill()
{
    Fixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.grid.sortByColumn(Valor, Qt::AscendingOrder);
    QSignalSpy spy(&f.grid, &DataGrid::focusedSourceRowChanged);
    const int focused = f.grid.focusedSourceRow();
    const Rows order = f.viewOrder();

    f.grid.setFollowsSource(false);
    f.grid.setFocusedSourceRow(2);
    f.grid.setFocusedSourceRow(4);
    f.model.setValue(2, Valor, -50.0); // would move row 2 to the top
    QCOMPARE(f.grid.focusedSourceRow(), focused);
    QCOMPARE(f.viewOrder(), order);
    // Rows the model dropped meanwhile paint empty, without harm.
    f.model.setRows(FixtureModel::standardRows().mid(0, 5));
    QCOMPARE(f.grid.viewModel()->rowCount(), 6);
    f.grid.grab();
    QCOMPARE(spy.size(), 0);

    // Switched back on: the model's rows as they are now, and the row asked for last, in one report.
    f.model.setRows(FixtureModel::standardRows());
    f.model.setValue(2, Valor, -50.0);
    f.grid.setFollowsSource(true);
    QCOMPARE(f.viewOrder().first(), 3);
    QCOMPARE(f.viewOrder()[1], 2);
    QCOMPARE(f.grid.focusedSourceRow(), 4);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toInt(), 4);

    // Without a request meanwhile, the grid keeps the row it had.
    spy.clear();
    f.grid.setFollowsSource(false);
    QTest::mouseClick(f.grid.view()->viewport(), Qt::LeftButton, {}, f.lineRect(0).center());
    QCOMPARE(spy.size(), 0);
    f.grid.setFollowsSource(true);
    QCOMPARE(f.grid.focusedSourceRow(), 4);
    QCOMPARE(f.grid.viewModel()->sourceRowAtLine(f.grid.view()->currentIndex().row()), 4);
    QCOMPARE(spy.size(), 0);
}

void TestDataGrid::customDrawHookColours()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    FixtureModel model(FixtureModel::standardFields(), FixtureModel::standardRows());
    auto* grid = new DataGrid;
    auto* other = new QLineEdit;
    layout->addWidget(grid);
    layout->addWidget(other);
    grid->addColumn(QStringLiteral("Nome"), QStringLiteral("NOME"), 300);
    grid->addColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 100);
    grid->setModel(&model);
    const QColor odd(192, 220, 192);
    const QColor even(255, 255, 225);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPixelSize(11);
    grid->setOddRowStyle(odd, verdana);
    grid->setEvenRowStyle(even);
    grid->setRowTextColor(QColor(54, 54, 54));

    struct Call
    {
        int row;
        int column;
        bool selected;
    };
    QList<Call> calls;
    grid->setCustomDrawCell([&](GridCellDraw& cell) {
        calls << Call { cell.sourceRow, cell.column, cell.selected };
        const QVariant recibo = cell.rawValue(QStringLiteral("recibo"));
        if (recibo.isValid() && recibo.toString() == QLatin1String("-")) {
            cell.background = QColor(255, 0, 0);
            cell.text = Qt::white;
        }
        if (cell.selected) {
            cell.background = QColor(234, 234, 234);
            cell.text = QColor(54, 54, 54);
        }
    });
    window.resize(500, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    grid->view()->setFocus();
    QTRY_VERIFY(grid->view()->hasFocus());

    // Away from the short texts: the right end of the first column.
    const auto colourAt = [&](int line) {
        const QImage image = grid->view()->viewport()->grab().toImage();
        const QRect rect = grid->view()->visualRect(grid->viewModel()->index(line, 0));
        return image.pixelColor(rect.right() - 6, rect.center().y());
    };
    grid->setFocusedSourceRow(1);
    QCOMPARE(colourAt(0), odd);
    QCOMPARE(colourAt(1), QColor(234, 234, 234));
    QCOMPARE(colourAt(2), QColor(255, 0, 0));
    QCOMPARE(colourAt(3), even);

    calls.clear();
    grid->setFocusedSourceRow(2);
    QCOMPARE(colourAt(2), QColor(234, 234, 234));
    bool sawSelected = false;
    for (const Call& call : calls) {
        if (call.row == 2) {
            QVERIFY(call.selected);
            sawSelected = true;
        } else {
            QVERIFY(!call.selected);
        }
        QVERIFY(call.column == 0 || call.column == 1);
    }
    QVERIFY(sawSelected);

    // Without the focus the selection is not shown: the row is red again, and the hook hears so.
    other->setFocus();
    QTRY_VERIFY(!grid->view()->hasFocus());
    calls.clear();
    QCOMPARE(colourAt(2), QColor(255, 0, 0));
    for (const Call& call : calls)
        QVERIFY(!call.selected);

    grid->setSelectionHiddenWithoutFocus(false);
    QCOMPARE(colourAt(2), QColor(234, 234, 234));
}

void TestDataGrid::doubleClickAndPopupMenu()
{
    Fixture f;
    QMenu menu;
    menu.addAction(QStringLiteral("Detalhes"));
    f.grid.setPopupMenu(&menu);
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QSignalSpy doubleClicks(&f.grid, &DataGrid::doubleClicked);
    QWidget* viewport = f.grid.view()->viewport();

    QTest::mouseDClick(viewport, Qt::LeftButton, {}, f.lineRect(2).center());
    QCOMPARE(doubleClicks.size(), 1);
    QCOMPARE(f.grid.focusedSourceRow(), 2);
    // The empty part below the rows counts too: the owner answers "nothing selected" there.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() - 3));
    QCOMPARE(doubleClicks.size(), 2);

    // On a group line a double click opens or closes the group instead.
    f.grid.groupByColumn(Data);
    f.grid.collapseAll();
    const int linesBefore = f.grid.viewModel()->rowCount();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, f.lineRect(0).center() + QPoint(40, 0));
    QCOMPARE(doubleClicks.size(), 2);
    QCOMPARE(f.grid.viewModel()->rowCount(), linesBefore + 1);
    // And a click on its box as well.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, f.grid.view()->expandBoxRect(0).center());
    QCOMPARE(f.grid.viewModel()->rowCount(), linesBefore);

    // A right click focuses the row under the mouse and opens the menu.
    f.grid.expandAll();
    QSignalSpy shown(&menu, &QMenu::aboutToShow);
    const QPoint pos = f.lineRect(4).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &event);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(f.grid.focusedSourceRow(), f.grid.viewModel()->sourceRowAtLine(4));
    menu.close();
}

void TestDataGrid::customizationHidesColumns()
{
    Fixture f;
    ComponentTexts::install(
        QStringLiteral("Grid"), QStringLiteral("Customization"), QStringLiteral("Configuraçao"));
    ComponentTexts::install(QStringLiteral("Grid"), QStringLiteral("Columns"), QStringLiteral("Colunas"));
    f.grid.show();
    f.grid.showCustomization();
    auto* form = f.grid.findChild<GridCustomizationForm*>();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Configuraçao"));
    QCOMPARE(form->findChild<QTabWidget*>()->tabText(0), QStringLiteral("Colunas"));
    QListWidget* list = form->columnList();
    QCOMPARE(list->count(), 5);
    QCOMPARE(list->item(1)->text(), QStringLiteral("Valor"));

    list->item(1)->setCheckState(Qt::Unchecked);
    QVERIFY(!f.grid.isColumnVisible(Valor));
    QCOMPARE(f.grid.visibleColumns(), (QList<int> { Nome, Data, Recibo, Codigo }));
    f.grid.setColumnVisible(Valor, true);
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);
    form->close();
}

void TestDataGrid::installedTextsShow()
{
    Fixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QCOMPARE(GridGroupByBox::hintText(), QStringLiteral("Drag a column header here to group by that column"));
    const QImage before = f.grid.groupByBox()->grab().toImage();
    // Installed after the grid was made, as the main window does: the box shows it all the same.
    ComponentTexts::install(QStringLiteral("GridGroupByBox"),
        QStringLiteral("Drag a column header here to group by that column"),
        QStringLiteral("Arraste os cabeçalhos da colunas aqui, para agrupamentos!"));
    QCOMPARE(GridGroupByBox::hintText(),
        QStringLiteral("Arraste os cabeçalhos da colunas aqui, para agrupamentos!"));
    QVERIFY(f.grid.groupByBox()->grab().toImage() != before);

    f.grid.setFilterBarAlwaysShown(true);
    QCOMPARE(f.grid.filterBar()->text(), QStringLiteral("<Filter is Empty>"));
    ComponentTexts::install(
        QStringLiteral("Grid"), QStringLiteral("<Filter is Empty>"), QStringLiteral("<O filtro está vazio>"));
    f.grid.setFilterBarAlwaysShown(true);
    QCOMPARE(f.grid.filterBar()->text(), QStringLiteral("<O filtro está vazio>"));
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
