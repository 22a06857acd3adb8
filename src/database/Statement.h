#pragma once

#include "database/FieldType.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

struct st_mysql;
struct st_mysql_stmt;
struct st_mysql_res;
class Param;

// A server-side prepared statement of one session, used by DataSet. Its result is read unbuffered: every row
// goes straight from the client library into the caller's cells, and the session is free again once the
// rows are read or discardResult() is called. Failures throw DbError with the library's or server's text.
class Statement
{
public:
    struct Column
    {
        QString name;
        FieldType type; // the natural storage for the column's type
        int size; // characters for texts, decimal places for decimals
        bool required;
    };

    struct Target
    {
        int column; // result column
        FieldType type; // stored as
    };

    Statement(st_mysql* session, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int parameterCount() const;
    // Binds one value per placeholder, in order, and runs the statement.
    void execute(const std::vector<const Param*>& values);
    quint64 affectedRows() const;
    quint64 insertId() const; // the AUTO_INCREMENT value the last execute gave a row; 0 when none
    int rowsRead() const { return m_rowsRead; } // of the last execute's result, so far

    bool hasResult() const;
    const std::vector<Column>& columns() const { return m_columns; }
    // Reads all rows of the result; each row appends the values of the targets, in order, to cells.
    int fetchAll(const std::vector<Target>& targets, std::vector<QVariant>& cells);
    // Reads the rows one at a time, holding only the current one: row gets the values of the targets, in
    // order, and is handed to onRow, which may say false to stop (the rest of the result is discarded).
    // Returns the rows handed over.
    int fetchEach(
        const std::vector<Target>& targets, const std::function<bool(std::vector<QVariant>& row)>& onRow);
    void discardResult() noexcept;

private:
    struct StatementDeleter
    {
        void operator()(st_mysql_stmt* statement) const;
    };
    struct ResultDeleter
    {
        void operator()(st_mysql_res* result) const;
    };

    [[noreturn]] void fail() const;
    // Appends each row's values to cells; afterRow, when given, is asked after every row whether to go on.
    int fetchRows(const std::vector<Target>& targets, std::vector<QVariant>& cells,
        const std::function<bool()>& afterRow);
    QByteArray fetchWholeColumn(unsigned int column, unsigned long length);

    std::unique_ptr<st_mysql_stmt, StatementDeleter> m_statement;
    std::unique_ptr<st_mysql_res, ResultDeleter> m_metadata;
    std::vector<Column> m_columns;
    int m_rowsRead = 0;
};
