// The national portal window against a portal of the tests' own: the key typed into the page as data, the
// focus moved, the failures reported, the time limit, the close during the wait and the accountant's
// certificate.
#include "PortalTestServer.h"
#include "TestCertificates.h"
#include "components/widgets/MessageBox.h"
#include "components/widgets/PasswordPrompt.h"
#include "database/Settings.h"
#include "portal/CertificateChoiceDialog.h"
#include "portal/ClientCertificate.h"
#include "portal/PortalOpener.h"
#include "portal/TfrmPortalNFE.h"
#include "support/WidgetByName.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTcpServer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

#include <optional>

namespace {

// 44 digits, kept as text because no built-in integer type could hold them. The same text is
// expected back from the page field and from the status bar.
const QString key44 = QStringLiteral("35250111111111000191550010000000121000000012");

// A port nobody listens on: the connection is refused at once.
QString closedPort()
{
    // listen() is given no port, so the system picks a free one. Closing the probe frees it again,
    // which leaves a number on which a connection is refused instead of left hanging.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// Stands in for the window that opens the portal, with fixed texts that differ for each panel, so
// a text shown in the wrong place makes a comparison fail.
class FakeOpener : public PortalOpener
{
public:
    QString statusPanelText(int panel) const override
    {
        // Panel 1 falls to the default. The portal window is expected to put its own "Consultando
        // Nota Fiscal" text there, so this default must not turn up in panel 1 of that window.
        switch (panel) {
        case 0:
            return QStringLiteral(" Usuário:  MARIA - Acesso: 16/12/2026 10:11:12");
        case 2:
            return QStringLiteral(" F2 - Detalhe NFE");
        default:
            return QStringLiteral(" Busca Efetuada Com Sucesso - Total de Registros: 4");
        }
    }
    QString officeCaption() const override
    {
        return QStringLiteral("Escritório: Escritório Central - Funcionário: Maria da Conceição");
    }
    QString companyCaption() const override
    {
        return QStringLiteral("11.111.111/0001-91 - Padaria São José");
    }
};

// What the page holds, read through the page's own world.
struct PageState
{
    // A QVariant and not a QString, so that a field missing from the page (null) can be told from
    // a field that is there but empty. pageFailures() relies on the difference.
    QVariant firstKey;
    QVariant secondKey;
    QString focus; // "first" or "second" field named for the focus, else the focused element's tag
    bool touched = false; // a script of the key ran: the page carries its mark
};

// Runs inside the page and returns an object that readPage() unpacks by the same four names. The
// key and the focus belong to different fields: "first" and "second" under focus mean the
// intercepta elements, not the key fields. Touched is true when any one of three traces is found:
// the body attribute, a changed title or the window.pwned variable. A page served with another
// title would therefore count as touched.
const char* const readBack = R"JS((function () {
    var keys = document.getElementsByName('ctl00$ContentPlaceHolder3$chaveAcesso');
    var next = document.getElementsByName('ctl00$ContentPlaceHolder3$intercepta');
    var active = document.activeElement;
    return {
        first: keys.length > 0 ? keys[0].value : null,
        second: keys.length > 1 ? keys[1].value : null,
        focus: active === next[0] ? 'first' : active === next[1] ? 'second' : (active ? active.tagName : ''),
        touched: document.body.hasAttribute('data-pwned') || document.title !== 'Consulta Completa'
            || window.pwned !== undefined
    };
})())JS";

}

// Each test sets the portal address with useSettings(), opens a window with open(), waits for the
// page and then reads it back. What the program shows or asks along the way lands in the m_ lists
// through handlers set once in initTestCase(). init() empties those lists before every test row
// and cleanup() removes a window left behind, so rows do not depend on each other.
class TestPortalWindow : public QObject
{
    Q_OBJECT

public:
    // The browser engine reads its certificate database when it starts: the tests' home must be in place
    // before the application object exists.
    static void initMain() { TestCertificates::setUp(); }

private:
    // Handed to every window that open() makes. As a member it outlives them, since cleanup()
    // deletes the last window before the test object goes.
    FakeOpener m_opener;
    // Filled by the message box handler in the order shown. Most checks on it are about the exact
    // number of boxes as well as the text, so an extra box is a failure too.
    QList<MessageBox::Shown> m_boxes;
    QList<PasswordPrompt::Request> m_prompts;
    // The answer to a password prompt. No value means that the prompt was dismissed, which is not
    // the same as an empty password: the first leads to the Declined state.
    std::optional<QString> m_password;
    QList<QStringList> m_offered; // the holders offered at each choice
    // Index into the certificates offered, or -1 to choose none. init() puts it back to -1, so a
    // test has to ask for a certificate to be sent.
    int m_choice = -1;

    void useSettings(const QString& host, int waitSeconds = 30, const QString& certificate = QString())
    {
        // Starts from a default Settings object and replaces the current one whole, so a
        // certificate file or a short time limit from an earlier row cannot carry over. Tests call
        // this before open().
        Settings settings;
        settings.portalHost = host;
        settings.portalWaitSeconds = waitSeconds;
        settings.portalCertificateFile = certificate;
        Settings::setCurrent(settings);
    }

    // Opens a window the way the main window does, shown but not waited for, so the test can act while it
    // runs.
    QPointer<TfrmPortalNFE> open(const QString& key)
    {
        // The window is kept in the program's own global pointer, which the closing checks expect
        // to be null afterwards. The QPointer returned turns null by itself when the window is
        // deleted, so a test can watch for that without touching a dead object.
        frmPortalNFE = new TfrmPortalNFE(m_opener);
        frmPortalNFE->ChaveAcesso = key;
        frmPortalNFE->show();
        return frmPortalNFE;
    }

    // The number of requests is the running total of the server, not of this window: a second
    // opening on the same server passes 2. A failed check in here returns from this helper alone,
    // so callers must look at QTest::currentTestFailed() before they go on.
    void waitFilled(const QPointer<TfrmPortalNFE>& window, const PortalTestServer& server, int requests)
    {
        QTRY_VERIFY_WITH_TIMEOUT(server.searchRequests() >= requests, 20000);
        // Panel1 is the wait panel, and its disappearance marks the end of the filling. The window
        // is tested first because it may be deleted while the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(window && !widgetByName<QFrame>(window, "Panel1")->isVisible(), 20000);
        // The message argument may be evaluated even when the check passes, so the empty list has
        // to be ruled out before m_boxes[0] is read.
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
    }

    void readPage(TfrmPortalNFE* window, PageState& state)
    {
        bool answered = false;
        // runJavaScript() returns at once and the result comes later through the callback, which
        // writes into this function's variables by reference. The script runs in the main world
        // because a variable such as window.pwned, set by code running in the page, cannot be seen
        // from an isolated world.
        widgetByName<QWebEngineView>(window, "WebBrowser1")
            ->page()
            ->runJavaScript(
                QString::fromLatin1(readBack), QWebEngineScript::MainWorld, [&](const QVariant& result) {
                    const QVariantMap map = result.toMap();
                    state.firstKey = map.value(QStringLiteral("first"));
                    state.secondKey = map.value(QStringLiteral("second"));
                    state.focus = map.value(QStringLiteral("focus")).toString();
                    state.touched = map.value(QStringLiteral("touched")).toBool();
                    answered = true;
                });
        // Keeps the event loop turning until the callback has run; without that the state would be
        // read while still empty.
        QTRY_VERIFY(answered);
    }

    void closeByEsc(QPointer<TfrmPortalNFE>& window)
    {
        // The key goes to the widget that holds the focus, as a real key press would, so Esc is
        // also proved to work from a child widget. The window itself receives it when nothing has
        // the focus.
        QWidget* focused = window->focusWidget() ? window->focusWidget() : window.data();
        QTest::keyClick(focused, Qt::Key_Escape);
        // Waits for deletion, not just for hiding: the QPointer is null only once the window
        // object is gone. The global pointer must have been cleared by then as well.
        QTRY_VERIFY(!window);
        QCOMPARE(frmPortalNFE, nullptr);
    }

    // Waits for one box and compares its text in full. The caption is the application name set in
    // initTestCase().
    void verifyGeneralError(const QString& text)
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, 20000);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QCOMPARE(m_boxes[0].text, text);
        QCOMPARE(m_boxes[0].caption, QCoreApplication::applicationName());
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Manutenção Sistema Nota Eletrônica  - Quelbor"));
        // The three handlers record what would be shown or asked and give the answer the running
        // test has prepared, so no person is needed. They read m_password and m_choice at the
        // moment of the call, which lets a test set them after the handlers are in place.
        MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box; });
        PasswordPrompt::setHandler([this](const PasswordPrompt::Request& request) {
            m_prompts << request;
            return m_password;
        });
        CertificateChoiceDialog::setHandler([this](const QString&, const QList<QSslCertificate>& offered) {
            QStringList holders;
            // value(0) yields an empty text for a certificate without a common name, where plain
            // indexing would go out of range.
            for (const QSslCertificate& certificate : offered)
                holders << certificate.subjectInfo(QSslCertificate::CommonName).value(0);
            m_offered << holders;
            return m_choice;
        });
    }

    void init()
    {
        m_boxes.clear();
        m_prompts.clear();
        m_offered.clear();
        m_password.reset();
        m_choice = -1;
        // The state of the certificate lasts beyond a single window, so without this reset a row
        // would start with the certificate loaded or declined by the row before it.
        ClientCertificate::resetForTests(QWebEngineProfile::defaultProfile());
    }

    void cleanup()
    {
        // Runs after failed rows too, when the window may still be open. After a normal close the
        // pointer is already null and the delete does nothing. The comparison requires the
        // window's destruction to clear the global pointer.
        delete frmPortalNFE;
        QCOMPARE(frmPortalNFE, nullptr);
    }

    void showsTheOpenersTextsAndItsOwn()
    {
        PortalTestServer server;
        useSettings(server.host());
        QPointer<TfrmPortalNFE> window = open(key44);
        QCOMPARE(window->windowTitle(), QStringLiteral("Portal Nacional da Nota Fiscal Eletônica"));
        QCOMPARE(window->objectName(), QStringLiteral("frmPortalNFE"));
        QCOMPARE(window->size(), QSize(862, 666));
        // The mask joins both flags, so the check fails if either button is present.
        QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(window->statusPanelText(0), m_opener.statusPanelText(0));
        const auto* firstPanel = window->findChild<QLabel*>(QStringLiteral("StatusBar1Panel0"));
        QVERIFY(firstPanel->width() >= firstPanel->sizeHint().width()); // the time of access whole
        // A floor in pixels on top of the check against the text, so the panel keeps this width
        // even with a small font.
        QVERIFY(firstPanel->width() >= 270);
        QCOMPARE(window->statusPanelText(1), QStringLiteral("Consultando Nota Fiscal --> ") + key44);
        QCOMPARE(window->statusPanelText(2), QStringLiteral(" F2 - Detalhe NFE"));
        QCOMPARE(widgetByName<QLabel>(window, "lblContador")->text(), m_opener.officeCaption());
        QCOMPARE(widgetByName<QLabel>(window, "Label6")->text(), m_opener.companyCaption());
        waitFilled(window, server, 1);
        if (QTest::currentTestFailed())
            return;
        // Coming back to the front does not load the page again.
        window->activateWindow();
        QApplication::setActiveWindow(window);
        // The window has to be really active before the requests are counted, otherwise the count
        // of 1 would prove nothing about coming back to the front.
        QTRY_VERIFY(window->isActiveWindow());
        QCOMPARE(server.searchRequests(), 1);
        closeByEsc(window);
    }

    // The key reaches the page as it is, whatever it holds: nothing in it runs, and only the first of the
    // fields sharing a name is touched.
    void typesTheKeyAsData_data()
    {
        QTest::addColumn<QString>("key");
        // The statement that the hostile keys try to run. It leaves the body attribute that
        // readBack looks for, so a key that gets out of its quotes shows up as touched.
        const QString mark = QStringLiteral("document.body.setAttribute('data-pwned', 1)");
        QTest::newRow("chave de 44 dígitos") << key44;
        QTest::newRow("vazia") << QString();
        // Blanks at the start, in the middle and at the end must all arrive; trimming or
        // regrouping the digits would fail the comparison.
        QTest::newRow("55 caracteres com brancos")
            << QStringLiteral(" 3525 0111 1111 1100 0191 5500 1000 0000 1210 0000 0012 ");
        // Closes a double-quoted text and a call, runs the mark, then opens another call so that
        // the rest would still parse. The next rows do the same for other ways of quoting.
        QTest::newRow("aspas duplas") << QStringLiteral("\"); %1; (\"").arg(mark);
        QTest::newRow("aspas simples") << QStringLiteral("'); %1; ('").arg(mark);
        QTest::newRow("barra invertida") << QStringLiteral("\\\"); %1; //").arg(mark);
        QTest::newRow("quebra de linha") << QStringLiteral("\n\"); %1; //\n").arg(mark);
        QTest::newRow("fim de script") << QStringLiteral("</script><img src=x onerror=\"%1\">").arg(mark);
        // Aimed at a key pasted between backticks, where ${...} is evaluated as code.
        QTest::newRow("modelo") << QStringLiteral("${%1}`+`").arg(mark);
        // No arg() here, on purpose: the key itself holds %1, %2 and %3. If it were put into a
        // text that then went through arg() again, these would be replaced and the key would come
        // back changed.
        QTest::newRow("marcadores") << QStringLiteral("%1%2%3[0]");
        // U+2028 and U+2029 count as line ends in JavaScript, and older language versions did not
        // allow them raw inside a quoted text.
        QTest::newRow("separadores de linha") << QStringLiteral("a\u2028b\u2029c");
        // The b after the null character shows whether the key was cut there by something that
        // treats it as the end of the text.
        QTest::newRow("caractere nulo") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QTest::newRow("escape unicode") << QStringLiteral("\\u0022); window.pwned = 1; //");
    }

    void typesTheKeyAsData()
    {
        QFETCH(QString, key);
        PortalTestServer server;
        useSettings(server.host());
        QPointer<TfrmPortalNFE> window = open(key);
        waitFilled(window, server, 1);
        if (QTest::currentTestFailed())
            return;
        PageState page;
        readPage(window, page);
        // For the empty row the key is a null QString and the field gives an empty one; the two
        // compare equal.
        QCOMPARE(page.firstKey.toString(), key);
        QCOMPARE(page.secondKey.toString(), QString());
        QCOMPARE(page.focus, QStringLiteral("first"));
        QVERIFY(!page.touched);
        // The same key also passes through the status bar text, so the row with %1%2%3[0] checks
        // that it is not altered there either.
        QCOMPARE(window->statusPanelText(1), QStringLiteral("Consultando Nota Fiscal --> ") + key);
        closeByEsc(window);
    }

    // Each opening is a new window that loads the page anew and types its own key.
    void twoOpeningsInARow()
    {
        PortalTestServer server;
        useSettings(server.host());
        const QString second = QStringLiteral("35241211111111000191550010000000111000000011");
        QPointer<TfrmPortalNFE> first = open(key44);
        waitFilled(first, server, 1);
        if (QTest::currentTestFailed())
            return;
        closeByEsc(first);
        QPointer<TfrmPortalNFE> window = open(second);
        // The server has counted the first opening already, so 2 is the total to wait for. Waiting
        // for 1 would be met before this window had asked for anything.
        waitFilled(window, server, 2);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(server.searchRequests(), 2);
        PageState page;
        readPage(window, page);
        QCOMPARE(page.firstKey.toString(), second);
        QCOMPARE(page.focus, QStringLiteral("first"));
        closeByEsc(window);
    }

    // A failure reaches the general error report; the steps after it are not done, the wait panel stays and
    // the window stays open and closable.
    void pageFailures_data()
    {
        // An empty message means that the text cannot be given whole, because it holds a port that
        // changes from run to run; the test then checks its beginning and end. keyTyped tells
        // whether the key step came before the failure.
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<int>("waitSeconds");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("keyTyped");

        using Page = PortalTestServer::Page;
        QTest::newRow("sem o campo da chave")
            << int(Page::WithoutKeyField) << true << 30
            << QStringLiteral(
                   "A página carregada não tem o elemento \"ctl00$ContentPlaceHolder3$chaveAcesso\".\r"
                   "O Portal Nacional da NF-e pode estar fora do ar ou ter mudado.")
            << false;
        // The key is typed before the focus is moved, so a page lacking just the focus field ends
        // with the key in place.
        QTest::newRow("sem o campo do foco")
            << int(Page::WithoutFocusField) << true << 30
            << QStringLiteral(
                   "A página carregada não tem o elemento \"ctl00$ContentPlaceHolder3$intercepta\".\r"
                   "O Portal Nacional da NF-e pode estar fora do ar ou ter mudado.")
            << true;
        // The 1 second limit lets the time-out come well within the 20 seconds the test waits. The
        // other rows use 30, longer than that wait, so their box cannot be the time-out message.
        QTest::newRow("página que não termina")
            << int(Page::NeverCompletes) << true << 1
            << QStringLiteral("A página do Portal Nacional da NF-e não terminou de carregar em 1 segundos.\r"
                              "Verifique a conexão com a internet e tente novamente.")
            << false;
        QTest::newRow("servidor fora do ar") << int(Page::Form) << false << 30 << QString() << false;
    }

    void pageFailures()
    {
        QFETCH(int, page);
        QFETCH(bool, serverUp);
        QFETCH(int, waitSeconds);
        QFETCH(QString, message);
        QFETCH(bool, keyTyped);

        PortalTestServer server;
        server.setPage(PortalTestServer::Page(page));
        // The test server runs in either case; when it is meant to be down, the window is simply
        // sent to a port where nothing listens.
        useSettings(serverUp ? server.host() : closedPort(), waitSeconds);
        QPointer<TfrmPortalNFE> window = open(key44);
        if (message.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, 20000);
            QVERIFY2(m_boxes[0].text.startsWith(QStringLiteral(
                         "Não foi possível abrir a página do Portal Nacional da NF-e:\rhttps://127.0.0.1:")),
                qPrintable(m_boxes[0].text));
            QVERIFY2(m_boxes[0].text.endsWith(
                         QStringLiteral("\r\rO portal não respondeu. (net::ERR_CONNECTION_REFUSED)")),
                qPrintable(m_boxes[0].text));
            QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        } else {
            verifyGeneralError(message);
        }
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // A wait panel still visible is the sign that the steps after the failure were not carried
        // out.
        QVERIFY(widgetByName<QFrame>(window, "Panel1")->isVisible());
        // With the connection refused there is no portal page to read back.
        if (serverUp) {
            PageState state;
            readPage(window, state);
            if (keyTyped) {
                QCOMPARE(state.firstKey.toString(), key44);
                QVERIFY(state.focus != QStringLiteral("first"));
            } else if (!state.firstKey.isNull()) {
                // Reached by the rows that must not type the key. A null value means that the
                // field is absent; if the field did arrive, it has to be empty.
                QCOMPARE(state.firstKey.toString(), QString());
            }
        }
        closeByEsc(window);
        // Counted again after the close, so that closing a failed window does not report a second
        // error.
        QCOMPARE(m_boxes.size(), 1);
    }

    // Closed while the page is still coming: the window goes at once, the load stops with it.
    void closeDuringTheWait()
    {
        PortalTestServer server;
        server.setPage(PortalTestServer::Page::NeverCompletes);
        useSettings(server.host(), 30);
        QPointer<TfrmPortalNFE> window = open(key44);
        // The request must have reached the server before the window is closed, otherwise no load
        // would be under way to be stopped.
        QTRY_VERIFY_WITH_TIMEOUT(server.searchRequests() == 1, 20000);
        QVERIFY(widgetByName<QFrame>(window, "Panel1")->isVisible());
        QVERIFY(window->close());
        QTRY_VERIFY(!window);
        QCOMPARE(frmPortalNFE, nullptr);
        // The unfinished answer would keep its connection open, so a count of 0 shows that the
        // browser side let go of it.
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 20000);
        QVERIFY(m_boxes.isEmpty());
    }

    // The accountant's certificate: asked for once, offered when the portal asks, sent when chosen. Anything
    // wrong with it is said plainly and the page goes on without one.
    void clientCertificate_data()
    {
        // For each row: answers false leaves the prompt without a password, choice is the index
        // picked, sent is the holder the server should record ("" for no certificate) and state is
        // the one expected after the first load.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("state");

        const QString p12 = TestCertificates::clientPkcs12File();
        const QString missing = QStringLiteral("/nao/existe/contador.p12");
        const QString holder = TestCertificates::clientCommonName();
        using State = ClientCertificate::State;
        QTest::newRow("escolhido e enviado") << p12 << true << TestCertificates::clientPassword() << 0
                                             << QString() << holder << int(State::Loaded);
        // Declining to send the certificate does not unload it: the state stays Loaded although
        // the server receives none.
        QTest::newRow("escolha cancelada") << p12 << true << TestCertificates::clientPassword() << -1
                                           << QString() << QString() << int(State::Loaded);
        QTest::newRow("senha errada")
            << p12 << true << QStringLiteral("errada") << 0
            << QStringLiteral("Não foi possível abrir o certificado digital \"") + p12
                + QStringLiteral("\".\rConfira a senha e se o arquivo é um certificado A1 (PKCS#12).\r\r"
                                 "A consulta segue sem certificado.")
            << QString() << int(State::NotLoaded);
        // Dismissing the prompt is a decision, not an error: no warning is shown, and the second
        // opening does not ask again.
        QTest::newRow("senha não informada")
            << p12 << false << QString() << 0 << QString() << QString() << int(State::Declined);
        // The file is checked before the password is asked for, so this row expects no prompt at
        // all.
        QTest::newRow("arquivo inexistente")
            << missing << true << QString() << 0
            << QStringLiteral("Não foi possível ler o certificado digital \"/nao/existe/contador.p12\":\r"
                              "o arquivo não existe.\r\rA consulta segue sem certificado.")
            << QString() << int(State::NotLoaded);
    }

    void clientCertificate()
    {
        QFETCH(QString, file);
        QFETCH(bool, answers);
        QFETCH(QString, password);
        QFETCH(int, choice);
        QFETCH(QString, warning);
        QFETCH(QString, sent);
        QFETCH(int, state);

        // A server of its own for each case: the engine remembers a site's certificate choice for the run.
        PortalTestServer server(true);
        useSettings(server.host(), 30, file);
        if (answers)
            m_password = password;
        m_choice = choice;

        QPointer<TfrmPortalNFE> window = open(key44);
        QTRY_VERIFY_WITH_TIMEOUT(server.searchRequests() == 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(window && !widgetByName<QFrame>(window, "Panel1")->isVisible(), 20000);
        // Compares the whole list, so it also proves that the page was requested exactly once.
        QCOMPARE(server.clientCertificates(), QStringList { sent });
        QCOMPARE(int(ClientCertificate::state()), state);
        if (warning.isEmpty()) {
            QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        } else {
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Warning);
            QCOMPARE(m_boxes[0].text, warning);
        }
        const bool readable = file != QStringLiteral("/nao/existe/contador.p12");
        QCOMPARE(m_prompts.size(), readable ? 1 : 0);
        if (readable)
            QCOMPARE(m_prompts[0].label,
                QStringLiteral("Senha do certificado digital\n") + file + QLatin1Char(':'));
        // A loaded certificate must be offered in exactly one choice, also when the choice is then
        // cancelled. In the other states there is nothing to offer and the choice must not be
        // asked for.
        if (state == int(ClientCertificate::State::Loaded))
            QCOMPARE(m_offered, QList<QStringList> { QStringList { TestCertificates::clientCommonName() } });
        else
            QVERIFY(m_offered.isEmpty());
        // With or without a certificate the page has to be filled in the same way.
        PageState page;
        readPage(window, page);
        QCOMPARE(page.firstKey.toString(), key44);
        closeByEsc(window);

        // The password is asked for once in the run; a wrong one is asked for again at the next opening.
        m_boxes.clear();
        window = open(key44);
        QTRY_VERIFY_WITH_TIMEOUT(server.searchRequests() == 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(window && !widgetByName<QFrame>(window, "Panel1")->isVisible(), 20000);
        // m_prompts still holds the first opening, so the count covers both. The wrong password
        // gives 1 + 1 = 2, a loaded or declined certificate 1 + 0 = 1 and the missing file 0 + 0 =
        // 0.
        const bool askedAgain = readable && state == int(ClientCertificate::State::NotLoaded);
        QCOMPARE(m_prompts.size(), (readable ? 1 : 0) + (askedAgain ? 1 : 0));
        // A certificate that could not be loaded is said again at each opening.
        QCOMPARE(m_boxes.size(), state == int(ClientCertificate::State::NotLoaded) ? 1 : 0);
        // The second request must carry the same holder as the first, or none if none was sent
        // then.
        QCOMPARE(server.clientCertificates().last(), sent);
        closeByEsc(window);
    }
};

// The generated main() calls initMain() before it creates the application object. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestPortalWindow)
#include "tst_portalwindow.moc"
