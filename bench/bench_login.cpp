// Login: from the click on "Entrar" until the main window is shown (and, not judged, until it is painted),
// with the local server and the echo service unreachable, against its floor: the C library connecting and
// running the same two queries and the access-log insert in its transaction. The login waits a fixed 300 ms
// before its query on purpose; the goal allows for that pause on top of 1.5 times the floor. Needs the
// private server (scripts/bench starts it and points the echo service at a closed port).

#include "BenchTable.h"
#include "FirstPaint.h"
#include "components/core/Failure.h"
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Tdm.h"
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
#include <QTimer>

#include <mysql.h>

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

// The floor: what the login asks of the server, with literals instead of parameters.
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
        QString check = CredentialCheck::statement();
        check.replace(QStringLiteral(":LOGIN"), QStringLiteral("'MARIA'"));
        check.replace(QStringLiteral(":SENHA"), QStringLiteral("'SEGREDO'"));
        query(handle, check, true);
        query(handle, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"), false);
        query(handle, QStringLiteral("START TRANSACTION"), false);
        query(handle,
            QStringLiteral(
                "insert into quelbor.LOG_CONTADOR (USUARIO, ESCRITORIO, IP, MAQUINA, IP_EXTERNO, CPF, "
                "CNPJ) values ('MARIA', 'Escritório São José', '127.0.0.1', 'bench', '', "
                "'123.456.789-09', '11.222.333/0001-81')"),
            false);
        query(handle, QStringLiteral("COMMIT"), false);
        QString companies = Tdm::linkedCompaniesStatement();
        companies.replace(QStringLiteral(":LOGIN"), QStringLiteral("'MARIA'"));
        query(handle, companies, true);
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
    login->cxtxtdtLogin->setText(QStringLiteral("MARIA"));
    login->cxtxtdtSenha->setText(QStringLiteral("SEGREDO"));
    app.processEvents();

    std::unique_ptr<TfrmPrincipal> window;
    QEventLoop shown;
    FirstPaint painted([&](QWidget* first) {
        if (first == window.get())
            shown.quit();
    });
    QElapsedTimer clock;
    clock.start();
    login->btnSpbLogin->click();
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
        const double pause = CredentialCheck::pauseBeforeQueryMs;
        const double ratio = medians.floor > 0 ? (medians.program - pause) / medians.floor : 0;
        const bool ok = ratio <= 1.5;
        BenchTable::printRow(QStringLiteral("login: Entrar until the main window is shown"), medians.program,
            medians.floor, "ms", ratio, QStringLiteral("300 ms + <= 1.5x"), ok ? "ok" : "MISS");
        // Painting the window's hundred controls the first time is the toolkit's work, shown for growth.
        const double paintedMedian = BenchTable::median(painted);
        BenchTable::printRow(QStringLiteral("login: Entrar until the main window is painted"), paintedMedian,
            medians.floor, "ms", medians.floor > 0 ? (paintedMedian - pause) / medians.floor : 0,
            QStringLiteral("300 ms + <= 1.5x"), "-");
        return ok ? 0 : 1;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_login: %s\n", failure.what());
        return 1;
    }
}
