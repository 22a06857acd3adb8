// The data grid's costly operations as a user starts them (the grid has just been given its rows, so each
// operation also reads the values it needs), each against its floor: the same operation on the same values
// held in plain vectors, a std::stable_sort of the row numbers or a linear scan, with the same comparison
// (the grid's collator for texts). Printed for several row counts, so growth worse than n log n shows.

#include "BenchRows.h"
#include "BenchTable.h"
#include "components/core/FilterEvaluator.h"
#include "components/grid/DataGrid.h"
#include "components/grid/GridTreeView.h"

#include <QApplication>
#include <QCollator>
#include <QRegularExpression>

#include <memory>
#include <numeric>

namespace {

struct Operation
{
    QString name;
    bool atMillion; // also timed with a million rows
    std::function<void(DataGrid&)> program;
    std::function<size_t(const BenchRows&)> floor; // returns what it found, so nothing is optimised away
};

std::vector<int> rowNumbers(const BenchRows& rows)
{
    std::vector<int> order(rows.keys.size());
    std::iota(order.begin(), order.end(), 0);
    return order;
}

std::vector<Operation> operations()
{
    std::vector<Operation> list;
    list.push_back({ QStringLiteral("grid: sort by a number column"), true,
        [](DataGrid& grid) { grid.sortByColumn(1, Qt::AscendingOrder); },
        [](const BenchRows& rows) {
            std::vector<int> order = rowNumbers(rows);
            std::stable_sort(order.begin(), order.end(),
                [&](int a, int b) { return rows.values[size_t(a)] < rows.values[size_t(b)]; });
            return size_t(order.front());
        } });
    list.push_back({ QStringLiteral("grid: sort by a text column"), false,
        [](DataGrid& grid) { grid.sortByColumn(4, Qt::AscendingOrder); },
        [](const BenchRows& rows) {
            QCollator collator;
            collator.setNumericMode(false);
            std::vector<int> order = rowNumbers(rows);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return collator.compare(rows.names[size_t(a)], rows.names[size_t(b)]) < 0;
            });
            return size_t(order.front());
        } });
    list.push_back({ QStringLiteral("grid: group by date"), false,
        [](DataGrid& grid) { grid.groupByColumn(2); },
        [](const BenchRows& rows) {
            std::vector<int> order = rowNumbers(rows);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return rows.dates[size_t(a)].toJulianDay() < rows.dates[size_t(b)].toJulianDay();
            });
            std::vector<std::pair<size_t, size_t>> groups;
            size_t begin = 0;
            for (size_t i = 1; i <= order.size(); ++i) {
                if (i == order.size() || rows.dates[size_t(order[i])] != rows.dates[size_t(order[begin])]) {
                    groups.emplace_back(begin, i);
                    begin = i;
                }
            }
            return groups.size();
        } });
    list.push_back({ QStringLiteral("grid: column filter (one value)"), true,
        [](DataGrid& grid) {
            grid.setColumnFilter(3,
                FilterNode::condition(QStringLiteral("TIPO"), FilterOperator::Equal,
                    { QStringLiteral("CANCELADA") }, { QStringLiteral("CANCELADA") }));
        },
        [](const BenchRows& rows) {
            const QString wanted = QStringLiteral("CANCELADA");
            std::vector<int> kept;
            for (size_t row = 0; row < rows.kinds.size(); ++row) {
                if (rows.kinds[row] == wanted)
                    kept.push_back(int(row));
            }
            return kept.size();
        } });
    list.push_back({ QStringLiteral("grid: custom filter (like OR like)"), true,
        [](DataGrid& grid) {
            grid.setFilter(FilterNode::group(FilterGroupOperator::Or,
                { FilterNode::condition(QStringLiteral("CHAVE"), FilterOperator::Like,
                      { QStringLiteral("%12%34%") }, { QStringLiteral("%12%34%") }),
                    FilterNode::condition(QStringLiteral("CHAVE"), FilterOperator::Like,
                        { QStringLiteral("999%") }, { QStringLiteral("999%") }) }));
        },
        [](const BenchRows& rows) {
            const QRegularExpression first(QRegularExpression::anchoredPattern(QStringLiteral(".*12.*34.*")),
                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpression second(QRegularExpression::anchoredPattern(QStringLiteral("999.*")),
                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
            std::vector<int> kept;
            for (size_t row = 0; row < rows.keys.size(); ++row) {
                if (first.match(rows.keys[row]).hasMatch() || second.match(rows.keys[row]).hasMatch())
                    kept.push_back(int(row));
            }
            return kept.size();
        } });
    return list;
}

std::unique_ptr<DataGrid> makeGrid()
{
    auto grid = std::make_unique<DataGrid>();
    grid->addColumn(QStringLiteral("Chave NFE"), QStringLiteral("CHAVE"), 333);
    grid->addColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 75);
    grid->addColumn(QStringLiteral("Data"), QStringLiteral("DATA"), 79)
        .setGroupSummaryFormat(QStringLiteral("Registros: 0"));
    grid->addColumn(QStringLiteral("Tipo"), QStringLiteral("TIPO"), 80);
    grid->addColumn(QStringLiteral("Nome"), QStringLiteral("NOME"), 150);
    grid->resize(900, 600);
    grid->show();
    return grid;
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    // An argument keeps only the operations whose name holds it (for a profile of one of them).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    const bool quick = BenchTable::quick();
    const int judged = quick ? 10000 : 100000;
    const std::vector<int> sizes
        = quick ? std::vector<int> { 1000, 10000 } : std::vector<int> { 10000, 100000, 1000000 };
    bool allOk = true;
    for (const int size : sizes) {
        BenchRows rows(size);
        const auto grid = makeGrid();
        for (const Operation& operation : operations()) {
            if ((size > judged && !operation.atMillion) || !operation.name.contains(only))
                continue;
            size_t found = 0;
            const BenchTable::Medians medians = BenchTable::alternate(
                [&] {
                    // A grid just given its rows: nothing read, sorted, grouped or filtered yet.
                    grid->setModel(nullptr);
                    grid->clearFilter();
                    grid->clearSorting();
                    for (const int column : grid->groupColumns())
                        grid->ungroupColumn(column);
                    grid->setModel(&rows);
                    app.processEvents();
                    // The operation and the view's new layout of its lines (done once, as the event loop
                    // would do it when the operation has not done it already); painting the few rows on
                    // screen costs the same for any number of rows and is left out.
                    const double ms = BenchTable::elapsedMs([&] {
                        operation.program(*grid);
                        grid->view()->completePendingLayout();
                    });
                    app.processEvents();
                    return ms;
                },
                [&] { return BenchTable::elapsedMs([&] { found += operation.floor(rows); }); });
            const QString measure
                = QStringLiteral("%1, %2 rows").arg(operation.name, BenchTable::rowsText(size));
            allOk = BenchTable::ratioRow(measure, medians, 2.0, size == judged) && allOk;
            std::fprintf(stderr, "(%s: %zu found, %d rows in view)\n", qPrintable(measure), found,
                grid->viewDataRowCount());
        }
    }
    return allOk ? 0 : 1;
}
