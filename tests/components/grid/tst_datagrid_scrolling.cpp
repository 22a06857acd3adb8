// A grid whose columns keep their own widths scrolls sideways: the header stays over its cells, the keys
// bring what they choose into sight, and a grid left fitting its width fits it as before.

#include "tst_datagrid_fixture.h"

#include "components/grid/DataGrid.h"
#include "components/grid/GridFilterBar.h"
#include "components/grid/GridGroupByBox.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Eight columns of 150 pixels in a window of 420: the month summary's case of more columns than room.
struct WideGrid
{
    static constexpr int ColumnCount = 8;
    static constexpr int DesignWidth = 150;

    FixtureModel model { fields(), rows() };
    QWidget window;
    DataGrid* grid = new DataGrid(&window);

    explicit WideGrid(bool sideways)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(grid);
        for (const QString& field : fields())
            grid->addColumn(field.toLower(), field, DesignWidth);
        grid->setScrollsSideways(sideways);
        grid->setFilterBarAlwaysShown(true);
        grid->setModel(&model);
        window.resize(420, 300);
    }

    static QStringList fields()
    {
        QStringList names;
        for (int column = 0; column < ColumnCount; ++column)
            names << QStringLiteral("CAMPO%1").arg(column);
        return names;
    }
    static QList<QVariantList> rows()
    {
        QList<QVariantList> lines;
        for (int row = 0; row < 3; ++row) {
            QVariantList line;
            for (int column = 0; column < ColumnCount; ++column)
                line << QStringLiteral("linha %1 campo %2").arg(row).arg(column);
            lines << line;
        }
        return lines;
    }

    bool showWithRowsFocused()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        window.activateWindow();
        grid->view()->setFocus();
        return QTest::qWaitFor([this] { return grid->view()->hasFocus(); });
    }

    QScrollBar* bar() const { return grid->view()->horizontalScrollBar(); }
    int viewportWidth() const { return grid->view()->viewport()->width(); }
    int totalWidth() const
    {
        int total = 0;
        for (int column = 0; column < ColumnCount; ++column)
            total += grid->headerView()->sectionSize(column);
        return total;
    }
    // Where the header draws a column and where the rows draw its cells, both in the view's viewport.
    bool headerOverCells() const
    {
        const GridHeaderView* header = grid->headerView();
        for (int column = 0; column < ColumnCount; ++column) {
            const QRect cell = grid->view()->visualRect(grid->view()->model()->index(0, column));
            if (header->sectionViewportPosition(column) != cell.left()
                || header->sectionSize(column) != cell.width())
                return false;
        }
        return true;
    }
    bool inSight(int left, int right) const { return left >= 0 && right <= viewportWidth(); }
    bool sectionInSight(int column) const
    {
        const QRect section = grid->headerView()->sectionRect(column);
        return inSight(section.left(), section.right() + 1);
    }
    bool cellInSight(const QModelIndex& index) const
    {
        const QRect cell = grid->view()->visualRect(index);
        return inSight(cell.left(), cell.right() + 1);
    }
    // The bars above and below the rows keep the grid's width whatever the rows' scrolling.
    bool barsSpanTheGrid() const
    {
        for (const QWidget* bar :
            std::initializer_list<const QWidget*> { grid->groupByBox(), grid->filterBar() }) {
            if (!bar->isVisible() || bar->x() != 0 || bar->width() != grid->width())
                return false;
        }
        return true;
    }
    static void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
};

}

class TestDataGridScrolling : public QObject
{
    Q_OBJECT

private slots:
    void fittingUntouchedWhileOff_data();
    void fittingUntouchedWhileOff();
    void columnsKeepTheirWidths();
    void barShowsOnlyWhenNeeded();
    void headerChoiceScrollsIntoView();
    void currentCellScrollsIntoView();
};

void TestDataGridScrolling::fittingUntouchedWhileOff_data()
{
    QTest::addColumn<bool>("toggled");
    QTest::newRow("never on") << false;
    QTest::newRow("on, then off") << true;
}

// The eight columns share the 420 pixels to the pixel, equally as their design widths are equal, and
// nothing scrolls.
void TestDataGridScrolling::fittingUntouchedWhileOff()
{
    QFETCH(bool, toggled);
    WideGrid wide(toggled);
    QVERIFY(wide.showWithRowsFocused());
    if (toggled)
        wide.grid->setScrollsSideways(false);
    QVERIFY(!wide.grid->scrollsSideways());
    QTRY_COMPARE(wide.totalWidth(), wide.viewportWidth());
    for (int column = 0; column < WideGrid::ColumnCount; ++column)
        QVERIFY(std::abs(wide.grid->headerView()->sectionSize(column) * WideGrid::ColumnCount
                    - wide.viewportWidth())
            <= WideGrid::ColumnCount);
    QTRY_VERIFY(!wide.bar()->isVisible());

    // Keys that would scroll a wider grid leave this one where it is.
    wide.key(Qt::Key_Up, Qt::AltModifier);
    QTRY_VERIFY(wide.grid->headerView()->hasFocus());
    wide.key(Qt::Key_End);
    QCOMPARE(wide.grid->headerView()->focusSection(), WideGrid::ColumnCount - 1);
    QCOMPARE(wide.bar()->value(), 0);
    QVERIFY(wide.sectionInSight(WideGrid::ColumnCount - 1));
}

// Each column has its design width; one sized by the program (as the month summary sizes its columns to
// their texts) keeps its size and leaves the others alone, through a resize of the window too.
void TestDataGridScrolling::columnsKeepTheirWidths()
{
    WideGrid wide(true);
    QVERIFY(wide.showWithRowsFocused());
    GridHeaderView* header = wide.grid->headerView();
    for (int column = 0; column < WideGrid::ColumnCount; ++column)
        QCOMPARE(header->sectionSize(column), WideGrid::DesignWidth);

    header->resizeSection(2, 320);
    wide.window.resize(500, 300);
    QTRY_COMPARE(wide.grid->width(), 500);
    QCOMPARE(header->sectionSize(2), 320);
    for (int column : { 0, 1, 3, 7 })
        QCOMPARE(header->sectionSize(column), WideGrid::DesignWidth);
    QCOMPARE(header->length(), 7 * WideGrid::DesignWidth + 320);
}

// Wider rows than the view bring the bar; once the window holds them all, it goes.
void TestDataGridScrolling::barShowsOnlyWhenNeeded()
{
    WideGrid wide(true);
    QVERIFY(wide.showWithRowsFocused());
    QTRY_VERIFY(wide.bar()->isVisible());
    QCOMPARE(wide.bar()->maximum(), wide.totalWidth() - wide.viewportWidth());

    wide.window.resize(WideGrid::ColumnCount * WideGrid::DesignWidth + 60, 300);
    QTRY_VERIFY(!wide.bar()->isVisible());
    QCOMPARE(wide.totalWidth(), WideGrid::ColumnCount * WideGrid::DesignWidth);
    QVERIFY(wide.headerOverCells());
}

// Right walks the header's choice to the last column, which comes into sight with the cells under it; Home
// brings the first back.
void TestDataGridScrolling::headerChoiceScrollsIntoView()
{
    WideGrid wide(true);
    QVERIFY(wide.showWithRowsFocused());
    GridHeaderView* header = wide.grid->headerView();
    wide.key(Qt::Key_Up, Qt::AltModifier);
    QTRY_VERIFY(header->hasFocus());
    QCOMPARE(header->focusSection(), 0);

    for (int column = 1; column < WideGrid::ColumnCount; ++column) {
        wide.key(Qt::Key_Right);
        QCOMPARE(header->focusSection(), column);
        QVERIFY2(wide.sectionInSight(column), qPrintable(QString::number(column)));
        QVERIFY(wide.headerOverCells());
        QVERIFY(wide.barsSpanTheGrid());
    }
    QVERIFY(wide.bar()->value() > 0);
    QCOMPARE(wide.bar()->value(), wide.bar()->maximum());
    QCOMPARE(header->offset(), wide.bar()->value());

    wide.key(Qt::Key_Home);
    QCOMPARE(header->focusSection(), 0);
    QCOMPARE(wide.bar()->value(), 0);
    QVERIFY(wide.headerOverCells());
}

// With a focused cell, Right walks it along the row and End and Home jump: the cell stays in sight, under
// its header section.
void TestDataGridScrolling::currentCellScrollsIntoView()
{
    WideGrid wide(true);
    wide.grid->setRowSelect(false);
    QVERIFY(wide.showWithRowsFocused());
    GridTreeView* view = wide.grid->view();
    wide.key(Qt::Key_Down);
    QTRY_VERIFY(view->currentIndex().isValid());
    QCOMPARE(view->currentIndex().column(), 0);

    for (int column = 1; column < WideGrid::ColumnCount; ++column) {
        wide.key(Qt::Key_Right);
        QCOMPARE(view->currentIndex().column(), column);
        QVERIFY2(wide.cellInSight(view->currentIndex()), qPrintable(QString::number(column)));
        QVERIFY(wide.headerOverCells());
        QVERIFY(wide.barsSpanTheGrid());
    }
    QVERIFY(wide.bar()->value() > 0);

    for (int column = WideGrid::ColumnCount - 2; column >= 0; --column) {
        wide.key(Qt::Key_Left);
        QCOMPARE(view->currentIndex().column(), column);
        QVERIFY(wide.cellInSight(view->currentIndex()));
    }
    QCOMPARE(wide.bar()->value(), 0);
    QVERIFY(wide.headerOverCells());
}

QTEST_MAIN(TestDataGridScrolling)
#include "tst_datagrid_scrolling.moc"
