// The access-log row against the real portal database: what it holds, and which failures keep the login
// going.
#include "components/core/Failure.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "login/AccessLog.h"
#include "login/Workstation.h"
#include "support/TestDatabase.h"

#include <QtTest>

// Sends access-log rows through AccessLog::write to the test server and reads the table back with
// TestDatabase. Before each test, init resets the portal and builds a new connection and data set,
// which the private write helper hands to the code under test together with a fixed office and
// CNPJ. A written row and a refused row must both leave the connection outside a transaction,
// while a transaction that cannot begin must surface as a Failure.
class TestAccessLog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<DataSet> m_insert;

    void write(const QString& usuario, const QString& cpf)
    {
        AccessLog::write(*m_connection, *m_insert, usuario, QStringLiteral("Escritório São José"), cpf,
            QStringLiteral("11.222.333/0001-81"));
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        // The workstation's public address comes from the tests' echo service, a closed local port.
        Settings::setCurrent(TestDatabase::appSettings());
    }

    void init()
    {
        TestDatabase::resetPortal();
        m_connection = std::make_unique<Connection>();
        m_connection->setParams(TestDatabase::appParams());
        m_insert = std::make_unique<DataSet>(*m_connection);
    }

    void cleanup()
    {
        // The data set was built on the connection, so it is released first.
        m_insert.reset();
        m_connection.reset();
    }

    void writesOneCommittedRow()
    {
        write(QStringLiteral("MARIA "), QStringLiteral("123.456.789-09"));

        QVERIFY(!m_connection->inTransaction());
        QCOMPARE(m_insert->commandText(), AccessLog::statement());
        QCOMPARE(TestDatabase::count(QStringLiteral("LOG_CONTADOR")), 1);
        // The brackets make the blank typed after the name visible, so a trimmed name would fail
        // the comparison. concat_ws skips NULL arguments, so a column left NULL would shorten the
        // joined text and fail it too.
        const QVariant row = TestDatabase::scalar(QStringLiteral(
            "select concat_ws('|', concat('[', USUARIO, ']'), ESCRITORIO, IP, MAQUINA, CPF, CNPJ) "
            "from quelbor.LOG_CONTADOR"));
        QCOMPARE(row.toString(),
            QStringList({ QStringLiteral("[MARIA ]"), QStringLiteral("Escritório São José"),
                            Workstation::IpLocal(), Workstation::NomeMaquina(),
                            QStringLiteral("123.456.789-09"), QStringLiteral("11.222.333/0001-81") })
                .join(QLatin1Char('|')));
        QVERIFY(!TestDatabase::scalar(QStringLiteral("select IP_EXTERNO from quelbor.LOG_CONTADOR"))
                     .toString()
                     .isEmpty());
    }

    // A row the server refuses is rolled back and not reported: the login must go on.
    void refusedRowIsDroppedQuietly_data()
    {
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<bool>("tableMissing");
        QTest::newRow("table missing") << "123.456.789-09" << true;
        // The CPF here has 16 characters, against 14 in the one that writesOneCommittedRow stores.
        QTest::newRow("value too long for its column") << "123.456.789-0999" << false;
    }

    void refusedRowIsDroppedQuietly()
    {
        QFETCH(QString, cpf);
        QFETCH(bool, tableMissing);
        {
            if (tableMissing)
                TestDatabase::exec(
                    QStringLiteral("rename table quelbor.LOG_CONTADOR to quelbor.LOG_CONTADOR_FORA"));
            // The guard gives the table its name back when the inner block ends, also when a
            // failed check leaves early. The count after the block needs the table under its usual
            // name.
            const auto restore = qScopeGuard([tableMissing] {
                if (tableMissing)
                    TestDatabase::exec(
                        QStringLiteral("rename table quelbor.LOG_CONTADOR_FORA to quelbor.LOG_CONTADOR"));
            });
            write(QStringLiteral("MARIA"), cpf);
            QVERIFY(!m_connection->inTransaction());
        }
        QCOMPARE(TestDatabase::count(QStringLiteral("LOG_CONTADOR")), 0);
    }

    // A transaction that cannot begin is the caller's to report; nothing is written.
    void transactionThatCannotBeginIsPassedOn()
    {
        TransactionDesc other;
        other.transactionId = 2;
        // This transaction is still open when write tries to begin its own, which is what makes
        // that begin fail.
        m_connection->startTransaction(other);
        try {
            write(QStringLiteral("MARIA"), QStringLiteral("123.456.789-09"));
            QFAIL("the row was written inside another transaction");
        } catch (const Failure& failure) {
            QVERIFY(!failure.message().isEmpty());
        }
        m_connection->rollback(other);
        QCOMPARE(TestDatabase::count(QStringLiteral("LOG_CONTADOR")), 0);
    }
};

QTEST_MAIN(TestAccessLog)
#include "tst_accesslog.moc"
