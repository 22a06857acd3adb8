/*
 * Runs a parameterised SQL statement and keeps its whole result in memory as one flat array of
 * values, with a cursor over the rows. Changing the text closes the result, parses the markers and
 * maps each placeholder to a parameter; opening then prepares on demand, binds, fetches and hands
 * the finished rows to install(). openFrom() reaches the same install() from another data set's
 * rows, without running a statement. Work on the server goes through onThisHostOrTheNext(), which
 * may repeat it once. Signals go out after the state has changed, except aboutToReset, which goes
 * out before.
 */
#include "database/DataSet.h"

#include "database/Connection.h"
#include "database/DbError.h"
#include "database/ServerFault.h"
#include "database/Statement.h"
#include "database/ValueConversion.h"

#include <algorithm>
#include <functional>

namespace {

// One lasting instance, because cell() returns a reference and needs something to refer to outside
// the grid.
const QVariant& nullValue()
{
    static const QVariant value;
    return value;
}

QString fieldNotFound(const QString& name)
{
    return QStringLiteral("Campo '%1' não encontrado").arg(name);
}

// Keeps the session usable when reading a result stops half-way.
class ResultGuard
{
public:
    explicit ResultGuard(Statement& statement)
        : m_statement(statement)
    {
    }
    ~ResultGuard() { m_statement.discardResult(); }

private:
    Statement& m_statement;
};

}

DataSet::DataSet(Connection& connection, QObject* parent)
    : QObject(parent)
    , m_connection(&connection)
{
    // Prepared statements belong to the session: they go before it does.
    connect(&connection, &Connection::aboutToClose, this, &DataSet::dropStatement);
}

// Defined here because the header only forward-declares Statement, and unique_ptr needs the
// complete type to delete it.
DataSet::~DataSet() = default;

void DataSet::clearSql()
{
    setSql({});
}

void DataSet::addSql(const QString& line)
{
    m_lines.append(line);
    sqlChanged();
}

void DataSet::setSql(const QStringList& lines)
{
    m_lines = lines;
    sqlChanged();
}

void DataSet::setCommandText(const QString& text)
{
    // Splitting an empty text would give one empty line; no text must mean no lines.
    setSql(text.isEmpty() ? QStringList() : text.split(u'\n'));
}

void DataSet::sqlChanged()
{
    close();
    dropStatement();
    m_parsed = ParamParser::parse(commandText());
    m_params.rebuild(m_parsed.names);
    m_placeholderParams.clear();
    // One index per entry of names, in placeholder order: a name listed twice has its index stored
    // twice, so both places bind the same parameter.
    for (const QString& name : std::as_const(m_parsed.names))
        m_placeholderParams.push_back(m_params.indexOf(name));
}

// Also runs on aboutToClose. Rows already fetched live in m_cells, so an open data set stays
// readable after its session has gone; the next prepared() builds a new statement.
void DataSet::dropStatement()
{
    m_statement.reset();
}

Connection& DataSet::connection() const
{
    // The QPointer turns null when the Connection is destroyed, so a data set that outlives it
    // gets an error here instead of a dangling reference.
    if (!m_connection)
        throw DbError(QStringLiteral("A conexão com o banco de dados não existe mais"));
    return *m_connection;
}

Statement& DataSet::prepared()
{
    // Opening the session on first use, as the data module's queries always did.
    Connection& session = connection();
    if (!m_statement)
        m_statement = std::make_unique<Statement>(session.handle(), m_parsed.sql);
    return *m_statement;
}

// The pointers lead into m_params and hold only until the parameter list is rebuilt, so the list
// is made anew for each execution.
std::vector<const Param*> DataSet::boundValues() const
{
    std::vector<const Param*> values;
    values.reserve(m_placeholderParams.size());
    for (const int index : m_placeholderParams)
        values.push_back(&m_params[index]);
    return values;
}

Field& DataSet::addField(const QString& name, FieldType type, int size, bool required)
{
    if (m_active)
        throw DbError(QStringLiteral("Não é possível incluir o campo '%1' com a consulta aberta").arg(name));
    if (findField(name))
        throw DbError(QStringLiteral("Campo '%1' duplicado").arg(name));
    m_declared = true;
    // The index is the count before the insertion, so it equals the field's position in m_fields
    // and its column in m_cells.
    m_fields.push_back(std::make_unique<Field>(*this, fieldCount(), name, type, size, required));
    return *m_fields.back();
}

void DataSet::open()
{
    if (m_active)
        return;
    onThisHostOrTheNext(true, [this] { openOnce(); });
}

void DataSet::onThisHostOrTheNext(bool readsOnly, const std::function<void()>& work)
{
    // Noted before the work: once the session has failed or been replaced, its state no longer
    // tells whether the statement belonged to a transaction. Repeating just the last statement of
    // one would lose those before it.
    const bool wasInTransaction = connection().inTransaction();
    try {
        work();
    } catch (const DbError& error) {
        if (!worthAnotherHost(error, wasInTransaction, readsOnly))
            throw;
        connection().failOver();
        // Outside the try's protection: a second failure goes to the caller, so the work runs at
        // most twice.
        work();
    }
}

// Must be asked before failOver(), which releases the statement whose row count is read here.
bool DataSet::worthAnotherHost(const DbError& error, bool wasInTransaction, bool readsOnly) const
{
    if (wasInTransaction || connection().hostCount() < 2)
        return false;
    // A refusal means the statement was not done, so even a write can be repeated elsewhere.
    if (ServerFault::refusedByThisServer(error.code()))
        return true;
    // A read lost before its first row gave nothing to the caller; a write lost may have been done.
    const bool rowsCame = m_statement && m_statement->rowsRead() > 0;
    return readsOnly && !rowsCame && ServerFault::lostSession(error.code());
}

void DataSet::openOnce()
{
    Statement& statement = prepared();
    statement.execute(boundValues());
    // Placed after execute() so that each later exit, by return or by exception, discards what is
    // left of the result.
    ResultGuard guard(statement);
    if (!statement.hasResult())
        throw DbError(QStringLiteral("A instrução não retornou um conjunto de registros"));

    const std::vector<Statement::Column>& columns = statement.columns();
    std::vector<Statement::Target> targets;
    std::vector<std::unique_ptr<Field>> resultFields;
    // Declared fields choose their columns by name, in declaration order. With fields B, A over
    // columns A, B, C the targets point at columns 1 and 0, and C is not fetched into the cells. A
    // declared field without a column fails the opening.
    if (m_declared) {
        for (const auto& field : m_fields) {
            auto column = std::find_if(columns.begin(), columns.end(), [&](const Statement::Column& c) {
                return c.name.compare(field->fieldName(), Qt::CaseInsensitive) == 0;
            });
            if (column == columns.end())
                throw DbError(fieldNotFound(field->fieldName()));
            targets.push_back({ int(column - columns.begin()), field->dataType() });
        }
    } else {
        for (size_t i = 0; i < columns.size(); ++i) {
            const Statement::Column& c = columns[i];
            resultFields.push_back(
                std::make_unique<Field>(*this, int(i), c.name, c.type, c.size, c.required));
            targets.push_back({ int(i), c.type });
        }
    }

    // Fields and cells are collected in locals and reach the members only through install(), so a
    // failure up to here leaves the data set closed and a second run starts afresh.
    std::vector<QVariant> cells;
    const int rows = statement.fetchAll(targets, cells);
    install(std::move(resultFields), std::move(cells), rows);
}

void DataSet::prepare()
{
    // Nothing runs yet: a statement that could not even be parsed there goes to the next host as a read does.
    onThisHostOrTheNext(true, [this] { prepared(); });
}

void DataSet::execSql()
{
    onThisHostOrTheNext(false, [this] { execOnce(); });
}

void DataSet::execOnce()
{
    // Zeroed first, so that a failed statement does not leave the figures of the previous one.
    m_rowsAffected = 0;
    m_lastInsertId = 0;
    Statement& statement = prepared();
    statement.execute(boundValues());
    m_rowsAffected = statement.affectedRows();
    m_lastInsertId = statement.insertId();
    statement.discardResult();
}

// Everything is built aside first: when a field is missing or a conversion throws, the rows this
// data set held before remain.
void DataSet::openFrom(const DataSet& source)
{
    if (!source.active())
        throw DbError(QStringLiteral("A consulta de origem '%1' não está aberta").arg(source.objectName()));

    std::vector<int> sourceColumns;
    std::vector<std::unique_ptr<Field>> resultFields;
    if (m_declared) {
        for (const auto& field : m_fields) {
            const Field* from = source.findField(field->fieldName());
            if (!from)
                throw DbError(fieldNotFound(field->fieldName()));
            sourceColumns.push_back(from->index());
        }
    } else {
        for (int i = 0; i < source.fieldCount(); ++i) {
            const Field& from = source.field(i);
            auto copy = std::make_unique<Field>(
                *this, i, from.fieldName(), from.dataType(), from.size(), from.required());
            copy->setPrecision(from.precision());
            copy->setDisplayFormat(from.displayFormat());
            copy->setAlignment(from.alignment());
            resultFields.push_back(std::move(copy));
            sourceColumns.push_back(i);
        }
    }

    const std::vector<std::unique_ptr<Field>>& targets = m_declared ? m_fields : resultFields;
    const int rows = source.recordCount();
    std::vector<QVariant> cells;
    cells.reserve(size_t(rows) * targets.size());
    for (int row = 0; row < rows; ++row) {
        for (size_t i = 0; i < targets.size(); ++i) {
            // Values of the same type are shared with the source, blobs included, never copied.
            cells.push_back(
                ValueConversion::convert(source.cell(row, sourceColumns[i]), targets[i]->dataType()));
        }
    }
    install(std::move(resultFields), std::move(cells), rows);
}

// Expects cells to hold rows times the field count, row by row in field order. aboutToReset must
// come before the swap, while the old rows and fields still exist; undeclared Field objects are
// destroyed here, so pointers to them end with it. opened follows once rows, cursor and flags
// agree.
void DataSet::install(std::vector<std::unique_ptr<Field>> resultFields, std::vector<QVariant> cells, int rows)
{
    emit aboutToReset();
    if (!m_declared)
        m_fields = std::move(resultFields);
    m_cells = std::move(cells);
    m_rowCount = rows;
    m_active = true;
    m_recNo = rows > 0 ? 0 : -1;
    m_bof = true;
    m_eof = rows == 0;
    emit opened();
    if (!controlsDisabled())
        emit currentRowChanged(m_recNo);
}

void DataSet::close()
{
    if (!m_active)
        return;
    emit aboutToReset();
    // Swapping with an empty vector releases the memory, which clear() would keep as capacity.
    std::vector<QVariant>().swap(m_cells);
    if (!m_declared)
        m_fields.clear();
    m_rowCount = 0;
    m_active = false;
    m_bof = true;
    m_eof = true;
    const int previous = m_recNo;
    m_recNo = -1;
    emit closed();
    if (previous != -1 && !controlsDisabled())
        emit currentRowChanged(-1);
}

// Does no range check: callers pass a row of the result, or -1 when it is empty. They set the
// flags beforehand, since slots on currentRowChanged may read them.
void DataSet::moveTo(int row)
{
    if (row == m_recNo)
        return;
    m_recNo = row;
    if (!controlsDisabled())
        emit currentRowChanged(row);
}

void DataSet::first()
{
    if (!m_active)
        return;
    m_bof = true;
    m_eof = m_rowCount == 0;
    moveTo(m_rowCount > 0 ? 0 : -1);
}

void DataSet::last()
{
    if (!m_active)
        return;
    m_eof = true;
    m_bof = m_rowCount == 0;
    // An empty result gives 0 - 1 = -1, the value that stands for no row.
    moveTo(m_rowCount - 1);
}

void DataSet::next()
{
    if (!m_active)
        return;
    // With three rows, next() from row 1 goes to row 2 with eof() still false; one more call stays
    // on row 2 and sets it. A loop that runs until eof() therefore handles the last row too.
    if (m_recNo + 1 < m_rowCount) {
        m_bof = false;
        m_eof = false;
        moveTo(m_recNo + 1);
    } else {
        m_eof = true;
    }
}

void DataSet::prior()
{
    if (!m_active)
        return;
    if (m_recNo > 0) {
        m_bof = false;
        m_eof = false;
        moveTo(m_recNo - 1);
    } else {
        m_bof = true;
    }
}

void DataSet::setRecNo(int row)
{
    if (!m_active || row < 0 || row >= m_rowCount)
        return;
    // Both flags are cleared even on the first or last row: after a direct jump they are set again
    // only by a move past an end, or by first() or last().
    m_bof = false;
    m_eof = false;
    moveTo(row);
}

const Field* DataSet::findField(const QString& name) const
{
    for (const auto& field : m_fields) {
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

Field* DataSet::findField(const QString& name)
{
    // The cast only takes off the const added for the lookup; this object itself is not const.
    return const_cast<Field*>(std::as_const(*this).findField(name));
}

Field& DataSet::fieldByName(const QString& name)
{
    if (Field* field = findField(name))
        return *field;
    throw DbError(fieldNotFound(name));
}

void DataSet::disableControls()
{
    if (m_disabled++ == 0)
        emit controlsEnabledChanged(false);
}

void DataSet::enableControls()
{
    // A call without a matching disableControls() is ignored, which keeps the count from going
    // negative.
    if (m_disabled == 0)
        return;
    if (--m_disabled == 0) {
        emit controlsEnabledChanged(true);
        // Sent even if the row is the same as before, because moves and resets made meanwhile were
        // not reported.
        emit currentRowChanged(m_recNo);
    }
}

const QVariant& DataSet::cell(int row, int column) const
{
    const int columns = fieldCount();
    if (row < 0 || row >= m_rowCount || column < 0 || column >= columns)
        return nullValue();
    // Row-major position: with 3 columns, row 2 and column 1 give 2 * 3 + 1 = 7. The
    // multiplication is done in size_t so that large results do not overflow int.
    return m_cells[size_t(row) * size_t(columns) + size_t(column)];
}
