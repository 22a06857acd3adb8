#include "components/core/MessagePump.h"
#include "components/grid/DataGrid.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/LookupComboBox.h"
#include "components/widgets/MessageBox.h"
#include "database/Tdm.h"
#include "support/WidgetByName.h"
#include "workspace/TfrmPrincipal.h"

#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWebEngineView>
#include <QtTest>

// The main window's form as drawn: where each control sits, and the order Tab visits them. No database: the
// window is only built and shown.
class TestPrincipalForm : public QObject
{
    Q_OBJECT

private:
    // Owns the window for the whole run; the global frmPrincipal only borrows the pointer.
    std::unique_ptr<TfrmPrincipal> m_window;

private slots:
    void initTestCase()
    {
        dm = new Tdm(this);
        MessageBox::setHandler([](const MessageBox::Shown& box) { QFAIL(qPrintable(box.text)); });
        MessagePump::setTerminateHandler([] { QFAIL("the program was asked to end"); });
        m_window = std::make_unique<TfrmPrincipal>();
        frmPrincipal = m_window.get();
        widgetByName<QTimer>(m_window.get(), "Timer1")->stop();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        // Nothing in this test clears frmPrincipal, so this passes only if destroying the window
        // does.
        QCOMPARE(frmPrincipal, nullptr);
    }

    // The hidden panels keep their places centred in the window, a pixel off their drawn ones. Labels and
    // radio buttons size themselves to their captions: only their places are fixed.
    void placeAndSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place"); // an empty size: the place alone
        const QList<std::pair<const char*, QRect>> places {
            { "frmPrincipal", QRect(0, 0, 964, 590) }, // the client area
            { "Shape1", QRect(0, 0, 964, 23) },
            { "lblContador", QRect(16, 4, 0, 0) },
            { "Shape2", QRect(0, 23, 964, 23) },
            { "Label6", QRect(16, 26, 0, 0) },
            { "GroupBox2", QRect(7, 49, 725, 97) },
            { "Label5", QRect(24, 12, 0, 0) },
            { "cxLookupComboBox1", QRect(24, 29, 664, 21) },
            { "SpeedButton1", QRect(687, 28, 23, 22) },
            { "Label1", QRect(24, 53, 0, 0) },
            { "ComboBox1", QRect(24, 69, 169, 21) },
            { "Label2", QRect(204, 53, 0, 0) },
            { "Edit1", QRect(204, 68, 93, 21) },
            { "Label3", QRect(314, 53, 0, 0) },
            { "DateEdit1", QRect(312, 68, 105, 21) },
            { "Label4", QRect(442, 53, 0, 0) },
            { "DateEdit2", QRect(440, 68, 105, 21) },
            { "cxButton1", QRect(557, 63, 75, 25) },
            { "cxButton2", QRect(637, 63, 75, 25) },
            { "GroupBox3", QRect(740, 49, 213, 97) },
            { "RadioButton3", QRect(16, 20, 0, 0) },
            { "RadioButton4", QRect(16, 46, 0, 0) },
            { "rb3", QRect(16, 71, 0, 0) },
            { "cxButton5", QRect(88, 10, 109, 25) },
            { "cxButton4", QRect(88, 38, 109, 25) },
            { "cxButton3", QRect(88, 66, 109, 25) },
            { "GroupBox1", QRect(7, 152, 947, 363) },
            { "GroupBox4", QRect(8, 521, 948, 48) },
            { "StatusBar1", QRect(0, 571, 964, 19) },
            { "Panel1", QRect(355, 243, 253, 104) },
            { "RxGIFAnimator1", QRect(1, 2, 250, 100) },
            // 37 pixels taller than drawn: the note frames' first lines clear the frames' tops, and the key's
            // and the XML authenticity lines under them are as large as the note's lines.
            { "Panel2", QRect(189, 156, 585, 278) },
            { "Shape3", QRect(3, 2, 579, 272) },
            { "lblChaveAnalise", QRect(16, 237, 553, 14) },
            { "lblAutenticidade", QRect(16, 252, 553, 14) },
            { "Image1", QRect(10, 9, 565, 73) },
            { "GroupBox5", QRect(16, 88, 553, 70) },
            { "LBLEmitente", QRect(16, 21, 0, 0) },
            { "lblDoc", QRect(16, 36, 0, 0) },
            { "LblEnd", QRect(16, 51, 529, 13) },
            { "GroupBox7", QRect(16, 162, 553, 72) },
            { "lblChave", QRect(16, 21, 0, 0) },
            { "lblValor", QRect(16, 37, 0, 0) },
            { "lblProtocolo", QRect(16, 53, 0, 0) },
            { "lblDataHora", QRect(228, 37, 0, 0) },
            { "lblRecibo", QRect(228, 53, 0, 0) },
            { "Image2", QRect(453, 21, 45, 45) },
            { "Image3", QRect(505, 23, 41, 41) },
            { "Panel3", QRect(190, 220, 584, 150) },
            { "Shape4", QRect(3, 3, 579, 145) },
            { "Image4", QRect(10, 9, 565, 73) },
            { "GroupBox8", QRect(16, 84, 553, 58) },
            { "Label8", QRect(16, 24, 0, 0) },
            { "DirectoryEdit1", QRect(120, 21, 313, 21) },
            { "Image5", QRect(450, 8, 45, 45) },
            { "Image6", QRect(502, 10, 41, 41) },
        };
        for (const auto& [name, place] : places)
            QTest::newRow(name) << QString::fromLatin1(name) << place;
    }

    void placeAndSize()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        // findChild searches only descendants, so the window itself has to be matched by its own
        // name first.
        const QWidget* widget
            = name == m_window->objectName() ? m_window.get() : m_window->findChild<QWidget*>(name);
        QVERIFY(widget);
        // A top-level window is placed on the screen by the window system, so only its size can be
        // fixed; size() leaves out the frame.
        if (widget->isWindow())
            QCOMPARE(widget->size(), place.size());
        else if (place.isEmpty())
            QCOMPARE(widget->pos(), place.topLeft());
        else
            QCOMPARE(widget->geometry(), place);
    }

    void hiddenAtStart()
    {
        for (const QWidget* panel :
            { widgetByName<QFrame>(m_window.get(), "Panel1"), widgetByName<QFrame>(m_window.get(), "Panel2"),
                widgetByName<QFrame>(m_window.get(), "Panel3") })
            QVERIFY2(!panel->isVisible(), qPrintable(panel->objectName()));
        QVERIFY(widgetByName<QGroupBox>(m_window.get(), "GroupBox2")->isVisible());
    }

    // Tab visits every control in reading order, the company box's refresh button and both calendar buttons
    // included, the grid's rows and then its column header, and comes round again; the hidden portal browser
    // never takes it, not even once its page has made the browser's document widget. Shift+Tab walks back.
    void tabOrder()
    {
        const QStringList order { "cxLookupComboBox1", "SpeedButton1", "ComboBox1", "Edit1",
            "DateEdit1/dateText", "DateEdit1/calendarButton", "DateEdit2/dateText",
            "DateEdit2/calendarButton", "cxButton1", "cxButton2", "RadioButton3", "cxButton5", "cxButton4",
            "cxButton3", "cxgrd1/gridView", "cxgrd1/gridHeader", "cxLookupComboBox1" };
        QTRY_VERIFY(widgetByName<QWebEngineView>(m_window.get(), "WebBrowser1")->focusProxy());
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1")->setFocus();
        QTRY_COMPARE(stopName(QApplication::focusWidget()), order.first());
        QStringList visited { order.first() };
        while (visited.size() < order.size()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << stopName(QApplication::focusWidget());
        }
        QCOMPARE(visited, order);
        QStringList back { order.last() };
        while (back.size() < order.size()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            back.prepend(stopName(QApplication::focusWidget()));
        }
        QCOMPARE(back, order);
    }

    // The prepared portal browser shows nothing: neither it nor anything inside it takes the focus, and a
    // screen reader finds nothing in it while it is hidden.
    void hiddenBrowserStaysOutOfReach()
    {
        QWebEngineView* browser = widgetByName<QWebEngineView>(m_window.get(), "WebBrowser1");
        QTRY_VERIFY(browser->focusProxy());
        QCOMPARE(browser->focusPolicy(), Qt::NoFocus);
        QCOMPARE(browser->focusProxy()->focusPolicy(), Qt::NoFocus);
        for (const QWidget* inner : browser->findChildren<QWidget*>())
            QVERIFY2(inner->focusPolicy() == Qt::NoFocus, inner->metaObject()->className());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(browser);
        QVERIFY(accessible);
        QVERIFY(accessible->state().invisible);
        QCOMPARE(accessible->childCount(), 0);
    }

    // The summary's lines stand clear of their frames' borders, each as tall as its text, the key's and the
    // verdict's lines at the note lines' size and above the panel's outline; the grown panel fits the window.
    void summaryLinesUncut()
    {
        TfrmPrincipal* w = m_window.get();
        const QList<std::pair<QLabel*, QString>> lines {
            { widgetByName<QLabel>(w, "LBLEmitente"), QStringLiteral("PADARIA SãO JOSé") },
            { widgetByName<QLabel>(w, "lblDoc"),
                QStringLiteral("CNPJ: 11.111.111/0001-91     INSC. ESTADUAL: 123") },
            { widgetByName<QLabel>(w, "LblEnd"),
                QStringLiteral("ENDEREÇO: RUA DAS FLORES Nº.: 12A BAIRRO: CENTRO CIDADE: SãO PAULO/SP") },
            { widgetByName<QLabel>(w, "lblChave"),
                QStringLiteral("CHAVE: 35250111111111000191550010000000151000000159") },
            { widgetByName<QLabel>(w, "lblValor"), QStringLiteral("VALOR: R$ 1.234,56") },
            { widgetByName<QLabel>(w, "lblDataHora"), QStringLiteral("DATA/HORA: 02/01/2025 10:11:12") },
            { widgetByName<QLabel>(w, "lblProtocolo"), QStringLiteral("PROTOCOLO: 135250000000001") },
            { widgetByName<QLabel>(w, "lblRecibo"), QStringLiteral("RECIBO: 351000000000001") },
        };
        for (const auto& [label, text] : lines) {
            label->setText(text);
            if (label != widgetByName<QLabel>(w, "LblEnd"))
                label->adjustSize();
        }
        widgetByName<QLabel>(w, "lblChaveAnalise")
            ->setText(QStringLiteral("Chave válida — SP · 01/2025 · CNPJ 11.111.111/0001-91"));
        widgetByName<QLabel>(w, "lblAutenticidade")
            ->setText(QStringLiteral("Com problemas: a assinatura não confere"));
        widgetByName<QFrame>(w, "Panel2")->show();
        for (const auto& [label, text] : lines) {
            const auto* frame = qobject_cast<QGroupBox*>(label->parentWidget());
            QVERIFY(frame);
            const QRect inside = frame->contentsRect();
            QVERIFY2(label->geometry().top() > inside.top() && label->geometry().bottom() < inside.bottom(),
                qPrintable(label->objectName()));
            QVERIFY2(label->height() >= label->fontMetrics().height(), qPrintable(label->objectName()));
        }
        const QFrame* outline = w->findChild<QFrame*>(QStringLiteral("Shape3"));
        for (QLabel* line :
            { widgetByName<QLabel>(w, "lblChaveAnalise"), widgetByName<QLabel>(w, "lblAutenticidade") }) {
            QCOMPARE(line->font().pixelSize(), widgetByName<QLabel>(w, "lblChave")->font().pixelSize());
            QVERIFY2(line->height() >= line->fontMetrics().height(), qPrintable(line->objectName()));
            QVERIFY(line->geometry().top()
                > widgetByName<QLabel>(w, "lblChave")->parentWidget()->geometry().bottom());
        }
        QVERIFY(widgetByName<QLabel>(w, "lblAutenticidade")->geometry().top()
            >= widgetByName<QLabel>(w, "lblChaveAnalise")->geometry().bottom());
        QVERIFY(widgetByName<QLabel>(w, "lblAutenticidade")->geometry().bottom() + 3
            < outline->geometry().bottom() - outline->frameWidth());
        QVERIFY(w->rect().contains(widgetByName<QFrame>(w, "Panel2")->geometry()));
        widgetByName<QFrame>(w, "Panel2")->hide();
    }

private:
    // A stop by its object name; a part of a composite control (date edit, grid) after the control's name.
    static QString stopName(const QWidget* focused)
    {
        if (!focused)
            return QStringLiteral("(none)");
        for (const QWidget* w = focused->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            if (qobject_cast<const DateEdit*>(w) || qobject_cast<const DataGrid*>(w))
                return w->objectName() + QLatin1Char('/') + focused->objectName();
        }
        return focused->objectName();
    }
};

QTEST_MAIN(TestPrincipalForm)
#include "tst_principalform.moc"
