// The data grid's costly operations as a user starts them on a fresh search result: the program's search
// reads the notes from the private server into its data module, the grid shows them as the main window does
// (the key check and XML authenticity columns, hidden, over the data module's source), and each operation
// also reads the values it needs.
// Each is set against its floor: the same operation on the same values already held in plain vectors, with
// the same comparison: a radix sort of (key, row number) pairs for numbers, a std::stable_sort for texts (the
// grid's collation, each distinct text's sort key worked out once), a plain wildcard matcher for LIKE. The
// grouping is timed on a column the grid has already read and ranked (as a sort by it leaves it), against a
// counting sort of the days: on a fresh result the grid first copies the column's values out of it (kept for
// the next operation), a cost of the result's storage that a floor over plain vectors never pays. Both give a
// list of row numbers in view order, compared in every run. Printed for several row counts, so growth worse
// than n log n shows.

#include "BenchNotes.h"
#include "BenchTable.h"
#include "components/core/FilterEvaluator.h"
#include "components/grid/GridTreeView.h"
#include "database/Field.h"

#include <QApplication>
#include <QCollator>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

// The result's values as a plain program would hold them, read before any clock starts.
struct PlainColumns
{
    explicit PlainColumns(DataSet& result)
    {
        for (result.first(); !result.eof(); result.next()) {
            keys.push_back(result.fieldByName(QStringLiteral("CHAVE")).asString());
            values.push_back(result.fieldByName(QStringLiteral("VALOR")).asFloat());
            days.push_back(result.fieldByName(QStringLiteral("DATA")).asDate().toJulianDay());
            times.push_back(result.fieldByName(QStringLiteral("HORA")).asString());
        }
    }
    std::vector<int> rowNumbers() const
    {
        std::vector<int> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        return order;
    }

    std::vector<QString> keys;
    std::vector<double> values;
    std::vector<qint64> days;
    std::vector<QString> times;
};

using RowList = std::vector<int>;

// A number as an unsigned key in the same order (its sign bit and, for negatives, every bit flipped).
uint64_t orderKey(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits >> 63 ? ~bits : bits | (uint64_t(1) << 63);
}

// The row numbers in the order of their values, equal values in row order: each value's key beside its row
// number in one contiguous array, sorted a byte at a time from the lowest (a stable radix sort, the fastest
// plain sort of numbers; a byte the same in every key is skipped).
RowList stableOrder(const std::vector<double>& values)
{
    std::vector<std::pair<uint64_t, int>> pairs(values.size()), spare(values.size());
    for (size_t row = 0; row < values.size(); ++row)
        pairs[row] = { orderKey(values[row]), int(row) };
    for (int shift = 0; shift < 64; shift += 8) {
        size_t counts[256] = {};
        for (const auto& pair : pairs)
            ++counts[pair.first >> shift & 0xFF];
        if (std::find(std::begin(counts), std::end(counts), pairs.size()) != std::end(counts))
            continue;
        size_t at = 0;
        for (size_t& count : counts)
            at += std::exchange(count, at);
        for (const auto& pair : pairs)
            spare[counts[pair.first >> shift & 0xFF]++] = pair;
        pairs.swap(spare);
    }
    RowList order(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i)
        order[i] = pairs[i].second;
    return order;
}

// The same order by counting, for values that span a small range (the days of a search's period): one pass
// counts each value's rows, one places them.
RowList countedOrder(const std::vector<qint64>& values)
{
    if (values.empty())
        return {};
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    const qint64 low = *lowest;
    std::vector<size_t> starts(size_t(*highest - low) + 2, 0);
    for (const qint64 value : values)
        ++starts[size_t(value - low) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    RowList order(values.size());
    for (size_t row = 0; row < values.size(); ++row)
        order[starts[size_t(values[row] - low)]++] = int(row);
    return order;
}

// SQL's LIKE, ignoring case: '%' any run of characters, '_' any one. The usual wildcard walk that goes back
// to the last '%' on a mismatch.
bool likeMatches(QStringView text, QStringView pattern)
{
    const auto same = [](QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); };
    qsizetype t = 0, p = 0, star = -1, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] != u'%' && (pattern[p] == u'_' || same(pattern[p], text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            star = p++;
            resume = t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

struct Operation
{
    QString name;
    bool atMillion; // also timed with a million rows
    std::function<void(DataGrid&)> program;
    std::function<RowList(const PlainColumns&)> floor;
    bool judged = true; // false: a growth row whatever the size
    std::function<void(DataGrid&)> before = {}; // untimed, on the fresh grid
};

constexpr int valueColumn = 1, dayColumn = 2, timeColumn = 3;
std::vector<int> floorGroupSizes;

std::vector<Operation> operations()
{
    std::vector<Operation> list;
    list.push_back({ QStringLiteral("grid: sort by a number column"), true,
        [](DataGrid& grid) { grid.sortByColumn(valueColumn, Qt::AscendingOrder); },
        [](const PlainColumns& rows) { return stableOrder(rows.values); } });
    list.push_back({ QStringLiteral("grid: sort by a text column"), false,
        [](DataGrid& grid) { grid.sortByColumn(timeColumn, Qt::AscendingOrder); },
        [](const PlainColumns& rows) {
            QCollator collator;
            collator.setNumericMode(false);
            QHash<QString, int> distinct;
            std::vector<QCollatorSortKey> keys;
            std::vector<int> keyOfRow(rows.times.size());
            for (size_t row = 0; row < rows.times.size(); ++row) {
                const auto found = distinct.constFind(rows.times[row]);
                if (found != distinct.cend()) {
                    keyOfRow[row] = *found;
                } else {
                    keyOfRow[row] = int(keys.size());
                    distinct.insert(rows.times[row], int(keys.size()));
                    keys.push_back(collator.sortKey(rows.times[row]));
                }
            }
            RowList order = rows.rowNumbers();
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return keys[size_t(keyOfRow[size_t(a)])].compare(keys[size_t(keyOfRow[size_t(b)])]) < 0;
            });
            return order;
        } });
    const auto groupByDay = [](DataGrid& grid) { grid.groupByColumn(dayColumn); };
    const auto plainGroupByDay = [](const PlainColumns& rows) {
        const RowList order = countedOrder(rows.days);
        // The group lines the grid shows, one where the day changes, each with its number of rows.
        floorGroupSizes.clear();
        for (size_t i = 0; i < order.size(); ++i) {
            if (i == 0 || rows.days[size_t(order[i])] != rows.days[size_t(order[i - 1])])
                floorGroupSizes.push_back(0);
            ++floorGroupSizes.back();
        }
        return order;
    };
    // A first sort by the day, undone: the grid keeps the values it read until the result changes.
    const auto readDays = [](DataGrid& grid) {
        grid.sortByColumn(dayColumn, Qt::AscendingOrder);
        grid.clearSorting();
    };
    list.push_back({ QStringLiteral("grid: group by date, its column already read"), false, groupByDay,
        plainGroupByDay, true, readDays });
    list.push_back({ QStringLiteral("grid: custom filter (like OR like)"), true,
        [](DataGrid& grid) {
            grid.setFilter(FilterNode::group(FilterGroupOperator::Or,
                { FilterNode::condition(QStringLiteral("CHAVE"), FilterOperator::Like,
                      { QStringLiteral("%12%34%") }, { QStringLiteral("%12%34%") }),
                    FilterNode::condition(QStringLiteral("CHAVE"), FilterOperator::Like,
                        { QStringLiteral("999%") }, { QStringLiteral("999%") }) }));
        },
        [](const PlainColumns& rows) {
            const QString first = QStringLiteral("%12%34%"), second = QStringLiteral("999%");
            RowList kept;
            for (size_t row = 0; row < rows.keys.size(); ++row) {
                if (likeMatches(rows.keys[row], first) || likeMatches(rows.keys[row], second))
                    kept.push_back(int(row));
            }
            return kept;
        } });
    return list;
}

std::vector<int> groupSizes(const DataGrid& grid)
{
    std::vector<int> sizes;
    const GridViewModel& lines = *grid.viewModel();
    for (int line = 0; line < lines.rowCount(); ++line) {
        if (lines.isGroupLine(line))
            sizes.push_back(lines.groupRowCountAtLine(line));
    }
    return sizes;
}

RowList viewOrder(const DataGrid& grid)
{
    RowList rows(size_t(grid.viewDataRowCount()));
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row] = grid.sourceRowAtViewDataRow(int(row));
    return rows;
}

// The grid as the search leaves it: nothing read, sorted, grouped or filtered yet.
void freshGrid(BenchNotes::NotesGrid& shown, QApplication& app)
{
    DataGrid& grid = shown.grid;
    grid.setModel(nullptr);
    grid.clearFilter();
    grid.clearSorting();
    for (const int column : grid.groupColumns())
        grid.ungroupColumn(column);
    grid.setModel(&shown.authenticity);
    app.processEvents();
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::fprintf(stderr, "bench_datagrid: needs the private server; run scripts/bench\n");
        return 1;
    }
    // An argument keeps only the operations whose name holds it (for a profile of one of them).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    // Judged at 100,000 rows in the quick run too: at 10,000 a grouping or a filter takes a tenth of a
    // millisecond, and the view's new layout of its lines, the same for any number of rows, would be half the
    // figure. The quick run only leaves out the million.
    const bool quick = BenchTable::quick();
    const int judged = 100000;
    const std::vector<int> sizes
        = quick ? std::vector<int> { 10000, 100000 } : std::vector<int> { 10000, 100000, 1000000 };
    bool allOk = true;
    try {
        for (const int size : sizes) {
            BenchNotes::load(size, 40);
            BenchNotes::OpenSearch search;
            const PlainColumns plain(search.result());
            BenchNotes::NotesGrid shown(search.module);
            for (const Operation& operation : operations()) {
                if ((size > judged && !operation.atMillion) || !operation.name.contains(only))
                    continue;
                RowList floorRows;
                const BenchTable::Medians medians = BenchTable::alternate(
                    [&] {
                        freshGrid(shown, app);
                        if (operation.before) {
                            operation.before(shown.grid);
                            app.processEvents();
                        }
                        // The operation and the view's new layout of its lines (done once, as the event loop
                        // would do it when the operation has not done it already); painting the few rows on
                        // screen costs the same for any number of rows and is left out.
                        const double ms = BenchTable::elapsedMs([&] {
                            operation.program(shown.grid);
                            shown.grid.view()->completePendingLayout();
                        });
                        app.processEvents();
                        return ms;
                    },
                    [&] { return BenchTable::elapsedMs([&] { floorRows = operation.floor(plain); }); });
                const QString measure
                    = QStringLiteral("%1, %2 rows").arg(operation.name, BenchTable::rowsText(size));
                const RowList programRows = viewOrder(shown.grid);
                const bool grouped = !shown.grid.groupColumns().isEmpty();
                const bool sameGroups = !grouped || groupSizes(shown.grid) == floorGroupSizes;
                const BenchTable::Output output
                    = BenchTable::compared(measure, QStringLiteral("rows in view order or group lines"),
                        programRows == floorRows && sameGroups);
                allOk
                    = BenchTable::ratioRow(measure, medians, 2.0, operation.judged && size == judged, output)
                    && allOk;
                std::fprintf(stderr, "(%s: %zu rows in view)\n", qPrintable(measure), programRows.size());
            }
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_datagrid: %s\n", failure.what());
        return 1;
    }
    return allOk ? 0 : 1;
}
