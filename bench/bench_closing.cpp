// The month closing: companies of 1,000 notes of 10 KB each, every authorised note's XML written into the
// company's month folder and a ZIP of the folder beside it, against a plain program that runs the same
// statements with the same bound values through the C library, writes the same files with the same system
// calls (looked up, a temporary file beside the target, written, synced, renamed) and makes the same ZIPs
// with the same libzip calls. Both start every run from an empty target. The folder trees must hold the same
// files with the same bytes, and the ZIPs the same members with the same contents (a ZIP's own bytes carry
// the files' times). The run's peak memory, in a process of its own, must not grow with the month's size
// beyond what libzip itself keeps for each file of an archive (measured on the plain loop).
// Needs the private server (scripts/bench starts it).

#include "BenchTable.h"
#include "closing/MonthClosingQuery.h"
#include "closing/MonthClosingRun.h"
#include "components/core/Failure.h"
#include "database/Connection.h"
#include "database/ParamParser.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "support/FolderTree.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mysql.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace {

// March: three windows (1-15, 16-30, 31), so every company takes three statements.
const QDate closingMonth(2025, 3, 1);
constexpr int xmlBytes = 10 * 1024;
// The companies of the memory measure, numbered after every company of the time measures.
constexpr int fewCompany = 900;
constexpr int mostCompany = 901;

QString cnpjOf(int company)
{
    return QStringLiteral("10.%1.000/0001-00").arg(company, 3, 10, QLatin1Char('0'));
}

QString nameOf(int company)
{
    return QStringLiteral("Empresa Fechamento %1").arg(company, 3, 10, QLatin1Char('0'));
}

// `notes` notes for each of the companies first to first + count - 1, made by the server itself (one
// statement per company). Days, hours and values are scattered (crc32 of the row number) over the month;
// about one note in ten is cancelled. Each XML document is exactly xmlBytes of XML-like text that changes
// with the note.
void loadCompanies(int first, int count, int notes)
{
    const QString scatter = QStringLiteral("crc32(concat('%1', seq))");
    for (int company = first; company < first + count; ++company) {
        const QString cnpj = cnpjOf(company);
        QString digits = cnpj;
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        const QString tail = QStringLiteral("</infNFe></NFe></nfeProc>\n");
        TestDatabase::exec(
            QStringLiteral(
                "insert into quelbor.DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, "
                "RECIBO, XML) "
                "select '%1', CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, seq, lpad(seq, 15, '2'), "
                "concat(rpad(concat('<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n<nfeProc versao=\"4.00\">"
                "<NFe><infNFe Id=\"NFe', CHAVE, '\" versao=\"4.00\"><ide><nNF>', seq, '</nNF><dhEmi>', DATA, "
                "'T', HORA, '-03:00</dhEmi></ide>'), %2, concat('<det><prod><cProd>', ITEM, "
                "'</cProd><xProd>MERCADORIA ', seq, '</xProd><vProd>', VALOR, '</vProd></prod></det>')), "
                "'%3') "
                "from (select seq, concat('3525', '03', '%4', '55001', lpad(seq, 9, '0'), '1', "
                "lpad(%5 mod 100000000, 8, '0'), '0') as CHAVE, "
                "concat(%6 mod 100000, ',', lpad(%7 mod 100, 2, '0')) as VALOR, "
                "if(%8 mod 10 = 0, 'CANCELADA', 'APROVADA') as TIPO, "
                "date '%9' + interval (%10 mod %11) day as DATA, ")
                .arg(cnpj)
                .arg(xmlBytes - tail.size())
                .arg(tail, digits, scatter.arg(QLatin1Char('k')), scatter.arg(QLatin1Char('v')),
                    scatter.arg(QLatin1Char('w')), scatter.arg(QLatin1Char('t')),
                    closingMonth.toString(Qt::ISODate))
                .arg(scatter.arg(QLatin1Char('d')))
                .arg(closingMonth.daysInMonth())
            + QStringLiteral("sec_to_time(%1 mod 86400) as HORA, lpad(%2, 15, '1') as PROTOCOLO, "
                             "%3 mod 1000000 as ITEM from seq_1_to_%4) as made")
                  .arg(scatter.arg(QLatin1Char('h')), scatter.arg(QLatin1Char('p')),
                      scatter.arg(QLatin1Char('i')))
                  .arg(notes));
    }
}

QList<MonthClosingRun::Company> programCompanies(int first, int count)
{
    QList<MonthClosingRun::Company> companies;
    for (int company = first; company < first + count; ++company)
        companies.append({ cnpjOf(company), nameOf(company) });
    return companies;
}

// The files the closing must write for the companies: their authorised notes of the month.
qlonglong expectedFiles(int first, int count)
{
    QStringList keys;
    for (int company = first; company < first + count; ++company)
        keys << QLatin1Char('\'') + cnpjOf(company) + QLatin1Char('\'');
    return TestDatabase::scalar(QStringLiteral("select count(*) from quelbor.DETALHE_NOTA where CNPJ in (%1) "
                                               "and TIPO = 'APROVADA' and DATA between '%2' and '%3'")
                                    .arg(keys.join(QLatin1Char(',')), closingMonth.toString(Qt::ISODate),
                                        closingMonth.addMonths(1).addDays(-1).toString(Qt::ISODate)))
        .toLongLong();
}

// The program's run: the data module's connection, as the main window hands it over.
MonthClosingSummary programRun(
    Tdm& module, const QString& target, const QList<MonthClosingRun::Company>& list)
{
    MonthClosingRun::Options options;
    options.zip = true;
    MonthClosingRun run(*module.ConectaSite, target, closingMonth, options);
    return run.run(list);
}

// ---- The floor: the C library, the system calls and libzip, with nothing of the program in between.

struct FloorCompany
{
    std::string key;
    std::string folder; // "<digits>-<name>": the names here need no cleaning
};

std::vector<FloorCompany> floorCompanies(int first, int count)
{
    std::vector<FloorCompany> companies;
    for (int company = first; company < first + count; ++company) {
        QString digits = cnpjOf(company);
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        companies.push_back(
            { cnpjOf(company).toStdString(), (digits + QLatin1Char('-') + nameOf(company)).toStdString() });
    }
    return companies;
}

[[noreturn]] void floorFails(const std::string& what)
{
    std::fprintf(stderr, "bench_closing: floor: %s\n", what.c_str());
    std::exit(2);
}

// A session set up as the program sets up its own: the same character set, packet ceiling and TLS request.
MYSQL* floorConnect()
{
    const ConnectionParams p = TestDatabase::appParams();
    MYSQL* handle = mysql_init(nullptr);
    mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned long maxPacket = 1024UL * 1024UL * 1024UL;
    mysql_optionsv(handle, MYSQL_OPT_MAX_ALLOWED_PACKET, &maxPacket);
    if (p.tlsMode != ConnectionParams::TlsMode::Off) {
        const my_bool on = 1;
        mysql_optionsv(handle, MYSQL_OPT_SSL_ENFORCE, &on);
    }
    const QByteArray host = p.host.toUtf8(), user = p.user.toUtf8(), password = p.password.toUtf8(),
                     database = p.database.toUtf8();
    if (!mysql_real_connect(handle, host.constData(), user.constData(), password.constData(),
            database.constData(), unsigned(p.port), nullptr, 0))
        floorFails(mysql_error(handle));
    return handle;
}

// The same file write as the program's: one look at the target (a file with the same bytes stays), a new
// file beside it, written, synced, closed and renamed over it.
void floorWrite(const std::string& path, const char* bytes, size_t size, std::vector<char>& compare)
{
    struct stat old;
    if (::lstat(path.c_str(), &old) == 0 && size_t(old.st_size) == size) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        compare.resize(size + 1);
        const ssize_t got = fd >= 0 ? ::read(fd, compare.data(), size + 1) : -1;
        if (fd >= 0)
            ::close(fd);
        if (got == ssize_t(size) && std::memcmp(compare.data(), bytes, size) == 0)
            return;
    }
    static unsigned counter = 0;
    const std::string temporary
        = path + ".tmp-" + std::to_string(::getpid()) + '-' + std::to_string(counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        floorFails(temporary + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, bytes + done, size - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            floorFails(path + ": " + std::strerror(errno));
        }
        done += size_t(written);
    }
    if (::fdatasync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
        floorFails(path + ": " + std::strerror(errno));
}

void floorFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        floorFails(path + ": " + std::strerror(errno));
}

// The same archive as the program's: libzip writes it under a temporary name, which is synced and renamed.
void floorZip(const std::string& path, const std::string& monthFolder, const std::vector<std::string>& names)
{
    static unsigned counter = 0;
    const std::string temporary
        = path + ".tmp-" + std::to_string(::getpid()) + '-' + std::to_string(counter++);
    int error = 0;
    zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive)
        floorFails(temporary + ": zip_open");
    for (const std::string& name : names) {
        zip_source_t* source = zip_source_file(archive, (monthFolder + '/' + name).c_str(), 0, 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
            floorFails(name + ": " + zip_strerror(archive));
    }
    if (zip_close(archive) != 0)
        floorFails(path + ": " + zip_strerror(archive));
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
        floorFails(path + ": " + std::strerror(errno));
}

// The closing's statement and windows, each window's rows read one at a time as they arrive: the
// authorised notes' XML into the month folder, then the folder into the ZIP.
class FloorClosing
{
public:
    explicit FloorClosing(MYSQL* session)
    {
        const ParsedSql parsed = ParamParser::parse(MonthClosingQuery::statement());
        m_markers = parsed.names;
        const QByteArray sql = parsed.sql.toUtf8();
        m_statement = mysql_stmt_init(session);
        if (!m_statement || mysql_stmt_prepare(m_statement, sql.constData(), sql.size()) != 0)
            floorFails(mysql_error(session));
        for (const MonthClosingQuery::Window& window : MonthClosingQuery::windowsOf(closingMonth))
            m_windows.push_back({ dateOf(window.first), dateOf(window.last) });
        const QString month = MonthClosingRun::monthFolderName(closingMonth);
        m_monthName = month.toStdString();
    }
    ~FloorClosing() { mysql_stmt_close(m_statement); }
    FloorClosing(const FloorClosing&) = delete;
    FloorClosing& operator=(const FloorClosing&) = delete;

    // Returns the XML files written.
    qlonglong run(const std::string& target, const std::vector<FloorCompany>& companies)
    {
        qlonglong written = 0;
        for (const FloorCompany& company : companies)
            written += closeCompany(target, company);
        return written;
    }

private:
    static MYSQL_TIME dateOf(const QDate& date)
    {
        MYSQL_TIME time {};
        time.year = unsigned(date.year());
        time.month = unsigned(date.month());
        time.day = unsigned(date.day());
        time.time_type = MYSQL_TIMESTAMP_DATE;
        return time;
    }

    qlonglong closeCompany(const std::string& target, const FloorCompany& company)
    {
        const std::string companyFolder = target + '/' + company.folder;
        const std::string monthFolder = companyFolder + '/' + m_monthName;
        bool foldersMade = false;
        std::vector<std::string> names;

        for (const auto& [first, last] : m_windows) {
            std::vector<MYSQL_BIND> params(size_t(m_markers.size()));
            MYSQL_TIME firstDay = first, lastDay = last;
            for (qsizetype i = 0; i < m_markers.size(); ++i) {
                MYSQL_BIND& bind = params[size_t(i)];
                bind = MYSQL_BIND {};
                if (m_markers.at(i) == QLatin1String("CNPJ")) {
                    bind.buffer_type = MYSQL_TYPE_STRING;
                    bind.buffer = const_cast<char*>(company.key.data());
                    bind.buffer_length = company.key.size();
                } else {
                    bind.buffer_type = MYSQL_TYPE_DATE;
                    bind.buffer = m_markers.at(i) == QLatin1String("DATAI") ? &firstDay : &lastDay;
                }
            }
            if (mysql_stmt_bind_param(m_statement, params.data()) != 0
                || mysql_stmt_execute(m_statement) != 0)
                floorFails(mysql_stmt_error(m_statement));

            // CHAVE, NUMERO, TIPO, VALOR, DATA into buffers of their own; XML fetched whole per row.
            char key[256], number[64], status[64], value[64];
            unsigned long lengths[6] = {};
            my_bool nulls[6] = {};
            MYSQL_TIME day {};
            MYSQL_BIND columns[6] = {};
            char* texts[4] = { key, number, status, value };
            const unsigned long sizes[4] = { sizeof key, sizeof number, sizeof status, sizeof value };
            for (int i = 0; i < 4; ++i) {
                columns[i].buffer_type = MYSQL_TYPE_STRING;
                columns[i].buffer = texts[i];
                columns[i].buffer_length = sizes[i];
            }
            columns[4].buffer_type = MYSQL_TYPE_DATE;
            columns[4].buffer = &day;
            columns[4].buffer_length = sizeof day;
            columns[5].buffer_type = MYSQL_TYPE_STRING; // no buffer: only its length
            for (int i = 0; i < 6; ++i) {
                columns[i].length = &lengths[i];
                columns[i].is_null = &nulls[i];
            }
            if (mysql_stmt_bind_result(m_statement, columns) != 0)
                floorFails(mysql_stmt_error(m_statement));
            for (;;) {
                const int fetched = mysql_stmt_fetch(m_statement);
                if (fetched == MYSQL_NO_DATA)
                    break;
                if (fetched == 1)
                    floorFails(mysql_stmt_error(m_statement));
                if (nulls[2] || lengths[2] != 8 || std::memcmp(status, "APROVADA", 8) != 0 || nulls[5]
                    || lengths[5] == 0)
                    continue;
                m_xml.resize(lengths[5]);
                MYSQL_BIND whole {};
                unsigned long wholeLength = 0;
                whole.buffer_type = MYSQL_TYPE_STRING;
                whole.buffer = m_xml.data();
                whole.buffer_length = lengths[5];
                whole.length = &wholeLength;
                if (mysql_stmt_fetch_column(m_statement, &whole, 5, 0) != 0)
                    floorFails(mysql_stmt_error(m_statement));
                if (!foldersMade) {
                    floorFolder(companyFolder);
                    floorFolder(monthFolder);
                    foldersMade = true;
                }
                std::string name(key, lengths[0]);
                name += "-Nfe.xml";
                floorWrite(monthFolder + '/' + name, m_xml.data(), m_xml.size(), m_compare);
                names.push_back(std::move(name));
            }
            mysql_stmt_free_result(m_statement);
        }
        if (!names.empty())
            floorZip(companyFolder + '/' + company.folder + '-' + m_monthName + ".zip", monthFolder, names);
        return qlonglong(names.size());
    }

    MYSQL_STMT* m_statement = nullptr;
    QStringList m_markers;
    std::vector<std::pair<MYSQL_TIME, MYSQL_TIME>> m_windows;
    std::string m_monthName;
    std::vector<char> m_xml;
    std::vector<char> m_compare;
};

// ---- Comparing the outputs.

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The members of a ZIP in its order, each with its name and its bytes once read back.
std::optional<QList<std::pair<QString, QByteArray>>> zipMembers(const QString& path)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return std::nullopt;
    QList<std::pair<QString, QByteArray>> members;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    bool readable = count > 0;
    for (zip_int64_t i = 0; readable && i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_file_t* member = nullptr;
        readable = zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0
            && (member = zip_fopen_index(archive, zip_uint64_t(i), 0)) != nullptr;
        if (!readable)
            break;
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        readable = zip_fread(member, bytes.data(), stat.size) == zip_int64_t(stat.size);
        zip_fclose(member);
        members.append({ QString::fromUtf8(stat.name), bytes });
    }
    zip_discard(archive);
    if (!readable)
        return std::nullopt;
    return members;
}

// The two targets hold the same folders and files; the XML files the same bytes, the ZIPs the same members.
// The program's target also holds the summary workbook, which the floor does not make; the number of XML
// files must be the number of authorised notes.
bool sameTargets(const QString& program, const QString& floor, qlonglong expected, qlonglong& xmlFiles)
{
    QStringList programTree = FolderTree::of(program);
    if (!programTree.removeOne(MonthClosingRun::workbookFileName(closingMonth))) {
        std::fprintf(stderr, "bench_closing: the program wrote no summary workbook\n");
        return false;
    }
    const QStringList floorTree = FolderTree::of(floor);
    if (programTree != floorTree) {
        std::fprintf(stderr, "bench_closing: the trees list %lld and %lld entries\n",
            qlonglong(programTree.size()), qlonglong(floorTree.size()));
        return false;
    }
    xmlFiles = 0;
    int zips = 0;
    for (const QString& entry : programTree) {
        const QString one = program + QLatin1Char('/') + entry, other = floor + QLatin1Char('/') + entry;
        if (entry.endsWith(QLatin1String(".zip"))) {
            ++zips;
            const auto programMembers = zipMembers(one);
            if (!programMembers || programMembers != zipMembers(other)) {
                std::fprintf(stderr, "bench_closing: the ZIPs %s differ\n", qPrintable(entry));
                return false;
            }
        } else {
            if (entry.endsWith(QLatin1String("-Nfe.xml")))
                ++xmlFiles;
            if (fileBytes(one) != fileBytes(other)) {
                std::fprintf(stderr, "bench_closing: the files %s differ\n", qPrintable(entry));
                return false;
            }
        }
    }
    std::fprintf(stderr, "(%lld XML files, %d ZIPs)\n", xmlFiles, zips);
    return xmlFiles == expected && expected > 0;
}

void emptyFolder(const QString& path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}

double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return 0;
}

// One timed run; its wall time in ms is the figure, its processor time (this process's, not the server's)
// goes to the log, so that a run slowed by a busy machine can be told from one that worked more.
double timedRun(const char* who, const std::function<void()>& work)
{
    rusage before, after;
    ::getrusage(RUSAGE_SELF, &before);
    const double ms = BenchTable::elapsedMs(work);
    ::getrusage(RUSAGE_SELF, &after);
    const auto msOf = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    std::fprintf(stderr, "(%s: %.0f ms, processor %.0f ms user + %.0f ms system)\n", who, ms,
        msOf(after.ru_utime) - msOf(before.ru_utime), msOf(after.ru_stime) - msOf(before.ru_stime));
    return ms;
}

struct Peak
{
    double mib = 0;
    qlonglong written = -1;
};

// This program again, closing only the one company into the folder, by the program (--closing-peak) or by
// the plain loop (--floor-peak); it prints its peak memory and the XML files it wrote.
Peak peakOf(const char* self, const char* mode, const QString& target, int company)
{
    emptyFolder(target);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QString::fromLocal8Bit(self), { QString::fromLatin1(mode), target, QString::number(company) });
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        std::fprintf(stderr, "bench_closing: %s of company %d failed\n", mode, company);
        return {};
    }
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != 2)
        return {};
    return { words.at(0).toDouble(), words.at(1).toLongLong() };
}

int childPeak(const char* mode, const QString& target, int company)
{
    qlonglong written = 0;
    if (qstrcmp(mode, "--closing-peak") == 0) {
        Settings::setCurrent(TestDatabase::appSettings());
        Tdm module;
        const MonthClosingSummary summary = programRun(module, target, programCompanies(company, 1));
        if (summary.companies.size() != 1
            || summary.companies.constFirst().status != MonthClosingSummary::Status::Done)
            return 1;
        written = summary.companies.constFirst().written;
    } else {
        MYSQL* session = floorConnect();
        {
            FloorClosing closing(session);
            written = closing.run(target.toStdString(), floorCompanies(company, 1));
        }
        mysql_close(session);
    }
    std::printf("%.1f %lld\n", peakResidentMiB(), written);
    return 0;
}

// No notes left, and none left for the server to clean up: a delete of hundreds of megabytes would keep the
// server's purge busy through the next measures (and the next benchmark's), a truncation does not.
void clearNotes()
{
    TestDatabase::exec(QStringLiteral("truncate table quelbor.DETALHE_NOTA"));
    TestDatabase::resetPortal();
}

// The server's page cache made big enough for every note of the measures while they run: with the private
// server's own size, each run would read most of its documents from the disk again, and the row would
// measure the disk (shared with whatever else the machine does) instead of the two clients. The size is
// given back at the end.
class ServerCache
{
public:
    explicit ServerCache(qint64 bytes)
        : m_old(TestDatabase::scalar(QStringLiteral("select @@innodb_buffer_pool_size")).toLongLong())
    {
        if (m_old < bytes)
            TestDatabase::exec(QStringLiteral("set global innodb_buffer_pool_size = %1").arg(bytes));
    }
    ~ServerCache()
    {
        try {
            TestDatabase::exec(QStringLiteral("set global innodb_buffer_pool_size = %1").arg(m_old));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "bench_closing: the server's cache kept its new size: %s\n", error.what());
        }
    }
    ServerCache(const ServerCache&) = delete;
    ServerCache& operator=(const ServerCache&) = delete;

private:
    qint64 m_old;
};

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::fprintf(stderr, "bench_closing: needs the private server; run scripts/bench\n");
        return 1;
    }
    if (argc == 4 && (qstrcmp(argv[1], "--closing-peak") == 0 || qstrcmp(argv[1], "--floor-peak") == 0)) {
        try {
            return childPeak(argv[1], QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
        } catch (const Failure& failure) {
            std::fprintf(stderr, "bench_closing: %s\n", failure.what());
            return 1;
        }
    }

    const bool quick = BenchTable::quick();
    const int notes = quick ? 100 : 1000;
    const int judged = quick ? 5 : 20;
    const std::vector<int> sizes = quick ? std::vector<int> { 2, 5, 10 } : std::vector<int> { 5, 20, 50 };
    const int fewNotes = quick ? 100 : 1000;
    const int mostNotes = fewNotes * 10;

    const QString base = qEnvironmentVariable("QUELBOR_BENCH_DIR", QDir::currentPath());
    QTemporaryDir folder(base + QStringLiteral("/closing-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench_closing: cannot create a folder under %s\n", qPrintable(base));
        return 1;
    }
    bool allOk = true;
    try {
        // Every note of the largest measure, with room for the indexes and the server's own pages.
        const qint64 largest = qint64(std::max(sizes.back() * notes, mostNotes)) * xmlBytes;
        const ServerCache cache(std::max<qint64>(largest * 2, 256 << 20));
        const auto cleared = qScopeGuard([] {
            try {
                clearNotes();
            } catch (const Failure&) {
            }
        });
        QElapsedTimer loading;
        loading.start();
        clearNotes();
        loadCompanies(1, sizes.back(), notes);
        std::fprintf(stderr, "(bench_closing: notes made in %.1f s)\n", double(loading.elapsed()) / 1000);

        {
            Settings::setCurrent(TestDatabase::appSettings());
            Tdm module;
            MYSQL* floorSession = floorConnect();
            FloorClosing floorClosing(floorSession);
            const QString programTarget = folder.filePath(QStringLiteral("programa"));
            const QString floorTarget = folder.filePath(QStringLiteral("simples"));

            // One closing of each, untimed: the first statements of a session and the first files of a
            // process pay for what every later run finds ready.
            emptyFolder(programTarget);
            programRun(module, programTarget, programCompanies(1, sizes.front()));
            emptyFolder(floorTarget);
            floorClosing.run(floorTarget.toStdString(), floorCompanies(1, sizes.front()));

            for (const int companies : sizes) {
                const QList<MonthClosingRun::Company> list = programCompanies(1, companies);
                const std::vector<FloorCompany> floorList = floorCompanies(1, companies);
                bool programDone = true;
                const BenchTable::Medians medians = BenchTable::alternate(
                    [&] {
                        emptyFolder(programTarget);
                        ::sync();
                        return timedRun("program", [&] {
                            const MonthClosingSummary summary = programRun(module, programTarget, list);
                            for (const MonthClosingSummary::Company& line : summary.companies)
                                programDone = programDone && line.status == MonthClosingSummary::Status::Done;
                        });
                    },
                    [&] {
                        emptyFolder(floorTarget);
                        ::sync();
                        return timedRun(
                            "floor", [&] { floorClosing.run(floorTarget.toStdString(), floorList); });
                    });
                const QString measure
                    = QStringLiteral("month closing, %1 companies x %2 notes into folders and ZIPs")
                          .arg(companies)
                          .arg(BenchTable::rowsText(notes));
                qlonglong xmlFiles = 0;
                const bool same = programDone
                    && sameTargets(programTarget, floorTarget, expectedFiles(1, companies), xmlFiles);
                const BenchTable::Output output
                    = BenchTable::compared(measure, QStringLiteral("folders, files and ZIPs"), same);
                allOk = BenchTable::ratioRow(measure, medians, 1.5, companies == judged, output) && allOk;
            }
            mysql_close(floorSession);
            QDir(programTarget).removeRecursively();
            QDir(floorTarget).removeRecursively();
        }

        // The run's memory, in a process of its own: one company's month against one of ten times the notes.
        // A month's documents held in memory would add 90 MB. What may grow is what any program making the
        // archive with libzip keeps: libzip holds a source and a directory entry for every file until it
        // writes the archive at its close, some 600 bytes a file. That growth is measured on the plain loop
        // (same process, same libzip calls) and allowed; beyond it the run's peak may grow by a tenth.
        clearNotes();
        loadCompanies(fewCompany, 1, fewNotes);
        loadCompanies(mostCompany, 1, mostNotes);
        const QString peakTarget = folder.filePath(QStringLiteral("memoria"));
        const Peak few = peakOf(argv[0], "--closing-peak", peakTarget, fewCompany);
        const Peak most = peakOf(argv[0], "--closing-peak", peakTarget, mostCompany);
        const Peak floorFew = peakOf(argv[0], "--floor-peak", peakTarget, fewCompany);
        const Peak floorMost = peakOf(argv[0], "--floor-peak", peakTarget, mostCompany);
        QDir(peakTarget).removeRecursively();
        const qlonglong fewFiles = expectedFiles(fewCompany, 1), mostFiles = expectedFiles(mostCompany, 1);
        const QString versus = QStringLiteral("%1 notes against %2")
                                   .arg(BenchTable::rowsText(mostNotes), BenchTable::rowsText(fewNotes));

        const QString floorMeasure = QStringLiteral("peak memory of the plain closing (libzip), ") + versus;
        const bool floorCounted = floorFew.written == fewFiles && floorMost.written == mostFiles;
        allOk = BenchTable::ratioRow(floorMeasure, { floorMost.mib, floorFew.mib }, 1.1, false,
                    BenchTable::compared(floorMeasure, QStringLiteral("file counts"), floorCounted), "MiB")
            && allOk;

        const QString memoryMeasure = QStringLiteral("peak memory of the month closing, ") + versus;
        const bool counted = few.written == fewFiles && most.written == mostFiles;
        std::fprintf(stderr,
            "(%s: %lld and %lld XML files; peaks %.1f and %.1f MiB, the plain loop's %.1f and "
            "%.1f MiB)\n",
            qPrintable(memoryMeasure), few.written, most.written, few.mib, most.mib, floorFew.mib,
            floorMost.mib);
        const double libzipGrowth = std::max(0.0, floorMost.mib - floorFew.mib);
        const double ratio = few.mib > 0 ? (most.mib - libzipGrowth) / few.mib : 0;
        allOk = BenchTable::printRow(memoryMeasure, most.mib, few.mib, "MiB", ratio,
                    QStringLiteral("<= 1.1x + libzip %1 MiB").arg(libzipGrowth, 0, 'f', 1), true,
                    floorCounted && ratio <= 1.1,
                    BenchTable::compared(memoryMeasure, QStringLiteral("file counts"), counted))
            && allOk;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_closing: %s\n", failure.what());
        return 1;
    }
    return allOk ? 0 : 1;
}
