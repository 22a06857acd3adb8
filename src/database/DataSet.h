#pragma once

#include "database/Field.h"
#include "database/ParamParser.h"
#include "database/Params.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class Connection;
class DbError;
class Statement;

// A query of the portal and its result held in memory: open() runs the statement, reads every row and stands
// on the first one. The statement text carries :NAME markers that become parameters. Without declared fields
// the fields are the result's columns; declared fields take the column of their name and convert to their
// type. Failures throw DbError; a data set that fails to open stays closed.
class DataSet : public QObject
{
    Q_OBJECT

public:
    explicit DataSet(Connection& connection, QObject* parent = nullptr);
    ~DataSet() override;

    // The statement, as lines joined by '\n' or as one text. Changing it closes the data set and rebuilds the
    // parameter list, keeping the values (and types) of the parameters whose names remain.
    void clearSql();
    void addSql(const QString& line);
    QStringList sql() const { return m_lines; }
    void setSql(const QStringList& lines);
    void setCommandText(const QString& text);
    QString commandText() const { return m_lines.join(u'\n'); }

    Params& params() { return m_params; }
    Param& paramByName(const QString& name) { return m_params.paramByName(name); }

    // Declares a field; only while closed, and names must be unique (case-insensitively).
    Field& addField(const QString& name, FieldType type, int size = 0, bool required = false);

    // Nothing when already open; opens the connection first when it is closed. Outside a transaction, a
    // statement that found its session lost before any row came, or its server unable to serve it, is run
    // once more on the next host of the connection's list.
    void open();
    // Has the server parse the statement now (opening the connection first when it is closed), so that the
    // next open or execSql only runs it: a caller that waits anyway can spend the wait on it. Outside a
    // transaction, a session found lost or a server unable to serve goes on once to the next host.
    void prepare();
    // A statement without a result (rows it returns anyway are discarded). Outside a transaction, one that a
    // server refused without doing it (read-only, not synced) is run once more on the next host; one whose
    // session was lost is not, as the server may have done it.
    void execSql();
    quint64 rowsAffected() const { return m_rowsAffected; } // by the last execSql
    quint64 lastInsertId() const { return m_lastInsertId; } // the AUTO_INCREMENT value of the last execSql
    void close(); // drops the rows; a closed data set is empty
    // Copies the rows of an open source into this data set (opening it, or replacing its rows), matching the
    // declared fields to the source's fields by name and converting the values to the declared types.
    void openFrom(const DataSet& source);

    bool active() const { return m_active; }
    bool isEmpty() const { return m_rowCount == 0; }
    int recordCount() const { return m_rowCount; }

    // Moving past either end leaves the current row where it is and sets eof()/bof(). Closed: nothing moves.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const { return m_recNo; } // 0-based; -1 when empty or closed
    void setRecNo(int row); // rows outside the result are ignored

    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int index) { return *m_fields.at(size_t(index)); }
    const Field& field(int index) const { return *m_fields.at(size_t(index)); }
    Field* findField(const QString& name);
    const Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name); // throws DbError "Campo 'X' não encontrado"

    // While disabled (calls nest) currentRowChanged is held back; enabling reports the current row once.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // The stored value; null outside the rows and fields.
    const QVariant& cell(int row, int column) const;

signals:
    void aboutToReset(); // the rows (and result fields) are about to be replaced or dropped
    void opened();
    void closed();
    void currentRowChanged(int row);
    void controlsEnabledChanged(bool enabled);

private:
    void sqlChanged();
    void dropStatement();
    Connection& connection() const;
    Statement& prepared();
    std::vector<const Param*> boundValues() const;
    void install(std::vector<std::unique_ptr<Field>> resultFields, std::vector<QVariant> cells, int rows);
    void moveTo(int row);
    void openOnce();
    void execOnce();
    // Whether a statement that failed so may go to the next host: outside a transaction, with another host
    // to go to, before any row of its result came.
    bool worthAnotherHost(const DbError& error, bool wasInTransaction, bool readsOnly) const;
    // Does the work, and once more on the next host when the first one's failure is worth it.
    void onThisHostOrTheNext(bool readsOnly, const std::function<void()>& work);

    QPointer<Connection> m_connection;
    QStringList m_lines;
    ParsedSql m_parsed;
    std::vector<int> m_placeholderParams; // the parameter of each '?', in order
    Params m_params;
    std::unique_ptr<Statement> m_statement;

    bool m_declared = false; // fields come from addField, not from the result
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<QVariant> m_cells; // row-major, fieldCount() per row
    int m_rowCount = 0;
    bool m_active = false;
    int m_recNo = -1;
    bool m_bof = true;
    bool m_eof = true;
    int m_disabled = 0;
    quint64 m_rowsAffected = 0;
    quint64 m_lastInsertId = 0;
};
