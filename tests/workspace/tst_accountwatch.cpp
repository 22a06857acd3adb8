#include "database/Connection.h"
#include "database/DataSet.h"
#include "support/ServerRelay.h"
#include "support/TestDatabase.h"
#include "workspace/AccountWatch.h"
#include "workspace/CompanyRegister.h"

#include <QTest>

// QTest::addColumn and QFETCH carry values by meta-type, so the verdict type has to be declared
// before the class uses it in a data table.
Q_DECLARE_METATYPE(AccountWatch::Verdict)

class TestAccountWatch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<DataSet> m_account;

private slots:
    void initTestCase() { QUELBOR_REQUIRE_DATABASE(); }

    void init()
    {
        TestDatabase::resetPortal();
        TestDatabase::exec(QStringLiteral(
            "insert into PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, SITUACAO) values"
            " (1, 'MARIA', 'S', 'Maria da Conceição', 'ATIVO'),"
            " (2, 'JOSE', 'S', 'José Bloqueado', 'BLOQUEADO')"));
        m_connection = std::make_unique<Connection>();
        m_connection->setParams(TestDatabase::appParams());
        m_account = std::make_unique<DataSet>(*m_connection);
    }

    void cleanup()
    {
        // The data set was built on a reference to the connection, so it has to go first.
        m_account.reset();
        m_connection.reset();
    }

    void verdict_data()
    {
        QTest::addColumn<QString>("change"); // run as the administrator before the check
        QTest::addColumn<QString>("login");
        QTest::addColumn<AccountWatch::Verdict>("verdict");
        using V = AccountWatch::Verdict;
        QTest::newRow("active") << QString() << QStringLiteral("MARIA") << V::Active;
        QTest::newRow("blocked") << QString() << QStringLiteral("JOSE") << V::Blocked;
        // Only the exact text 'ATIVO' counts as active: 'Ativo' differs in case alone and still
        // gives Blocked.
        QTest::newRow("active in other case")
            << QStringLiteral("update PORTAL_CONTADOR set SITUACAO = 'Ativo' where id_codigo = 1")
            << QStringLiteral("MARIA") << V::Blocked;
        QTest::newRow("active with a trailing blank")
            << QStringLiteral("update PORTAL_CONTADOR set SITUACAO = 'ATIVO ' where id_codigo = 1")
            << QStringLiteral("MARIA") << V::Blocked;
        // A null status blocks the account; Lost is kept for a row that cannot be read at all.
        QTest::newRow("status null") << QStringLiteral(
            "update PORTAL_CONTADOR set SITUACAO = NULL where id_codigo = 1")
                                     << QStringLiteral("MARIA") << V::Blocked;
        QTest::newRow("account deleted") << QStringLiteral("delete from PORTAL_CONTADOR where id_codigo = 1")
                                         << QStringLiteral("MARIA") << V::Lost;
        QTest::newRow("no login") << QString() << QString() << V::Lost;
        QTest::newRow("account table gone")
            << QStringLiteral("rename table PORTAL_CONTADOR to PORTAL_CONTADOR_FORA")
            << QStringLiteral("MARIA") << V::Lost;
    }

    void verdict()
    {
        QFETCH(QString, change);
        QFETCH(QString, login);
        QFETCH(AccountWatch::Verdict, verdict);

        if (!change.isEmpty())
            TestDatabase::exec(change);
        // QCOMPARE leaves the function when it fails, so the table's name is put back by a guard.
        // The rename happens only if the moved table exists, which is the case for one data row.
        auto restore = qScopeGuard([] {
            if (TestDatabase::scalar(QStringLiteral("select count(*) from information_schema.tables where "
                                                    "table_schema = 'quelbor' and table_name = "
                                                    "'PORTAL_CONTADOR_FORA'"))
                    .toInt()
                > 0)
                TestDatabase::exec(QStringLiteral("rename table PORTAL_CONTADOR_FORA to PORTAL_CONTADOR"));
        });
        // The data set carries another statement from its last use, as the general-purpose query does.
        m_account->setCommandText(QStringLiteral("select CNPJ_CPF from CADASTRO where CNPJ_CPF = :LOGIN"));

        QCOMPARE(AccountWatch(*m_account).check(login), verdict);
        // The check must have replaced the foreign statement set above with its own.
        QCOMPARE(m_account->commandText(), AccountWatch::statement());
    }

    // A server that cannot be reached gives the same verdict as a missing account, and nothing escapes.
    void unreachableServer()
    {
        ConnectionParams params = TestDatabase::appParams();
        params.socket = QStringLiteral("/nonexistent/quelbor/mysql.sock");
        // This replaces the parameters from init() before the test reads anything through the
        // connection.
        m_connection->setParams(params);

        QCOMPARE(AccountWatch(*m_account).check(QStringLiteral("MARIA")), AccountWatch::Verdict::Lost);
        QVERIFY(!m_account->active());
    }

    // A thousand offices watch their accounts every 30 seconds: once its statement is prepared, a check is
    // one round trip to the server, whatever else the shared data set ran in between, and the kept statement
    // still reads the account as it is now.
    void aCheckIsOneRoundTrip()
    {
        ServerRelay relay;
        QVERIFY(relay.start(TestDatabase::appParams().port));
        ConnectionParams throughRelay = TestDatabase::appParams();
        throughRelay.port = relay.port();
        m_connection->setParams(throughRelay);
        AccountWatch watch(*m_account);
        const auto roundTripsOf = [&](AccountWatch::Verdict expected) {
            const int before = relay.count().roundTrips();
            const AccountWatch::Verdict verdict = watch.check(QStringLiteral("MARIA"));
            const int made = relay.count().roundTrips() - before;
            return verdict == expected ? made : -1;
        };

        m_account->setCommandText(QStringLiteral("select CNPJ_CPF from CADASTRO where CNPJ_CPF = :LOGIN"));
        QVERIFY(roundTripsOf(AccountWatch::Verdict::Active) > 1); // the session, the statement, the check
        for (int check = 0; check < 3; ++check)
            QCOMPARE(roundTripsOf(AccountWatch::Verdict::Active), 1);

        TestDatabase::exec(
            QStringLiteral("update PORTAL_CONTADOR set SITUACAO = 'BLOQUEADO' where id_codigo = 1"));
        QCOMPARE(roundTripsOf(AccountWatch::Verdict::Blocked), 1);
        TestDatabase::exec(
            QStringLiteral("update PORTAL_CONTADOR set SITUACAO = 'ATIVO' where id_codigo = 1"));

        // The company choice runs its own statement on the same data set: the watch prepares its own again.
        CompanyRegister(*m_account).read(QStringLiteral("11222333000181"));
        QCOMPARE(roundTripsOf(AccountWatch::Verdict::Active), 2);
        QCOMPARE(roundTripsOf(AccountWatch::Verdict::Active), 1);

        // A new session knows nothing of the old one's statements.
        m_connection->reopen();
        QCOMPARE(roundTripsOf(AccountWatch::Verdict::Active), 2);
        QCOMPARE(roundTripsOf(AccountWatch::Verdict::Active), 1);
    }
};

QTEST_MAIN(TestAccountWatch)
#include "tst_accountwatch.moc"
