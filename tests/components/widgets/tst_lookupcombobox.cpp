// The lookup combo box of the main window's company input, driven as the accountant drives it.
#include "EditorFixture.h"
#include "components/widgets/LookupComboBox.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWheelEvent>
#include <QtTest>

namespace {

QPoint rowCentre(QTreeView* view, int row)
{
    return view->visualRect(view->model()->index(row, view->header()->logicalIndex(0))).center();
}

// Time as the combo's keyboard search sees it: it stands still until the test lets the typist pause.
struct TypingClock
{
    qint64 now = 0;

    explicit TypingClock(LookupComboBox* combo)
    {
        combo->setSearchClock([this] { return now; });
    }
    void pause() { now += QApplication::keyboardInputInterval() + 1; }
};

// Types the keys one by one; a '|' is a pause longer than the keyboard input interval.
void type(QWidget* target, TypingClock& clock, const QString& keys)
{
    for (const QChar key : keys) {
        if (key == QLatin1Char('|'))
            clock.pause();
        else // Qt's key codes for Latin-1 letters are their upper-case code points
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key.toUpper().unicode()), QString(key), {});
    }
}

// Moves the choice of the closed combo to a row, or leaves it empty for -1.
void chooseRow(LookupComboBox* combo, int row)
{
    for (int step = 0; step <= row; ++step)
        QTest::keyClick(combo, Qt::Key_Down);
}

void turnWheel(QWidget* widget, int angle)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

}

class TestLookupComboBox : public QObject
{
    Q_OBJECT

private:
    QList<MessageBox::Shown> m_boxes;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lookupShowsItsColumnsUnderTheirCaptions();
    void lookupChoosesByMouse();
    void lookupChoosesByKeyboard_data();
    void lookupChoosesByKeyboard();
    void lookupClosesUpOnEveryClose_data();
    void lookupClosesUpOnEveryClose();
    void lookupKeepsKeyAcrossRefresh_data();
    void lookupKeepsKeyAcrossRefresh();
    void lookupTypedLetterChoosesNextRow();
    void lookupTypingSearchesByPrefix_data();
    void lookupTypingSearchesByPrefix();
    void lookupListSearchesAsTyped_data();
    void lookupListSearchesAsTyped();
    void lookupSignalsEachChangeOnce_data();
    void lookupSignalsEachChangeOnce();
    void lookupStepsPastRowsSharingAKey();
};

void TestLookupComboBox::initTestCase()
{
    fixEditorsDay();
}

void TestLookupComboBox::init()
{
    resetEditors(m_boxes);
}

void TestLookupComboBox::cleanup()
{
    restoreEditors();
}

void TestLookupComboBox::lookupShowsItsColumnsUnderTheirCaptions()
{
    Form form;
    QVERIFY(form.show());
    QVERIFY(form.combo->text().isEmpty());
    QVERIFY(form.combo->keyValue().isNull());

    form.combo->setFocus();
    QTest::keyClick(form.combo, Qt::Key_F4);
    QTRY_VERIFY(form.combo->isListShown());
    QTreeView* list = form.combo->listView();
    QHeaderView* header = list->header();
    QCOMPARE(header->count(), 3);
    QStringList captions;
    QStringList firstRow;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        captions << list->model()->headerData(logical, Qt::Horizontal).toString();
        firstRow << list->model()->index(0, logical).data().toString();
    }
    QCOMPARE(captions, QStringList({ "CNPJ", "Descrição Empresa", "Contato" }));
    QCOMPARE(firstRow, QStringList({ Companies[0].cnpj, Companies[0].name, Companies[0].phone }));
    QCOMPARE(list->model()->rowCount(), Companies.size());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(!list->rootIsDecorated());
}

void TestLookupComboBox::lookupChoosesByMouse()
{
    Form form;
    QVERIFY(form.show());
    QSignalSpy closeUps(form.combo, &LookupComboBox::closeUp);

    QTest::mouseClick(
        form.combo, Qt::LeftButton, {}, QPoint(form.combo->width() - 6, form.combo->height() / 2));
    QTRY_VERIFY(form.combo->isListShown());
    QTreeView* list = form.combo->listView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));

    QTRY_VERIFY(!form.combo->isListShown());
    QCOMPARE(closeUps.count(), 1);
    QCOMPARE(form.combo->text(), Companies[1].name);
    QCOMPARE(form.combo->keyValue().toString(), Companies[1].cnpj);
}

void TestLookupComboBox::lookupChoosesByKeyboard_data()
{
    QTest::addColumn<int>("openKey");
    QTest::addColumn<int>("openModifiers");
    QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
}

void TestLookupComboBox::lookupChoosesByKeyboard()
{
    QFETCH(int, openKey);
    QFETCH(int, openModifiers);
    Form form;
    QVERIFY(form.show());
    QSignalSpy closeUps(form.combo, &LookupComboBox::closeUp);
    form.combo->setFocus();

    QTest::keyClick(form.combo, Qt::Key(openKey), Qt::KeyboardModifiers(openModifiers));
    QTRY_VERIFY(form.combo->isListShown());
    QTreeView* list = form.combo->listView();
    QTRY_VERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);

    QTRY_VERIFY(!form.combo->isListShown());
    QCOMPARE(closeUps.count(), 1);
    QCOMPARE(form.combo->text(), Companies[2].name);
    QCOMPARE(form.combo->keyValue().toString(), Companies[2].cnpj);

    // Opened again, the list starts on the chosen row: Enter alone keeps the choice and still closes up.
    QTest::keyClick(form.combo, Qt::Key(openKey), Qt::KeyboardModifiers(openModifiers));
    QTRY_VERIFY(form.combo->isListShown());
    QTest::keyClick(list, Qt::Key_Enter);
    QTRY_VERIFY(!form.combo->isListShown());
    QCOMPARE(closeUps.count(), 2);
    QCOMPARE(form.combo->keyValue().toString(), Companies[2].cnpj);
}

void TestLookupComboBox::lookupClosesUpOnEveryClose_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "escape";
    QTest::newRow("F4 again") << "f4";
    QTest::newRow("click outside") << "outside";
    QTest::newRow("click on the combo") << "combo";
    QTest::newRow("same row again") << "same";
}

// Whatever ends the list, the window hears of it once, and only a choice changes the text and key.
void TestLookupComboBox::lookupClosesUpOnEveryClose()
{
    QFETCH(QString, how);
    Form form;
    QVERIFY(form.show());
    form.combo->setFocus();
    QTest::keyClick(form.combo, Qt::Key_F4);
    QTRY_VERIFY(form.combo->isListShown());
    QTest::mouseClick(
        form.combo->listView()->viewport(), Qt::LeftButton, {}, rowCentre(form.combo->listView(), 0));
    QTRY_VERIFY(!form.combo->isListShown());

    QSignalSpy closeUps(form.combo, &LookupComboBox::closeUp);
    QTest::keyClick(form.combo, Qt::Key_F4);
    QTRY_VERIFY(form.combo->isListShown());
    QTreeView* list = form.combo->listView();
    QTest::keyClick(list, Qt::Key_Down); // moved, but not chosen
    if (how == "escape") {
        QTest::keyClick(list, Qt::Key_Escape);
    } else if (how == "f4") {
        QTest::keyClick(list, Qt::Key_F4);
    } else if (how == "outside" || how == "combo") {
        // Through the window, as a real click comes, so that the open list sees it first.
        // The list drops down over the fields below the combo; the window's corner above it is outside.
        const QPoint place = how == "outside" ? QPoint(2, 2) : form.combo->mapTo(&form.window, QPoint(6, 6));
        QTest::mouseClick(form.window.windowHandle(), Qt::LeftButton, {}, place);
    } else {
        QTest::keyClick(list, Qt::Key_Up);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
    }

    QTRY_VERIFY(!form.combo->isListShown());
    QCOMPARE(closeUps.count(), 1);
    QCOMPARE(form.combo->text(), Companies[0].name);
    QCOMPARE(form.combo->keyValue().toString(), Companies[0].cnpj);
    // A click on the combo closes the list without opening it again.
    QCoreApplication::processEvents();
    QVERIFY(!form.combo->isListShown());
}

void TestLookupComboBox::lookupKeepsKeyAcrossRefresh_data()
{
    QTest::addColumn<QList<int>>("refreshedRows");
    QTest::addColumn<bool>("keyKept");
    QTest::newRow("same list") << QList<int> { 0, 1, 2 } << true;
    QTest::newRow("other order") << QList<int> { 2, 1, 0 } << true;
    QTest::newRow("chosen company gone") << QList<int> { 0, 2 } << false;
    QTest::newRow("empty list") << QList<int> {} << false;
}

// After a refresh the text and the key stay only while the list still offers the chosen row, so a company
// taken off the accountant's list is neither shown nor searched. The refresh empties the list before filling
// it again, as closing and reopening the query does.
void TestLookupComboBox::lookupKeepsKeyAcrossRefresh()
{
    QFETCH(QList<int>, refreshedRows);
    QFETCH(bool, keyKept);
    Form form;
    QVERIFY(form.show());
    form.combo->setFocus();
    QTest::keyClick(form.combo, Qt::Key_F4);
    QTRY_VERIFY(form.combo->isListShown());
    QTest::mouseClick(
        form.combo->listView()->viewport(), Qt::LeftButton, {}, rowCentre(form.combo->listView(), 1));
    QTRY_VERIFY(!form.combo->isListShown());

    QList<Company> refreshed;
    for (int row : refreshedRows)
        refreshed << Companies[row];
    fill(form.companies, refreshed);

    QCOMPARE(form.combo->text(), keyKept ? Companies[1].name : QString());
    QCOMPARE(form.combo->keyValue().toString(), keyKept ? Companies[1].cnpj : QString());
    // The box shows what it holds, and so does what a screen reader reads.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(form.combo);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Value), form.combo->text());
    QTest::keyClick(form.combo, Qt::Key_F4);
    QTRY_VERIFY(form.combo->isListShown());
    QCOMPARE(form.combo->listView()->model()->rowCount(), refreshed.size());
    QCOMPARE(form.combo->listView()->header()->count(), 3);
    QTest::keyClick(form.combo->listView(), Qt::Key_Escape);
    QTRY_VERIFY(!form.combo->isListShown());

    fill(form.companies, Companies);
    QCOMPARE(form.combo->text(), Companies[1].name);
    QCOMPARE(form.combo->keyValue().toString(), Companies[1].cnpj);
}

// Letters typed after a pause each start a new search, from the row after the chosen one.
void TestLookupComboBox::lookupTypedLetterChoosesNextRow()
{
    Form form;
    QVERIFY(form.show());
    TypingClock clock(form.combo);
    QSignalSpy closeUps(form.combo, &LookupComboBox::closeUp);
    QSignalSpy changes(form.combo, &LookupComboBox::choiceChanged);
    form.combo->setFocus();

    QTest::keyClick(form.combo, Qt::Key_P, Qt::NoModifier);
    QCOMPARE(form.combo->text(), Companies[0].name);
    type(form.combo, clock, "|p");
    QCOMPARE(form.combo->text(), Companies[2].name);
    QCOMPARE(form.combo->keyValue().toString(), Companies[2].cnpj);
    type(form.combo, clock, "|P");
    QCOMPARE(form.combo->text(), Companies[0].name);
    type(form.combo, clock, "|z");
    QCOMPARE(form.combo->text(), Companies[0].name);
    type(form.combo, clock, "|a");
    QCOMPARE(form.combo->text(), Companies[1].name);
    QVERIFY(!form.combo->isListShown());
    QCOMPARE(closeUps.count(), 0);
    QCOMPARE(changes.count(), 4);

    form.combo->clear();
    QVERIFY(form.combo->text().isEmpty());
    QVERIFY(form.combo->keyValue().isNull());
    QCOMPARE(changes.count(), 4);
}

void TestLookupComboBox::lookupTypingSearchesByPrefix_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("chosenRow");
    QTest::addColumn<int>("changes");

    // A '|' in the typed keys is a pause. Rows: Chave Ltda, Ótica Aurora ME, Oficina Central, Padaria Pão,
    // Oficinas Reunidas.
    QTest::newRow("letter, accent on the row") << -1 << "o" << 1 << 1;
    QTest::newRow("prefix keeps a row that fits") << -1 << "ot" << 1 << 1;
    QTest::newRow("lower case") << -1 << "otica" << 1 << 1;
    QTest::newRow("upper case") << -1 << "OTICA" << 1 << 1;
    QTest::newRow("accent typed") << -1 << "Ótica" << 1 << 1;
    QTest::newRow("prefix moves on") << -1 << "of" << 2 << 2;
    QTest::newRow("pause starts over") << -1 << "o|f" << 1 << 1;
    QTest::newRow("pause, same letter moves on") << -1 << "o|o" << 2 << 2;
    QTest::newRow("same letter steps") << -1 << "oo" << 2 << 2;
    QTest::newRow("same letter wraps") << -1 << "oooo" << 1 << 4;
    QTest::newRow("blank inside a search") << -1 << "padaria pão" << 3 << 1;
    QTest::newRow("blank ends a word") << 3 << "oficina c" << 2 << 2;
    QTest::newRow("blank inside, no accents") << -1 << "PADARIA PAO" << 3 << 1;
    QTest::newRow("leading blank ignored") << -1 << " c" << 0 << 1;
    QTest::newRow("no match") << -1 << "x" << -1 << 0;
    QTest::newRow("no match keeps the found row") << -1 << "chx" << 0 << 1;
    QTest::newRow("from the chosen row, wrapping") << 4 << "o" << 1 << 1;
    QTest::newRow("only row of its letter") << 3 << "p" << 3 << 0;
    QTest::newRow("fresh letter leaves the chosen row") << 1 << "ó" << 2 << 1;
}

// The closed combo chooses what the typed prefix finds, and says so once per change.
void TestLookupComboBox::lookupTypingSearchesByPrefix()
{
    QFETCH(int, startRow);
    QFETCH(QString, typed);
    QFETCH(int, chosenRow);
    QFETCH(int, changes);
    Form form;
    fill(form.companies, Accented);
    QVERIFY(form.show());
    TypingClock clock(form.combo);
    form.combo->setFocus();
    chooseRow(form.combo, startRow);
    QSignalSpy changeSpy(form.combo, &LookupComboBox::choiceChanged);
    QSignalSpy closeUps(form.combo, &LookupComboBox::closeUp);

    type(form.combo, clock, typed);

    QCOMPARE(form.combo->text(), chosenRow >= 0 ? Accented[chosenRow].name : QString());
    QCOMPARE(form.combo->keyValue().toString(), chosenRow >= 0 ? Accented[chosenRow].cnpj : QString());
    QCOMPARE(changeSpy.count(), changes);
    QCOMPARE(closeUps.count(), 0);
    QVERIFY(!form.combo->isListShown());
}

void TestLookupComboBox::lookupListSearchesAsTyped_data()
{
    lookupTypingSearchesByPrefix_data();
}

// The open list finds the same rows but only moves to them; Enter chooses, and only closeUp() tells of it.
// A search that finds nothing leaves the list on the row it opened on: the chosen one, or the first.
void TestLookupComboBox::lookupListSearchesAsTyped()
{
    QFETCH(int, startRow);
    QFETCH(QString, typed);
    QFETCH(int, chosenRow);
    Form form;
    fill(form.companies, Accented);
    QVERIFY(form.show());
    TypingClock clock(form.combo);
    form.combo->setFocus();
    chooseRow(form.combo, startRow);
    const QString before = form.combo->text();
    QSignalSpy changes(form.combo, &LookupComboBox::choiceChanged);
    QSignalSpy closeUps(form.combo, &LookupComboBox::closeUp);

    QTest::keyClick(form.combo, Qt::Key_F4);
    QTRY_VERIFY(form.combo->isListShown());
    QTreeView* list = form.combo->listView();
    QTRY_VERIFY(list->hasFocus());
    type(list, clock, typed);

    const int listRow = chosenRow >= 0 ? chosenRow : 0;
    QCOMPARE(list->currentIndex().row(), listRow);
    QVERIFY(list->selectionModel()->isRowSelected(listRow, QModelIndex()));
    QCOMPARE(form.combo->text(), before);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!form.combo->isListShown());
    QCOMPARE(form.combo->text(), Accented[listRow].name);
    QCOMPARE(form.combo->keyValue().toString(), Accented[listRow].cnpj);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(closeUps.count(), 1);
}

void TestLookupComboBox::lookupSignalsEachChangeOnce_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<int>("chosenRow");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("closeUps");

    // Actions: key names go to the combo or, while it is open, to its list; type:, wheel: (angle, positive
    // away from the user), click: (list row), clear, refresh.
    QTest::newRow("Down without a choice") << -1 << "Down" << 0 << 1 << 0;
    QTest::newRow("Down") << 1 << "Down" << 2 << 1 << 0;
    QTest::newRow("Down at the last row") << 4 << "Down" << 4 << 0 << 0;
    QTest::newRow("Up") << 2 << "Up" << 1 << 1 << 0;
    QTest::newRow("Up at the first row") << 0 << "Up" << 0 << 0 << 0;
    QTest::newRow("keypad Down") << 0 << "Num+Down" << 1 << 1 << 0;
    QTest::newRow("Page Down held at the end") << 0 << "PgDown" << 4 << 1 << 0;
    QTest::newRow("Page Up held at the start") << 3 << "PgUp" << 0 << 1 << 0;
    QTest::newRow("Home and End") << 1 << "Home End" << 4 << 2 << 0;
    QTest::newRow("Home at the first row") << 0 << "Home" << 0 << 0 << 0;
    QTest::newRow("Ctrl+Down") << 0 << "Ctrl+Down" << 0 << 0 << 0;
    QTest::newRow("typing") << -1 << "type:ot" << 1 << 1 << 0;
    QTest::newRow("typing without a match") << 0 << "type:x" << 0 << 0 << 0;
    QTest::newRow("wheel towards the user") << 1 << "wheel:-120" << 2 << 1 << 0;
    QTest::newRow("wheel away") << 2 << "wheel:120" << 1 << 1 << 0;
    QTest::newRow("wheel away at the first row") << 0 << "wheel:120" << 0 << 0 << 0;
    QTest::newRow("wheel two notches at once") << 0 << "wheel:-240" << 2 << 1 << 0;
    QTest::newRow("wheel in half notches") << 0 << "wheel:-60 wheel:-60" << 1 << 1 << 0;
    QTest::newRow("wheel half notch each way") << 1 << "wheel:-60 wheel:60" << 1 << 0 << 0;
    QTest::newRow("list click") << 0 << "F4 click:2" << 2 << 0 << 1;
    QTest::newRow("list click on the chosen row") << 0 << "F4 click:0" << 0 << 0 << 1;
    QTest::newRow("list Enter") << 0 << "F4 Down Return" << 1 << 0 << 1;
    QTest::newRow("list Esc") << 0 << "F4 Down Esc" << 0 << 0 << 1;
    QTest::newRow("list typing and Enter") << 0 << "F4 type:pad Return" << 3 << 0 << 1;
    QTest::newRow("list typing and Esc") << 0 << "F4 type:pad Esc" << 0 << 0 << 1;
    QTest::newRow("wheel while the list is open") << 0 << "F4 wheel:-120 Esc" << 0 << 0 << 1;
    QTest::newRow("refresh") << 1 << "refresh" << 1 << 0 << 0;
    QTest::newRow("clear") << 1 << "clear" << -1 << 0 << 0;
}

// A window that runs its selection on both signals runs it once for each change the user makes.
void TestLookupComboBox::lookupSignalsEachChangeOnce()
{
    QFETCH(int, startRow);
    QFETCH(QString, actions);
    QFETCH(int, chosenRow);
    QFETCH(int, changes);
    QFETCH(int, closeUps);
    Form form;
    fill(form.companies, Accented);
    QVERIFY(form.show());
    TypingClock clock(form.combo);
    form.combo->setFocus();
    QTRY_VERIFY(form.combo->hasFocus());
    chooseRow(form.combo, startRow);
    QSignalSpy changeSpy(form.combo, &LookupComboBox::choiceChanged);
    QSignalSpy closeUpSpy(form.combo, &LookupComboBox::closeUp);
    QTreeView* list = form.combo->listView();

    for (const QString& action : actions.split(QLatin1Char(' '))) {
        QWidget* target = form.combo->isListShown() ? static_cast<QWidget*>(list) : form.combo;
        if (action.startsWith("type:")) {
            type(target, clock, action.mid(5));
        } else if (action.startsWith("wheel:")) {
            turnWheel(form.combo, action.mid(6).toInt());
        } else if (action.startsWith("click:")) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, action.mid(6).toInt()));
        } else if (action == "refresh") {
            fill(form.companies, Accented);
        } else if (action == "clear") {
            form.combo->clear();
        } else {
            const QKeyCombination key = QKeySequence::fromString(action)[0];
            QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(action));
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
            if (key.key() == Qt::Key_F4)
                QTRY_VERIFY(list->hasFocus());
        }
    }

    QTRY_VERIFY(!form.combo->isListShown());
    QCOMPARE(form.combo->text(), chosenRow >= 0 ? Accented[chosenRow].name : QString());
    QCOMPARE(form.combo->keyValue().toString(), chosenRow >= 0 ? Accented[chosenRow].cnpj : QString());
    QCOMPARE(changeSpy.count(), changes);
    QCOMPARE(closeUpSpy.count(), closeUps);
}

// The same company linked twice lists twice; the keys still walk past it, both ways.
void TestLookupComboBox::lookupStepsPastRowsSharingAKey()
{
    Form form;
    fill(form.companies, { Accented[0], Accented[1], Accented[1], Accented[2] });
    QVERIFY(form.show());
    form.combo->setFocus();
    QSignalSpy changes(form.combo, &LookupComboBox::choiceChanged);

    chooseRow(form.combo, 3);
    QCOMPARE(form.combo->text(), Accented[2].name);
    QCOMPARE(changes.count(), 4);
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(form.combo, Qt::Key_Up);
    QCOMPARE(form.combo->text(), Accented[0].name);
    QCOMPARE(changes.count(), 7);
}

QTEST_MAIN(TestLookupComboBox)
#include "tst_lookupcombobox.moc"
