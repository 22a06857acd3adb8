// The settings file as an office may leave it: missing, empty, unreadable, garbage, a port out of range, a
// host that does not resolve. The program starts as it always does (the settings read from $QUELBOR_CONFIG,
// the data module made from them, the warning about an exposed password, the login window) and the first
// attempt to log in either gets in or ends in the login's connection message, in Portuguese, with the
// window ready for another try. Nothing reaches a server the file did not name.
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "login/LoginWindowChecks.h"
#include "login/TFrmLogin.h"
#include "presentation/Presentation.h"
#include "support/TestDatabase.h"
#include "support/WidgetByName.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

enum Outcome { LoggedIn, ConnectionMessage };

// The login's connection message as the accountant must read it, written out here rather than taken from the
// window's own table.
const QString conexaoText = QStringLiteral(
    "Não foi Possível Conectar ao Banco de Dados!\r\rContate a Quelbor - Fone (00) 0000-0000\r\r"
    "Descrição o Erro: \r");

// Bytes written as a literal, NUL bytes included.
template <qsizetype N> QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

// The file's text with one key of [ConectaSite] set to value (added when the file lacks it).
QByteArray withSetting(const QByteArray& ini, const QByteArray& key, const QByteArray& value)
{
    QList<QByteArray> lines = ini.split('\n');
    bool replaced = false;
    for (QByteArray& line : lines) {
        if (line.startsWith(key + '=')) {
            line = key + '=' + value;
            replaced = true;
        }
    }
    if (!replaced)
        lines.insert(lines.indexOf("[ConectaSite]") + 1, key + '=' + value);
    return lines.join('\n');
}

// What the row asks the file to be: a marker for a missing file or a folder in its place, else its text, in
// which @PORT@ stands for the test server's port and @PORT+65536@ for that port plus 65536.
const QByteArray missingFile = "<missing>";
const QByteArray folderInstead = "<folder>";

}

class TestBadSettings : public QObject
{
    Q_OBJECT

private:
    QList<MessageBox::Shown> m_boxes;
    QByteArray m_goodFile;
    QByteArray m_previousConfig;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFrmLogin> m_window;

    QString boxTexts() const
    {
        QStringList texts;
        for (const MessageBox::Shown& box : m_boxes)
            texts << box.text;
        return texts.join(QStringLiteral(" | "));
    }

    QString serverPort() const
    {
        for (const QByteArray& line : m_goodFile.split('\n')) {
            if (line.startsWith("Port="))
                return QString::fromLatin1(line.mid(5)).trimmed();
        }
        return {};
    }

    // The program's start, up to its login window, with the settings file at path.
    void start(const QString& path)
    {
        qputenv("QUELBOR_CONFIG", QFile::encodeName(path));
        Settings::setCurrent(Settings::load());
        delete dm;
        dm = new Tdm(this);
        const QString exposure = Settings::exposureWarning(Settings::filePath());
        if (!exposure.isEmpty())
            MessageBox::warning(exposure);
        m_window = std::make_unique<TFrmLogin>();
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        m_previousConfig = qgetenv("QUELBOR_CONFIG");
        QFile good(QString::fromLocal8Bit(m_previousConfig));
        QVERIFY(good.open(QIODevice::ReadOnly));
        m_goodFile = good.readAll();
        QVERIFY2(m_goodFile.contains("\nPort="), "the test settings name the server by host and port");
        Presentation::setUp();
        MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box; });
    }

    void init()
    {
        TestDatabase::resetPortal();
        TestDatabase::exec(QStringLiteral(
            "insert into quelbor.PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, ESCRITORIO, CPF, "
            "CNPJ, "
            "SITUACAO) values (1, 'MARIA', 'SEGREDO', 'Maria', 'Escritório', '1', '2', 'ATIVO')"));
        m_boxes.clear();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        m_window.reset();
        qputenv("QUELBOR_CONFIG", m_previousConfig);
        Settings::setCurrent(TestDatabase::appSettings());
        m_dir.reset();
    }

    void cleanupTestCase()
    {
        delete dm;
        dm = nullptr;
    }

    void startAndLogIn_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reason"); // the connection message's own text; empty: the library's, any
        const QByteArray& good = m_goodFile;
        const QString portRefused
            = QStringLiteral("Configuração inválida: Port deve ser um número de 1 a 65535.");
        const QString unreadable = QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\".");

        QTest::newRow("the test's own file") << good << int(LoggedIn) << QString();
        QTest::newRow("after a byte-order mark")
            << QByteArray("\xef\xbb\xbf") + good << int(LoggedIn) << QString();
        QTest::newRow("garbage after the settings")
            << good + bytes("\n\x00\x01\xff garbage\n[[[\n=\n") << int(LoggedIn) << QString();
        QTest::newRow("timeouts that are no numbers")
            << withSetting(withSetting(good, "ConnectTimeout", "abc"), "ReadTimeout", "-5") << int(LoggedIn)
            << QString();

        QTest::newRow("file missing") << missingFile << int(ConnectionMessage) << QString();
        QTest::newRow("empty file") << QByteArray() << int(ConnectionMessage) << QString();
        QTest::newRow("a folder where the file should be")
            << folderInstead << int(ConnectionMessage) << unreadable;
        QTest::newRow("binary garbage")
            << bytes("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\xff\xfe") << int(ConnectionMessage) << QString();
        QTest::newRow("text that is no settings file")
            << QByteArray("isto não é um arquivo de configuração\nHostName 127.0.0.1\n")
            << int(ConnectionMessage) << QString();
        QTest::newRow("port out of range")
            << withSetting(good, "Port", "70000") << int(ConnectionMessage) << portRefused;
        QTest::newRow("port of the server plus 65536")
            << withSetting(good, "Port", "@PORT+65536@") << int(ConnectionMessage) << portRefused;
        QTest::newRow("negative port")
            << withSetting(good, "Port", "-1") << int(ConnectionMessage) << portRefused;
        QTest::newRow("port zero") << withSetting(good, "Port", "0") << int(ConnectionMessage) << portRefused;
        QTest::newRow("port of letters")
            << withSetting(good, "Port", "abc") << int(ConnectionMessage) << portRefused;
        QTest::newRow("letters after the port")
            << withSetting(good, "Port", "@PORT@x") << int(ConnectionMessage) << portRefused;
        QTest::newRow("host that does not resolve")
            << withSetting(good, "HostName", "nao-existe.invalid") << int(ConnectionMessage) << QString();
        QTest::newRow("host with a command") << withSetting(good, "HostName", "127.0.0.1 && $(touch pwned)")
                                             << int(ConnectionMessage) << QString();
        QTest::newRow("database that does not exist")
            << withSetting(good, "Database", "nao_existe") << int(ConnectionMessage) << QString();
        QTest::newRow("user with quotes")
            << withSetting(good, "User_Name", "a'b\"c") << int(ConnectionMessage) << QString();
        QTest::newRow("TLS mode misspelt")
            << withSetting(good, "SSLMode", "SIM") << int(ConnectionMessage)
            << QStringLiteral("Configuração inválida: SSLMode deve ser DESATIVADO, PREFERIDO, OBRIGATORIO, "
                              "VERIFICAR_CA ou VERIFICAR_IDENTIDADE.");
    }

    void startAndLogIn()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        const QString path = m_dir->filePath(QStringLiteral("quelbor.ini"));
        if (file == folderInstead) {
            QVERIFY(QDir().mkpath(path));
        } else if (file != missingFile) {
            const QString port = serverPort();
            file.replace("@PORT+65536@", QByteArray::number(port.toInt() + 65536));
            file.replace("@PORT@", port.toLatin1());
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
            out.close();
            QVERIFY(out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }

        start(path);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts()));
        LoginWindowChecks::typeCredentials(*m_window, QStringLiteral("MARIA"), QStringLiteral("SEGREDO"));
        widgetByName<QPushButton>(m_window.get(), "btnSpbLogin")->click();

        if (outcome == LoggedIn) {
            QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts()));
            QVERIFY(dm->Logado);
            QVERIFY(!m_window->isVisible());
            QCOMPARE(TestDatabase::count(QStringLiteral("LOG_CONTADOR")), 1);
            return;
        }
        QVERIFY2(m_boxes.size() == 1, qPrintable(boxTexts()));
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QVERIFY2(m_boxes[0].text.startsWith(conexaoText), qPrintable(m_boxes[0].text));
        const QString given = m_boxes[0].text.mid(conexaoText.size());
        if (reason.isEmpty())
            QVERIFY2(!given.trimmed().isEmpty(), "the library's own text follows");
        else
            QCOMPARE(given,
                reason.contains(QStringLiteral("%1")) ? reason.arg(QDir::toNativeSeparators(path)) : reason);
        LoginWindowChecks::verifyReadyAndEmpty(*m_window);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(TestDatabase::count(QStringLiteral("LOG_CONTADOR")), 0);
    }
};

QTEST_MAIN(TestBadSettings)
#include "tst_badsettings.moc"
