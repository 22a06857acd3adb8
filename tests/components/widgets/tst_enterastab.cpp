// Enter as Tab on a window laid out like the main window's inputs: it moves on, clicks buttons and leaves
// open lists alone.
#include "EditorFixture.h"
#include "components/widgets/EnterAsTab.h"
#include "components/widgets/LookupComboBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

// Each test builds its own Form, installs EnterAsTab on its window before showing it, and sends
// key events to whichever widget should react. Focus and popups can settle late, so QTRY_VERIFY
// waits for the expected state before the next key goes out. Qt Test runs init() and cleanup()
// around each test function and each data row, so both Enter keys start from a fresh setup.
class TestEnterAsTab : public QObject
{
    Q_OBJECT

private:
    QList<MessageBox::Shown> m_boxes;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void enterActsAsTab_data();
    void enterActsAsTab();
    void enterClicksButtons();
    void enterLeavesOpenListsAlone();
};

void TestEnterAsTab::initTestCase()
{
    fixEditorsDay();
}

void TestEnterAsTab::init()
{
    resetEditors(m_boxes);
}

void TestEnterAsTab::cleanup()
{
    restoreEditors();
}

void TestEnterAsTab::enterActsAsTab_data()
{
    // The key travels as a plain int, and the test casts it back to Qt::Key when sending it.
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

// Enter moves on from a text box, the date field and the lookup combo; the text box never sees it.
void TestEnterAsTab::enterActsAsTab()
{
    QFETCH(int, key);
    Form form;
    EnterAsTab::install(&form.window);
    QVERIFY(form.show());
    QSignalSpy returns(form.number, &QLineEdit::returnPressed);
    QSignalSpy clicks(form.search, &QPushButton::clicked);
    QSignalSpy closeUps(form.combo, &LookupComboBox::closeUp);

    form.combo->setFocus();
    QTRY_VERIFY(form.combo->hasFocus());
    // hasFocus() is also true when a focus proxy holds the focus, so the key goes to the widget
    // that really has it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(form.number->hasFocus());
    QTest::keyClicks(form.number, "12");
    QTest::keyClick(form.number, Qt::Key(key));
    QTRY_VERIFY(form.first->lineEdit()->hasFocus());
    QCOMPARE(form.number->text(), QString("12"));
    // returnPressed would fire if the line edit handled the key itself, so a count of zero shows
    // that Enter only moved the focus.
    QCOMPARE(returns.count(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(form.last->lineEdit()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(form.search->hasFocus());
    // The Enter that brings the focus to the button must not also press it.
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(closeUps.count(), 0);
    QVERIFY(!form.combo->isListShown());
}

void TestEnterAsTab::enterClicksButtons()
{
    Form form;
    EnterAsTab::install(&form.window);
    QVERIFY(form.show());
    QSignalSpy clicks(form.search, &QPushButton::clicked);

    form.search->setFocus();
    QTRY_VERIFY(form.search->hasFocus());
    QTest::keyClick(form.search, Qt::Key_Return);
    // Exactly one click: a key handled twice would count 2.
    QCOMPARE(clicks.count(), 1);
    QVERIFY(form.search->hasFocus());

    form.html->setFocus();
    QTRY_VERIFY(form.html->hasFocus());
    QTest::keyClick(form.html, Qt::Key_Enter);
    QVERIFY(form.html->isChecked());
    QVERIFY(!form.excel->isChecked());
    QVERIFY(form.html->hasFocus());
}

// An open drop-down list or calendar keeps Enter for itself: it chooses, and the focus stays on the field.
void TestEnterAsTab::enterLeavesOpenListsAlone()
{
    Form form;
    EnterAsTab::install(&form.window);
    QVERIFY(form.show());
    QSignalSpy closeUps(form.combo, &LookupComboBox::closeUp);

    form.combo->setFocus();
    QTRY_VERIFY(form.combo->hasFocus());
    QTest::keyClick(form.combo, Qt::Key_F4);
    QTRY_VERIFY(form.combo->isListShown());
    // With nothing chosen the list opens on row 0, so one Down reaches row 1, the company expected
    // below.
    QTest::keyClick(form.combo->listView(), Qt::Key_Down);
    QTest::keyClick(form.combo->listView(), Qt::Key_Return);
    QTRY_VERIFY(!form.combo->isListShown());
    QCOMPARE(closeUps.count(), 1);
    QCOMPARE(form.combo->text(), Companies[1].name);
    QTRY_VERIFY(form.combo->hasFocus());

    // The text reads day first: 10 March, and Left steps back a day to 9 March. Read month first,
    // it would end on 2 October instead.
    form.first->setText("10/03/2025");
    form.first->setFocus();
    QTRY_VERIFY(form.first->lineEdit()->hasFocus());
    QTest::keyClick(form.first->lineEdit(), Qt::Key_F4);
    QTRY_VERIFY(form.first->isCalendarShown());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!form.first->isCalendarShown());
    QCOMPARE(form.first->date(), QDate(2025, 3, 9));
    QTRY_VERIFY(form.first->lineEdit()->hasFocus());
}

QTEST_MAIN(TestEnterAsTab)
#include "tst_enterastab.moc"
