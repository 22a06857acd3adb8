// Login: from the click on "Entrar" until the main window is shown (and until it is painted), with the local
// server and the echo service unreachable, against its floor: the C library connecting and running the same
// two queries and the access-log insert in its transaction, prepared with their values bound as the program
// sends them, and the same identification of the workstation with plain system calls (host name, resolver,
// network interfaces when the resolver gives no routable address, and the HTTP request to the same echo
// address). The login waits a fixed 300 ms between preparing its account query and running it, on purpose;
// the floor waits the same pause at the same point, so the whole logins are compared. The program builds its
// main window during that pause: that work is a row of its own, set against the pause it must fit in. Both
// must leave the same access-log rows, but for the text of the echo service's failure, which is each one's
// own (the program's message, the system's error). Needs the private server (scripts/bench starts it and
// points the echo service at a closed port).

#include "BenchTable.h"
#include "FirstPaint.h"
#include "components/core/Failure.h"
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Tdm.h"
#include "login/AccessLog.h"
#include "login/CredentialCheck.h"
#include "login/TFrmLogin.h"
#include "presentation/Presentation.h"
#include "support/TestDatabase.h"
#include "workspace/PreparedMainWindow.h"
#include "workspace/TfrmPrincipal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ifaddrs.h>
#include <mysql.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
const char* const accounts = R"SQL(
insert into quelbor.PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, ESCRITORIO, CPF, CNPJ, SITUACAO) values
 (1, 'MARIA', 'SEGREDO', 'Maria da Conceição', 'Escritório São José', '123.456.789-09', '11.222.333/0001-81', 'ATIVO');
insert into quelbor.CADASTRO (CNPJ_CPF, NOME_CLIENTE, FONE) values
 ('11.111.111/0001-91', 'Padaria São José', '(11) 3456-7890'),
 ('22.222.222/0001-91', 'Açougue Araújo', NULL);
insert into quelbor.VINCULO (id_contador, CNP_EMPRESA) values (1, '11.111.111/0001-91'), (1, '22.222.222/0001-91');
)SQL";

void query(MYSQL* handle, const QString& sql, bool rows)
{
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(handle, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        throw Failure(QString::fromUtf8(mysql_error(handle)));
    if (!rows)
        return;
    MYSQL_RES* result = mysql_store_result(handle);
    while (mysql_fetch_row(result)) { }
    mysql_free_result(result);
}

bool routableIpv4(const sockaddr* address)
{
    if (!address || address->sa_family != AF_INET)
        return false;
    const uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
    return (ip >> 24) != 127 && (ip >> 16) != 0xA9FE;
}

std::string ipText(const sockaddr* address)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    return text;
}

struct PlainWorkstation
{
    std::string name;
    std::string localIp = "127.0.0.1";
    std::string publicIp;
};

// What the login learns of the workstation, with the system's calls: the host name (short), its address
// from the resolver, the interfaces' when the resolver has none others can reach, and the echo service's
// answer to a GET (here a closed port: the refusal is the answer).
PlainWorkstation identify(const std::string& echoHost, uint16_t echoPort)
{
    PlainWorkstation found;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        found.name = std::string(host).substr(0, std::string(host).find('.')).substr(0, 15);
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    bool routable = false;
    if (getaddrinfo(host, nullptr, &hints, &list) == 0) {
        for (const addrinfo* entry = list; entry && !routable; entry = entry->ai_next) {
            if ((routable = routableIpv4(entry->ai_addr)))
                found.localIp = ipText(entry->ai_addr);
        }
        freeaddrinfo(list);
    }
    if (!routable) {
        ifaddrs* interfaces = nullptr;
        if (getifaddrs(&interfaces) == 0) {
            for (const ifaddrs* entry = interfaces; entry && !routable; entry = entry->ifa_next) {
                const bool up = (entry->ifa_flags & (IFF_UP | IFF_RUNNING)) == (IFF_UP | IFF_RUNNING)
                    && !(entry->ifa_flags & IFF_LOOPBACK);
                if (up && (routable = routableIpv4(entry->ifa_addr)))
                    found.localIp = ipText(entry->ifa_addr);
            }
            freeifaddrs(interfaces);
        }
    }
    const int echo = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(echoPort);
    inet_pton(AF_INET, echoHost.c_str(), &to.sin_addr);
    if (::connect(echo, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        const std::string request = "GET / HTTP/1.1\r\nHost: " + echoHost + "\r\nConnection: close\r\n\r\n";
        if (::send(echo, request.data(), request.size(), MSG_NOSIGNAL) > 0) {
            char answer[512];
            const ssize_t got = ::recv(echo, answer, sizeof answer, 0);
            for (ssize_t i = 0; i < got; ++i) {
                if ((answer[i] >= '0' && answer[i] <= '9') || answer[i] == '.')
                    found.publicIp += answer[i];
            }
        }
    } else {
        found.publicIp = std::strerror(errno);
    }
    ::close(echo);
    return found;
}

// A statement as the program sends it: prepared on the server, its values bound (the placeholders named in
// `names`, in order, become '?'), run, and its rows fetched. `beforeRun` is called between the preparing and
// the running.
void prepared(MYSQL* handle, QString sql, const std::vector<std::pair<QString, std::string>>& values,
    const std::function<void()>& beforeRun = {})
{
    for (const auto& [name, value] : values)
        sql.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(name)), QStringLiteral("?"));
    const QByteArray text = sql.toUtf8();
    MYSQL_STMT* statement = mysql_stmt_init(handle);
    std::vector<MYSQL_BIND> binds(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        binds[i] = MYSQL_BIND {};
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = const_cast<char*>(values[i].second.data());
        binds[i].buffer_length = static_cast<unsigned long>(values[i].second.size());
    }
    bool ran = mysql_stmt_prepare(statement, text.constData(), static_cast<unsigned long>(text.size())) == 0;
    if (ran && beforeRun)
        beforeRun();
    ran = ran && (binds.empty() || mysql_stmt_bind_param(statement, binds.data()) == 0)
        && mysql_stmt_execute(statement) == 0;
    if (ran && mysql_stmt_field_count(statement) > 0) {
        const unsigned columns = mysql_stmt_field_count(statement);
        std::vector<MYSQL_BIND> cells(columns);
        std::vector<std::array<char, 256>> buffers(columns);
        std::vector<unsigned long> lengths(columns);
        for (unsigned c = 0; c < columns; ++c) {
            cells[c] = MYSQL_BIND {};
            cells[c].buffer_type = MYSQL_TYPE_STRING;
            cells[c].buffer = buffers[c].data();
            cells[c].buffer_length = 256;
            cells[c].length = &lengths[c];
        }
        mysql_stmt_bind_result(statement, cells.data());
        mysql_stmt_store_result(statement);
        while (mysql_stmt_fetch(statement) == 0) { }
    }
    const QString error = QString::fromUtf8(mysql_stmt_error(statement));
    mysql_stmt_close(statement);
    if (!ran)
        throw Failure(error);
}

// The floor: what the login asks of the server and of the system, with its pause.
double plainLoginMs()
{
    const ConnectionParams p = TestDatabase::appParams();
    MYSQL* handle = mysql_init(nullptr);
    const double ms = BenchTable::elapsedMs([&] {
        mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        const QByteArray host = p.host.toUtf8(), user = p.user.toUtf8(), password = p.password.toUtf8();
        if (!mysql_real_connect(handle, host.constData(), user.constData(), password.constData(), "quelbor",
                static_cast<unsigned>(p.port), nullptr, 0))
            throw Failure(QString::fromUtf8(mysql_error(handle)));
        // The login's pause: from just before the account query is prepared until it runs.
        QElapsedTimer pause;
        pause.start();
        prepared(handle, CredentialCheck::statement(),
            { { QStringLiteral("LOGIN"), "MARIA" }, { QStringLiteral("SENHA"), "SEGREDO" } }, [&] {
                const qint64 left = CredentialCheck::pauseBeforeQueryMs * 1000000LL - pause.nsecsElapsed();
                if (left > 0)
                    std::this_thread::sleep_for(std::chrono::nanoseconds(left));
            });
        query(handle, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"), false);
        query(handle, QStringLiteral("START TRANSACTION"), false);
        const PlainWorkstation workstation = identify("127.0.0.1", 9);
        prepared(handle, AccessLog::statement(),
            { { QStringLiteral("USUARIO"), "MARIA" }, { QStringLiteral("ESCRITORIO"), "Escritório São José" },
                { QStringLiteral("IP"), workstation.localIp },
                { QStringLiteral("MAQUINA"), workstation.name },
                { QStringLiteral("IP_EXTERNO"), workstation.publicIp },
                { QStringLiteral("CPF"), "123.456.789-09" },
                { QStringLiteral("CNPJ"), "11.222.333/0001-81" } });
        query(handle, QStringLiteral("COMMIT"), false);
        prepared(handle, Tdm::linkedCompaniesStatement(), { { QStringLiteral("LOGIN"), "MARIA" } });
    });
    mysql_close(handle);
    return ms;
}

// The program: the login window as start-up shows it, the click, then the main window as start-up makes it,
// until it is shown; the time until it is first painted goes to paintedMs.
double programLoginMs(QApplication& app, std::vector<double>* paintedMs = nullptr)
{
    dm->Logado = false;
    dm->ConectaSite->close();
    PreparedMainWindow prepared;
    auto login = std::make_unique<TFrmLogin>();
    prepared.prepareDuring(*login);
    login->show();
    login->findChild<QLineEdit*>(QStringLiteral("cxtxtdtLogin"))->setText(QStringLiteral("MARIA"));
    login->findChild<QLineEdit*>(QStringLiteral("cxtxtdtSenha"))->setText(QStringLiteral("SEGREDO"));
    app.processEvents();

    std::unique_ptr<TfrmPrincipal> window;
    QEventLoop shown;
    FirstPaint painted([&](QWidget* first) {
        if (first == window.get())
            shown.quit();
    });
    QElapsedTimer clock;
    clock.start();
    login->findChild<QPushButton*>(QStringLiteral("btnSpbLogin"))->click();
    if (!dm->Logado)
        throw Failure(QStringLiteral("the login was refused"));
    login.reset();
    window = prepared.take();
    window->installEventFilter(&painted);
    window->show();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    QTimer::singleShot(30000, &shown, [&] { shown.exit(1); });
    if (shown.exec() != 0)
        throw Failure(QStringLiteral("the main window was never painted"));
    if (paintedMs)
        paintedMs->push_back(double(clock.nsecsElapsed()) / 1e6);
    window->removeEventFilter(&painted);
    window.reset();
    frmPrincipal = nullptr;
    app.processEvents();
    return ms;
}

// Every login of both, the first ones included, left its row, and the rows are the same but for the echo
// service's failure text: one text for the program's rows, another (or the same) for the floor's.
bool sameAccessLogRows(int loginsOfEach)
{
    const QString others = QStringLiteral("concat_ws('|', USUARIO, ESCRITORIO, IP, MAQUINA, CPF, CNPJ)");
    const int rows = TestDatabase::count(QStringLiteral("LOG_CONTADOR"));
    const int distinctOthers = TestDatabase::scalar(
        QStringLiteral("select count(distinct %1) from quelbor.LOG_CONTADOR").arg(others))
                                   .toInt();
    const QString floorText = QString::fromUtf8(std::strerror(ECONNREFUSED));
    const int floorRows
        = TestDatabase::scalar(QStringLiteral("select count(*) from quelbor.LOG_CONTADOR where "
                                              "IP_EXTERNO = %1")
                                   .arg(TestDatabase::hexLiteral(floorText.toUtf8())))
              .toInt();
    const int programTexts
        = TestDatabase::scalar(QStringLiteral("select count(distinct IP_EXTERNO) from "
                                              "quelbor.LOG_CONTADOR where IP_EXTERNO <> %1")
                                   .arg(TestDatabase::hexLiteral(floorText.toUtf8())))
              .toInt();
    std::fprintf(stderr, "(login: %d access-log rows, %d of the floor; %s)\n", rows, floorRows,
        qPrintable(
            TestDatabase::scalar(QStringLiteral("select group_concat(distinct concat_ws(' | ', USUARIO, "
                                                "ESCRITORIO, IP, MAQUINA, IP_EXTERNO, CPF, CNPJ) "
                                                "separator ' // ') from quelbor.LOG_CONTADOR"))
                .toString()));
    const bool programRowsAlike = programTexts == 1 || (programTexts == 0 && floorRows == rows);
    return rows == 2 * loginsOfEach && distinctOthers == 1 && programRowsAlike
        && (floorRows == loginsOfEach || floorRows == rows);
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::fprintf(stderr, "bench_login: needs the private server; run scripts/bench\n");
        return 1;
    }
    try {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Presentation::setUp();
        Settings::setCurrent(TestDatabase::appSettings());
        dm = new Tdm(&app);
        MessageBox::setHandler([](const MessageBox::Shown& box) {
            std::fprintf(stderr, "bench_login: unexpected message: %s\n", qPrintable(box.text));
        });
        TestDatabase::resetPortal();
        TestDatabase::exec(QString::fromUtf8(accounts));
        // A first login of each, so that neither pays for first-time loading.
        programLoginMs(app);
        plainLoginMs();
        std::vector<double> painted;
        const BenchTable::Medians medians = BenchTable::alternate(
            [&] { return programLoginMs(app, &painted); }, [] { return plainLoginMs(); });
        const QString measure = QStringLiteral("login: Entrar until the main window is shown");
        const BenchTable::Output output = BenchTable::compared(
            measure, QStringLiteral("access-log rows"), sameAccessLogRows(BenchTable::runs() + 1));
        bool ok = BenchTable::ratioRow(measure, medians, 1.05, true, output);
        const double paintedMedian = BenchTable::median(painted);
        ok = BenchTable::ratioRow(QStringLiteral("login: Entrar until the main window is painted"),
                 { paintedMedian, medians.floor }, 1.1, true, output)
            && ok;

        // The main window built as the pause builds it, each run from nothing (the first run's one-time
        // costs were paid by the logins above). It is hidden by the pause only while it is well within it.
        std::vector<double> builds;
        for (int run = 0; run < BenchTable::runs(); ++run) {
            PreparedMainWindow during;
            builds.push_back(BenchTable::elapsedMs([&] { during.build(); }));
            during.take().reset();
            frmPrincipal = nullptr;
            app.processEvents();
        }
        const double pause = CredentialCheck::pauseBeforeQueryMs;
        const double built = BenchTable::median(builds);
        ok = BenchTable::printRow(QStringLiteral("login: main window built during the 300 ms pause"), built,
                 pause, "ms", built / pause, QStringLiteral("<= 0.5 of the pause"), true,
                 built / pause <= 0.5, BenchTable::Output::Same)
            && ok;
        return ok ? 0 : 1;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_login: %s\n", failure.what());
        return 1;
    }
}
