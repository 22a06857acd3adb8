// How [ConectaSite] HostName is read as the servers to try, and which entries are refused.
#include "database/ConnectionParams.h"
#include "database/HostList.h"
#include "database/Settings.h"

#include <QTemporaryDir>
#include <QTest>

// Checks HostList::parse from both sides: text that must give hosts, compared by their labels in
// order, and text that must give no host and a problem message. Qt Test runs each test slot once
// per row of the slot with the same name plus _data. The accepted rows go in by two paths, either
// straight into the parser or through a written settings file, Settings::loadFrom and
// ConnectionParams::fromSettings.
class TestHostList : public QObject
{
    Q_OBJECT

private slots:
    void readsTheServers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("labels"); // as the failures name them

        // The text has no port, so the label shows the 3306 passed to parse as its second
        // argument.
        QTest::newRow("one name") << "db.escritorio.local" << QStringList { "db.escritorio.local:3306" };
        QTest::newRow("one address with its port") << "10.0.0.1:3307" << QStringList { "10.0.0.1:3307" };
        QTest::newRow("two, blanks around")
            << " 10.0.0.1 , 10.0.0.2:3310 " << QStringList { "10.0.0.1:3306", "10.0.0.2:3310" };
        QTest::newRow("IPv6 in brackets, with and without port")
            << "[::1]:3307,[fe80::1]" << QStringList { "[::1]:3307", "[fe80::1]:3306" };
        // 1 and 65535 are the lowest and highest ports accepted. The names run c, b, a so that a
        // parser that sorted its hosts would fail here.
        QTest::newRow("three, order kept") << "c,b:1,a:65535" << QStringList { "c:3306", "b:1", "a:65535" };
        // Wholly blank text gives one host with an empty name, not an empty list; an empty entry
        // beside a comma is refused instead.
        QTest::newRow("blank: the library's local server") << "  " << QStringList { ":3306" };
    }

    void readsTheServers()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, labels);
        const HostList list = HostList::parse(text, 3306);
        // Comes before the comparison so that a refused text fails with the parser's own message
        // rather than with a mismatch of lists.
        QVERIFY2(list.problem().isEmpty(), qPrintable(list.problem()));
        QStringList got;
        for (const HostList::Host& host : list.hosts())
            got.append(host.label());
        QCOMPARE(got, labels);
    }

    // The list as an office writes it in the settings file, with or without quotes, reaches the connection.
    void readsTheServersFromTheSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("labels");

        QTest::newRow("one server") << QByteArray("HostName=10.0.0.1") << QStringList { "10.0.0.1:3306" };
        QTest::newRow("two, comma and blank") << QByteArray("HostName=10.0.0.1, 10.0.0.2:3310")
                                              << QStringList { "10.0.0.1:3306", "10.0.0.2:3310" };
        QTest::newRow("three, no blanks")
            << QByteArray("HostName=a,b:1,c") << QStringList { "a:3306", "b:1", "c:3306" };
        QTest::newRow("in quotes") << QByteArray("HostName=\"10.0.0.1, 10.0.0.2\"")
                                   << QStringList { "10.0.0.1:3306", "10.0.0.2:3306" };
        QTest::newRow("IPv6 in brackets")
            << QByteArray("HostName=[::1]:3307, [fe80::1]") << QStringList { "[::1]:3307", "[fe80::1]:3306" };
    }

    void readsTheServersFromTheSettingsFile()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, labels);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("quelbor.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[ConectaSite]\n" + line + "\nPort=3306\n");
        // Closing writes out the buffered bytes before loadFrom reads the file by its name.
        file.close();
        const ConnectionParams params = ConnectionParams::fromSettings(Settings::loadFrom(file.fileName()));
        // The port for entries without one comes from the loaded parameters here, not from a
        // constant in the test.
        const HostList list = HostList::parse(params.host, params.port);
        QVERIFY2(list.problem().isEmpty(), qPrintable(list.problem()));
        QStringList got;
        for (const HostList::Host& host : list.hosts())
            got.append(host.label());
        QCOMPARE(got, labels);
    }

    void refusesWhatIsNoServer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named"); // the entry the message names

        QTest::newRow("port of letters") << "10.0.0.1:abc"
                                         << "\"10.0.0.1:abc\"";
        QTest::newRow("port zero") << "10.0.0.1:0"
                                   << "\"10.0.0.1:0\"";
        // 65536 is one past the highest port. The valid "a" before it must not be returned either,
        // and the message must name the second entry.
        QTest::newRow("port past 65535") << "a,10.0.0.2:65536"
                                         << "\"10.0.0.2:65536\"";
        QTest::newRow("colon without port") << "10.0.0.1:"
                                            << "\"10.0.0.1:\"";
        // Without brackets the colons of an address can't be told from the one before a port.
        QTest::newRow("IPv6 without brackets") << "::1"
                                               << "\"::1\"";
        QTest::newRow("brackets not closed") << "[::1:3307"
                                             << "\"[::1:3307\"";
        QTest::newRow("no IPv6 in brackets") << "[servidor]:3307"
                                             << "\"[servidor]:3307\"";
        QTest::newRow("text after the brackets") << "[::1]3307"
                                                 << "\"[::1]3307\"";
        QTest::newRow("a shell command") << "127.0.0.1 && $(touch x)"
                                         << "\"127.0.0.1 && $(touch x)\"";
        // There is no text to quote, so the message is recognised by its wording.
        QTest::newRow("empty entry between commas") << "10.0.0.1,,10.0.0.2"
                                                    << "servidor vazio";
        QTest::newRow("trailing comma") << "10.0.0.1,"
                                        << "servidor vazio";
        // A plain conversion such as QString::toInt would take "+3306" as 3306, so this row holds
        // the port to digits alone.
        QTest::newRow("port with a sign") << "10.0.0.1:+3306"
                                          << "\"10.0.0.1:+3306\"";
    }

    void refusesWhatIsNoServer()
    {
        QFETCH(QString, text);
        QFETCH(QString, named);
        const HostList list = HostList::parse(text, 3306);
        // One bad entry empties the whole result, so a caller never gets part of a list.
        QVERIFY(list.hosts().isEmpty());
        QVERIFY2(
            list.problem().startsWith(QStringLiteral("Configuração inválida: ")), qPrintable(list.problem()));
        QVERIFY2(list.problem().contains(named), qPrintable(list.problem()));
    }
};

QTEST_GUILESS_MAIN(TestHostList)
#include "tst_hostlist.moc"
