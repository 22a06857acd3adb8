// Times the data grid's sort, grouping and filter over 100,000 rows and prints each as a ratio against a
// baseline measured in the same run: std::sort of the same 100,000 number keys. Ratios, not milliseconds,
// are what compares between machines.

#include "components/grid/DataGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr int rows = 100000;
constexpr int rawRole = Qt::UserRole + 1;

// A result-like table held in plain vectors: what a data set's model costs, no more.
class BenchModel : public QAbstractTableModel
{
public:
    BenchModel()
    {
        QRandomGenerator random(20250301);
        const QDate first(2025, 1, 1);
        for (int row = 0; row < rows; ++row) {
            QString key;
            for (int digit = 0; digit < 44; ++digit)
                key += QChar(u'0' + random.bounded(10));
            m_keys << key;
            m_values.push_back(random.bounded(1000000) / 100.0);
            m_dates.push_back(first.addDays(random.bounded(60)));
            m_kinds << (random.bounded(10) == 0 ? QStringLiteral("CANCELADA") : QStringLiteral("APROVADA"));
            QString name;
            for (int letter = 0; letter < 10; ++letter)
                name += QChar((letter == 0 ? u'A' : u'a') + random.bounded(26));
            m_names << name + QStringLiteral(" Ltda");
        }
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : rows;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 5;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const int row = index.row();
        if (role == rawRole) {
            switch (index.column()) {
            case 0:
                return m_keys[row];
            case 1:
                return m_values[row];
            case 2:
                return m_dates[row];
            case 3:
                return m_kinds[row];
            default:
                return m_names[row];
            }
        }
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return m_keys[row];
        case 1:
            return QString::number(m_values[row], 'f', 2);
        case 2:
            return m_dates[row].toString(QStringLiteral("dd/MM/yyyy"));
        case 3:
            return m_kinds[row];
        default:
            return m_names[row];
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* names[] = { "CHAVE", "VALOR", "DATA", "TIPO", "NOME" };
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 5)
            return QString::fromLatin1(names[section]);
        return {};
    }

    const std::vector<double>& values() const { return m_values; }

private:
    QStringList m_keys;
    std::vector<double> m_values;
    std::vector<QDate> m_dates;
    QStringList m_kinds;
    QStringList m_names;
};

double timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchModel model;

    // The baseline: sorting the 100,000 numbers themselves, best of three.
    double baseline = 1e9;
    for (int i = 0; i < 3; ++i) {
        std::vector<double> keys = model.values();
        baseline = std::min(baseline, timed([&] { std::sort(keys.begin(), keys.end()); }));
    }

    DataGrid grid;
    grid.addColumn(QStringLiteral("Chave NFE"), QStringLiteral("CHAVE"), 333);
    grid.addColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 75);
    grid.addColumn(QStringLiteral("Data"), QStringLiteral("DATA"), 79)
        .setGroupSummaryFormat(QStringLiteral("Registros: 0"));
    grid.addColumn(QStringLiteral("Tipo"), QStringLiteral("TIPO"), 80);
    grid.addColumn(QStringLiteral("Nome"), QStringLiteral("NOME"), 150);
    grid.resize(900, 600);
    grid.show();

    struct Step
    {
        const char* name;
        std::function<void()> work;
    };
    const std::vector<Step> steps {
        { "open 100,000 rows", [&] { grid.setModel(&model); } },
        { "sort by number (first: reads the column)", [&] { grid.sortByColumn(1, Qt::AscendingOrder); } },
        { "sort by number again, descending", [&] { grid.sortByColumn(1, Qt::DescendingOrder); } },
        { "sort by digit text (first: reads the column)", [&] { grid.sortByColumn(0, Qt::AscendingOrder); } },
        { "sort by names (first: collation keys)", [&] { grid.sortByColumn(4, Qt::AscendingOrder); } },
        { "sort by date, then text",
            [&] {
                grid.sortByColumn(2, Qt::AscendingOrder);
                grid.sortByColumn(0, Qt::DescendingOrder, true);
            } },
        { "group by date", [&] { grid.groupByColumn(2); } },
        { "expand all groups", [&] { grid.expandAll(); } },
        { "filter number > 5000",
            [&] {
                grid.setFilter(
                    FilterNode::condition(QStringLiteral("VALOR"), FilterOperator::Greater, { 5000.0 }));
            } },
        { "filter text like '%12%34%'",
            [&] {
                grid.setFilter(FilterNode::condition(
                    QStringLiteral("CHAVE"), FilterOperator::Like, { QStringLiteral("%12%34%") }));
            } },
        { "clear filter and grouping",
            [&] {
                grid.clearFilter();
                grid.ungroupColumn(2);
            } },
        { "focus a row", [&] { grid.setFocusedSourceRow(rows / 2); } },
        { "repaint", [&] { grid.repaint(); } },
    };

    std::printf("baseline: std::sort of %d numbers: %.2f ms\n", rows, baseline);
    for (const Step& step : steps) {
        const double ms = timed(step.work);
        app.processEvents();
        std::printf("%-44s %8.2f ms  %7.1f x baseline\n", step.name, ms, ms / baseline);
    }
    std::printf("rows in view: %d\n", grid.viewDataRowCount());
    return 0;
}
