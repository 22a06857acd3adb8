#pragma once

#include "nfe/NumberingGaps.h"

#include <QDate>
#include <QString>

class Connection;

// The numbering check's read of one company's notes over whole months, apart from its window: only the key,
// the number and the status of each note, one statement with every value bound, on a data set of its own so
// that neither the search result nor the account watch's query is touched.
class NumberingGapQuery
{
public:
    static constexpr int maxMonths = 12;

    enum class Check { Passed, LastBeforeFirst, TooManyMonths };

    // The months are taken whole: any day of them names the month.
    static Check check(const QDate& firstMonth, const QDate& lastMonth);
    static QDate firstDayOf(const QDate& month) { return QDate(month.year(), month.month(), 1); }
    static QDate lastDayOf(const QDate& month) { return firstDayOf(month).addMonths(1).addDays(-1); }

    // The statement, with the markers :CNPJ, :DATAI and :DATAF.
    static QString statement();

    // Reads the company's notes of the months and checks their numbering. The company key is compared
    // exactly, as the search compares it. A failing query throws its failure (DbError).
    static NumberingGaps::Report run(
        Connection& connection, const QString& companyKey, const QDate& firstMonth, const QDate& lastMonth);
};
