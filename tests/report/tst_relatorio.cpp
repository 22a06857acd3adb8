// The notes report dialog against the real portal database: its checks and messages, the date edits' rule,
// the run with its rows, total and count in the preview, and the dialog's life.
#include "components/core/Clock.h"
#include "components/report/ReportEngine.h"
#include "components/report/ReportPreview.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/MessageBox.h"
#include "components/widgets/WaitAnimation.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Tdm.h"
#include "report/NotesReport.h"
#include "report/TfrmRelatorio.h"
#include "support/TestDatabase.h"
#include "support/WidgetByName.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

namespace {

// Two companies, so that a report for the first can be seen to leave out the notes of the second.
// The punctuation is part of the stored value.
const QString cnpjA = QStringLiteral("11.111.111/0001-91");
const QString cnpjB = QStringLiteral("22.222.222/0001-91");
const QString caption = QStringLiteral("Empresa: 11.111.111/0001-91 - Padaria São José");

// Makes an SQL string literal, doubling each quote inside the text: D'Ouro becomes 'D''Ouro'.
QString quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''"))
        + QLatin1Char('\'');
}

// Adds one note with fixed PROTOCOLO, NUMERO and RECIBO. valor is stored as the text given, so a
// test can plant an amount that is not a number.
void insertNote(const QString& cnpj, const QString& chave, const QString& valor, const QString& tipo,
    const QDate& data, const QString& hora)
{
    // All six values go into a single arg() call, which replaces the markers in one pass; a "%1"
    // inside a value would not be taken for a marker.
    TestDatabase::exec(
        QStringLiteral("insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, "
                       "NUMERO, RECIBO) values (%1, %2, %3, %4, %5, %6, '135260000000001', '77', "
                       "'351000000000001')")
            .arg(quoted(cnpj), quoted(chave), quoted(valor), quoted(tipo), quoted(data.toString(Qt::ISODate)),
                quoted(hora)));
}

// What a preview showed: the detail rows' keys and values, the summary's texts.
struct Shown
{
    int pages = 0;
    // keys and values run in parallel: the entries at one index come from the same detail row.
    QStringList keys;
    QStringList values;
    QStringList summary;
    QStringList title;
    // Noted while the preview handler runs, since the panel is hidden again by the time the click
    // returns to the test.
    bool waitPanelVisible = false;
};

}

// The handlers set in initTestCase() record each message box and each preview in m_boxes and
// m_previews. A test opens the dialog, clicks its buttons and then reads these lists, which init()
// empties before each test and data row.
class TestRelatorio : public QObject
{
    Q_OBJECT

private:
    QList<MessageBox::Shown> m_boxes;
    QList<Shown> m_previews;
    // A QPointer, because the dialog frees itself on closing: it then turns null, which closing()
    // waits for and cleanup() relies on.
    QPointer<TfrmRelatorio> m_window;

    // Returns null when the window does not appear in time. m_window is set before that, so
    // cleanup() still frees the dialog.
    TfrmRelatorio* open(const QString& cnpj = cnpjA)
    {
        m_window = new TfrmRelatorio(cnpj, caption);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window))
            return nullptr;
        return m_window;
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const MessageBox::Shown& box : m_boxes)
            texts << box.text;
        return texts;
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        // The expected amounts are written the Brazilian way, as in 1.234,56, so the locale must
        // not come from the machine.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The clock stands at the last second of 10 March 2026. The default period, the date
        // printed in the title and the notes of init() all hang on that day.
        Clock::setFixedForTests(QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59)));
        Settings::setCurrent(TestDatabase::appSettings());
        dm = new Tdm(this);
        MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box; });
        // Runs inside the click that starts the report. It flattens the pages into one Shown,
        // whose detail rows add up across pages, while a summary or title met later replaces the
        // earlier one.
        ReportEngine::setPreviewHandler([this](ReportPreview& preview) {
            Shown shown;
            shown.pages = preview.pageCount();
            // Without a window the panel counts as hidden, so a preview that outlived its dialog
            // would not crash here.
            shown.waitPanelVisible = m_window && widgetByName<QFrame>(m_window, "Panel1")->isVisible();
            for (const ReportPage& page : preview.document().pages) {
                for (const ReportPlacedBand& band : page.bands) {
                    QStringList texts;
                    for (const ReportItem& item : band.items)
                        texts << item.text;
                    // Items are taken by position: the key must be first in the detail band and
                    // the value second. Changing their order in the report means changing it here.
                    if (band.type == ReportBandType::Detail) {
                        shown.keys << texts[0];
                        shown.values << texts[1];
                    } else if (band.type == ReportBandType::Summary) {
                        shown.summary = texts;
                    } else if (band.type == ReportBandType::Title) {
                        shown.title = texts;
                    }
                }
            }
            m_previews << shown;
        });
    }

    void init()
    {
        // The tables are reset before the notes go in, so rows left by the previous test cannot
        // reach this one's totals.
        TestDatabase::resetPortal();
        // The same period that the dialog proposes on the fixed day, so a run with untouched dates
        // finds K1, K2 and K3.
        const QDate first(2026, 3, 3), last(2026, 3, 10);
        // K1 has the amount format that counts: "1234,56" is shown as 1.234,56.
        insertNote(cnpjA, QStringLiteral("K1"), QStringLiteral("1234,56"), QStringLiteral("APROVADA"), last,
            QStringLiteral("14:00:00"));
        // K2 shares K1's day but has an earlier hour, so it must come second. Its amount is not a
        // number and shows as 0,00.
        insertNote(cnpjA, QStringLiteral("K2"), QStringLiteral("abc"), QStringLiteral("APROVADA"), last,
            QStringLiteral("09:30:00"));
        // K3 lies on the first day itself, which must be included. With a thousands point in the
        // stored text, its amount is expected as 0,00.
        insertNote(cnpjA, QStringLiteral("K3"), QStringLiteral("1.234,56"), QStringLiteral("APROVADA"), first,
            QStringLiteral("08:00:00"));
        insertNote(cnpjA, QStringLiteral("K4"), QStringLiteral("50,00"), QStringLiteral("CANCELADA"),
            QDate(2026, 3, 5), QStringLiteral("10:00:00"));
        // K5 and K6 stand just outside the period, at 23:00 of the day before and one second into
        // the day after. Their amount, 999,99, would stand out in a total.
        insertNote(cnpjA, QStringLiteral("K5"), QStringLiteral("999,99"), QStringLiteral("APROVADA"),
            first.addDays(-1), QStringLiteral("23:00:00"));
        insertNote(cnpjA, QStringLiteral("K6"), QStringLiteral("999,99"), QStringLiteral("APROVADA"),
            last.addDays(1), QStringLiteral("00:00:01"));
        // K7 matches in day and status but belongs to the other company.
        insertNote(cnpjB, QStringLiteral("K7"), QStringLiteral("999,99"), QStringLiteral("APROVADA"),
            QDate(2026, 3, 5), QStringLiteral("10:00:00"));
        // K8 differs from the authorized notes only by the lower case of its status. No row of
        // run_data() expects it, so the status must match in case too.
        insertNote(cnpjA, QStringLiteral("K8"), QStringLiteral("999,99"), QStringLiteral("aprovada"),
            QDate(2026, 3, 5), QStringLiteral("10:00:00"));
        // Each test starts with this connection closed, whatever the one before left open.
        dm->ConectaSite->close();
        m_boxes.clear();
        m_previews.clear();
    }

    // Runs after a failed test as well. A dialog that has already freed itself has set m_window to
    // null, so nothing is deleted twice.
    void cleanup()
    {
        if (m_window)
            delete m_window.data();
    }

    // The handler holds a pointer to this object, so it is taken away before the object goes.
    void cleanupTestCase() { ReportEngine::setPreviewHandler({}); }

    // Opened on 10 March: the week before and the day itself, the first status, the focus on the first day.
    void opening()
    {
        TfrmRelatorio* window = open();
        QVERIFY(window);
        QCOMPARE(frmRelatorio, window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Relação de Notas Fiscais"));
        QCOMPARE(window->size(), QSize(385, 192));
        // Seven days before the fixed 10 March gives 3 March.
        QCOMPARE(widgetByName<DateEdit>(window, "DateEdit1")->lineEdit()->displayText(),
            QStringLiteral("03/03/2026"));
        QCOMPARE(widgetByName<DateEdit>(window, "DateEdit2")->lineEdit()->displayText(),
            QStringLiteral("10/03/2026"));
        QCOMPARE(widgetByName<QComboBox>(window, "ComboBox1")->count(), 2);
        QCOMPARE(
            widgetByName<QComboBox>(window, "ComboBox1")->currentText(), QStringLiteral("NOTAS AUTORIZADAS"));
        QCOMPARE(
            widgetByName<QComboBox>(window, "ComboBox1")->itemText(1), QStringLiteral("NOTAS CANCELADAS"));
        QVERIFY(!widgetByName<QFrame>(window, "Panel1")->isVisible());
        QCOMPARE(widgetByName<QFrame>(window, "Panel1")->size(), QSize(254, 103));
        // The focus arrives through the event loop some time after show(), so it is polled for and
        // not tested once.
        QTRY_VERIFY(widgetByName<DateEdit>(window, "DateEdit1")->lineEdit()->hasFocus());

        // The focus goes round as the form orders it.
        const QList<QWidget*> order { widgetByName<QPushButton>(window, "cxButton3"),
            widgetByName<DateEdit>(window, "DateEdit2")->lineEdit(),
            widgetByName<QPushButton>(window, "cxButton4"), widgetByName<QComboBox>(window, "ComboBox1"),
            widgetByName<DateEdit>(window, "DateEdit1")->lineEdit() };
        // Five presses of Tab lead through the five stops and back to the first day, where the
        // round began. The date edits take the focus in their inner line edits.
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), next);
        }
        QVERIFY(m_boxes.isEmpty());

        // Shown again by the window system (restored after minimising), it keeps the days chosen meanwhile.
        widgetByName<DateEdit>(window, "DateEdit1")->setDate(QDate(2026, 2, 1));
        // Sent by hand, this looks to the dialog like a second show. If the default days were set
        // on every show, 01/02/2026 would turn back into 03/03/2026.
        QShowEvent shownAgain;
        QApplication::sendEvent(window, &shownAgain);
        QCOMPARE(widgetByName<DateEdit>(window, "DateEdit1")->lineEdit()->displayText(),
            QStringLiteral("01/02/2026"));
        QCOMPARE(widgetByName<DateEdit>(window, "DateEdit2")->lineEdit()->displayText(),
            QStringLiteral("10/03/2026"));
    }

    void checks_data()
    {
        QTest::addColumn<QString>("firstDay");
        QTest::addColumn<QString>("lastDay");
        QTest::addColumn<QString>("message");
        // The first day is checked before the last, so a form with both blank reports only the
        // first one.
        QTest::newRow("first blank") << QString() << QStringLiteral("10/03/2026")
                                     << QStringLiteral("Data Inicial Inválida!");
        QTest::newRow("both blank") << QString() << QString() << QStringLiteral("Data Inicial Inválida!");
        QTest::newRow("last blank") << QStringLiteral("03/03/2026") << QString()
                                    << QStringLiteral("Data Final Inválida!");
        // One day is the smallest reversed period; equal days are valid and are run in run_data().
        QTest::newRow("last before first") << QStringLiteral("10/03/2026") << QStringLiteral("09/03/2026")
                                           << QStringLiteral("Data Iicial Maior que Data Final!");
    }

    void checks()
    {
        QFETCH(QString, firstDay);
        QFETCH(QString, lastDay);
        TfrmRelatorio* window = open();
        QVERIFY(window);
        // The text goes straight into the line edit, as typing would leave it. An empty text shows
        // as the bare mask, with blanks between the slashes.
        widgetByName<DateEdit>(window, "DateEdit1")->lineEdit()->setText(firstDay);
        widgetByName<DateEdit>(window, "DateEdit2")->lineEdit()->setText(lastDay);
        if (firstDay.isEmpty())
            QCOMPARE(widgetByName<DateEdit>(window, "DateEdit1")->lineEdit()->displayText(),
                QStringLiteral("  /  /    "));
        widgetByName<QPushButton>(window, "cxButton3")->click();
        QFETCH(QString, message);
        // Comparing the whole list also proves that the first fault found ends the checks, with no
        // second message.
        QCOMPARE(messages(), QStringList { message });
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Warning);
        QVERIFY(m_previews.isEmpty());
        QVERIFY(!widgetByName<QFrame>(window, "Panel1")->isVisible());
        QVERIFY(window->isVisible());
    }

    void run_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("firstDay");
        QTest::addColumn<QString>("lastDay");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("count");
        // K1 comes before K2 by its later hour, 14:00 against 09:30. The two unreadable amounts
        // add nothing to the total of 1.234,56 but still count, giving 003.
        QTest::newRow("authorized, newest first, both ends included")
            << 0 << QStringLiteral("03/03/2026") << QStringLiteral("10/03/2026")
            << QStringList { QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3") }
            << QStringList { QStringLiteral("1.234,56"), QStringLiteral("0,00"), QStringLiteral("0,00") }
            << QStringLiteral("1.234,56") << QStringLiteral("003");
        QTest::newRow("cancelled only")
            << 1 << QStringLiteral("03/03/2026") << QStringLiteral("10/03/2026")
            << QStringList { QStringLiteral("K4") } << QStringList { QStringLiteral("50,00") }
            << QStringLiteral("50,00") << QStringLiteral("001");
        // The same day at both ends must still find the note of that day.
        QTest::newRow("one day") << 0 << QStringLiteral("03/03/2026") << QStringLiteral("03/03/2026")
                                 << QStringList { QStringLiteral("K3") }
                                 << QStringList { QStringLiteral("0,00") } << QStringLiteral("0,00")
                                 << QStringLiteral("001");
        // The wide period lets K5 and K6 in, while K7 and K8 stay out. The total is 999,99 +
        // 1.234,56 + 0,00 + 0,00 + 999,99 = 3.234,54.
        QTest::newRow("months") << 0 << QStringLiteral("01/01/2026") << QStringLiteral("30/06/2026")
                                << QStringList { QStringLiteral("K6"), QStringLiteral("K1"),
                                       QStringLiteral("K2"), QStringLiteral("K3"), QStringLiteral("K5") }
                                << QStringList { QStringLiteral("999,99"), QStringLiteral("1.234,56"),
                                       QStringLiteral("0,00"), QStringLiteral("0,00"),
                                       QStringLiteral("999,99") }
                                << QStringLiteral("3.234,54") << QStringLiteral("005");
    }

    // The preview shows the rows of the company, status and period, newest first, with their total and count;
    // a second run of the same dialog sums only its own rows.
    void run()
    {
        QFETCH(int, status);
        QFETCH(QString, firstDay);
        QFETCH(QString, lastDay);
        TfrmRelatorio* window = open();
        QVERIFY(window);
        // The index is the status itself: 0 for authorized notes, 1 for cancelled ones.
        widgetByName<QComboBox>(window, "ComboBox1")->setCurrentIndex(status);
        widgetByName<DateEdit>(window, "DateEdit1")->setText(firstDay);
        widgetByName<DateEdit>(window, "DateEdit2")->setText(lastDay);
        // The button is clicked twice on purpose: a total carried over from the first run would
        // show 2.469,12 in the second preview instead of 1.234,56.
        widgetByName<QPushButton>(window, "cxButton3")->click();
        widgetByName<QPushButton>(window, "cxButton3")->click();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(messages().join(QLatin1Char('|'))));
        QCOMPARE(m_previews.size(), 2);
        for (const Shown& shown : m_previews) {
            QTEST(shown.keys, "keys");
            QTEST(shown.values, "values");
            // The total is the third text of the summary band and the count the fifth. value()
            // gives an empty string when the band is shorter, so the comparison fails without a
            // crash.
            QTEST(shown.summary.value(2), "total");
            QTEST(shown.summary.value(4), "count");
            QVERIFY(shown.waitPanelVisible);
            QVERIFY(shown.title.contains(QStringLiteral("Notas Fiscais Eletrônicas - ") + caption));
            // An item must equal this date exactly. It is the fixed clock's day and not the end of
            // the period, since two of the rows end on other days.
            QVERIFY(shown.title.contains(QStringLiteral("10/03/2026")));
        }
        QCOMPARE(window->runTitle(), QStringLiteral("Notas Fiscais Eletrônicas - ") + caption);
        QVERIFY(!widgetByName<QFrame>(window, "Panel1")->isVisible());
        QVERIFY(window->isVisible());
        QVERIFY(dm->ClientDataSet3->active());
    }

    void noRows_data()
    {
        QTest::addColumn<QString>("cnpj");
        // The only note of this company, K7, is from 5 March, outside the two days asked for
        // below.
        QTest::newRow("no note in the period") << cnpjB;
        // K5 lies on 2 March, inside the period asked for, so an empty CNPJ must match no company
        // rather than all of them.
        QTest::newRow("no company chosen yet") << QString();
    }

    void noRows()
    {
        QFETCH(QString, cnpj);
        TfrmRelatorio* window = open(cnpj);
        QVERIFY(window);
        widgetByName<DateEdit>(window, "DateEdit1")->setText(QStringLiteral("01/03/2026"));
        widgetByName<DateEdit>(window, "DateEdit2")->setText(QStringLiteral("02/03/2026"));
        widgetByName<QPushButton>(window, "cxButton3")->click();
        QCOMPARE(messages(), QStringList { QStringLiteral("Relatório Não Retornou Dados!") });
        QVERIFY(m_previews.isEmpty());
        QVERIFY(!widgetByName<QFrame>(window, "Panel1")->isVisible());
    }

    void failure()
    {
        TfrmRelatorio* window = open();
        QVERIFY(window);
        TestDatabase::exec(QStringLiteral("rename table DETALHE_NOTA to DETALHE_NOTA_FORA"));
        // Puts the table back if a check below returns early; without it the tests that follow
        // would find no table.
        auto restore = qScopeGuard(
            [] { TestDatabase::exec(QStringLiteral("rename table DETALHE_NOTA_FORA to DETALHE_NOTA")); });
        widgetByName<QPushButton>(window, "cxButton3")->click();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Warning);
        // Only the fixed opening is compared, because the rest is the database's own text; the
        // next check wants the table's name in it.
        QVERIFY2(
            m_boxes[0].text.startsWith(QStringLiteral("Houve um Erro Durante o Processamento!\r\rErro: ")),
            qPrintable(m_boxes[0].text));
        QVERIFY2(m_boxes[0].text.contains(QStringLiteral("DETALHE_NOTA")), qPrintable(m_boxes[0].text));
        QVERIFY(m_previews.isEmpty());
        QVERIFY(!widgetByName<QFrame>(window, "Panel1")->isVisible());
        QVERIFY(window->isVisible());

        // Ready for another run.
        restore.dismiss();
        // The guard was dismissed just before, so the table is renamed back once and the second
        // run can find it.
        TestDatabase::exec(QStringLiteral("rename table DETALHE_NOTA_FORA to DETALHE_NOTA"));
        m_boxes.clear();
        widgetByName<QPushButton>(window, "cxButton3")->click();
        // The dates were not touched, so the default period applies and its notes fill one
        // preview.
        QCOMPARE(m_previews.size(), 1);
    }

    // A date edit holds a whole day or nothing: a partial day keeps the focus (and no run starts), a blank
    // one lets it go.
    void dateEditsKeepTheFocus()
    {
        TfrmRelatorio* window = open();
        QVERIFY(window);
        QLineEdit* first = widgetByName<DateEdit>(window, "DateEdit1")->lineEdit();
        QTRY_VERIFY(first->hasFocus());
        first->selectAll();
        // Four digits fill only the day and month of the mask and leave the year blank.
        QTest::keyClicks(first, QStringLiteral("1203"));
        QCOMPARE(first->displayText(), QStringLiteral("12/03/    "));
        QTest::keyClick(first, Qt::Key_Tab);
        // The complaint comes once the focus tries to leave, so it is waited for. It is an Error,
        // where the dialog's own checks give a Warning.
        QTRY_COMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QTRY_VERIFY(first->hasFocus());

        // click() called from code does not move the focus by itself, so the partial day is still
        // in the field when the run is asked for.
        widgetByName<QPushButton>(window, "cxButton3")->click();
        QTRY_VERIFY(first->hasFocus());
        QVERIFY(m_previews.isEmpty());

        first->clear();
        QCOMPARE(first->displayText(), QStringLiteral("  /  /    "));
        m_boxes.clear();
        QTest::keyClick(first, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<QPushButton>(window, "cxButton3"));
        // Lets pending events run first, so that a late message box would be recorded before the
        // list is checked.
        QCoreApplication::processEvents();
        QVERIFY(m_boxes.isEmpty());
    }

    // Esc anywhere closes the dialog, which frees itself and clears frmRelatorio; "Fechar" does the same.
    void closing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc in the status list") << true;
        QTest::newRow("Fechar") << false;
    }

    void closing()
    {
        QFETCH(bool, escape);
        TfrmRelatorio* window = open();
        QVERIFY(window);
        if (escape) {
            // The key is sent to the status list and not to the dialog, so closing depends on Esc
            // taking effect from inside a child widget.
            widgetByName<QComboBox>(window, "ComboBox1")->setFocus();
            QTest::keyClick(widgetByName<QComboBox>(window, "ComboBox1"), Qt::Key_Escape);
        } else {
            widgetByName<QPushButton>(window, "cxButton4")->click();
        }
        // The dialog may be freed only after control returns to the event loop, so the test waits
        // for the pointer to turn null.
        QTRY_VERIFY(!m_window);
        QCOMPARE(frmRelatorio, nullptr);
    }

    // Each opening is a new window: what the previous one was left with is gone.
    void eachOpeningIsNew()
    {
        QList<int> statuses;
        int opened = 0;
        for (int i = 0; i < 2; ++i) {
            // Queued before execute(), which returns only after the dialog is closed; the lambda
            // therefore runs while the dialog is open and can close it.
            QTimer::singleShot(0, this, [&] {
                QVERIFY(frmRelatorio);
                ++opened;
                // Read before it is changed to 1, so the second opening would show 1 if the choice
                // were carried over.
                statuses << widgetByName<QComboBox>(frmRelatorio, "ComboBox1")->currentIndex();
                widgetByName<QComboBox>(frmRelatorio, "ComboBox1")->setCurrentIndex(1);
                // Set by hand because execute() makes the window itself; the check after it needs
                // this pointer to see that the window is gone.
                m_window = frmRelatorio;
                widgetByName<QPushButton>(frmRelatorio, "cxButton4")->click();
            });
            TfrmRelatorio::execute(cnpjA, caption);
            QVERIFY(!m_window);
            QCOMPARE(frmRelatorio, nullptr);
        }
        // A failed check inside the lambda leaves only the lambda, so the count proves that it got
        // past its first check in both rounds.
        QCOMPARE(opened, 2);
        QCOMPARE(statuses, QList<int>({ 0, 0 }));
    }
};

// The dialog is made of widgets, so this test needs the full QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestRelatorio)
#include "tst_relatorio.moc"
