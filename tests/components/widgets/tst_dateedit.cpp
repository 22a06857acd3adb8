// The date field: what its text reads as, how it shows a date, its words, its check on leaving and its
// calendar, driven as the accountant drives them.
#include "EditorFixture.h"
#include "components/core/Clock.h"
#include "components/core/ComponentTexts.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/MessageBox.h"
#include "core/PortugueseDateWords.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// Checks a date field by setting or typing text, sending real key and mouse events, and comparing
// the date, text, focus and message boxes that follow. QtTest runs init and cleanup around each
// data row, so installed texts, the default locale and caught boxes start afresh every time, while
// the day set in initTestCase stays for the whole run. A slot ending in _data fills the table that
// its namesake reads with QFETCH. Tests of reading and formatting use a bare field; those that
// move the focus or open the calendar need a shown, active Form.
class TestDateEdit : public QObject
{
    Q_OBJECT

private:
    // The handler set in init appends to this list by reference, so cleanup takes the handler off
    // again before the list can go away.
    QList<MessageBox::Shown> m_boxes;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dateFieldReadsItsText_data();
    void dateFieldReadsItsText();
    void dateFieldShowsFourDigitYears_data();
    void dateFieldShowsFourDigitYears();
    void dateWordBecomesDateOnLeaveOrEnter();
    void dateCheckOnExit_data();
    void dateCheckOnExit();
    void dateCalendarButtons();
};

void TestDateEdit::initTestCase()
{
    // Has to happen here and not in init: the _data slots run before init and already ask the
    // clock for today.
    fixEditorsDay();
}

void TestDateEdit::init()
{
    resetEditors(m_boxes);
}

void TestDateEdit::cleanup()
{
    restoreEditors();
}

void TestDateEdit::dateFieldReadsItsText_data()
{
    QTest::addColumn<bool>("portuguese");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<bool>("nullDate");

    // The set day, 16/12/2026, so the row for yesterday expects 15/12/2026 whenever the test runs.
    const QDate today = Clock::today();
    // Text that gives no date reads as today, which is why the blank, garbage and impossible-day
    // rows share this answer.
    QTest::newRow("empty") << false << "" << today << false;
    QTest::newRow("blanks") << false << "   " << today << false;
    QTest::newRow("garbage") << false << "abc" << today << false;
    QTest::newRow("31/02/2025") << false << "31/02/2025" << today << false;
    // A two-digit year is not completed to 2025; the text counts as unreadable and today comes
    // back.
    QTest::newRow("two-digit year") << false << "01/02/25" << today << false;
    QTest::newRow("valid") << false << "01/02/2025" << QDate(2025, 2, 1) << false;
    QTest::newRow("leap day") << false << "29/02/2024" << QDate(2024, 2, 29) << false;
    QTest::newRow("single digits") << false << "1/2/2025" << QDate(2025, 2, 1) << false;
    QTest::newRow("blank around") << false << " 15/03/2025 " << QDate(2025, 3, 15) << false;
    // The one row where both answers matter: date() gives the real day while isNullDate() reports
    // it as the null date.
    QTest::newRow("day zero") << false << "30/12/1899" << QDate(1899, 12, 30) << true;
    QTest::newRow("word") << false << "yesterday" << today.addDays(-1) << false;
    // This row and the two after it expect today on either path, as a known word or as unreadable
    // text.
    QTest::newRow("Hoje before") << false << "Hoje" << today << false;
    QTest::newRow("Hoje after") << true << "Hoje" << today << false;
    QTest::newRow("today after") << true << "today" << today << false;
}

void TestDateEdit::dateFieldReadsItsText()
{
    QFETCH(bool, portuguese);
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QFETCH(bool, nullDate);
    if (portuguese)
        installPortugueseWords();
    DateEdit field;
    field.setText(text);
    QCOMPARE(field.date(), expected);
    QCOMPARE(field.isNullDate(), nullDate);
}

void TestDateEdit::dateFieldShowsFourDigitYears_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("pt_BR") << QLocale(QLocale::Portuguese, QLocale::Brazil) << "01/02/2025";
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "2/1/2025";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "01.02.2025";
}

void TestDateEdit::dateFieldShowsFourDigitYears()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    // Set before the field is built and used; cleanup puts the Brazilian locale back for the next
    // row.
    QLocale::setDefault(locale);
    DateEdit field;
    field.setDate(QDate(2025, 2, 1));
    QCOMPARE(field.text(), text);
    // Reading back proves that day and month are not swapped: 2/1/2025 must stay 1 February under
    // en_US.
    QCOMPARE(field.date(), QDate(2025, 2, 1));
    // The null date and an invalid QDate differ: the first is a date the field holds, the second
    // empties the text, which then reads as today.
    field.setDate(DateEdit::nullDate());
    QVERIFY(field.isNullDate());
    field.setDate(QDate());
    QVERIFY(field.text().isEmpty());
    QCOMPARE(field.date(), Clock::today());
}

void TestDateEdit::dateWordBecomesDateOnLeaveOrEnter()
{
    Form form;
    QVERIFY(form.show());
    // Installed with the window already up, so the field has to look its words up when it
    // converts, not when it is built.
    installPortugueseWords();
    form.first->setFocus();
    QTRY_VERIFY(form.first->lineEdit()->hasFocus());

    QTest::keyClicks(form.first->lineEdit(), "hoje");
    // Return converts in place; the text is compared at once, without waiting for the focus to
    // move.
    QTest::keyClick(form.first->lineEdit(), Qt::Key_Return);
    QCOMPARE(form.first->text(), shown(Clock::today()));

    form.first->setText("yesterday");
    QTest::keyClick(form.first->lineEdit(), Qt::Key_Tab);
    QTRY_VERIFY(form.last->lineEdit()->hasFocus());
    QCOMPARE(form.first->text(), shown(Clock::today().addDays(-1)));

    // Anything else is left as typed.
    form.last->setText("ontem");
    // The word is unknown, and no check on exit was asked for, so the field lets go without
    // touching the text or raising a box.
    QTest::keyClick(form.last->lineEdit(), Qt::Key_Tab);
    QTRY_VERIFY(!form.last->lineEdit()->hasFocus());
    QCOMPARE(form.last->text(), QString("ontem"));
    QVERIFY(m_boxes.isEmpty());
}

void TestDateEdit::dateCheckOnExit_data()
{
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("portuguese");
    QTest::addColumn<QString>("text");
    // A row without a message expects no box and the focus on the next field.
    QTest::addColumn<QString>("message");
    QTest::newRow("invalid") << true << false << "31/02/2025"
                             << "Invalid Date";
    QTest::newRow("invalid, Portuguese") << true << true << "31/02/2025"
                                         << "Data Invalida";
    QTest::newRow("garbage") << true << false << "xyz"
                             << "Invalid Date";
    QTest::newRow("valid") << true << false << "28/02/2025"
                           << "";
    QTest::newRow("empty") << true << false << ""
                           << "";
    QTest::newRow("word") << true << false << "tomorrow"
                          << "";
    // The same impossible day as the first row, let through because the check is off.
    QTest::newRow("not checked") << false << false << "31/02/2025"
                                 << "";
}

void TestDateEdit::dateCheckOnExit()
{
    QFETCH(bool, check);
    QFETCH(bool, portuguese);
    QFETCH(QString, text);
    QFETCH(QString, message);
    if (portuguese)
        ComponentTexts::install("DateEdit", "Invalid Date", "Data Invalida");
    Form form;
    form.last->setCheckOnExit(check);
    QVERIFY(form.show());
    form.last->setFocus();
    QTRY_VERIFY(form.last->lineEdit()->hasFocus());
    form.last->setText(text);

    QTest::keyClick(form.last->lineEdit(), Qt::Key_Tab);
    if (message.isEmpty()) {
        QTRY_VERIFY(form.search->hasFocus());
        // Lets events still in the queue run, so that a late box or a focus pulled back would show
        // up in the next two checks.
        QCoreApplication::processEvents();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(form.search->hasFocus());
        return;
    }
    // Waits, as the box and the return of the focus may come after the key press has been handled.
    QTRY_COMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
    QCOMPARE(m_boxes[0].text, message);
    QTRY_VERIFY(form.last->lineEdit()->hasFocus());
    // The rejected text stays for the user to correct.
    QCOMPARE(form.last->text(), text);

    // Leaving by the mouse is checked the same way; once the text is right the focus may go.
    QTest::mouseClick(form.number, Qt::LeftButton);
    QTRY_COMPARE(m_boxes.size(), 2);
    QTRY_VERIFY(form.last->lineEdit()->hasFocus());
    form.last->setText("01/03/2025");
    QTest::keyClick(form.last->lineEdit(), Qt::Key_Tab);
    QTRY_VERIFY(form.search->hasFocus());
    QCoreApplication::processEvents();
    // Still two, one for each refused attempt; the corrected text adds none.
    QCOMPARE(m_boxes.size(), 2);
}

void TestDateEdit::dateCalendarButtons()
{
    Form form;
    form.last->setDialogTitle("Selecione a Data");
    QVERIFY(form.show());
    auto* button = form.last->findChild<QToolButton*>("calendarButton");
    QVERIFY(button);

    form.last->setText("10/03/2025");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(form.last->isCalendarShown());
    // These pointers are used through all later openings, so the field has to keep one popup and
    // relabel its buttons instead of building a new one.
    auto* popup = form.last->findChild<QFrame*>("calendarPopup");
    auto* today = popup->findChild<QPushButton*>("todayButton");
    auto* clear = popup->findChild<QPushButton*>("clearButton");
    QCOMPARE(today->text(), QString("Today"));
    QCOMPARE(clear->text(), QString("Clear"));
    QCOMPARE(popup->windowTitle(), QString("Selecione a Data"));
    QCOMPARE(popup->findChild<QLabel*>("calendarTitle")->text(), QString("Selecione a Data"));
    auto* calendar = popup->findChild<QCalendarWidget*>("calendar");
    // The calendar opens on the day in the field, not on today.
    QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 10));
    QTest::mouseClick(today, Qt::LeftButton);
    QTRY_VERIFY(!form.last->isCalendarShown());
    QCOMPARE(form.last->text(), shown(Clock::today()));
    QTRY_VERIFY(form.last->lineEdit()->hasFocus());

    // The program's texts apply from the next opening on; Clear empties the field, which then reads as today.
    ComponentTexts::install("DateEdit", "Today", "Hoje");
    ComponentTexts::install("DateEdit", "Clear", "Apagar");
    form.last->setText("10/03/2025");
    QTest::keyClick(form.last->lineEdit(), Qt::Key_F4);
    QTRY_VERIFY(form.last->isCalendarShown());
    QCOMPARE(today->text(), QString("Hoje"));
    QCOMPARE(clear->text(), QString("Apagar"));
    QTest::mouseClick(clear, Qt::LeftButton);
    QTRY_VERIFY(!form.last->isCalendarShown());
    QVERIFY(form.last->text().isEmpty());
    QCOMPARE(form.last->date(), Clock::today());

    // A day picked in the calendar; Esc leaves the text as it was.
    form.last->setText("10/03/2025");
    QTest::keyClick(form.last->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(form.last->isCalendarShown());
    // A widget inside the calendar takes the focus, so the keys go to whatever holds it, and only
    // once it has arrived there.
    QTRY_VERIFY(QApplication::focusWidget() && calendar->isAncestorOf(QApplication::focusWidget()));
    // Right moves from the 10th to the 11th and Return takes it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!form.last->isCalendarShown());
    QCOMPARE(form.last->date(), QDate(2025, 3, 11));

    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(form.last->isCalendarShown());
    // Moves on to the 12th, but Esc drops the move and the 11th stays.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!form.last->isCalendarShown());
    QCOMPARE(form.last->date(), QDate(2025, 3, 11));
}

QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
