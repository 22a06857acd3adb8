// The login window without a database: its form, fonts, keyboard, focus and the exits that need no server.
// The connection points at a closed local port, so any check that starts ends at once in the connection exit.
#include "components/widgets/MessageBox.h"
#include "components/widgets/WaitAnimation.h"
#include "database/Connection.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "login/LoginWindowChecks.h"
#include "login/TFrmLogin.h"
#include "presentation/TShader.h"
#include "support/WidgetByName.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Texts as the accountant must read them, written out here rather than taken from the window's own table.
const QString conexaoText = QStringLiteral(
    "Não foi Possível Conectar ao Banco de Dados!\r\rContate a Quelbor - Fone (00) 0000-0000\r\r"
    "Descrição o Erro: \r");
// The refusals for an empty field are compared whole, unlike the connection text above, which is
// compared as a prefix because the server's own words follow it.
const QString usuarioNaoInformadoText = QStringLiteral("Usuário não informado");
const QString senhaNaoInformadaText = QStringLiteral("Senha não informada");
}

// Each test, and each row of a data-driven test, gets its own window, built in init() and
// destroyed in cleanup(). The global dm and the message box handler are set once in initTestCase()
// and live for the whole run, so init() has to put back whatever an earlier test left in them. The
// helpers above the slots use QCOMPARE and QVERIFY, which on failure return from the helper alone:
// the test is marked as failed, but its remaining lines still run.
class TestLoginForm : public QObject
{
    Q_OBJECT

private:
    // Boxes in the order they were shown since init(). Tests compare the size before they index
    // into it.
    QList<MessageBox::Shown> m_boxes;
    // Runs inside the handler, right after the box is recorded, so a test can look at or act on
    // the window while the code that raised the box is still waiting for it. Tests store lambdas
    // that capture their locals by reference, so init() has to drop the old one before another
    // test can raise a box.
    std::function<void()> m_whileBoxOpen;
    // The window has no parent, so this pointer is its owner.
    std::unique_ptr<TFrmLogin> m_window;

    void typeCredentials(const QString& login, const QString& password)
    {
        LoginWindowChecks::typeCredentials(*m_window, login, password);
    }

    void verifyReadyAndEmpty() { LoginWindowChecks::verifyReadyAndEmpty(*m_window); }

    // The size comes first because a failure there returns before m_boxes[0] is touched. It also
    // proves that one failed check raises one box, not several.
    void verifyConnectionExit()
    {
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QVERIFY(m_boxes[0].text.startsWith(conexaoText));
        QVERIFY2(m_boxes[0].text.size() > conexaoText.size(), "the server's own text follows");
    }

private slots:
    void initTestCase()
    {
        // Made current before the Tdm below is built, so whatever that reads of the current
        // settings already names the closed port.
        Settings unreachable;
        unreachable.hostName = QStringLiteral("127.0.0.1");
        unreachable.port = 9; // nothing listens there
        unreachable.connectTimeoutSeconds = 2;
        Settings::setCurrent(unreachable);
        // The test object is the parent and deletes it at the end. One Tdm serves all tests, hence
        // the resets at the top of init().
        dm = new Tdm(this);
        // Replaces the real box, so no test waits for a person to dismiss it. The box counts as
        // closed as soon as this lambda returns.
        MessageBox::setHandler([this](const MessageBox::Shown& box) {
            m_boxes << box;
            // Most tests leave the hook empty, and calling an empty std::function would throw.
            if (m_whileBoxOpen)
                m_whileBoxOpen();
        });
    }

    // Runs before every test and every data row. The shared state is cleared before the window is
    // built, so the new window starts from a closed connection, no login and an empty
    // CabecalhoContador.
    void init()
    {
        dm->ConectaSite->close();
        dm->Logado = false;
        dm->CabecalhoContador.clear();
        m_boxes.clear();
        m_whileBoxOpen = nullptr;
        m_window = std::make_unique<TFrmLogin>();
        m_window->show();
        // Focus belongs to the active window: without one, QApplication::focusWidget() is null and
        // the focus tests would have nothing to compare. If the wait below fails, Qt Test does not
        // run the test itself.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Called after a failed test as well, so a window left open cannot take the focus from the
    // next one.
    void cleanup() { m_window.reset(); }

    void window()
    {
        QCOMPARE(m_window->objectName(), QStringLiteral("FrmLogin"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Quelbor - System Login"));
        QCOMPARE(m_window->size(), QSize(335, 180));
        // Minimum and maximum equal to the size are what make the window impossible to resize.
        QCOMPARE(m_window->minimumSize(), QSize(335, 180));
        QCOMPARE(m_window->maximumSize(), QSize(335, 180));
        QVERIFY(m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(m_window->palette().color(QPalette::Window), QColor(232, 232, 232));
        // Rounded corners: the very corner pixel is outside the window's shape.
        QVERIFY(!m_window->mask().contains(QPoint(0, 0)));
        // Pixels count from zero, so the last one of a 335 by 180 window is (334, 179). The centre
        // is checked next, because an empty mask would also pass the two corner checks.
        QVERIFY(!m_window->mask().contains(QPoint(334, 179)));
        QVERIFY(m_window->mask().contains(QPoint(167, 90)));
    }

    // Positions are relative to the parent named in the same row. RxGIFAnimator1 at (2, 1) inside
    // Panel1 at (39, 37) therefore lies at (41, 38) in the window.
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QRect>("geometry");
        const QString window = QStringLiteral("FrmLogin");
        // The widget's name doubles as the row's tag, so a failure names the widget. Names must
        // stay unique here for that to help.
        auto row = [](const QString& name, const QString& parent, const char* className, QRect geometry) {
            QTest::newRow(qPrintable(name)) << name << parent << QString::fromLatin1(className) << geometry;
        };
        row(QStringLiteral("shdr1"), window, "TShader", QRect(0, 0, 335, 28));
        row(QStringLiteral("lbl1"), QStringLiteral("shdr1"), "QLabel", QRect(4, 4, 328, 20));
        // 153 + 27 = 180, so the lower band ends flush with the window's bottom edge.
        row(QStringLiteral("shdr2"), window, "TShader", QRect(0, 153, 335, 27));
        row(QStringLiteral("lbl2"), QStringLiteral("shdr2"), "QLabel", QRect(3, 3, 328, 23));
        // Wider than the window on purpose of the layout: it starts 5 pixels left of the edge and
        // ends at 344, past the width of 335, so both sides are cut off. Its bottom, 21 + 132 =
        // 153, meets the top of shdr2.
        row(QStringLiteral("img1"), window, "QLabel", QRect(-5, 21, 349, 132));
        row(QStringLiteral("img2"), window, "QLabel", QRect(8, 29, 105, 118));
        row(QStringLiteral("sLabelFX1"), window, "QLabel", QRect(106, 38, 82, 25));
        row(QStringLiteral("sLabelFX2"), window, "QLabel", QRect(107, 69, 82, 25));
        row(QStringLiteral("cxtxtdtLogin"), window, "QLineEdit", QRect(160, 42, 153, 24));
        row(QStringLiteral("cxtxtdtSenha"), window, "QLineEdit", QRect(160, 71, 153, 24));
        row(QStringLiteral("btnSpbLogin"), window, "QPushButton", QRect(160, 104, 75, 25));
        row(QStringLiteral("cxButton2"), window, "QPushButton", QRect(240, 104, 75, 25));
        // Covers x from 39 to 292 and y from 37 to 139, so while it is shown it overlaps the edits
        // and both buttons.
        row(QStringLiteral("Panel1"), window, "QFrame", QRect(39, 37, 254, 103));
        row(QStringLiteral("RxGIFAnimator1"), QStringLiteral("Panel1"), "WaitAnimation",
            QRect(2, 1, 250, 100));
    }

    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, className);
        QFETCH(QRect, geometry);
        // The search goes through all levels below the window, which is why the parent is compared
        // separately.
        auto* widget = m_window->findChild<QWidget*>(name);
        QVERIFY(widget);
        // The meta-object gives the most derived class that has Q_OBJECT, so replacing a widget by
        // such a subclass fails here even though the cast would still work.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), geometry);
    }

    // The members the rest of the program reaches are the form's own widgets.
    void membersAreTheFormsWidgets()
    {
        const QList<QWidget*> members { widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin"),
            widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha"),
            widgetByName<QPushButton>(m_window.get(), "btnSpbLogin"),
            widgetByName<QPushButton>(m_window.get(), "cxButton2"),
            widgetByName<QFrame>(m_window.get(), "Panel1"),
            widgetByName<WaitAnimation>(m_window.get(), "RxGIFAnimator1"),
            widgetByName<TShader>(m_window.get(), "shdr1"), widgetByName<TShader>(m_window.get(), "shdr2"),
            widgetByName<QLabel>(m_window.get(), "lbl1"), widgetByName<QLabel>(m_window.get(), "lbl2"),
            widgetByName<QLabel>(m_window.get(), "img1"), widgetByName<QLabel>(m_window.get(), "img2"),
            widgetByName<QLabel>(m_window.get(), "sLabelFX1"),
            widgetByName<QLabel>(m_window.get(), "sLabelFX2") };
        for (QWidget* member : members) {
            QVERIFY(member);
            // Looked up by name without the type, so a second widget of another class under the
            // same name, found first, would show up as a different pointer.
            QCOMPARE(m_window->findChild<QWidget*>(member->objectName()), member);
        }
    }

    // The property is a column too, so one test body covers both visible texts and tool tips. It
    // is a byte array because QObject::property() takes a plain C string.
    void texts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("expected");
        QTest::newRow("header") << "lbl1" << QByteArray("text") << "Quelbor - Desenvolvimento de Sistemas";
        QTest::newRow("contact line")
            << "lbl2" << QByteArray("text") << "Rua das Palmeiras, 100 - Centro - Fone (00) 0000-0000";
        QTest::newRow("login label") << "sLabelFX1" << QByteArray("text") << "Login";
        QTest::newRow("password label") << "sLabelFX2" << QByteArray("text") << "Senha";
        QTest::newRow("login hint") << "cxtxtdtLogin" << QByteArray("toolTip") << "Informe o Nome de Usuário";
        QTest::newRow("password hint") << "cxtxtdtSenha" << QByteArray("toolTip") << "Informe a Senha";
        QTest::newRow("Entrar") << "btnSpbLogin" << QByteArray("text") << "Entrar";
        QTest::newRow("Sair") << "cxButton2" << QByteArray("text") << "Sair";
    }

    void texts()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, property);
        QFETCH(QString, expected);
        auto* widget = m_window->findChild<QWidget*>(name);
        QVERIFY(widget);
        // An unknown property yields an invalid QVariant, which turns into an empty string. No row
        // expects an empty text, so a misspelt property fails instead of passing.
        QCOMPARE(widget->property(property.constData()).toString(), expected);
    }

    // Sizes are in pixels. The img2 row expects the same values as the window's row, which shows
    // that a widget without a font of its own takes over the window's.
    void fonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::newRow("window") << "FrmLogin"
                                << "MS Sans Serif" << 11 << false;
        QTest::newRow("pictures follow the window") << "img2"
                                                    << "MS Sans Serif" << 11 << false;
        QTest::newRow("header") << "lbl1"
                                << "Verdana" << 11 << true;
        QTest::newRow("contact line") << "lbl2"
                                      << "Verdana" << 9 << true;
        QTest::newRow("login label") << "sLabelFX1"
                                     << "Verdana" << 11 << true;
        QTest::newRow("password label") << "sLabelFX2"
                                        << "Verdana" << 11 << true;
        QTest::newRow("login edit") << "cxtxtdtLogin"
                                    << "Verdana" << 11 << false;
        QTest::newRow("password edit") << "cxtxtdtSenha"
                                       << "Verdana" << 11 << false;
        QTest::newRow("Entrar") << "btnSpbLogin"
                                << "Verdana" << 11 << false;
        QTest::newRow("Sair") << "cxButton2"
                              << "Verdana" << 11 << false;
    }

    void fonts()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        // findChild() searches the descendants and not the object itself, so the window's own row
        // needs this separate case.
        QWidget* widget
            = name == m_window->objectName() ? m_window.get() : m_window->findChild<QWidget*>(name);
        QVERIFY(widget);
        // family() is the name that was asked for, not the face the system picked, so this holds
        // on machines without Verdana or MS Sans Serif too.
        QCOMPARE(widget->font().family(), family);
        // pixelSize() is -1 for a font set in points, so this also proves that the size was given
        // in pixels.
        QCOMPARE(widget->font().pixelSize(), pixelSize);
        QCOMPARE(widget->font().bold(), bold);
        // Where the face is missing its stand-ins take its place, never Qt's bare default.
        QVERIFY2(!QFont::substitutes(family).isEmpty(), qPrintable(family));
    }

    // The second row takes its step count from a freshly made TShader instead of a number, so it
    // follows the class if that default changes.
    void gradientBands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("locked");
        QTest::newRow("top") << "shdr1" << 190 << true;
        QTest::newRow("bottom, other settings at their defaults")
            << "shdr2" << int(TShader().steps()) << false;
    }

    void gradientBands()
    {
        QFETCH(QString, name);
        QFETCH(int, steps);
        QFETCH(bool, locked);
        auto* band = m_window->findChild<TShader*>(name);
        QVERIFY(band);
        QCOMPARE(band->fromColor(), TColor(10263708));
        QCOMPARE(band->toColor(), clWhite);
        QCOMPARE(band->direction(), false);
        QCOMPARE(int(band->steps()), steps);
        QCOMPARE(band->locked(), locked);
    }

    void waitPanelStartsHiddenAndWhite()
    {
        // isVisible() is also false when a parent is hidden. The window is on screen here, and
        // isHidden() below confirms that the panel itself is the hidden one.
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel1")->isHidden());
        QCOMPARE(widgetByName<QFrame>(m_window.get(), "Panel1")->frameShape(), QFrame::NoFrame);
        // A plain child widget does not paint its background unless this is set. Without it the
        // white palette colour checked next would have no effect, and the form would show through.
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel1")->autoFillBackground());
        QCOMPARE(widgetByName<QFrame>(m_window.get(), "Panel1")->palette().color(QPalette::Window),
            QColor(Qt::white));
        QVERIFY(widgetByName<WaitAnimation>(m_window.get(), "RxGIFAnimator1")->animate());
        // In a dialog an auto-default button is pressed by Enter from an edit. That would start a
        // check from the login edit, where keyboard() expects Enter to do no more than move the
        // focus.
        QVERIFY(!widgetByName<QPushButton>(m_window.get(), "btnSpbLogin")->autoDefault());
        QVERIFY(!widgetByName<QPushButton>(m_window.get(), "cxButton2")->autoDefault());
    }

    // Tab walks the login edit, the password edit, "Entrar" and "Sair"; the window opens in the login edit.
    void tabOrder()
    {
        // Focus arrives through the event loop after the window is activated, so it is polled
        // rather than read once.
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin"));
        // The login edit closes the list to prove that Tab wraps round from "Sair" to the start.
        const QList<QWidget*> order { widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha"),
            widgetByName<QPushButton>(m_window.get(), "btnSpbLogin"),
            widgetByName<QPushButton>(m_window.get(), "cxButton2"),
            widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin") };
        for (QWidget* next : order) {
            // The key goes to whichever widget has the focus, so each step depends on the one
            // before it having landed.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), next);
        }
        // Leaving an empty edit by Tab is not reported; the refusals belong to the check.
        QVERIFY(m_boxes.isEmpty());
    }

    void keyboard()
    {
        // Typing is turned into capitals and cut at 15 characters. "MARIA DA SILVA " is 5 + 1 + 2
        // + 1 + 5 + 1 = 15, so the space stays and "santos" is dropped.
        QTest::keyClicks(
            widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin"), QStringLiteral("maria da silva santos"));
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin")->text(),
            QStringLiteral("MARIA DA SILVA "));
        // Enter in the login edit moves on to the password and starts nothing, as the empty box
        // list below shows.
        QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin"), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha"));
        QVERIFY(m_boxes.isEmpty());

        // The same capitals, but a limit of 10: of the 11 characters typed, the final 4 is lost.
        QTest::keyClicks(
            widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha"), QStringLiteral("segredo1234"));
        QCOMPARE(
            widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha")->text(), QStringLiteral("SEGREDO123"));
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha")->echoMode(), QLineEdit::Password);

        // Enter in the password runs the check as a click would: here it cannot reach the server.
        QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha"), Qt::Key_Return);
        // Enter is handled before keyClick() returns, box included, so the results can be read
        // without waiting.
        verifyConnectionExit();
        verifyReadyAndEmpty();
    }

    // Screen readers announce each edit by its label, and a label hands the focus to its edit.
    void editsAreNamedByTheirLabels()
    {
        const QList<std::pair<QLabel*, QLineEdit*>> pairs {
            { widgetByName<QLabel>(m_window.get(), "sLabelFX1"),
                widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin") },
            { widgetByName<QLabel>(m_window.get(), "sLabelFX2"),
                widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha") }
        };
        for (const auto& [label, edit] : pairs) {
            QCOMPARE(label->buddy(), edit);
            // Asks Qt for the object a screen reader would see. The name compared below is not set
            // by this test, so it has to come from the form.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), label->text());
        }
        // The loop compares two texts with each other, and two empty ones would agree. The literal
        // texts rule that out.
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "sLabelFX1")->text(), QStringLiteral("Login"));
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "sLabelFX2")->text(), QStringLiteral("Senha"));
    }

    // The edit with the focus has a grey base, and the one without it a white one. The test moves
    // the focus once and expects the colours to swap.
    void focusColours()
    {
        const QColor grey(232, 232, 232);
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin"));
        QCOMPARE(
            widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin")->palette().color(QPalette::Base), grey);
        widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha")->setFocus();
        // Qt tells the old widget that it lost the focus before it tells the new one. Once the
        // password edit is grey, the login edit has already been through its change, so a plain
        // comparison is enough for it.
        QTRY_COMPARE(
            widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha")->palette().color(QPalette::Base), grey);
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin")->palette().color(QPalette::Base),
            QColor(Qt::white));
    }

    // The login is tested before the password. With both empty one message appears, for the login,
    // and the focus goes to the field that the message is about.
    void emptyFieldsAreRefusedBeforeAnyCheck_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("both empty: only the login is reported")
            << ""
            << "" << usuarioNaoInformadoText << "cxtxtdtLogin";
        QTest::newRow("password empty") << "MARIA"
                                        << "" << senhaNaoInformadaText << "cxtxtdtSenha";
        QTest::newRow("login empty, password typed")
            << ""
            << "SEGREDO" << usuarioNaoInformadoText << "cxtxtdtLogin";
    }

    void emptyFieldsAreRefusedBeforeAnyCheck()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        // A leftover from an earlier login. The last comparison of this test expects it gone, so a
        // click clears it even when the fields are refused.
        dm->CabecalhoContador = QStringLiteral("da vez anterior");
        typeCredentials(login, password);
        widgetByName<QPushButton>(m_window.get(), "btnSpbLogin")->click();

        // Only this box: a check that had started would have ended in the connection exit.
        QCOMPARE(m_boxes.size(), 1);
        // A missing field is reported as information, while the connection exit uses an error box.
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Information);
        QCOMPARE(m_boxes[0].text, message);
        // The window puts the focus on the field to be filled in. It is polled because the change
        // may need the event loop.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), focused);
        // Nothing was checked: the typed text stays and the connection was never opened.
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin")->text(), login);
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtSenha")->text(), password);
        QVERIFY(!dm->ConectaSite->connected());
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
        QCOMPARE(dm->CabecalhoContador, QString());
    }

    // Follows the wait panel through a failed check: visible while the error box is up, and
    // checked again with the rest of the form once the click has returned.
    void unreachableServerGivesTheConnectionMessage()
    {
        bool panelShownDuringMessage = false;
        // The state is stored and verified later in the test body, because a QVERIFY in here would
        // leave the lambda and not the test.
        m_whileBoxOpen
            = [&] { panelShownDuringMessage = widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible(); };
        typeCredentials(QStringLiteral("MARIA"), QStringLiteral("SEGREDO"));
        widgetByName<QPushButton>(m_window.get(), "btnSpbLogin")->click();

        verifyConnectionExit();
        QVERIFY(panelShownDuringMessage);
        verifyReadyAndEmpty();
    }

    void sairAndEscCloseWithoutLogin_data()
    {
        QTest::addColumn<bool>("useEsc");
        QTest::newRow("Sair") << false;
        QTest::newRow("Esc") << true;
    }

    // The two ways out differ in what they do to Logado, so each starts from a different value.
    // For "Sair" it begins true and must be turned false by the button; for Esc it begins false
    // and must stay so.
    void sairAndEscCloseWithoutLogin()
    {
        QFETCH(bool, useEsc);
        // "Sair" says no login whatever was there before; Esc just closes.
        dm->Logado = !useEsc;
        if (useEsc)
            QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "cxtxtdtLogin"), Qt::Key_Escape);
        else
            widgetByName<QPushButton>(m_window.get(), "cxButton2")->click();
        // A dialog's result is Rejected before it is closed too, so this check is the one that
        // proves the closing. The result below shows that it was not accepted.
        QTRY_VERIFY(!m_window->isVisible());
        QVERIFY(!dm->Logado);
        QCOMPARE(m_window->result(), int(QDialog::Rejected));
    }

    void sairDuringACheckClosesOnlyWhenItEnds_data()
    {
        QTest::addColumn<bool>("useEsc");
        QTest::newRow("Sair") << false;
        QTest::newRow("Esc") << true;
    }

    // Asks to leave from within the box's handler, while the click on "Entrar" has not returned
    // yet. The window has to remember the request, stay open until the check has ended and then
    // close as rejected.
    void sairDuringACheckClosesOnlyWhenItEnds()
    {
        QFETCH(bool, useEsc);
        m_whileBoxOpen = [&] {
            // A button that is not held down ignores Esc, so the key travels up to the window,
            // which handles it.
            if (useEsc)
                QTest::keyClick(widgetByName<QPushButton>(m_window.get(), "cxButton2"), Qt::Key_Escape);
            else
                widgetByName<QPushButton>(m_window.get(), "cxButton2")->click();
            // Checked right after the request: closing at once would pull the window away under
            // the running check. A failure here leaves the lambda but still marks the test as
            // failed.
            QVERIFY(m_window->isVisible());
        };
        typeCredentials(QStringLiteral("MARIA"), QStringLiteral("ERRADA"));
        widgetByName<QPushButton>(m_window.get(), "btnSpbLogin")->click();
        // The request to leave raised no second box; the one recorded is the connection's.
        QCOMPARE(m_boxes.size(), 1);
        QTRY_VERIFY(!m_window->isVisible());
        QVERIFY(!dm->Logado);
        QCOMPARE(m_window->result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestLoginForm)
#include "tst_loginform.moc"
