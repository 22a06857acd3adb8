// The tests' relay to a server, against a server of the test's own: the pace it keeps once it is set on a
// relay already running, and the line that breaks the connections made before it and lets later ones pass.
#include "support/ServerRelay.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

class TestServerRelay : public QObject
{
    Q_OBJECT

private:
    QTcpServer m_server;
    std::unique_ptr<ServerRelay> m_relay;

    // The program's end of a new connection through the relay, and the server's end of it.
    struct Connection
    {
        std::unique_ptr<QTcpSocket> program;
        std::unique_ptr<QTcpSocket> server;
    };

    Connection connectThroughRelay()
    {
        Connection connection;
        connection.program = std::make_unique<QTcpSocket>();
        connection.program->connectToHost(QHostAddress::LocalHost, quint16(m_relay->port()));
        if (!connection.program->waitForConnected(5000) || !m_server.waitForNewConnection(5000))
            return {};
        connection.server.reset(m_server.nextPendingConnection());
        return connection;
    }

    // Waits until the socket has received all of bytes, and reads them; the event loop runs meanwhile, so the
    // other end writes what it was given.
    static QByteArray receive(QTcpSocket& socket, qsizetype bytes)
    {
        QByteArray received;
        const auto readMore = [&] { return (received += socket.readAll()).size() >= bytes; };
        if (!QTest::qWaitFor(readMore, 20000))
            return {};
        return received;
    }

private slots:
    void init()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        m_relay = std::make_unique<ServerRelay>();
        QVERIFY(m_relay->start(m_server.serverPort()));
    }

    void cleanup()
    {
        m_relay.reset();
        m_server.close();
    }

    // Unpaced the server's answer passes as it comes; paced after the start, the next one takes at least
    // what the pace allows, less what it saves up while the line is idle.
    void paceSetWhileRunning()
    {
        Connection connection = connectThroughRelay();
        QVERIFY(connection.server);
        const QByteArray answer(100 * 1024, 'x');
        connection.server->write(answer);
        QCOMPARE(receive(*connection.program, answer.size()), answer);
        QCOMPARE(m_relay->bytesToProgram(), answer.size());

        constexpr long long bytesPerSecond = 200 * 1024;
        m_relay->setPace(bytesPerSecond);
        QElapsedTimer sinceSent;
        sinceSent.start();
        connection.server->write(answer);
        QCOMPARE(receive(*connection.program, answer.size()), answer);
        const qint64 tookMs = sinceSent.elapsed();
        const qint64 leastMs = (answer.size() - 16 * 1024) * 1000 / bytesPerSecond;
        QVERIFY2(tookMs >= leastMs - 20,
            qPrintable(QStringLiteral("%1 ms, %2 expected").arg(tookMs).arg(leastMs)));
        QCOMPARE(m_relay->bytesToProgram(), 2 * answer.size());
    }

    // Both ends of every connection made before the break are reset; one made after it carries the program's
    // words and the server's answer, and the relay still counts every connection.
    void breakLineEndsEarlierConnectionsOnly()
    {
        Connection before = connectThroughRelay();
        QVERIFY(before.server);
        m_relay->breakLine();
        QTRY_COMPARE(before.program->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(before.server->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(before.program->error(), QAbstractSocket::RemoteHostClosedError);

        Connection after = connectThroughRelay();
        QVERIFY(after.server);
        after.program->write("ping");
        QCOMPARE(receive(*after.server, 4), QByteArray("ping"));
        after.server->write("pong");
        QCOMPARE(receive(*after.program, 4), QByteArray("pong"));
        QCOMPARE(after.program->state(), QAbstractSocket::ConnectedState);
        QCOMPARE(m_relay->count().connections, 2);
    }
};

QTEST_GUILESS_MAIN(TestServerRelay)
#include "tst_serverrelay.moc"
