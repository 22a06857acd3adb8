#pragma once

#include <QList>
#include <QString>
#include <QVariantHash>

class Connection;

// The server's plan (EXPLAIN) of one statement of the program, its :NAME markers bound as the program binds
// them (a QDate as a date, a qint64 as a whole number, anything else as text), one row per table the plan
// reads.
class StatementPlan
{
public:
    struct Step
    {
        QString table;
        QString access; // the plan's type: const, eq_ref, ref, range... ALL and index read the whole table
        QString key; // the index used, empty for none
        qint64 rows = 0; // the rows the server expects to look at
    };

    // Throws DbError when the server cannot plan it.
    static QList<Step> of(Connection& connection, const QString& statement, const QVariantHash& values);

    // A step that reads a whole table or a whole index instead of finding its rows.
    static bool scansWholeTable(const QList<Step>& plan);

    // "pc ref idx_portal_contador_login 1; vi ref PRIMARY 3", for a log line or a test's message.
    static QString text(const QList<Step>& plan);
};
