/*
 * Asks the database how it would carry out a statement, by running it behind `explain`, and turns
 * each row of the answer into a Step. The list from of() then goes to scansWholeTable() for a
 * verdict or to text() for a readable line.
 */
#include "StatementPlan.h"

#include "database/DataSet.h"

#include <QDate>
#include <QStringList>

QList<StatementPlan::Step> StatementPlan::of(
    Connection& connection, const QString& statement, const QVariantHash& values)
{
    DataSet explain(connection);
    explain.setCommandText(QStringLiteral("explain ") + statement);
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        Param& param = explain.paramByName(value.key());
        // Dates and 64-bit integers keep their type; any other value, a plain int included, is
        // bound as text.
        if (value->typeId() == QMetaType::QDate)
            param.setAsDate(value->toDate());
        else if (value->typeId() == QMetaType::LongLong)
            param.setAsInteger(value->toLongLong());
        else
            param.setAsString(value->toString());
    }
    explain.open();
    QList<Step> plan;
    for (explain.first(); !explain.eof(); explain.next()) {
        Step step;
        step.table = explain.fieldByName(QStringLiteral("table")).asString();
        step.access = explain.fieldByName(QStringLiteral("type")).asString();
        step.key = explain.fieldByName(QStringLiteral("key")).asString();
        step.rows = explain.fieldByName(QStringLiteral("rows")).asInteger();
        plan.append(step);
    }
    return plan;
}

bool StatementPlan::scansWholeTable(const QList<Step>& plan)
{
    // "ALL" reads every row and "index" every entry of an index; an empty plan gives false.
    for (const Step& step : plan)
        if (step.access == QLatin1String("ALL") || step.access == QLatin1String("index"))
            return true;
    return false;
}

QString StatementPlan::text(const QList<Step>& plan)
{
    // A step reads like "notes ref by_date 12", with "-" when no key is used.
    QStringList steps;
    for (const Step& step : plan)
        steps << QStringLiteral("%1 %2 %3 %4")
                     .arg(step.table, step.access, step.key.isEmpty() ? QStringLiteral("-") : step.key)
                     .arg(step.rows);
    return steps.join(QStringLiteral("; "));
}
