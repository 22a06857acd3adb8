/*
 * Fills the report's in-memory rows from a parameterised query, treating the two data sets as a
 * pair that opens and closes together.
 */
#include "report/NotesReportQuery.h"

#include "database/DataSet.h"

QString NotesReportQuery::statusWord(int comboIndex)
{
    return comboIndex == 0 ? QStringLiteral("APROVADA") : QStringLiteral("CANCELADA");
}

int NotesReportQuery::open(DataSet& query, DataSet& result, const Input& input)
{
    query.close();
    result.close();
    try {
        query.paramByName(QStringLiteral("CNPJ")).setAsString(input.cnpj);
        query.paramByName(QStringLiteral("DATAI")).setAsDate(input.firstDay);
        query.paramByName(QStringLiteral("DATAF")).setAsDate(input.lastDay);
        query.paramByName(QStringLiteral("TIPO")).setAsString(input.status);
        query.open();
        result.openFrom(query);
    } catch (...) {
        // The failure may come after the query opened or midway through the copy, so both are
        // closed before the same exception goes on.
        query.close();
        result.close();
        throw;
    }
    return result.recordCount();
}
