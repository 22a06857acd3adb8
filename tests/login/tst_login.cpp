// The login window against the real portal database: every exit of the credential check, the state it leaves,
// and the access-log row of a successful login. What needs no server is tested in tst_loginform.
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Field.h"
#include "database/Tdm.h"
#include "login/LoginWindowChecks.h"
#include "login/TFrmLogin.h"
#include "login/Workstation.h"
#include "support/TestDatabase.h"
#include "support/WidgetByName.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// The five accounts after MARIA vary the status or the nulls, while all six share one password, so
// a refusal with SEGREDO comes from the status alone. Only the exact text ATIVO lets an account
// in. MARIA is linked to two companies, one of them without a phone, which the successful login
// counts and reads back.
const char* const accounts = R"SQL(
insert into quelbor.PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, ESCRITORIO, CPF, CNPJ, SITUACAO) values
 (1, 'MARIA', 'SEGREDO', 'Maria da Conceição', 'Escritório São José', '123.456.789-09', '11.222.333/0001-81', 'ATIVO'),
 (2, 'BLOQ', 'SEGREDO', 'João', 'Escritório', '1', '2', 'BLOQUEADO'),
 (3, 'MINUSC', 'SEGREDO', 'Ana', 'Escritório', '1', '2', 'Ativo'),
 (4, 'BRANCO', 'SEGREDO', 'Ana', 'Escritório', '1', '2', ' ATIVO'),
 (5, 'NULO', 'SEGREDO', 'Ana', 'Escritório', '1', '2', NULL),
 (6, 'VAZIO', 'SEGREDO', NULL, NULL, NULL, NULL, 'ATIVO');
insert into quelbor.CADASTRO (CNPJ_CPF, NOME_CLIENTE, FONE) values
 ('11.111.111/0001-91', 'Padaria São José', '(11) 3456-7890'),
 ('22.222.222/0001-91', 'Açougue Araújo', NULL);
insert into quelbor.VINCULO (id_contador, CNP_EMPRESA) values
 (1, '11.111.111/0001-91'), (1, '22.222.222/0001-91'), (6, '22.222.222/0001-91');
)SQL";

// Texts as the accountant must read them, written out here rather than taken from the window's own table.
const QString invalidoText = QStringLiteral("Usuário e/ou Senha Inválido!");
// Compared whole, so the carriage returns and the spaced letters count as well.
const QString bloqueadoText = QStringLiteral(
    "A T E N Ç Ã O!\r\rUsuário Temporariamente \"BLOQUEADO\".\r\rContate a Quelbor - Fone (00) 0000-0000");
// Only the start of the message: the database's own error text follows the last line break.
const QString geralText
    = QStringLiteral("Não foi possível Executar a Operação.\r\rContate a Quelbor - Fone (00) 0000-0000\r\r"
                     "Descrição o Erro: \r");
}

// Each test starts from a freshly filled portal and a new window, while the data module dm lives
// through the whole run and has its login state cleared in between. Message boxes go to a handler
// that records them, so a click runs the check to its end and the test then looks at m_boxes, the
// window, dm and the tables.
class TestLogin : public QObject
{
    Q_OBJECT

private:
    // The boxes since init() or since the test last cleared the list, oldest first.
    QList<MessageBox::Shown> m_boxes;
    // Called by the handler while the window's code is still inside its message call; empty when a
    // test has nothing to look at then.
    std::function<void()> m_whileBoxOpen;
    std::unique_ptr<TFrmLogin> m_window;

    // The window must be active before a test goes on, because QApplication::focusWidget() gives
    // no widget while the application has no active window.
    void showWindow()
    {
        m_window = std::make_unique<TFrmLogin>();
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void typeCredentials(const QString& login, const QString& password)
    {
        LoginWindowChecks::typeCredentials(*m_window, login, password);
    }

    void verifyReadyAndEmpty() { LoginWindowChecks::verifyReadyAndEmpty(*m_window); }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        Settings::setCurrent(TestDatabase::appSettings());
        dm = new Tdm(this);
        // The box is recorded before the callback runs, so the callback can already find it in
        // m_boxes.
        MessageBox::setHandler([this](const MessageBox::Shown& box) {
            m_boxes << box;
            if (m_whileBoxOpen)
                m_whileBoxOpen();
        });
    }

    // Runs before every test and every data row. The window comes last, so it is built on the
    // refilled tables and the cleared login state.
    void init()
    {
        TestDatabase::resetPortal();
        TestDatabase::exec(QString::fromUtf8(accounts));
        dm->ConectaSite->setParams(ConnectionParams::fromSettings(TestDatabase::appSettings()));
        // Closed so that no connection from the test before is carried into this one.
        dm->ConectaSite->close();
        dm->Logado = false;
        dm->UsuarioLogado.clear();
        dm->CabecalhoContador.clear();
        m_boxes.clear();
        // The refused-attempt test leaves a callback here that refers to its local variables,
        // which are gone once it returns; it must not outlive that test.
        m_whileBoxOpen = nullptr;
        showWindow();
    }

    // Qt calls this after a failed test too, so the old window is gone before init() builds the
    // next.
    void cleanup() { m_window.reset(); }

    void refusedAttemptsResetTheWindow_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // Tells the two refusals apart: with wrong credentials the panel is already hidden when
        // the box opens, with a blocked account it is still showing behind the box.
        QTest::addColumn<bool>("waitPanelDuringMessage");
        const int error = int(MessageBox::Kind::Error);
        const int warning = int(MessageBox::Kind::Warning);
        QTest::newRow("wrong password") << "MARIA"
                                        << "ERRADA" << error << invalidoText << false;
        QTest::newRow("unknown login") << "NINGUEM"
                                       << "SEGREDO" << error << invalidoText << false;
        QTest::newRow("quotes and SQL in login") << "' OR '1'='1"
                                                 << "X" << error << invalidoText << false;
        // Pasted into the SQL text, this password would turn the condition into SENHA = '' OR
        // ''='', which is true for any row. It has to be refused like any other wrong password.
        QTest::newRow("SQL in password") << "MARIA"
                                         << "' OR ''='" << error << invalidoText << false;
        QTest::newRow("blocked") << "BLOQ"
                                 << "SEGREDO" << warning << bloqueadoText << true;
        // The stored status is "Ativo". A comparison that ignores case would let this account in,
        // so the row holds the check to the exact spelling; the next row does the same for a
        // leading blank.
        QTest::newRow("active in other case") << "MINUSC"
                                              << "SEGREDO" << warning << bloqueadoText << true;
        QTest::newRow("active with a blank") << "BRANCO"
                                             << "SEGREDO" << warning << bloqueadoText << true;
        // A null status counts as blocked, not as an error: the same warning is expected.
        QTest::newRow("status null") << "NULO"
                                     << "SEGREDO" << warning << bloqueadoText << true;
    }

    void refusedAttemptsResetTheWindow()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(bool, waitPanelDuringMessage);

        bool panelShownDuringMessage = false;
        // Looks at the panel while the box is open; after the click it would be too late, since
        // the panel is hidden by then in every case.
        m_whileBoxOpen
            = [&] { panelShownDuringMessage = widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible(); };
        typeCredentials(login, password);
        // click() returns only when the check has finished, so the results can be read at once.
        widgetByName<QPushButton>(m_window.get(), "btnSpbLogin")->click();

        // The size comes first: a mismatch ends the test here, before m_boxes[0] is read from an
        // empty list.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(int(m_boxes[0].kind), kind);
        QCOMPARE(m_boxes[0].text, message);
        QCOMPARE(panelShownDuringMessage, waitPanelDuringMessage);
        verifyReadyAndEmpty();
        // A refused attempt leaves no access-log row, whatever the reason.
        QCOMPARE(TestDatabase::count(QStringLiteral("LOG_CONTADOR")), 0);
    }

    void successfulLoginFillsTheStateLogsAndLoadsCompanies()
    {
        // A refused attempt first: the successful one decides what stays.
        typeCredentials(QStringLiteral("BLOQ"), QStringLiteral("SEGREDO"));
        widgetByName<QPushButton>(m_window.get(), "btnSpbLogin")->click();
        // Drops the blocked warning, so that the list shows only what the second attempt brings
        // up.
        m_boxes.clear();

        typeCredentials(QStringLiteral("MARIA"), QStringLiteral("SEGREDO"));
        widgetByName<QPushButton>(m_window.get(), "btnSpbLogin")->click();

        // The text is picked with a condition because the message may be evaluated even when the
        // check passes, and then there is no first box.
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QVERIFY(dm->Logado);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(dm->UsuarioLogado, QStringLiteral("MARIA"));
        QCOMPARE(dm->CabecalhoContador,
            QStringLiteral("Escritório: Escritório São José - Funcionário: Maria da Conceição"));

        QVERIFY(dm->qryEmpresa->active());
        // The two VINCULO rows of account 1; the link of account 6 must not be counted.
        QCOMPARE(dm->qryEmpresa->recordCount(), 2);
        QStringList companies;
        for (dm->qryEmpresa->first(); !dm->qryEmpresa->eof(); dm->qryEmpresa->next())
            companies << dm->qryEmpresaNOME_CLIENTE->asString() + QLatin1Char('|')
                    + dm->qryEmpresaFONE->asString();
        // Sorted because the test expects no particular order from the query. The company whose
        // FONE is null ends in a bare "|", as its phone reads as empty text.
        companies.sort();
        QCOMPARE(companies,
            QStringList(
                { QStringLiteral("Açougue Araújo|"), QStringLiteral("Padaria São José|(11) 3456-7890") }));

        // Exactly one row, so the queries below, which have no where clause, can only read this
        // login's row.
        QCOMPARE(TestDatabase::count(QStringLiteral("LOG_CONTADOR")), 1);
        // concat_ws leaves out null values together with their separator, so a column that stayed
        // null would shorten the text and fail the comparison. The external address and the time
        // are not known beforehand and are checked apart.
        const QVariant row = TestDatabase::scalar(QStringLiteral(
            "select concat_ws('|', USUARIO, ESCRITORIO, IP, MAQUINA, CPF, CNPJ) from quelbor.LOG_CONTADOR"));
        QCOMPARE(row.toString(),
            QStringList({ QStringLiteral("MARIA"), QStringLiteral("Escritório São José"),
                            Workstation::IpLocal(), Workstation::NomeMaquina(),
                            QStringLiteral("123.456.789-09"), QStringLiteral("11.222.333/0001-81") })
                .join(QLatin1Char('|')));
        // The tests' echo service is a closed port: the column holds the HTTP client's failure text.
        const QString external
            = TestDatabase::scalar(QStringLiteral("select IP_EXTERNO from quelbor.LOG_CONTADOR")).toString();
        QVERIFY(!external.isEmpty());
        // A letter tells a failure text from a dotted numeric address.
        QVERIFY(external.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))));
        QVERIFY(TestDatabase::scalar(QStringLiteral("select DATA_HORA is not null from quelbor.LOG_CONTADOR"))
                    .toBool());
    }

    // Null office and name leave their places empty: "Escritório: " is followed directly by " -
    // Funcionário: ", hence the two blanks in the expected text.
    void accountWithNullsBuildsAHeaderWithEmptyPlaces()
    {
        typeCredentials(QStringLiteral("VAZIO"), QStringLiteral("SEGREDO"));
        widgetByName<QPushButton>(m_window.get(), "btnSpbLogin")->click();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(dm->Logado);
        QCOMPARE(dm->CabecalhoContador, QStringLiteral("Escritório:  - Funcionário: "));
    }

    // With the table renamed the insert must fail, yet the login is expected to succeed without a
    // box.
    void refusedAccessLogRowIsNotShownAndTheLoginGoesOn()
    {
        TestDatabase::exec(QStringLiteral("rename table quelbor.LOG_CONTADOR to quelbor.LOG_CONTADOR_FORA"));
        // Puts the name back however the test ends, also when a failed check returns early; the
        // following tests need the table.
        auto restore = qScopeGuard([] {
            TestDatabase::exec(
                QStringLiteral("rename table quelbor.LOG_CONTADOR_FORA to quelbor.LOG_CONTADOR"));
        });
        typeCredentials(QStringLiteral("MARIA"), QStringLiteral("SEGREDO"));
        widgetByName<QPushButton>(m_window.get(), "btnSpbLogin")->click();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(dm->Logado);
        QVERIFY(!m_window->isVisible());
    }

    // Here the account query itself fails, so the attempt ends in the general error box and the
    // window is ready again.
    void failingAccountQueryTakesTheGeneralExit()
    {
        TestDatabase::exec(
            QStringLiteral("rename table quelbor.PORTAL_CONTADOR to quelbor.PORTAL_CONTADOR_FORA"));
        auto restore = qScopeGuard([] {
            TestDatabase::exec(
                QStringLiteral("rename table quelbor.PORTAL_CONTADOR_FORA to quelbor.PORTAL_CONTADOR"));
        });
        typeCredentials(QStringLiteral("MARIA"), QStringLiteral("SEGREDO"));
        widgetByName<QPushButton>(m_window.get(), "btnSpbLogin")->click();

        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QVERIFY(m_boxes[0].text.startsWith(geralText));
        // The server's error names the missing table, which shows that its text reached the user's
        // message.
        QVERIFY2(m_boxes[0].text.contains(QStringLiteral("PORTAL_CONTADOR")), qPrintable(m_boxes[0].text));
        verifyReadyAndEmpty();
    }

    // Enter in the password edit runs the check with the same messages as a click.
    void enterInThePasswordRunsTheCheck()
    {
        // Real key events instead of setText(), since Enter is what is tested. The text is in
        // lower case although the account is stored as MARIA; the second round below gets in that
        // way.
        QTest::keyClicks(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin"), QStringLiteral("maria"));
        QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin"), Qt::Key_Return);
        // Enter in the login edit only moves the focus on; the empty box list below shows that no
        // check ran.
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha"));
        QTest::keyClicks(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha"), QStringLiteral("errada"));
        QVERIFY(m_boxes.isEmpty());

        QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha"), Qt::Key_Return);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QCOMPARE(m_boxes[0].text, invalidoText);
        verifyReadyAndEmpty();

        // The second round types into edits just verified as empty, so nothing of the first
        // attempt is mixed in.
        m_boxes.clear();
        QTest::keyClicks(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin"), QStringLiteral("maria"));
        QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin"), Qt::Key_Return);
        QTest::keyClicks(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha"), QStringLiteral("segredo"));
        QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha"), Qt::Key_Return);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(dm->Logado);
        QVERIFY(!m_window->isVisible());
        // The window is hidden but still owned by m_window, so its dialog result can be read.
        QCOMPARE(m_window->result(), int(QDialog::Accepted));
    }
};

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
