// The database password and the passwords typed at login never reach anything the program shows or writes:
// standard output and error, Qt's log, message boxes, the access log and the files of the run. A settings
// file that others may read, holding the password, is reported.
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/Tdm.h"
#include "login/LoginWindowChecks.h"
#include "login/TFrmLogin.h"
#include "support/TestDatabase.h"
#include "support/WidgetByName.h"

#include <QApplication>
#include <QDirIterator>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {
// A global because qInstallMessageHandler() takes a plain function, which has no object to store
// into.
QStringList g_log;

// Stands in for Qt's own handler and prints nothing. Log text is therefore searched in g_log, not
// in the captured output.
void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_log << message;
}

// Sends the process's standard output and error to a file while it lives.
class CapturedOutput
{
public:
    // Keeps copies of both descriptors before pointing 1 and 2 at the file, so the destructor can
    // bring the real ones back. It works on descriptors, not on streams, so output written past
    // stdio is caught as well.
    explicit CapturedOutput(const QString& path)
    {
        // Text still buffered from before belongs to the real output and would otherwise land in
        // the file.
        std::fflush(stdout);
        std::fflush(stderr);
        m_out = ::dup(1);
        m_err = ::dup(2);
        std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "w");
        ::dup2(::fileno(file), 1);
        ::dup2(::fileno(file), 2);
        // Closes just the descriptor that fopen() made. Descriptors 1 and 2 are duplicates and
        // keep the file open.
        std::fclose(file);
    }
    // Flushes first: anything left in the buffers was written during the capture and must reach
    // the file before the descriptors are switched back.
    ~CapturedOutput()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_out, 1);
        ::dup2(m_err, 2);
        ::close(m_out);
        ::close(m_err);
    }

private:
    int m_out = -1;
    int m_err = -1;
};

// A file that cannot be opened reads as empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

// Works against a real database, unlike the login form's own tests, because a password can leak on
// the way in as well as on a refusal. The settings file test needs no window.
class TestSecrets : public QObject
{
    Q_OBJECT

private:
    QList<MessageBox::Shown> m_boxes;

    // One login from start to end with a window of its own. The connection is closed before its
    // parameters change, so the next check has to open it anew with them. The window lives on the
    // stack and is gone when this returns.
    void attempt(const ConnectionParams& params, const QString& login, const QString& password)
    {
        dm->ConectaSite->close();
        dm->ConectaSite->setParams(params);
        TFrmLogin window;
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        LoginWindowChecks::typeCredentials(window, login, password);
        widgetByName<QPushButton>(&window, "btnSpbLogin")->click();
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        Settings::setCurrent(TestDatabase::appSettings());
        dm = new Tdm(this);
        // Recording the box and returning dismisses it, so click() in attempt() comes back by
        // itself.
        MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box; });
    }

    void passwordsGoNowhere()
    {
        // Both are in capitals and nine characters long, so the edits, which turn text into
        // capitals and stop the password at ten, pass them on unchanged. Otherwise the search
        // below would look for a text that was never in use.
        const QString typedWrong = QStringLiteral("TR0CAD@-E");
        const QString typedRight = QStringLiteral("S3NH@-A1X");
        TestDatabase::resetPortal();
        TestDatabase::exec(
            QStringLiteral("insert into quelbor.PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, "
                           "ESCRITORIO, CPF, CNPJ, "
                           "SITUACAO) values (1, 'MARIA', '%1', 'Maria', 'Escritório', '1', '2', 'ATIVO')")
                .arg(typedRight));
        const ConnectionParams good = TestDatabase::appParams();
        ConnectionParams wrongDatabasePassword = good;
        // Extends the real password, so a leak of this one is also found as a leak of the real
        // one.
        wrongDatabasePassword.password = good.password + QStringLiteral("-x");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString outputFile = dir.filePath(QStringLiteral("saida.txt"));
        // Emptied after the setup, so what is searched comes from the three attempts.
        g_log.clear();
        m_boxes.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        {
            // The inner block matters: its end flushes and restores the output, so the file is
            // complete before it is read below.
            const CapturedOutput captured(outputFile);
            attempt(
                wrongDatabasePassword, QStringLiteral("MARIA"), typedRight); // the server refuses the program
            attempt(good, QStringLiteral("MARIA"), typedWrong); // the account refuses the accountant
            attempt(good, QStringLiteral("MARIA"), typedRight); // in
        }
        qInstallMessageHandler(previous);
        // The last attempt must have succeeded, or the way in would not have been covered.
        QVERIFY(dm->Logado);
        QCOMPARE(m_boxes.size(), 2); // the connection's and the credentials' refusals

        QStringList shown;
        for (const MessageBox::Shown& box : std::as_const(m_boxes))
            shown << box.caption << box.text;
        // concat_ws leaves out null columns, whereas concat would turn the whole row into null
        // because of one.
        const QString logRows = TestDatabase::scalar(
            QStringLiteral("select concat_ws('|', USUARIO, ESCRITORIO, CPF, CNPJ, IP, MAQUINA, "
                           "IP_EXTERNO) from quelbor.LOG_CONTADOR"))
                                    .toString();
        // An empty log would contain no password either, so the search needs a row to look at.
        QVERIFY(!logRows.isEmpty());
        QByteArray files;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files += readAll(it.next());

        const QStringList secrets { good.password, wrongDatabasePassword.password, typedWrong, typedRight };
        const QStringList places { shown.join(QLatin1Char('\n')), g_log.join(QLatin1Char('\n')), logRows,
            QString::fromUtf8(files) };
        const QStringList placeNames { QStringLiteral("message boxes"), QStringLiteral("Qt log"),
            QStringLiteral("access log"), QStringLiteral("output and files") };
        for (const QString& secret : secrets) {
            // Every string contains the empty one, so an empty secret would be reported as found
            // in each place.
            QVERIFY(!secret.isEmpty());
            // places and placeNames run in parallel and must keep the same order. The failure
            // message names the place and leaves the secret out.
            for (int i = 0; i < places.size(); ++i)
                QVERIFY2(!places[i].contains(secret), qPrintable(placeNames[i]));
        }
    }

    // Each permission set adds one reader to the one before. The last two rows share the widest
    // set and differ in the password line, so the warning needs both: another reader and a
    // password to read.
    void readableSettingsFileIsReported_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("warned");
        const QByteArray withPassword = "[ConectaSite]\nUser_Name=portal_app\nPassword=segredo\n";
        const QByteArray withoutPassword = "[ConectaSite]\nUser_Name=portal_app\n";
        const int owner = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const int group = owner | int(QFileDevice::ReadGroup);
        const int everyone = group | int(QFileDevice::ReadOther);
        QTest::newRow("só o dono lê") << withPassword << owner << false;
        QTest::newRow("o grupo lê") << withPassword << group << true;
        QTest::newRow("todos leem") << withPassword << everyone << true;
        QTest::newRow("todos leem, sem senha") << withoutPassword << everyone << false;
    }

    void readableSettingsFileIsReported()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, permissions);
        QFETCH(bool, warned);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quelbor.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        // Set explicitly after writing, because the rights a new file starts with depend on the
        // process's umask.
        QVERIFY(file.setPermissions(QFileDevice::Permissions(permissions)));
        const QString warning = Settings::exposureWarning(path);
        QCOMPARE(!warning.isEmpty(), warned);
        // The warning must not repeat the password it warns about. A file that does not exist
        // gives no warning, as the next line checks.
        QVERIFY(!warning.contains(QStringLiteral("segredo")));
        QCOMPARE(Settings::exposureWarning(dir.filePath(QStringLiteral("nao-existe.ini"))), QString());
    }
};

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
