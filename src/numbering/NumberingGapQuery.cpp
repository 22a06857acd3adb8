/*
 * Reads one company's notes over a span of whole months and hands them to NumberingGaps::check().
 * check() judges the span separately and run() does not call it, so a caller that wants the limit
 * kept must ask it first.
 */
#include "numbering/NumberingGapQuery.h"

#include "database/DataSet.h"
#include "database/ExactMatch.h"

NumberingGapQuery::Check NumberingGapQuery::check(const QDate& firstMonth, const QDate& lastMonth)
{
    const QDate first = firstDayOf(firstMonth);
    const QDate last = firstDayOf(lastMonth);
    if (last < first)
        return Check::LastBeforeFirst;
    // Both ends count: from January 2024 the twelfth month is December, which passes, while
    // January 2025 equals first plus 12 months and is refused.
    if (first.addMonths(maxMonths) <= last)
        return Check::TooManyMonths;
    return Check::Passed;
}

QString NumberingGapQuery::statement()
{
    // The period alone bounds the rows; the company's index (CNPJ, DATA) finds them.
    return QStringLiteral("select CHAVE, NUMERO, TIPO\n"
                          "from quelbor.DETALHE_NOTA\n"
                          "where ")
        + ExactMatch::equals(QStringLiteral("CNPJ"), QStringLiteral(":CNPJ"))
        + QStringLiteral("\nand DATA >= :DATAI and DATA <= :DATAF");
}

NumberingGaps::Report NumberingGapQuery::run(
    Connection& connection, const QString& companyKey, const QDate& firstMonth, const QDate& lastMonth)
{
    DataSet query(connection);
    query.setCommandText(statement());
    // The names bound here must match the markers in statement().
    query.paramByName(QStringLiteral("CNPJ")).setAsString(companyKey);
    query.paramByName(QStringLiteral("DATAI")).setAsDate(firstDayOf(firstMonth));
    query.paramByName(QStringLiteral("DATAF")).setAsDate(lastDayOf(lastMonth));
    query.open();

    // Column positions are looked up once, before the loop, and each row is then read by index.
    const int key = query.fieldByName(QStringLiteral("CHAVE")).index();
    const int number = query.fieldByName(QStringLiteral("NUMERO")).index();
    const int status = query.fieldByName(QStringLiteral("TIPO")).index();
    std::vector<NumberingGaps::Note> notes;
    notes.reserve(size_t(query.recordCount()));
    for (int row = 0; row < query.recordCount(); ++row) {
        // Status words are compared exactly, as everywhere else: only "CANCELADA" is a cancelled note.
        notes.push_back({ query.cell(row, key).toString(), query.cell(row, number).toString(),
            query.cell(row, status).toString() == QLatin1String("CANCELADA") });
    }
    // The notes already hold their own strings, so the data set can close before they are checked.
    query.close();
    return NumberingGaps::check(notes);
}
