// The portal at the size of a vendor's whole clientele: 10,000,000 notes over 2,000 companies and 50,000
// accounts (bench/portalscale/fill.sql; --quick: 200,000 notes), on a private server of its own whose data
// folder outlives the run (ScalePortal.h).
//
// The search: the main window's 15-day search of the measured company, its 2,000 notes of 10 KB XML stored
// among everyone else's, through the program's own code (NotesSearch binding the values into the data
// module's DataSet, which reads every row, XML included, into memory), against the same statement through the
// C library (a prepared statement with the same values bound, every row fetched, the XML whole, kept in plain
// strings); on the warm server (the buffer pool already holding the notes) and on the cold one (restarted
// with nothing in memory before each run of either, each opening its session before its clock starts).
// Program and floor must return the same rows, every column as the server sent it and the XML byte for byte.
//
// The plans: every portal statement of the program, its text taken from the program's own functions and its
// values bound as the program binds them, explained and analysed by the server (AnalyzedPlan.h).

#include "AnalyzedPlan.h"
#include "BenchNotes.h"
#include "BenchTable.h"
#include "ScalePortal.h"

#include "closing/MonthClosingQuery.h"
#include "database/ParamParser.h"
#include "login/AccessLog.h"
#include "login/CredentialCheck.h"
#include "numbering/NumberingGapQuery.h"
#include "workspace/AccountWatch.h"
#include "workspace/CompanyRegister.h"

#include <QCoreApplication>

#include <mysql.h>
#include <string>

namespace {

NotesSearch::Input searchInput(int statusIndex, const QString& number = QString())
{
    NotesSearch::Input input;
    input.companyText = QStringLiteral("EMPRESA MEDIDA LTDA");
    input.companyKey = ScalePortal::measuredCompany;
    input.statusIndex = statusIndex;
    input.number = number;
    input.initialDate = ScalePortal::firstDay;
    input.finalDate = ScalePortal::lastDay;
    return input;
}

// The floor: the search's statement prepared on a session of its own, its values bound with the types the
// program gives them, the rows fetched one by one as they come and kept in plain strings.
class PreparedSearch
{
public:
    explicit PreparedSearch(MYSQL* session)
        : m_statement(mysql_stmt_init(session))
    {
        const ParsedSql parsed
            = ParamParser::parse(NotesSearch::filteredQuery(NotesSearch::statusWord(2), false));
        const QByteArray sql = parsed.sql.toUtf8();
        if (mysql_stmt_prepare(m_statement, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
            fail();
        m_company = ScalePortal::measuredCompany.toUtf8();
        for (const QString& name : parsed.names) {
            MYSQL_BIND bind {};
            if (name == QLatin1String("CNPJ")) {
                bind.buffer_type = MYSQL_TYPE_STRING;
                bind.buffer = m_company.data();
                bind.buffer_length = static_cast<unsigned long>(m_company.size());
            } else {
                MYSQL_TIME& day = name == QLatin1String("DATAI") ? m_first : m_last;
                const QDate date
                    = name == QLatin1String("DATAI") ? ScalePortal::firstDay : ScalePortal::lastDay;
                day = MYSQL_TIME {};
                day.year = unsigned(date.year());
                day.month = unsigned(date.month());
                day.day = unsigned(date.day());
                day.time_type = MYSQL_TIMESTAMP_DATE;
                bind.buffer_type = MYSQL_TYPE_DATE;
                bind.buffer = &day;
            }
            m_params.push_back(bind);
        }
        if (mysql_stmt_bind_param(m_statement, m_params.data()) != 0)
            fail();
    }
    ~PreparedSearch() { mysql_stmt_close(m_statement); }
    PreparedSearch(const PreparedSearch&) = delete;
    PreparedSearch& operator=(const PreparedSearch&) = delete;

    void read(BenchNotes::PlainResult& into)
    {
        into.clear();
        if (mysql_stmt_execute(m_statement) != 0)
            fail();
        into.columns = mysql_stmt_field_count(m_statement);
        bindResult(into.columns);
        int status = 0;
        while ((status = mysql_stmt_fetch(m_statement)) == 0 || status == MYSQL_DATA_TRUNCATED) {
            for (unsigned column = 0; column < into.columns; ++column)
                keep(column, into);
        }
        if (status != MYSQL_NO_DATA)
            fail();
    }

private:
    struct Cell
    {
        std::string buffer = std::string(16 * 1024, '\0');
        unsigned long length = 0;
        my_bool isNull = 0;
        my_bool error = 0;
    };

    void bindResult(unsigned columns)
    {
        m_cells.resize(columns);
        m_results.assign(columns, MYSQL_BIND {});
        for (unsigned column = 0; column < columns; ++column) {
            MYSQL_BIND& bind = m_results[column];
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = m_cells[column].buffer.data();
            bind.buffer_length = static_cast<unsigned long>(m_cells[column].buffer.size());
            bind.length = &m_cells[column].length;
            bind.is_null = &m_cells[column].isNull;
            bind.error = &m_cells[column].error;
        }
        if (mysql_stmt_bind_result(m_statement, m_results.data()) != 0)
            fail();
    }

    // A value longer than its buffer is fetched whole on its own.
    void keep(unsigned column, BenchNotes::PlainResult& into)
    {
        const Cell& cell = m_cells[column];
        into.nulls.push_back(cell.isNull);
        if (cell.isNull) {
            into.cells.emplace_back();
        } else if (cell.length <= cell.buffer.size()) {
            into.cells.emplace_back(cell.buffer.data(), cell.length);
        } else {
            std::string whole(cell.length, '\0');
            MYSQL_BIND bind {};
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = whole.data();
            bind.buffer_length = cell.length;
            if (mysql_stmt_fetch_column(m_statement, &bind, column, 0) != 0)
                fail();
            into.cells.push_back(std::move(whole));
        }
    }

    [[noreturn]] void fail() const { throw Failure(QString::fromUtf8(mysql_stmt_error(m_statement))); }

    MYSQL_STMT* m_statement;
    QByteArray m_company;
    MYSQL_TIME m_first {}, m_last {};
    std::vector<MYSQL_BIND> m_params, m_results;
    std::vector<Cell> m_cells;
};

// The program's search on the data module, as the main window runs it after "Pesquisar".
double programSearch(Tdm& module)
{
    module.ClientDataSet->close();
    return BenchTable::elapsedMs([&] {
        NotesSearch::prepare(*module.ClientDataSet, searchInput(2));
        module.ClientDataSet->open();
    });
}

// The floor's search: as the program prepares the statement for every search, so does the floor.
double floorSearch(MYSQL* session, BenchNotes::PlainResult& rows)
{
    return BenchTable::elapsedMs([&] {
        PreparedSearch floor(session);
        floor.read(rows);
    });
}

QString searchMeasure(const char* state)
{
    return QStringLiteral("portal at scale: notes search, %1, %2 notes x 10 KB XML among %3, vs a prepared "
                          "statement")
        .arg(QLatin1String(state), BenchTable::rowsText(ScalePortal::measuredNotes),
            BenchTable::rowsText(BenchTable::quick() ? 200000 : 10000000));
}

bool warmSearch(BenchNotes::PlainResult& kept)
{
    Tdm module;
    module.ConectaSite->open();
    BenchNotes::PlainConnection plain;
    BenchNotes::PlainResult rows;
    // A first run of each, untimed, brings the notes into the buffer pool.
    programSearch(module);
    floorSearch(plain.handle, rows);
    // A warm run takes some 20 ms, where a neighbour's burst on the shared machine weighs much in five runs;
    // twenty-one cost under a second.
    const BenchTable::Medians warm = BenchTable::alternate([&] { return programSearch(module); },
        [&] { return floorSearch(plain.handle, rows); }, std::max(BenchTable::runs(), 21));
    const bool same = module.ClientDataSet->recordCount() == ScalePortal::measuredNotes
        && BenchNotes::sameRows(
            *module.ClientDataSet, rows, module.ClientDataSet->recordCount(), "bench_portalscale");
    const QString measure = searchMeasure("warm");
    kept = std::move(rows);
    return BenchTable::ratioRow(
        measure, warm, 1.2, true, BenchTable::compared(measure, QStringLiteral("rows"), same));
}

// Program and floor each compared with the floor's warm rows.
bool coldSearch(const BenchNotes::PlainResult& kept)
{
    bool same = true;
    const BenchTable::Medians cold = BenchTable::alternate(
        [&] {
            ScalePortal::restartCold();
            Tdm module;
            module.ConectaSite->open();
            const double ms = programSearch(module);
            same = same && module.ClientDataSet->recordCount() == ScalePortal::measuredNotes
                && BenchNotes::sameRows(
                    *module.ClientDataSet, kept, module.ClientDataSet->recordCount(), "bench_portalscale");
            return ms;
        },
        [&] {
            ScalePortal::restartCold();
            BenchNotes::PlainConnection plain;
            BenchNotes::PlainResult rows;
            const double ms = floorSearch(plain.handle, rows);
            same = same && rows.cells == kept.cells && rows.nulls == kept.nulls;
            return ms;
        });
    const QString measure = searchMeasure("cold");
    return BenchTable::ratioRow(
        measure, cold, 1.2, true, BenchTable::compared(measure, QStringLiteral("rows"), same));
}

// A note of the measured company in the searched days, of the given status or any: its number and, for the
// access log, nothing else is needed.
QString numberOf(Connection& connection, const QString& status)
{
    DataSet note(connection);
    note.setCommandText(
        QStringLiteral("select NUMERO from quelbor.DETALHE_NOTA where CNPJ = :CNPJ and DATA = :DATA")
        + (status.isEmpty() ? QString() : QStringLiteral(" and TIPO = :TIPO")) + QStringLiteral(" limit 1"));
    note.paramByName(QStringLiteral("CNPJ")).setAsString(ScalePortal::measuredCompany);
    note.paramByName(QStringLiteral("DATA")).setAsDate(ScalePortal::firstDay.addDays(7));
    if (!status.isEmpty())
        note.paramByName(QStringLiteral("TIPO")).setAsString(status);
    note.open();
    if (note.isEmpty())
        throw Failure(QStringLiteral("the measured company has no %1 note on the searched days").arg(status));
    return note.field(0).asString();
}

void bindCompanyPeriod(DataSet& statement, const QString& sql, const QDate& first, const QDate& last)
{
    statement.setCommandText(sql);
    statement.paramByName(QStringLiteral("CNPJ")).setAsString(ScalePortal::measuredCompany);
    statement.paramByName(QStringLiteral("DATAI")).setAsDate(first);
    statement.paramByName(QStringLiteral("DATAF")).setAsDate(last);
}

struct Judged
{
    QString name;
    std::function<void(DataSet&)> bind;
    bool reads = true;
    // The rows of the index range the statement reads, when it filters further by a column the index does
    // not hold: the notes search picks the status and the number among the company's days, which bound it.
    double rangeRows = 0;
};

// The company's notes of the searched days: the range of its (CNPJ, DATA, HORA) index every search reads.
double searchedDaysRows(Connection& connection)
{
    DataSet count(connection);
    bindCompanyPeriod(count,
        QStringLiteral("select count(*) from quelbor.DETALHE_NOTA where CNPJ = :CNPJ "
                       "and DATA >= :DATAI and DATA <= :DATAF"),
        ScalePortal::firstDay, ScalePortal::lastDay);
    count.open();
    return double(count.field(0).asInteger());
}

void bindLogin(DataSet& statement, const QString& sql)
{
    statement.setCommandText(sql);
    statement.paramByName(QStringLiteral("LOGIN")).setAsString(ScalePortal::login);
}

QList<Judged> searchForms(Connection& connection)
{
    QList<Judged> forms;
    const double range = searchedDaysRows(connection);
    for (const int statusIndex : { 0, 1, 2 }) {
        const QString word = NotesSearch::statusWord(statusIndex);
        const QString number = numberOf(connection, statusIndex == 2 ? QString() : word);
        for (const bool byNumber : { false, true }) {
            forms.append({ QStringLiteral("notes search, %1%2")
                               .arg(word, byNumber ? QStringLiteral(", by number") : QString()),
                [=](DataSet& statement) {
                    NotesSearch::prepare(statement, searchInput(statusIndex, byNumber ? number : QString()));
                },
                true, range });
        }
    }
    return forms;
}

// The most recent access-log row, as the lookup after a broken commit asks for the row it wrote.
void bindLogLookup(Connection& connection, DataSet& statement)
{
    DataSet last(connection);
    last.setCommandText(QStringLiteral(
        "select id_log, USUARIO, MAQUINA from quelbor.LOG_CONTADOR order by id_log desc limit 1"));
    last.open();
    statement.setCommandText(AccessLog::lookupStatement());
    statement.paramByName(QStringLiteral("ID")).setAsInteger(last.field(0).asInteger());
    statement.paramByName(QStringLiteral("USUARIO")).setAsString(last.field(1).asString());
    statement.paramByName(QStringLiteral("MAQUINA")).setAsString(last.field(2).asString());
}

void bindLogRow(DataSet& statement)
{
    statement.setCommandText(AccessLog::statement());
    const QStringList values { ScalePortal::login, QStringLiteral("ESCRITORIO 1"),
        QStringLiteral("192.168.0.10"), QStringLiteral("ESTACAO-1"), QStringLiteral("200.100.1.1"),
        QStringLiteral("000.000.001-00"), QStringLiteral("00.001.444/0001-00") };
    const QStringList names { "USUARIO", "ESCRITORIO", "IP", "MAQUINA", "IP_EXTERNO", "CPF", "CNPJ" };
    for (qsizetype i = 0; i < names.size(); ++i)
        statement.paramByName(names[i]).setAsString(values[i]);
}

QList<Judged> portalStatements(Tdm& module)
{
    Connection& connection = *module.ConectaSite;
    const QString report = module.SQLQuery3->commandText();
    const MonthClosingQuery::Window window = MonthClosingQuery::windowsOf(ScalePortal::firstDay).constFirst();
    QList<Judged> statements {
        { QStringLiteral("login (account and password)"),
            [](DataSet& statement) {
                bindLogin(statement, CredentialCheck::statement());
                statement.paramByName(QStringLiteral("SENHA")).setAsString(ScalePortal::password);
            } },
        { QStringLiteral("linked companies"),
            [](DataSet& statement) { bindLogin(statement, Tdm::linkedCompaniesStatement()); } },
        { QStringLiteral("company register"),
            [](DataSet& statement) {
                statement.setCommandText(CompanyRegister::statement());
                statement.paramByName(QStringLiteral("CNPJ")).setAsString(ScalePortal::measuredCompany);
            } },
    };
    statements += searchForms(connection);
    statements += QList<Judged> {
        { QStringLiteral("notes report, a month of APROVADA"),
            [=](DataSet& statement) {
                bindCompanyPeriod(statement, report, NumberingGapQuery::firstDayOf(ScalePortal::firstDay),
                    NumberingGapQuery::lastDayOf(ScalePortal::firstDay));
                statement.paramByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("APROVADA"));
            } },
        { QStringLiteral("month closing (and taxes), one window"),
            [=](DataSet& statement) {
                bindCompanyPeriod(statement, MonthClosingQuery::statement(), window.first, window.last);
            } },
        { QStringLiteral("numbering check, 12 months"),
            [](DataSet& statement) {
                bindCompanyPeriod(statement, NumberingGapQuery::statement(),
                    NumberingGapQuery::firstDayOf(ScalePortal::firstMonth),
                    NumberingGapQuery::lastDayOf(ScalePortal::lastMonth));
            } },
        { QStringLiteral("access-log row"), [](DataSet& statement) { bindLogRow(statement); }, false },
        { QStringLiteral("access-log lookup after a broken commit"),
            [&connection](DataSet& statement) { bindLogLookup(connection, statement); } },
        { QStringLiteral("account watch"),
            [](DataSet& statement) { bindLogin(statement, AccountWatch::statement()); } },
    };
    return statements;
}

// A statement that has to read the whole register: a judge that let it pass would pass any plan.
bool judgeSeesScans(Connection& connection)
{
    DataSet statement(connection);
    const AnalyzedPlan::Verdict verdict = AnalyzedPlan::judge(
        QStringLiteral("control, a company by its name"), statement, [](DataSet& control) {
            control.setCommandText(
                QStringLiteral("select CNPJ_CPF from CADASTRO where NOME_CLIENTE = :NOME"));
            control.paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("EMPRESA MEDIDA LTDA"));
        });
    if (!verdict.scans)
        std::fprintf(stderr, "bench_portalscale: the plans' judge did not see a whole table read\n");
    return verdict.scans;
}

bool plans()
{
    Tdm module;
    if (!judgeSeesScans(*module.ConectaSite))
        return false;
    bool allOk = true;
    for (const Judged& judged : portalStatements(module)) {
        DataSet statement(*module.ConectaSite);
        const AnalyzedPlan::Verdict verdict
            = AnalyzedPlan::judge(judged.name, statement, judged.bind, judged.reads, judged.rangeRows);
        allOk = AnalyzedPlan::printRow(QStringLiteral("portal at scale: plan of the ") + judged.name, verdict)
            && allOk;
    }
    return allOk;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool allOk = true;
    try {
        ScalePortal::Running server;
        BenchNotes::PlainResult rows;
        allOk = warmSearch(rows) && allOk;
        allOk = coldSearch(rows) && allOk;
        allOk = plans() && allOk;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_portalscale: %s\n", failure.what());
        return 1;
    }
    return allOk ? 0 : 1;
}
