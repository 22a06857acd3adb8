#include "closing/MonthClosingQuery.h"

#include "database/Connection.h"
#include "database/DbError.h"
#include "database/ExactMatch.h"
#include "database/ParamParser.h"
#include "database/ServerFault.h"
#include "database/Statement.h"

#include <QSet>

namespace {
// The columns of the statement, in its order, and how each is read.
enum ClosingColumn { Chave, Numero, Tipo, Valor, Data, IdNota, Xml, ClosingColumnCount };
}

// Windows follow each other without overlap, and both ends count. A 31-day month gives 1-15, 16-30
// and 31-31; a 28-day one gives 1-15 and 16-28, as the last window is clipped to the month's end.
QList<MonthClosingQuery::Window> MonthClosingQuery::windowsOf(const QDate& month)
{
    const QDate first(month.year(), month.month(), 1);
    const QDate end = first.addMonths(1).addDays(-1);
    QList<Window> windows;
    for (QDate day = first; day <= end; day = day.addDays(maxWindowDays))
        windows.append({ day, qMin(day.addDays(maxWindowDays - 1), end) });
    return windows;
}

QString MonthClosingQuery::statement()
{
    // A cancelled note's document is not saved: only an authorised one's travels. The company's index
    // (CNPJ, DATA, HORA) finds the rows and gives them in the order asked. The row's id tells a note already
    // read from one read again after a change of server.
    return QStringLiteral("select CHAVE, NUMERO, TIPO, VALOR, DATA, id_nota,\n"
                          "       case when ")
        + ExactMatch::equals(QStringLiteral("TIPO"), QStringLiteral("'APROVADA'"))
        + QStringLiteral(" then XML end as XML\n"
                         "from quelbor.DETALHE_NOTA\n"
                         "where ")
        + ExactMatch::equals(QStringLiteral("CNPJ"), QStringLiteral(":CNPJ"))
        + QStringLiteral("\nand DATA >= :DATAI and DATA <= :DATAF\n"
                         "order by DATA, HORA");
}

MonthClosingQuery::MonthClosingQuery(Connection& connection)
    : m_connection(connection)
{
    const ParsedSql parsed = ParamParser::parse(statement());
    m_sql = parsed.sql;
    m_markers = parsed.names;
    m_params.rebuild(parsed.names);
    // A statement belongs to its session: one closed meanwhile takes the statement with it.
    m_sessionWatch
        = QObject::connect(&connection, &Connection::aboutToClose, [this] { m_statement.reset(); });
}

MonthClosingQuery::~MonthClosingQuery()
{
    // The watch captures this and has no context object, so Qt would not drop it by itself: a
    // later close would reset a member of a destroyed query.
    QObject::disconnect(m_sessionWatch);
}

int MonthClosingQuery::read(
    const QString& companyKey, const Window& window, const std::function<bool(const Note&)>& onNote)
{
    m_params.paramByName(QStringLiteral("CNPJ")).setAsString(companyKey);
    m_params.paramByName(QStringLiteral("DATAI")).setAsDate(window.first);
    m_params.paramByName(QStringLiteral("DATAF")).setAsDate(window.last);
    std::vector<const Param*> values;
    for (const QString& marker : std::as_const(m_markers))
        values.push_back(&m_params.paramByName(marker));

    // A server that goes away in the middle of a window leaves the closing with part of it: the window is
    // read again from the next server, and the notes already handed over (known by their row's id, which
    // every node and replica keeps the same) are passed by, so that each note reaches the closing once.
    QSet<quint64> handed;
    for (int attempt = 1;; ++attempt) {
        try {
            readOnce(values, handed, onNote);
            return int(handed.size());
        } catch (const DbError& error) {
            if (!worthAnotherHost(error, attempt))
                throw;
            m_connection.failOver();
        }
    }
}

bool MonthClosingQuery::worthAnotherHost(const DbError& error, int attempt) const
{
    if (attempt >= m_connection.hostCount())
        return false; // every server was tried once
    return ServerFault::lostSession(error.code()) || ServerFault::refusedByThisServer(error.code());
}

void MonthClosingQuery::readOnce(const std::vector<const Param*>& values, QSet<quint64>& handed,
    const std::function<bool(const Note&)>& onNote)
{
    if (!m_statement)
        m_statement = std::make_unique<Statement>(m_connection.handle(), m_sql);
    m_statement->execute(values);
    if (m_statement->columns().size() != ClosingColumnCount)
        throw DbError(QStringLiteral("A consulta do fechamento não retornou as colunas esperadas"));

    static const std::vector<Statement::Target> targets = { { Chave, FieldType::String },
        { Numero, FieldType::String }, { Tipo, FieldType::String }, { Valor, FieldType::String },
        { Data, FieldType::Date }, { IdNota, FieldType::Integer }, { Xml, FieldType::Blob } };
    Note note;
    m_statement->fetchEach(targets, [&](std::vector<QVariant>& row) {
        const quint64 id = row[IdNota].toULongLong();
        if (handed.contains(id))
            return true;
        handed.insert(id);
        note.key = row[Chave].toString();
        note.number = row[Numero].toString();
        note.status = row[Tipo].toString();
        note.value = row[Valor].toString();
        note.date = row[Data].toDate();
        note.xml = row[Xml].toByteArray();
        return onNote(note);
    });
}
