// The credential check against the real portal database: every outcome, the account row it reads and the
// statement it leaves on its data set.
#include "components/core/Failure.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "login/CredentialCheck.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {
// Seeds six accounts, runs CredentialCheck against them and compares the outcome, the account
// fields and the state left on the data set. One account is active, one is blocked, and the others
// probe the status and NULL handling. Every test gets reset tables with these rows and a new
// connection and data set, so none depends on an earlier one. The outcomes table drives most
// cases, and two further tests cover the new session for each check and the Failure raised by a
// query that cannot run.
const char* const accounts = R"SQL(
insert into quelbor.PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, ESCRITORIO, CPF, CNPJ, SITUACAO) values
 (1, 'MARIA', 'SEGREDO', 'Maria da Conceição', 'Escritório São José', '123.456.789-09', '11.222.333/0001-81', 'ATIVO'),
 (2, 'BLOQ', 'SEGREDO', 'João', 'Escritório', '1', '2', 'BLOQUEADO'),
 (3, 'MINUSC', 'SEGREDO', 'Ana', 'Escritório', '1', '2', 'Ativo'),
 (4, 'BRANCO', 'SEGREDO', 'Ana', 'Escritório', '1', '2', ' ATIVO'),
 (5, 'NULO', 'SEGREDO', 'Ana', 'Escritório', '1', '2', NULL),
 (6, 'VAZIO', 'SEGREDO', NULL, NULL, NULL, NULL, 'ATIVO');
)SQL";

using Outcome = CredentialCheck::Outcome;
}

// QTest keeps column values by metatype, so the enum is declared as one for the outcome column and
// its QFETCH. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(CredentialCheck::Outcome)

class TestCredentialCheck : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<DataSet> m_account;

private slots:
    void initTestCase() { QUELBOR_REQUIRE_DATABASE(); }

    void init()
    {
        // The reset comes before the insert because the rows carry the fixed ids 1 to 6, which
        // would otherwise meet those of the previous test.
        TestDatabase::resetPortal();
        TestDatabase::exec(QString::fromUtf8(accounts));
        m_connection = std::make_unique<Connection>();
        m_connection->setParams(TestDatabase::appParams());
        m_account = std::make_unique<DataSet>(*m_connection);
    }

    void cleanup()
    {
        m_account.reset();
        m_connection.reset();
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QStringList>("account"); // NOME_CONTADOR, CPF, CNPJ, SITUACAO, ESCRITORIO
        // Five null strings stand for an account that was not read. QString compares null and
        // empty as equal, so the expectation holds for either.
        const QStringList none { {}, {}, {}, {}, {} };
        // Accounts 3, 4 and 5 share every expected field except the status, so only that is passed
        // in.
        auto other = [](const QString& situacao) {
            return QStringList { QStringLiteral("Ana"), QStringLiteral("1"), QStringLiteral("2"), situacao,
                QStringLiteral("Escritório") };
        };
        QTest::newRow("active") << "MARIA"
                                << "SEGREDO" << true << Outcome::Active
                                << QStringList { QStringLiteral("Maria da Conceição"),
                                       QStringLiteral("123.456.789-09"), QStringLiteral("11.222.333/0001-81"),
                                       QStringLiteral("ATIVO"), QStringLiteral("Escritório São José") };
        // Name, office, CPF and CNPJ are NULL in this row, and only the status decides: the login
        // is still active.
        QTest::newRow("active, nulls read as empty")
            << "VAZIO"
            << "SEGREDO" << true << Outcome::Active
            << QStringList { {}, {}, {}, QStringLiteral("ATIVO"), {} };
        QTest::newRow("blocked") << "BLOQ"
                                 << "SEGREDO" << true << Outcome::Blocked
                                 << QStringList { QStringLiteral("João"), QStringLiteral("1"),
                                        QStringLiteral("2"), QStringLiteral("BLOQUEADO"),
                                        QStringLiteral("Escritório") };
        // The status is compared exactly, so Ativo is not ATIVO and the login counts as blocked.
        // The row was found all the same, so the account fields are expected to be filled, unlike
        // in the NotFound cases.
        QTest::newRow("Ativo in other case")
            << "MINUSC"
            << "SEGREDO" << true << Outcome::Blocked << other(QStringLiteral("Ativo"));
        QTest::newRow("ATIVO with a blank before")
            << "BRANCO"
            << "SEGREDO" << true << Outcome::Blocked << other(QStringLiteral(" ATIVO"));
        // A NULL status reads as an empty string and falls under Blocked, not under NotFound.
        QTest::newRow("status null") << "NULO"
                                     << "SEGREDO" << true << Outcome::Blocked << other(QString());
        QTest::newRow("not found") << "NINGUEM"
                                   << "SEGREDO" << true << Outcome::NotFound << none;
        QTest::newRow("wrong password") << "MARIA"
                                        << "ERRADA" << true << Outcome::NotFound << none;
        // Joined into the statement text, this login would close its literal and add a condition
        // that is true. Bound as a value it is just a login that no row has.
        QTest::newRow("quotes and SQL in login") << "' OR '1'='1"
                                                 << "X" << true << Outcome::NotFound << none;
        QTest::newRow("SQL in password") << "MARIA"
                                         << "' OR ''='" << true << Outcome::NotFound << none;
        // The login and password are right here, so the missing connection alone decides the
        // outcome.
        QTest::newRow("server unreachable") << "MARIA"
                                            << "SEGREDO" << false << Outcome::ConnectionFailed << none;
    }

    void outcomes()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, reachable);
        QFETCH(Outcome, outcome);
        QFETCH(QStringList, account);
        // The parameters are replaced before run, which opens the connection itself. The socket
        // path is cleared as well, so that no local socket setting stays beside the host and port.
        if (!reachable) {
            Settings unreachable = TestDatabase::appSettings();
            unreachable.hostName = QStringLiteral("127.0.0.1");
            unreachable.port = 9; // nothing listens there
            unreachable.socket.clear();
            m_connection->setParams(ConnectionParams::fromSettings(unreachable));
        }

        QElapsedTimer elapsed;
        elapsed.start();
        const CredentialCheck::Result result
            = CredentialCheck(*m_connection, *m_account).run(login, password);

        QCOMPARE(result.outcome, outcome);
        const CredentialCheck::Account& row = result.account;
        // The order of this list has to match the order in which outcomes_data fills the account
        // column.
        QCOMPARE(QStringList({ row.nomeContador, row.cpf, row.cnpj, row.situacao, row.escritorio }), account);
        // Without a connection no query was opened, so the checks below on its text, records and
        // parameters do not apply. The pause is not asserted on this path either.
        if (outcome == Outcome::ConnectionFailed) {
            QVERIFY2(!result.failureText.isEmpty(), "the client library's own text");
            QVERIFY(!m_connection->connected());
            QVERIFY(!m_account->active());
            return;
        }
        QVERIFY(result.failureText.isEmpty());
        // The timer also covers connecting and querying, so this is a lower bound: the check may
        // take longer than the pause but never less.
        QVERIFY(elapsed.elapsed() >= CredentialCheck::pauseBeforeQueryMs);
        // The account query stays open on its data set, with the values bound as typed.
        QVERIFY(m_account->active());
        QCOMPARE(m_account->commandText(), CredentialCheck::statement());
        // A blocked account is still one record: BLOQ gives 1, NINGUEM gives 0.
        QCOMPARE(m_account->recordCount(), outcome == Outcome::NotFound ? 0 : 1);
        QCOMPARE(m_account->paramByName(QStringLiteral("LOGIN")).value().toString(), login);
        QCOMPARE(m_account->paramByName(QStringLiteral("SENHA")).value().toString(), password);
    }

    // Each check starts on a session of its own, whatever the last one left behind.
    void checkReconnects()
    {
        m_connection->open();
        DataSet id(*m_connection);
        id.setCommandText(QStringLiteral("select connection_id() as ID"));
        id.open();
        // connection_id() is the server's number for the current session. The data set is closed
        // here and opened again after the check, so its second result comes from whatever session
        // the connection then holds, and a different number shows that run connected anew.
        const QString firstSession = id.field(0).asString();
        id.close();

        CredentialCheck(*m_connection, *m_account).run(QStringLiteral("MARIA"), QStringLiteral("SEGREDO"));

        id.open();
        QVERIFY(id.field(0).asString() != firstSession);
    }

    void failingQueryIsPassedOn()
    {
        // Only the table is taken away, so the connection still succeeds and the query is what
        // fails. A failed connection comes back as an outcome, a failed query as an exception.
        TestDatabase::exec(
            QStringLiteral("rename table quelbor.PORTAL_CONTADOR to quelbor.PORTAL_CONTADOR_FORA"));
        auto restore = qScopeGuard([] {
            TestDatabase::exec(
                QStringLiteral("rename table quelbor.PORTAL_CONTADOR_FORA to quelbor.PORTAL_CONTADOR"));
        });
        try {
            CredentialCheck(*m_connection, *m_account)
                .run(QStringLiteral("MARIA"), QStringLiteral("SEGREDO"));
            QFAIL("the check went on without its table");
        } catch (const Failure& failure) {
            // The message must name the table, which shows that the server's own error text
            // reaches the caller.
            QVERIFY2(
                failure.message().contains(QStringLiteral("PORTAL_CONTADOR")), qPrintable(failure.message()));
        }
        QVERIFY(!m_account->active());
    }
};

QTEST_MAIN(TestCredentialCheck)
#include "tst_credentialcheck.moc"
