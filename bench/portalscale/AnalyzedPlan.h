#pragma once

// The plan the server makes for one of the program's statements, with the values bound as the program binds
// them: EXPLAIN FORMAT=JSON for what it means to do, and for a read ANALYZE FORMAT=JSON, which runs it and
// says how many rows each table really gave. A plan passes when every table is read through an index range
// or lookup, never a whole table (access type ALL) or a whole index (index), and when the rows read stay
// within ten times the rows the statement returns (and a hundred more, for the statements that return one
// row or none), or within the rows of its index range for a statement that picks its rows by a column the
// index does not hold (the search's status and number among the company's days).

#include "database/DataSet.h"
#include "database/Field.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace AnalyzedPlan {

struct TableRead
{
    QString table;
    QString accessType;
    QString key;
    double estimatedRows = 0;
    double rowsRead = 0; // every loop's rows, from ANALYZE; for an EXPLAIN alone the estimate
    double pagesAccessed = 0;
};

struct Plan
{
    QList<TableRead> tables;
    QString explainText;
};

inline void collectTables(const QJsonValue& value, QList<TableRead>& into)
{
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            collectTables(item, into);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == QLatin1String("table")
            && it.value().toObject().contains(QLatin1String("table_name"))) {
            const QJsonObject table = it.value().toObject();
            TableRead read;
            read.table = table.value(QLatin1String("table_name")).toString();
            read.accessType = table.value(QLatin1String("access_type")).toString();
            read.key = table.value(QLatin1String("key")).toString();
            read.estimatedRows = table.value(QLatin1String("rows")).toDouble();
            // A table of one row that the optimizer reads while planning (const, system) shows no rows read.
            const QJsonValue rowsRead = table.value(QLatin1String("r_rows"));
            read.rowsRead = rowsRead.isDouble()
                ? table.value(QLatin1String("r_loops")).toDouble() * rowsRead.toDouble()
                : read.estimatedRows;
            read.pagesAccessed = table.value(QLatin1String("r_engine_stats"))
                                     .toObject()
                                     .value(QLatin1String("pages_accessed"))
                                     .toDouble();
            into.append(read);
        }
        collectTables(it.value(), into);
    }
}

// The statement's plan under `verb` ("explain format=json" or "analyze format=json"), on a data set whose
// parameters the caller bound as the program binds them.
inline Plan planOf(DataSet& statement, const QString& verb)
{
    const QString text = statement.commandText();
    statement.setCommandText(verb + QLatin1Char(' ') + text); // the bound values stay
    statement.open();
    Plan plan;
    plan.explainText = statement.field(0).asString();
    statement.close();
    statement.setCommandText(text);
    collectTables(QJsonDocument::fromJson(plan.explainText.toUtf8()).object(), plan.tables);
    return plan;
}

struct Verdict
{
    bool scans = false; // some table read whole
    double rowsRead = 0;
    int rowsReturned = 0;
    bool samePlan = true; // ANALYZE ran the plan EXPLAIN showed
    double rangeRows = 0; // the rows of the index range, for a statement filtering beyond it
    bool tooManyRows() const { return rowsRead > 10.0 * rowsReturned + 100 && rowsRead > rangeRows; }
    bool passed() const { return !scans && !tooManyRows(); }
};

inline bool readsWhole(const TableRead& read)
{
    return read.accessType == QLatin1String("ALL") || read.accessType == QLatin1String("index");
}

inline void printTables(const QString& name, const QList<TableRead>& tables)
{
    for (const TableRead& read : tables) {
        std::printf("  %s: %s, access %s, key %s, rows %.0f estimated, %.0f read, %.0f pages\n",
            qPrintable(name), qPrintable(read.table),
            qPrintable(read.accessType.isEmpty() ? QStringLiteral("(none)") : read.accessType),
            qPrintable(read.key.isEmpty() ? QStringLiteral("(none)") : read.key), read.estimatedRows,
            read.rowsRead, read.pagesAccessed);
    }
}

// Judges one statement: `bind` sets its text and values on the data set as the program does; a read is
// run once more on its own (the program's way, through the data set) to count the rows it returns. A
// write is only explained, never run.
inline Verdict judge(const QString& name, DataSet& statement, const std::function<void(DataSet&)>& bind,
    bool reads = true, double rangeRows = 0)
{
    bind(statement);
    const Plan explained = planOf(statement, QStringLiteral("explain format=json"));
    Verdict verdict;
    verdict.rangeRows = rangeRows;
    QList<TableRead> shown = explained.tables;
    if (reads) {
        const Plan analyzed = planOf(statement, QStringLiteral("analyze format=json"));
        verdict.samePlan = analyzed.tables.size() == explained.tables.size();
        for (qsizetype i = 0; verdict.samePlan && i < analyzed.tables.size(); ++i) {
            verdict.samePlan = analyzed.tables[i].table == explained.tables[i].table
                && analyzed.tables[i].accessType == explained.tables[i].accessType
                && analyzed.tables[i].key == explained.tables[i].key;
            verdict.rowsRead += analyzed.tables[i].rowsRead;
        }
        shown = analyzed.tables;
        statement.open();
        verdict.rowsReturned = statement.recordCount();
        statement.close();
    }
    for (const TableRead& read : std::as_const(shown))
        verdict.scans = verdict.scans || readsWhole(read);
    if (explained.tables.isEmpty()) {
        std::fprintf(
            stderr, "%s: no table in the plan:\n%s\n", qPrintable(name), qPrintable(explained.explainText));
        verdict.samePlan = false;
    }
    printTables(name, shown);
    return verdict;
}

// One figure line: the rows read against the rows returned.
inline bool printRow(const QString& measure, const Verdict& verdict)
{
    const double ratio = verdict.rowsRead / std::max(1, verdict.rowsReturned);
    std::printf("ROW\t%s\t%.0f\t%d\trows\t%.2f\t%s\t%s\t%s\n", qPrintable(measure), verdict.rowsRead,
        verdict.rowsReturned, ratio,
        verdict.rangeRows > 0 ? "index range or lookup, <= the range's rows"
                              : "index range or lookup, <= 10x + 100 rows",
        verdict.passed() ? "ok" : "MISS", verdict.samePlan ? "same" : "DIFFERS");
    std::fflush(stdout);
    return verdict.passed() && verdict.samePlan;
}

}
