#pragma once

#include <QDate>
#include <QString>

class DataSet;

// The report's statement run on the data module's pair: the query reads the company's notes of one status in
// the period (both days included), newest first, and the result keeps them in memory for the report.
class NotesReportQuery
{
public:
    struct Input
    {
        QString cnpj;
        QDate firstDay;
        QDate lastDay;
        QString status; // "APROVADA" or "CANCELADA"
    };

    static QString statusWord(int comboIndex); // 0 "APROVADA", anything else "CANCELADA"

    // Closes both, binds the four values, opens the query and copies its rows into the result; the number
    // of rows. Failures (DbError) leave both closed.
    static int open(DataSet& query, DataSet& result, const Input& input);
};
