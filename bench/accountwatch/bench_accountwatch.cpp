// The account watch of a thousand offices, and the portal's legacy schema without the indexes the client
// needs.
//
// A private server holds 50,000 accounts, their links (one to five each) to 2,000 companies, and a few notes
// per company. 1,000 client sessions each run the account watch every 30 seconds, spread evenly: a check
// every 30 ms in all. The program's side is the program's own watch (AccountWatch on a DataSet of its own
// Connection per session); the floor is the same statement prepared once per session through the C library,
// executed with the login bound and its row read. The figure is the server's CPU per second of the window
// (its threads' run time from /proc, see ServerCpu.h); the server's statement counters per check are
// commentary. Program and floor must give the same verdicts.
//
// Program and floor run at the same time, each against a server of its own with the same data, a check of
// one beside a check of the other: whatever else the machine does in a window weighs on both alike. The two
// servers swap sides from one window to the next, so neither server's luck favours one side, and the ratio
// judged is the median of the windows' own ratios.
//
// Then the legacy schema this client is accepted on (no index on the account's login nor on the link's
// account), on two more servers with the same data, side by side the same way: one as the legacy keeps it,
// one after db/indexes.sql. The login's account check (prepared and run as the login does) and the watch's
// server CPU per second are rows with the legacy figure as "program" and the indexed one as "floor": they
// show the difference the file makes and are not judged (the watch with its indexes is judged against the C
// library in the first row). The plans of every statement of the program on both are commentary, and the run
// fails when a plan with the indexes still reads a whole table.
//
// Starts its own servers (PrivateServer: scripts/dbserver), each allowing more than the 2,000 sessions the
// first two hold at once.

#include "BenchTable.h"
#include "ServerCpu.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DbError.h"
#include "database/ParamParser.h"
#include "database/Tdm.h"
#include "support/LegacyPortal.h"
#include "support/PortalStatements.h"
#include "support/PrivateServer.h"
#include "support/StatementPlan.h"
#include "workspace/AccountWatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <mysql.h>
#include <sys/resource.h>

namespace {
constexpr int sessionCount = 1000;
constexpr int accountCount = 50000;
constexpr int companyCount = 2000;
constexpr double watchPeriodSeconds = 30;
constexpr double goal = 1.2;

double windowSeconds()
{
    return BenchTable::quick() ? 2 : 10;
}

QString loginOf(int account)
{
    return QStringLiteral("CONTADOR%1").arg(account, 5, 10, QLatin1Char('0'));
}

// The sessions watch accounts spread over the whole table; every tenth of them is blocked.
QString watchedLogin(int session)
{
    return loginOf(1 + session * (accountCount / sessionCount));
}

QString portalData()
{
    return QStringLiteral(
        "insert into CADASTRO (CNPJ_CPF, NOME_CLIENTE, FONE, CIDADE, UF)"
        " select lpad(seq, 14, '0'), concat('Empresa ', seq), '(11) 3456-7890', 'São Paulo', 'SP'"
        " from seq_1_to_%2;"
        "insert into PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, ESCRITORIO, SITUACAO)"
        " select seq, concat('CONTADOR', lpad(seq, 5, '0')), 'SENHA', concat('Contador ', seq),"
        " concat('Escritório ', seq), if(seq % 500 = 451, 'BLOQUEADO', 'ATIVO') from seq_1_to_%1;"
        "insert into VINCULO (id_contador, CNP_EMPRESA)"
        " select a.seq, lpad((a.seq * 7 + b.seq * 13) % %2 + 1, 14, '0')"
        " from seq_1_to_%1 a join seq_1_to_5 b on b.seq <= 1 + a.seq % 5;"
        "insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, NUMERO)"
        " select lpad(seq % %2 + 1, 14, '0'), concat('3526', lpad(seq, 40, '0')), '100,00',"
        " if(seq % 10 = 0, 'CANCELADA', 'APROVADA'), date '2026-01-01' + interval (seq % 59) day,"
        " '10:00:00', seq from seq_1_to_%3;"
        "insert into LOG_CONTADOR (USUARIO, MAQUINA) select concat('CONTADOR', lpad(seq, 5, '0')), 'ESTACAO'"
        " from seq_1_to_1000;"
        "analyze table PORTAL_CONTADOR, VINCULO, CADASTRO, DETALHE_NOTA")
        .arg(accountCount)
        .arg(companyCount)
        .arg(companyCount * 10);
}

QString indexesFile()
{
    QFile file(QStringLiteral(QUELBOR_SOURCE_DIR "/db/indexes.sql"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The server's statement counters.
struct Counters
{
    qint64 executes = 0;
    qint64 prepares = 0;
    qint64 closes = 0;
    qint64 questions = 0;
};

// Reads the counters through a session of its own; the read itself is one execute and one question.
class CounterReader
{
public:
    explicit CounterReader(const ConnectionParams& params)
        : m_status(m_connection)
    {
        m_connection.setParams(params);
        m_status.setCommandText(
            QStringLiteral("select VARIABLE_NAME, VARIABLE_VALUE from information_schema.GLOBAL_STATUS"
                           " where VARIABLE_NAME in ('COM_STMT_EXECUTE', 'COM_STMT_PREPARE', "
                           "'COM_STMT_CLOSE', 'QUESTIONS')"));
    }

    Counters read()
    {
        m_status.close();
        m_status.open();
        Counters counters;
        for (m_status.first(); !m_status.eof(); m_status.next()) {
            const QString name = m_status.field(0).asString();
            const qint64 value = m_status.field(1).asString().toLongLong();
            if (name == QLatin1String("COM_STMT_EXECUTE"))
                counters.executes = value;
            else if (name == QLatin1String("COM_STMT_PREPARE"))
                counters.prepares = value;
            else if (name == QLatin1String("COM_STMT_CLOSE"))
                counters.closes = value;
            else
                counters.questions = value;
        }
        return counters;
    }

private:
    Connection m_connection;
    DataSet m_status;
};

// One private server with the portal's data, in one of its shapes.
struct Portal
{
    enum class Shape { Project, Legacy, LegacyWithIndexes };

    QString name;
    PrivateServer server;
    std::unique_ptr<CounterReader> counters;

    bool start(Shape shape)
    {
        if (!server.start({ QStringLiteral("--max-connections=2100") }) || !server.exec(portalData()))
            return false;
        if (shape != Shape::Project && !server.exec(LegacyPortal::shapeStatements()))
            return false;
        if (shape == Shape::LegacyWithIndexes && !server.exec(indexesFile()))
            return false;
        counters = std::make_unique<CounterReader>(server.appParams());
        return server.exec(QStringLiteral("analyze table PORTAL_CONTADOR, VINCULO"));
    }
};

// The watchers of one side: check(session) runs one session's watch and says whether the account is active.
class Watchers
{
public:
    virtual ~Watchers() = default;
    virtual bool check(int session) = 0;
};

class ProgramWatchers : public Watchers
{
public:
    explicit ProgramWatchers(const ConnectionParams& params)
    {
        for (int session = 0; session < sessionCount; ++session) {
            auto connection = std::make_unique<Connection>();
            connection->setParams(params);
            auto account = std::make_unique<DataSet>(*connection);
            // The first check of a session prepares the statement; the windows measure the ones after it.
            account->setCommandText(AccountWatch::statement());
            account->prepare();
            m_connections.push_back(std::move(connection));
            m_accounts.push_back(std::move(account));
        }
    }

    // Preparing on every check, each check finds the data set with its text cleared, as the watch left it
    // before it kept its statement: the statement is closed, prepared and executed every time.
    void prepareOnEveryCheck(bool every) { m_everyCheck = every; }

    bool check(int session) override
    {
        DataSet& account = *m_accounts[size_t(session)];
        if (m_everyCheck)
            account.clearSql();
        return AccountWatch(account).check(watchedLogin(session)) == AccountWatch::Verdict::Active;
    }

    QString tlsCipher() { return m_connections.front()->tlsCipher(); }

private:
    bool m_everyCheck = false;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::vector<std::unique_ptr<DataSet>> m_accounts;
};

class LibraryWatchers : public Watchers
{
public:
    // Each session with the options the program's Connection sets, TLS as the program asks for it included.
    explicit LibraryWatchers(const ConnectionParams& params)
    {
        const QByteArray sql = ParamParser::parse(AccountWatch::statement()).sql.toUtf8();
        const QByteArray password = params.password.toUtf8();
        const QByteArray user = params.user.toUtf8();
        const QByteArray database = params.database.toUtf8();
        const unsigned int timeout = 30;
        const unsigned long maxPacket = 1024UL * 1024UL * 1024UL;
        const my_bool tls = 1;
        for (int session = 0; session < sessionCount; ++session) {
            MYSQL* handle = mysql_init(nullptr);
            mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
            mysql_optionsv(handle, MYSQL_OPT_READ_TIMEOUT, &timeout);
            mysql_optionsv(handle, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
            mysql_optionsv(handle, MYSQL_OPT_MAX_ALLOWED_PACKET, &maxPacket);
            mysql_optionsv(handle, MYSQL_OPT_SSL_ENFORCE, &tls);
            if (!mysql_real_connect(handle, "127.0.0.1", user.constData(), password.constData(),
                    database.constData(), unsigned(params.port), nullptr, 0))
                throw DbError(QString::fromUtf8(mysql_error(handle)));
            MYSQL_STMT* statement = mysql_stmt_init(handle);
            if (mysql_stmt_prepare(statement, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
                throw DbError(QString::fromUtf8(mysql_stmt_error(statement)));
            m_sessions.push_back({ handle, statement });
        }
    }

    ~LibraryWatchers() override
    {
        for (const Session& session : m_sessions) {
            mysql_stmt_close(session.statement);
            mysql_close(session.handle);
        }
    }

    bool check(int session) override
    {
        MYSQL_STMT* statement = m_sessions[size_t(session)].statement;
        const QByteArray login = watchedLogin(session).toUtf8();
        MYSQL_BIND param {};
        param.buffer_type = MYSQL_TYPE_STRING;
        param.buffer = const_cast<char*>(login.constData());
        param.buffer_length = static_cast<unsigned long>(login.size());
        if (mysql_stmt_bind_param(statement, &param) != 0 || mysql_stmt_execute(statement) != 0)
            throw DbError(QString::fromUtf8(mysql_stmt_error(statement)));
        char texts[3][64];
        unsigned long lengths[3] = {};
        my_bool nulls[3] = {};
        MYSQL_BIND columns[3] {};
        for (int i = 0; i < 3; ++i) {
            columns[i].buffer_type = MYSQL_TYPE_STRING;
            columns[i].buffer = texts[i];
            columns[i].buffer_length = sizeof texts[i];
            columns[i].length = &lengths[i];
            columns[i].is_null = &nulls[i];
        }
        mysql_stmt_bind_result(statement, columns);
        bool active = false;
        bool found = false;
        while (mysql_stmt_fetch(statement) == 0) {
            active = !found && !nulls[2] && QByteArray(texts[2], int(lengths[2])) == "ATIVO";
            found = true;
        }
        mysql_stmt_free_result(statement);
        return active;
    }

private:
    struct Session
    {
        MYSQL* handle;
        MYSQL_STMT* statement;
    };
    std::vector<Session> m_sessions;
};

// One side of a window: its watchers, the server they watch, and the verdicts so far, in order.
struct Lane
{
    Portal* portal;
    Watchers* watchers;
    std::vector<bool>* verdicts;
};

// What one window of paced checks cost one lane's server.
struct Window
{
    double cpuMsPerSecond = 0;
    double ticksMsPerSecond = 0;
    int checks = 0;
    Counters done; // less the counter reads
};

struct Snapshot
{
    Counters counters;
    ServerCpu::Reading cpu;
};

// Before a window the counters are read first, after it the CPU: the counter reads stay outside the CPU
// figure.
Snapshot before(Portal& portal)
{
    const Counters counters = portal.counters->read();
    return { counters, ServerCpu::read(portal.server.pid()) };
}

Snapshot after(Portal& portal)
{
    const ServerCpu::Reading cpu = ServerCpu::read(portal.server.pid());
    return { portal.counters->read(), cpu };
}

// The counters' delta less the read after the window, which counts itself.
Window windowOf(const Snapshot& start, const Snapshot& end, double seconds, int checks)
{
    Window window;
    window.checks = checks;
    window.cpuMsPerSecond = (end.cpu.threadsMs - start.cpu.threadsMs) / seconds;
    window.ticksMsPerSecond = (end.cpu.ticksMs - start.cpu.ticksMs) / seconds;
    window.done.executes = end.counters.executes - start.counters.executes - 1;
    window.done.prepares = end.counters.prepares - start.counters.prepares;
    window.done.closes = end.counters.closes - start.counters.closes;
    window.done.questions = end.counters.questions - start.counters.questions - 1;
    return window;
}

// One window of both lanes side by side: a check every watchPeriodSeconds / sessionCount, the same session
// in each lane, going round the sessions from `next`.
std::pair<Window, Window> sideBySide(Lane first, Lane second, double seconds, int& next)
{
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::duration<double>(watchPeriodSeconds / sessionCount);
    const int checks = int(seconds / interval.count());
    const Snapshot firstBefore = before(*first.portal);
    const Snapshot secondBefore = before(*second.portal);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < checks; ++i) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(interval * i));
        // Which lane goes first changes every tick: the second check of a tick finds the machine awake.
        const Lane& early = i % 2 == 0 ? first : second;
        const Lane& late = i % 2 == 0 ? second : first;
        early.verdicts->push_back(early.watchers->check(next));
        late.verdicts->push_back(late.watchers->check(next));
        next = (next + 1) % sessionCount;
    }
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(interval * checks));
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const Snapshot firstAfter = after(*first.portal);
    const Snapshot secondAfter = after(*second.portal);
    return { windowOf(firstBefore, firstAfter, elapsed, checks),
        windowOf(secondBefore, secondAfter, elapsed, checks) };
}

// The server's CPU per second with every session connected and none checking: what the server spends anyway.
double idleMsPerSecond(Portal& portal, double seconds)
{
    const ServerCpu::Reading before = ServerCpu::read(portal.server.pid());
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const ServerCpu::Reading after = ServerCpu::read(portal.server.pid());
    return (after.threadsMs - before.threadsMs) / seconds;
}

void printWindows(const char* side, const std::vector<Window>& windows)
{
    QStringList cpu, ticks;
    Counters total;
    int checks = 0;
    for (const Window& w : windows) {
        cpu << QString::number(w.cpuMsPerSecond, 'f', 2);
        ticks << QString::number(w.ticksMsPerSecond, 'f', 1);
        total.executes += w.done.executes;
        total.prepares += w.done.prepares;
        total.closes += w.done.closes;
        total.questions += w.done.questions;
        checks += w.checks;
    }
    const double n = qMax(1, checks);
    std::printf("  %s: server CPU ms/s per window %s (utime+stime: %s); per check %.2f executes, %.2f "
                "prepares, %.2f closes, %.2f questions (%d checks)\n",
        side, qPrintable(cpu.join(QLatin1Char(' '))), qPrintable(ticks.join(QLatin1Char(' '))),
        double(total.executes) / n, double(total.prepares) / n, double(total.closes) / n,
        double(total.questions) / n, checks);
}

std::vector<double> cpuOf(const std::vector<Window>& windows)
{
    std::vector<double> values;
    for (const Window& w : windows)
        values.push_back(w.cpuMsPerSecond);
    return values;
}

// The windows of a program side and a floor side, each filled by sideBySide.
struct Comparison
{
    std::vector<Window> program;
    std::vector<Window> floor;
    std::vector<bool> programVerdicts;
    std::vector<bool> floorVerdicts;

    BenchTable::Medians medians() const
    {
        return { BenchTable::median(cpuOf(program)), BenchTable::median(cpuOf(floor)) };
    }

    // The two sides of a window ran at the same time: the ratio judged is the median of the windows' own
    // ratios, which a window busier for both leaves alone.
    double ratio() const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < program.size() && i < floor.size(); ++i)
            ratios.push_back(
                floor[i].cpuMsPerSecond > 0 ? program[i].cpuMsPerSecond / floor[i].cpuMsPerSecond : 0);
        return BenchTable::median(ratios);
    }
};

bool printWatchRow(const QString& measure, const Comparison& c, const QString& goalText, bool judged)
{
    std::printf("%s\n", qPrintable(measure));
    printWindows("program", c.program);
    printWindows("floor", c.floor);
    const BenchTable::Output output
        = BenchTable::compared(measure, QStringLiteral("verdicts"), c.programVerdicts == c.floorVerdicts);
    const BenchTable::Medians m = c.medians();
    const double ratio = c.ratio();
    return BenchTable::printRow(
        measure, m.program, m.floor, "ms/s", ratio, goalText, judged, ratio <= goal, output);
}

// The program's side and the floor's on two servers of the project's schema, the servers swapping sides
// from one window to the next.
Comparison programAgainstFloor(
    Portal* servers[2], ProgramWatchers* programs[2], LibraryWatchers* floors[2], int windows)
{
    Comparison c;
    int next = 0;
    for (int run = 0; run < windows; ++run) {
        const int p = run % 2;
        const auto [program, floor] = sideBySide({ servers[p], programs[p], &c.programVerdicts },
            { servers[1 - p], floors[1 - p], &c.floorVerdicts }, windowSeconds(), next);
        c.program.push_back(program);
        c.floor.push_back(floor);
    }
    return c;
}

bool projectRows(Portal& first, Portal& second)
{
    ProgramWatchers programOnFirst(first.server.appParams());
    ProgramWatchers programOnSecond(second.server.appParams());
    LibraryWatchers floorOnFirst(first.server.appParams());
    LibraryWatchers floorOnSecond(second.server.appParams());
    const QString cipher = programOnFirst.tlsCipher();
    std::printf("sessions %s; each server with its 2,000 sessions idle: %.2f ms/s\n",
        cipher.isEmpty() ? "without TLS (the server offers none)"
                         : qPrintable(QStringLiteral("over ") + cipher),
        idleMsPerSecond(first, windowSeconds()));
    Portal* servers[2] = { &first, &second };
    ProgramWatchers* programs[2] = { &programOnFirst, &programOnSecond };
    LibraryWatchers* floors[2] = { &floorOnFirst, &floorOnSecond };
    const bool passed = printWatchRow(QStringLiteral("account watch, 1,000 sessions every 30 s: server CPU"),
        programAgainstFloor(servers, programs, floors, BenchTable::runs()),
        QStringLiteral("<= %1x").arg(goal), true);

    // The watch as it was, for comparison: commentary only.
    for (ProgramWatchers* program : programs)
        program->prepareOnEveryCheck(true);
    const Comparison before = programAgainstFloor(servers, programs, floors, 2);
    const BenchTable::Medians m = before.medians();
    std::printf("the watch preparing its statement on every check, against the same floor: %.1f against %.1f "
                "ms/s, %.2fx\n",
        m.program, m.floor, before.ratio());
    printWindows("preparing on every check", before.program);
    return passed;
}

// The login's account check as the login runs it: the statement prepared anew and run with the login and
// password bound; ms per login, over a batch of accounts (every 37th, so blocked ones come too).
double loginMs(Connection& connection, int batch, int& nextAccount, QStringList& found)
{
    return BenchTable::elapsedMs([&] {
        for (int i = 0; i < batch; ++i) {
            DataSet account(connection);
            account.setCommandText(CredentialCheck::statement());
            account.paramByName(QStringLiteral("LOGIN")).setAsString(loginOf(nextAccount));
            account.paramByName(QStringLiteral("SENHA")).setAsString(QStringLiteral("SENHA"));
            account.open();
            found << (account.isEmpty() ? QString()
                                        : account.fieldByName(QStringLiteral("SITUACAO")).asString());
            nextAccount = nextAccount % accountCount + 37;
        }
    }) / batch;
}

bool loginRow(Portal& legacy, Portal& indexed)
{
    Connection toLegacy, toIndexed;
    toLegacy.setParams(legacy.server.appParams());
    toIndexed.setParams(indexed.server.appParams());
    const int batch = BenchTable::quick() ? 10 : 40;
    QStringList legacyFound, indexedFound;
    int legacyNext = 1;
    int indexedNext = 1;
    const BenchTable::Medians medians
        = BenchTable::alternate([&] { return loginMs(toLegacy, batch, legacyNext, legacyFound); },
            [&] { return loginMs(toIndexed, batch, indexedNext, indexedFound); });
    const QString measure = QStringLiteral("login account check, legacy schema (program) vs db/indexes.sql "
                                           "(floor), 50,000 accounts");
    const BenchTable::Output output = BenchTable::compared(measure, QStringLiteral("accounts found"),
        legacyFound == indexedFound && legacyFound.contains("ATIVO"));
    const double ratio = medians.floor > 0 ? medians.program / medians.floor : 0;
    return BenchTable::printRow(measure, medians.program, medians.floor, "ms", ratio,
        QStringLiteral("difference"), false, true, output);
}

// Prints the plan of every statement of the program on both; false when one with the indexes reads a whole
// table.
bool comparePlans(Portal& legacy, Portal& indexed)
{
    // Account 351 (session 7), whose access-log row is the 351st, and one of its companies.
    const PortalStatements::Sample sample { watchedLogin(7), QStringLiteral("00000000000471"),
        QDate(2026, 1, 1), QDate(2026, 1, 15), 351 };
    Connection toLegacy, toIndexed;
    toLegacy.setParams(legacy.server.appParams());
    toIndexed.setParams(indexed.server.appParams());
    Tdm module;
    bool everyOneFinds = true;
    for (const PortalStatements::Statement& statement :
        PortalStatements::all(sample, module.SQLQuery3->commandText())) {
        const QList<StatementPlan::Step> before
            = StatementPlan::of(toLegacy, statement.sql, statement.values);
        const QList<StatementPlan::Step> after
            = StatementPlan::of(toIndexed, statement.sql, statement.values);
        std::printf("plan of %s\n  legacy:         %s\n  db/indexes.sql: %s\n", qPrintable(statement.name),
            qPrintable(StatementPlan::text(before)), qPrintable(StatementPlan::text(after)));
        if (StatementPlan::scansWholeTable(after)) {
            std::fprintf(
                stderr, "%s still reads a whole table with db/indexes.sql\n", qPrintable(statement.name));
            everyOneFinds = false;
        }
    }
    return everyOneFinds;
}

bool legacyRows(Portal& legacy, Portal& indexed)
{
    bool passed = loginRow(legacy, indexed);
    {
        ProgramWatchers onLegacy(legacy.server.appParams());
        ProgramWatchers onIndexed(indexed.server.appParams());
        Comparison c;
        int next = 0;
        for (int run = 0; run < BenchTable::runs(); ++run) {
            const auto [before, after] = sideBySide({ &legacy, &onLegacy, &c.programVerdicts },
                { &indexed, &onIndexed, &c.floorVerdicts }, windowSeconds(), next);
            c.program.push_back(before);
            c.floor.push_back(after);
        }
        passed &= printWatchRow(
            QStringLiteral("account watch server CPU, legacy schema (program) vs db/indexes.sql (floor)"), c,
            QStringLiteral("difference"), false);
    }
    return comparePlans(legacy, indexed) && passed;
}

// A thousand sessions and the servers' own connections need more descriptors than a shell often allows.
void raiseDescriptorLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

bool startPortal(Portal& portal, Portal::Shape shape)
{
    if (portal.start(shape))
        return true;
    std::fprintf(stderr, "the %s server did not start: %s\n", qPrintable(portal.name),
        qPrintable(portal.server.lastOutput()));
    return false;
}

bool run()
{
    Portal first { QStringLiteral("first project schema"), {}, {} };
    Portal second { QStringLiteral("second project schema"), {}, {} };
    Portal legacy { QStringLiteral("legacy schema"), {}, {} };
    Portal indexed { QStringLiteral("legacy schema with db/indexes.sql"), {}, {} };
    if (!startPortal(first, Portal::Shape::Project) || !startPortal(second, Portal::Shape::Project)
        || !startPortal(legacy, Portal::Shape::Legacy)
        || !startPortal(indexed, Portal::Shape::LegacyWithIndexes))
        return false;
    std::printf("%d sessions, a check each every %.0f s, windows of %.0f s; %d accounts, %d companies\n",
        sessionCount, watchPeriodSeconds, windowSeconds(), accountCount, companyCount);
    const bool projectPassed = projectRows(first, second);
    return legacyRows(legacy, indexed) && projectPassed;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QUELBOR_SOURCE_DIR"))
        qputenv("QUELBOR_SOURCE_DIR", QUELBOR_SOURCE_DIR);
    raiseDescriptorLimit();
    try {
        return run() ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_accountwatch: %s\n", failure.what());
        return 1;
    }
}
