/*
 * Runs one prepared statement through the MariaDB client library and turns its rows into QVariant
 * cells. Construction prepares the text, execute() binds the parameters and records the result's
 * columns, and the fetch methods then read the rows, so they need an execute() that produced a
 * result. Each result column gets a slot that the library writes into on every fetch, and the
 * slot's carrier decides how the value becomes a cell. Rows are read straight from the connection
 * without being stored first, which is why the result is discarded as soon as reading ends.
 * Library failures leave through fail() as a DbError.
 */
#include "database/Statement.h"

#include "database/DbError.h"
#include "database/Param.h"
#include "database/ValueConversion.h"

#include <QScopeGuard>

#include <mysql.h>

namespace {

constexpr unsigned int binaryCharset = 63;
// Texts up to this many bytes are read through one buffer reused for every row; longer ones are fetched
// into a buffer of their own size.
constexpr unsigned long fixedTextLimit = 64 * 1024;

// BLOB and TEXT columns arrive with the same type codes; only the character set number tells bytes
// from characters.
bool isBinary(const MYSQL_FIELD& field)
{
    return field.charsetnr == binaryCharset;
}

// The type a column has by itself, before a target asks for another. TIME has no case here and
// ends as String, because it can be a duration beyond 24 hours, which a time of day cannot hold.
FieldType naturalType(const MYSQL_FIELD& field)
{
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return FieldType::Integer;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return FieldType::Decimal;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return FieldType::Date;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP2:
        return FieldType::DateTime;
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_GEOMETRY:
        return FieldType::Blob;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
        return isBinary(field) ? FieldType::Blob : FieldType::String;
    default:
        return FieldType::String;
    }
}

// The meaning depends on the type: digits after the point for Decimal, characters for String, 0
// for the rest.
int columnSize(const MYSQL_FIELD& field, FieldType type)
{
    if (type == FieldType::Decimal)
        return int(field.decimals);
    if (type != FieldType::String)
        return 0;
    const MARIADB_CHARSET_INFO* charset = mariadb_get_charset_by_nr(field.charsetnr);
    // field.length counts bytes, so it is divided by the widest character: VARCHAR(50) in utf8mb4
    // reports 200, and 200 / 4 = 50. An unknown character set counts one byte per character.
    const unsigned long perChar = charset && charset->char_maxlen > 0 ? charset->char_maxlen : 1;
    // A LONGTEXT in a one-byte character set reports more than an int can hold, so the size stops
    // at INT_MAX.
    return int(qMin<unsigned long>(field.length / perChar, INT_MAX));
}

// How a column travels from the library into a cell.
enum class Carrier {
    Integer, // 64-bit integer
    Real, // double
    Time, // MYSQL_TIME
    Text, // characters in a buffer reused for every row
    Fetched, // bytes fetched per row into a buffer of their exact size: blobs and long texts
    Skip, // not wanted: bound without a buffer, so nothing is copied
};

// One result column's landing place. The library keeps pointers to these fields from bindSlot()
// until the last fetch, so a slot must not move or be destroyed in between.
struct Slot
{
    Carrier carrier = Carrier::Skip;
    FieldType target = FieldType::String;
    enum_field_types sourceType = MYSQL_TYPE_NULL;
    // The library writes the value's full length here, even when the buffer was shorter; cellOf()
    // relies on that to notice a cut text and to size the second fetch.
    unsigned long length = 0;
    my_bool isNull = 0;
    my_bool error = 0;
    qint64 integer = 0;
    double real = 0;
    MYSQL_TIME time {};
    QByteArray text;
};

// Chooses by how the server sends the column, not only by what the caller wants; the change to the
// target type comes later, in cellOf().
Carrier carrierFor(const MYSQL_FIELD& field, FieldType target)
{
    const FieldType source = naturalType(field);
    // Bytes on either side rule out the shared text buffer: the value is fetched at its exact
    // size.
    if (source == FieldType::Blob || target == FieldType::Blob)
        return Carrier::Fetched;
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return Carrier::Integer;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return Carrier::Real;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP2:
    case MYSQL_TYPE_TIME:
        return Carrier::Time;
    default:
        // DECIMAL comes here too and travels as its digits, not as a double. The limit is
        // inclusive: a declared length of 65536 bytes still uses the reused buffer, 65537 is
        // fetched per row.
        return field.length <= fixedTextLimit ? Carrier::Text : Carrier::Fetched;
    }
}

QVariant timeValue(const Slot& slot)
{
    const MYSQL_TIME& t = slot.time;
    if (slot.sourceType == MYSQL_TYPE_TIME) {
        // Days are folded into the hours: day 1, hour 2, minute 5, second 9 gives "26:05:09", with
        // a leading minus when the value is negative. Fractions of a second are dropped.
        const QString text = QStringLiteral("%1%2:%3:%4")
                                 .arg(t.neg ? QStringLiteral("-") : QString())
                                 .arg(t.hour + t.day * 24, 2, 10, QLatin1Char('0'))
                                 .arg(t.minute, 2, 10, QLatin1Char('0'))
                                 .arg(t.second, 2, 10, QLatin1Char('0'));
        return ValueConversion::convert(text, slot.target);
    }
    // The zero date of old MySQL tables means "no date".
    const QDate date(int(t.year), int(t.month), int(t.day));
    // Year, month and day of 0 do not form a valid QDate, so the cell becomes null.
    if (!date.isValid())
        return QVariant();
    // A DATE column has no time of day to add, and a Date target has no use for one, so both are
    // converted from the day alone.
    if (t.time_type == MYSQL_TIMESTAMP_DATE || slot.target == FieldType::Date)
        return ValueConversion::convert(date, slot.target);
    // second_part holds microseconds and QTime takes milliseconds: 123456 becomes 123.
    const QTime time(int(t.hour), int(t.minute), int(t.second), int(t.second_part / 1000));
    return ValueConversion::convert(QDateTime(date, time), slot.target);
}

// Points the library's binding of one result column at the slot's buffer for its carrier.
void bindSlot(Slot& slot, MYSQL_BIND& bind, const MYSQL_FIELD& field)
{
    // Clearing first leaves buffer null and buffer_length 0 for the carriers that set neither.
    bind = MYSQL_BIND {};
    slot.sourceType = field.type;
    bind.length = &slot.length;
    bind.is_null = &slot.isNull;
    bind.error = &slot.error;
    bind.is_unsigned = (field.flags & UNSIGNED_FLAG) != 0;
    switch (slot.carrier) {
    case Carrier::Integer:
        // Narrower integers are widened by the library into the one 64-bit field, so a single
        // carrier serves TINYINT to BIGINT.
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &slot.integer;
        break;
    case Carrier::Real:
        bind.buffer_type = MYSQL_TYPE_DOUBLE;
        bind.buffer = &slot.real;
        break;
    case Carrier::Time:
        // Keeping the column's own type makes the library fill the MYSQL_TIME as it is, including
        // the time_type that timeValue() looks at.
        bind.buffer_type = field.type;
        bind.buffer = &slot.time;
        bind.buffer_length = sizeof(MYSQL_TIME);
        break;
    case Carrier::Text:
        // field.length is the declared maximum in bytes, with a floor of 64 for columns that
        // report little or nothing. The content stays uninitialised because cellOf() reads only
        // the first slot.length bytes.
        slot.text = QByteArray(qMax<qsizetype>(qsizetype(field.length), 64), Qt::Uninitialized);
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = slot.text.data();
        bind.buffer_length = static_cast<unsigned long>(slot.text.size());
        break;
    case Carrier::Fetched:
    case Carrier::Skip:
        // No buffer: the library only reports the length, and a wanted value is fetched on its own.
        bind.buffer_type = MYSQL_TYPE_STRING;
        break;
    }
}

// The cell of one column of the fetched row; `whole` fetches a value its buffer could not hold.
template <typename FetchWhole> QVariant cellOf(const Slot& slot, const MYSQL_FIELD& field, FetchWhole whole)
{
    // This must come first: for a NULL the other fields of the slot may still hold the previous
    // row's value.
    if (slot.isNull)
        return QVariant();
    switch (slot.carrier) {
    case Carrier::Integer: {
        // The cell is a qint64 for signed and unsigned columns alike.
        const QVariant value = (field.flags & UNSIGNED_FLAG) ? QVariant(qint64(quint64(slot.integer)))
                                                             : QVariant(slot.integer);
        return slot.target == FieldType::Integer ? value : ValueConversion::convert(value, slot.target);
    }
    case Carrier::Real:
        return slot.target == FieldType::Decimal ? QVariant(slot.real)
                                                 : ValueConversion::convert(slot.real, slot.target);
    case Carrier::Time:
        return timeValue(slot);
    case Carrier::Text:
        // A longer value was cut to fit the buffer, so the whole of it is asked for again instead
        // of converting the part.
        if (slot.length <= static_cast<unsigned long>(slot.text.size()))
            return ValueConversion::fromText(slot.text.constData(), slot.length, slot.target);
        else {
            const QByteArray bytes = whole();
            return ValueConversion::fromText(bytes.constData(), bytes.size(), slot.target);
        }
    case Carrier::Fetched: {
        const QByteArray bytes = whole();
        return slot.target == FieldType::Blob
            ? QVariant(bytes)
            : ValueConversion::fromText(bytes.constData(), bytes.size(), slot.target);
    }
    case Carrier::Skip:
        break;
    }
    return QVariant();
}

}

void Statement::StatementDeleter::operator()(MYSQL_STMT* statement) const
{
    mysql_stmt_close(statement);
}

void Statement::ResultDeleter::operator()(MYSQL_RES* result) const
{
    mysql_free_result(result);
}

Statement::Statement(MYSQL* session, const QString& sql)
    : m_statement(mysql_stmt_init(session))
{
    // Without a handle there is no statement to ask for the error, so it is read from the session
    // rather than through fail().
    if (!m_statement)
        throw DbError(QString::fromUtf8(mysql_error(session)), mysql_errno(session));
    const QByteArray text = sql.toUtf8();
    // The size passed is that of the UTF-8 bytes, not of the QString. If fail() throws here, the
    // already constructed m_statement still closes the handle.
    if (mysql_stmt_prepare(m_statement.get(), text.constData(), text.size()) != 0)
        fail();
}

Statement::~Statement() = default;

// Does not return: it throws in every case, so the code after a call to it runs only when the
// library call succeeded.
void Statement::fail() const
{
    // A row that cannot be read because the session broke has its text on the session alone, and only
    // until the result is let go.
    QString text = QString::fromUtf8(mysql_stmt_error(m_statement.get()));
    unsigned int code = mysql_stmt_errno(m_statement.get());
    // The session is asked only when the statement has no text of its own and is still attached to
    // one. Text and code are then taken together, so that they describe the same error.
    if (text.isEmpty() && m_statement->mysql) {
        text = QString::fromUtf8(mysql_error(m_statement->mysql));
        code = mysql_errno(m_statement->mysql);
    }
    throw DbError(text, code);
}

int Statement::parameterCount() const
{
    return int(mysql_stmt_param_count(m_statement.get()));
}

quint64 Statement::affectedRows() const
{
    return mysql_stmt_affected_rows(m_statement.get());
}

quint64 Statement::insertId() const
{
    return mysql_stmt_insert_id(m_statement.get());
}

bool Statement::hasResult() const
{
    // This counts columns, not rows: a SELECT that finds nothing still has a result.
    return mysql_stmt_field_count(m_statement.get()) > 0;
}

void Statement::execute(const std::vector<const Param*>& values)
{
    // Rows left over from an earlier run would block the session, so they go before the statement
    // is executed again.
    discardResult();
    m_rowsRead = 0;
    // The library reads one bind per marker in the statement, so a shorter list would make it read
    // past the end of the array.
    if (int(values.size()) != parameterCount()) {
        throw DbError(QStringLiteral("A instrução espera %1 parâmetro(s), mas %2 foram informados")
                          .arg(parameterCount())
                          .arg(values.size()));
    }

    // Everything a bind points to lives here until the statement has run.
    const size_t count = values.size();
    // All five vectors get their full size now and do not grow later; the addresses stored in the
    // binds would otherwise dangle.
    std::vector<MYSQL_BIND> binds(count);
    std::vector<QByteArray> texts(count);
    std::vector<qint64> integers(count);
    std::vector<double> reals(count);
    std::vector<MYSQL_TIME> dates(count);
    for (size_t i = 0; i < count; ++i) {
        const Param& param = *values[i];
        MYSQL_BIND& bind = binds[i];
        bind = MYSQL_BIND {};
        // The type is irrelevant for a null: a String parameter that was cleared is sent as NULL,
        // not as an empty text.
        if (param.isNull() || param.type() == ParamType::Unknown) {
            bind.buffer_type = MYSQL_TYPE_NULL;
            continue;
        }
        switch (param.type()) {
        case ParamType::String:
            // The UTF-8 copy is kept in texts because the bind holds only a pointer to it; a
            // temporary would be gone before mysql_stmt_execute() reads it.
            texts[i] = param.value().toString().toUtf8();
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = texts[i].data();
            bind.buffer_length = static_cast<unsigned long>(texts[i].size());
            break;
        case ParamType::Integer:
            integers[i] = param.value().toLongLong();
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &integers[i];
            break;
        case ParamType::Float:
            reals[i] = param.value().toDouble();
            bind.buffer_type = MYSQL_TYPE_DOUBLE;
            bind.buffer = &reals[i];
            break;
        case ParamType::Date: {
            const QDate date = param.value().toDate();
            dates[i] = MYSQL_TIME {};
            dates[i].year = unsigned(date.year());
            dates[i].month = unsigned(date.month());
            dates[i].day = unsigned(date.day());
            // Only the calendar day is sent; the time fields stay at the zeros set above.
            dates[i].time_type = MYSQL_TIMESTAMP_DATE;
            bind.buffer_type = MYSQL_TYPE_DATE;
            bind.buffer = &dates[i];
            break;
        }
        // Unknown was already bound as NULL before the switch; the case only completes the list of
        // types.
        case ParamType::Unknown:
            break;
        }
    }
    if (count > 0 && mysql_stmt_bind_param(m_statement.get(), binds.data()) != 0)
        fail();
    if (mysql_stmt_execute(m_statement.get()) != 0)
        fail();

    // An INSERT or UPDATE has no metadata. The columns are cleared before that return, so those of
    // an earlier run do not linger.
    m_metadata.reset(mysql_stmt_result_metadata(m_statement.get()));
    m_columns.clear();
    if (!m_metadata)
        return;
    const unsigned int columnCount = mysql_num_fields(m_metadata.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(m_metadata.get());
    m_columns.reserve(columnCount);
    for (unsigned int i = 0; i < columnCount; ++i) {
        const FieldType type = naturalType(fields[i]);
        m_columns.push_back({ QString::fromUtf8(fields[i].name, fields[i].name_length), type,
            columnSize(fields[i], type), (fields[i].flags & NOT_NULL_FLAG) != 0 });
    }
}

// Appends the cells row after row to one flat list without clearing it. Starting from an empty
// list with 3 targets, row 2 (from 0) has its second cell at 2 * 3 + 1 = 7.
int Statement::fetchAll(const std::vector<Target>& targets, std::vector<QVariant>& cells)
{
    return fetchRows(targets, cells, {});
}

// Hands over one row at a time in a vector that is reused, so onRow must move or copy whatever it
// wants to keep. Returning false ends the reading, and that row still counts in the result.
int Statement::fetchEach(
    const std::vector<Target>& targets, const std::function<bool(std::vector<QVariant>& row)>& onRow)
{
    std::vector<QVariant> row;
    row.reserve(targets.size());
    return fetchRows(targets, row, [&] {
        // The answer is saved first, because the row can be cleared only after onRow has finished
        // with it.
        const bool goOn = onRow(row);
        row.clear();
        return goOn;
    });
}

int Statement::fetchRows(
    const std::vector<Target>& targets, std::vector<QVariant>& cells, const std::function<bool()>& afterRow)
{
    MYSQL_STMT* statement = m_statement.get();
    const unsigned int columnCount = mysql_stmt_field_count(statement);
    const MYSQL_FIELD* fields = mysql_fetch_fields(m_metadata.get());

    // Sized once and left so: the binds point into these slots until the loop ends.
    std::vector<Slot> columnSlots(columnCount);
    std::vector<MYSQL_BIND> binds(columnCount);
    for (const Target& target : targets) {
        // at() throws for a column outside the result, and a negative number becomes a huge index
        // that fails the same way. A column has one slot, so naming it twice gives both cells the
        // type of the later target.
        Slot& slot = columnSlots.at(size_t(target.column));
        slot.target = target.type;
        slot.carrier = carrierFor(fields[target.column], target.type);
    }
    // Columns without a target are bound too, as Skip, because the library expects a bind for
    // every column of the result.
    for (unsigned int i = 0; i < columnCount; ++i)
        bindSlot(columnSlots[i], binds[i], fields[i]);
    if (mysql_stmt_bind_result(statement, binds.data()) != 0)
        fail();

    // However the reading ends (the last row, a stop, a failure here or in afterRow), the session is free
    // again afterwards.
    const auto discard = qScopeGuard([this] { discardResult(); });
    int rows = 0;
    for (;;) {
        const int status = mysql_stmt_fetch(statement);
        if (status == MYSQL_NO_DATA)
            break;
        if (status == 1)
            fail();
        // MYSQL_DATA_TRUNCATED only says that some buffer was short: those columns are fetched whole.
        for (const Target& target : targets) {
            const unsigned int column = unsigned(target.column);
            const Slot& slot = columnSlots[column];
            // Cells are appended in the order of the targets, which need not be the order of the
            // columns. The lambda runs only for values not held complete in their slot, and while
            // this row is still the current one.
            cells.push_back(
                cellOf(slot, fields[column], [&] { return fetchWholeColumn(column, slot.length); }));
        }
        ++rows;
        // m_rowsRead runs on over several fetches until the next execute() sets it to 0, while
        // rows covers this call alone.
        ++m_rowsRead;
        // fetchAll() passes an empty function, which tests as false, so its reading goes on to the
        // last row.
        if (afterRow && !afterRow())
            break;
    }
    return rows;
}

// Fetches the whole value of a column of the current row into a buffer of exactly its size; the buffer is
// then stored as it is, so a document is copied once, from the library's row into its cell.
QByteArray Statement::fetchWholeColumn(unsigned int column, unsigned long length)
{
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    // An empty value needs no second trip to the library and stays an empty array, which is
    // distinct from NULL, already handled in cellOf().
    if (length == 0)
        return bytes;
    MYSQL_BIND bind {};
    unsigned long fetched = 0;
    my_bool isNull = 0;
    my_bool error = 0;
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = bytes.data();
    bind.buffer_length = length;
    bind.length = &fetched;
    bind.is_null = &isNull;
    bind.error = &error;
    // Offset 0 asks for the value from its first byte. The call works on the row fetched last, so
    // it must come before the next mysql_stmt_fetch().
    if (mysql_stmt_fetch_column(m_statement.get(), &bind, column, 0) != 0)
        fail();
    return bytes;
}

// It also runs while an exception from fetchRows() unwinds, hence noexcept and no look at the
// library's return value. By then fail() has already copied the error text out of the session.
void Statement::discardResult() noexcept
{
    if (m_statement)
        mysql_stmt_free_result(m_statement.get());
}
