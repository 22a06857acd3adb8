/*
 * Drives a real Connection against the test database and watches its life from outside: opening,
 * failing to open, carrying a transaction and closing. Connections are built inside the tests from
 * parameters that TestDatabase hands out, sometimes with one of them spoiled on purpose. What a
 * transaction wrote is judged by TestDatabase::count, not by the connection under test, so
 * uncommitted rows must not show there. The tests share the server's tables and therefore lean on
 * the reset that runs before each of them.
 */
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DbError.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

// Qt Test runs the private slots as tests and feeds a slot from the one that has the same name
// plus _data. The two helpers stand under plain private so that they are not taken for tests.
class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void openAndClose();
    void throughTheSocket();
    void openErrors_data();
    void openErrors();
    void commitAndRollback_data();
    void commitAndRollback();
    void oneTransactionAtATime();
    void endingWithoutSession();
    void closingDropsStatements();

private:
    static QString openError(const ConnectionParams& params);
    static void insertLog(Connection& connection, const QString& user);
};

// Qt Test calls this once, ahead of the other slots; a skip or failure raised here keeps the tests
// from running.
void TestConnection::initTestCase()
{
    QUELBOR_REQUIRE_DATABASE();
}

// Runs before each test function and again before each data row. commitAndRollback needs that: a
// committed row leaves one record in LOG_CONTADOR, and the next row starts by expecting none.
void TestConnection::init()
{
    TestDatabase::resetPortal();
}

// Turns an attempt to open into a text that a data row can compare: the error's message, or an
// empty string when the connection opened. An empty result fails the caller's check, because the
// expected fragments are not empty.
QString TestConnection::openError(const ConnectionParams& params)
{
    Connection connection;
    connection.setParams(params);
    try {
        connection.open();
    } catch (const DbError& error) {
        // A failed open must leave the object disconnected. The text returned here contains none
        // of the expected fragments, so the row fails and prints it.
        if (connection.connected())
            return QStringLiteral("connected after a failure");
        return error.message();
    }
    return QString();
}

// Writes through the connection it is given, so the record belongs to whatever transaction is open
// there. The data set ends with the call and leaves no statement behind on the connection.
void TestConnection::insertLog(Connection& connection, const QString& user)
{
    DataSet insert(connection);
    insert.setCommandText(QStringLiteral("insert into LOG_CONTADOR (USUARIO) values (:USUARIO)"));
    insert.paramByName(QStringLiteral("USUARIO")).setAsString(user);
    insert.execSql();
}

void TestConnection::openAndClose()
{
    Connection connection;
    connection.setObjectName(QStringLiteral("ConectaSite"));
    connection.setParams(TestDatabase::appParams());
    QVERIFY(!connection.connected());
    connection.open();
    QVERIFY(connection.connected());
    auto* handle = connection.handle();
    connection.open(); // already open: the same session
    QCOMPARE(connection.handle(), handle);

    // The spy is created after both opens and just before the first close, so its count speaks of
    // closing alone.
    QSignalSpy aboutToClose(&connection, &Connection::aboutToClose);
    connection.close();
    QVERIFY(!connection.connected());
    QCOMPARE(aboutToClose.count(), 1);
    // Closing what is already closed emits nothing: the count stays at 1.
    connection.close();
    QCOMPARE(aboutToClose.count(), 1);

    // The parameters survive a close, so the same object opens again without another setParams.
    connection.open();
    QVERIFY(connection.connected());
}

void TestConnection::throughTheSocket()
{
    // The host given is unusable: only the socket can get us in.
    ConnectionParams params = TestDatabase::adminParams();
    // This address lies in a block reserved for documentation, so no server should answer there.
    // If the socket path in the parameters lost to host and port, open would fail here.
    params.host = QStringLiteral("192.0.2.1");
    params.port = 1;
    Connection connection;
    connection.setParams(params);
    connection.open();
    DataSet query(connection);
    query.setCommandText(QStringLiteral("select DATABASE() as DB"));
    query.open();
    QCOMPARE(query.fieldByName(QStringLiteral("DB")).asString(), QStringLiteral("quelbor"));
}

// Each row starts from working parameters and spoils one aspect, so the error can be put down to
// that change alone.
void TestConnection::openErrors_data()
{
    QTest::addColumn<ConnectionParams>("params");
    QTest::addColumn<QString>("expected");

    ConnectionParams wrongPassword = TestDatabase::appParams();
    wrongPassword.password = QStringLiteral("SenhaErrada-9731");
    QTest::newRow("wrong password") << wrongPassword << "Access denied for user 'portal_app'";

    // Finds a port that is closed for certain: listening without a number lets the system pick a
    // free one. The number has to be read before close, since a server that no longer listens
    // reports port 0.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    ConnectionParams closedPort = TestDatabase::appParams();
    closedPort.host = QStringLiteral("127.0.0.1");
    closedPort.port = probe.serverPort();
    probe.close(); // nobody listens there any more
    QTest::newRow("unreachable port") << closedPort << "Can't connect to server on '127.0.0.1'";

    // The login itself is right here; the refusal is about the database, yet the server words it
    // with the same opening as for a wrong password.
    ConnectionParams otherDatabase = TestDatabase::appParams();
    otherDatabase.database = QStringLiteral("mysql");
    QTest::newRow("database not granted") << otherDatabase << "Access denied for user 'portal_app'";

    // The message must name the socket path, which shows that a missing socket is reported and not
    // passed over in favour of host and port.
    ConnectionParams badSocket = TestDatabase::appParams();
    badSocket.socket = QStringLiteral("/nonexistent/mysql.sock");
    QTest::newRow("missing socket") << badSocket << "/nonexistent/mysql.sock";
}

void TestConnection::openErrors()
{
    QFETCH(ConnectionParams, params);
    QFETCH(QString, expected);
    const QString message = openError(params);
    QVERIFY2(message.contains(expected), qPrintable(message));
    // Compared with the row's own password, so the first row looks for the wrong one it has just
    // sent.
    QVERIFY2(!message.contains(params.password), "the password reached the error text");
}

// The expected number is what remains in LOG_CONTADOR afterwards: 1 after a commit, 0 after a
// rollback. The level governs what this session may read, not what others see of it, so it does
// not change the outcome.
void TestConnection::commitAndRollback_data()
{
    QTest::addColumn<IsolationLevel>("level");
    QTest::addColumn<bool>("commit");
    QTest::addColumn<int>("expected");

    QTest::newRow("read committed, commit") << IsolationLevel::ReadCommitted << true << 1;
    QTest::newRow("read committed, rollback") << IsolationLevel::ReadCommitted << false << 0;
    QTest::newRow("repeatable read, commit") << IsolationLevel::RepeatableRead << true << 1;
    QTest::newRow("dirty read, rollback") << IsolationLevel::DirtyRead << false << 0;
    QTest::newRow("custom, commit") << IsolationLevel::Custom << true << 1;
}

void TestConnection::commitAndRollback()
{
    QFETCH(IsolationLevel, level);
    QFETCH(bool, commit);
    QFETCH(int, expected);

    Connection connection;
    connection.setParams(TestDatabase::appParams());
    TransactionDesc desc;
    desc.isolationLevel = level;
    // There is no open() before this: starting a transaction opens the session by itself.
    connection.startTransaction(desc);
    QVERIFY(connection.inTransaction());
    insertLog(connection, QStringLiteral("joao"));
    QCOMPARE(TestDatabase::count(QStringLiteral("LOG_CONTADOR")), 0); // not visible before it ends
    if (commit)
        connection.commit(desc);
    else
        connection.rollback(desc);
    QVERIFY(!connection.inTransaction());
    QCOMPARE(TestDatabase::count(QStringLiteral("LOG_CONTADOR")), expected);
}

// A second start must be refused with the first transaction untouched, which the rollback that
// follows proves by removing its record.
void TestConnection::oneTransactionAtATime()
{
    Connection connection;
    connection.setParams(TestDatabase::appParams());
    const TransactionDesc desc;
    connection.startTransaction(desc);
    insertLog(connection, QStringLiteral("primeira"));
    // Starting again would commit the first one behind the caller's back.
    QVERIFY_THROWS_EXCEPTION(DbError, connection.startTransaction(desc));
    QVERIFY(connection.inTransaction());
    connection.rollback(desc);
    // Had the refused start reached the server, the first record would have been committed by it
    // and the count would be 1.
    QCOMPARE(TestDatabase::count(QStringLiteral("LOG_CONTADOR")), 0);

    // Closing with a transaction open loses it, as the server does.
    connection.startTransaction(desc);
    insertLog(connection, QStringLiteral("segunda"));
    connection.close();
    QCOMPARE(TestDatabase::count(QStringLiteral("LOG_CONTADOR")), 0);
}

// Ending a transaction needs a session that already exists. Unlike startTransaction, these two
// calls must throw and not open one just to end nothing.
void TestConnection::endingWithoutSession()
{
    Connection connection;
    connection.setParams(TestDatabase::appParams());
    QVERIFY_THROWS_EXCEPTION(DbError, connection.commit(TransactionDesc()));
    QVERIFY_THROWS_EXCEPTION(DbError, connection.rollback(TransactionDesc()));
    QVERIFY(!connection.connected());
}

// CONNECTION_ID() differs from session to session, so comparing two results tells whether a query
// ran on a new one.
void TestConnection::closingDropsStatements()
{
    Connection connection;
    connection.setParams(TestDatabase::appParams());
    DataSet query(connection);
    query.setCommandText(QStringLiteral("select CONNECTION_ID() as ID"));
    query.open();
    // Taken before the close, because the field belongs to the result and goes away with it.
    const qint64 first = query.field(0).asInteger();
    query.close();
    connection.close();

    // A new session: the statement is prepared again on it, and the rows of an open result survive.
    query.open();
    QVERIFY(query.field(0).asInteger() != first);
    // The rows are held by the data set, not by the session, so losing the connection leaves the
    // result open and readable.
    connection.close();
    QVERIFY(query.active());
    QVERIFY(query.field(0).asInteger() != first);
    query.close();
    // Opening a query on a closed connection brings the connection back, with no explicit open().
    query.open();
    QVERIFY(connection.connected());
}

// The GUILESS form needs no display, as only a core application is created. The moc file is
// included below because the Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
