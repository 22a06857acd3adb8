// The small editors of the main window: lookup combo box, date field and its words, Enter-as-Tab, folder
// field, picture button and the skin, driven as the accountant drives them.
#include "components/core/Clock.h"
#include "components/core/ComponentTexts.h"
#include "components/core/DateWords.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/DirectoryEdit.h"
#include "components/widgets/EnterAsTab.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/ImageButton.h"
#include "components/widgets/LookupComboBox.h"
#include "components/widgets/MessageBox.h"
#include "components/widgets/SkinStyle.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

namespace {

// The company list as the refresh query delivers it: more columns than the list shows, in another order.
struct Company
{
    // Stored in the first model column, fone, although the list shows it last.
    QString phone;
    // Stored in CNP_EMPRESA, the key field, so this is what keyValue() returns for a chosen row.
    QString cnpj;
    // Stored in NOME_CLIENTE, the list field: the text of the closed combo and what typed letters
    // are compared with.
    QString name;
};

// Tests refer to these rows by index, so their order matters: rows 0 and 2 start with P and row 1
// with A, which the letter search steps between.
const QList<Company> Companies = {
    { "(11) 3456-7890", "11.111.111/0001-91", "Padaria São José" },
    { "(21) 2222-3333", "22.222.222/0001-91", "Açougue Araújo" },
    { "(31) 3333-4444", "33.333.333/0001-91", "Papelaria Central" },
};

// Names that a typed prefix has to find without regard to case or accents.
const QList<Company> Accented = {
    { "(41) 1111-0000", "44.444.444/0001-91", "Chave Ltda" },
    { "(41) 2222-0000", "55.555.555/0001-91", "Ótica Aurora ME" },
    { "(41) 3333-0000", "66.666.666/0001-91", "Oficina Central" },
    { "(41) 4444-0000", "77.777.777/0001-91", "Padaria Pão" },
    { "(41) 5555-0000", "88.888.888/0001-91", "Oficinas Reunidas" },
};

// Replaces everything in steps, first emptying the model and then adding row by row, so a combo
// already attached sees an empty list in between, as it would during a refresh.
void fill(QStandardItemModel& model, const QList<Company>& companies)
{
    model.clear();
    // Set again on every fill because clear() drops the header items too, and the combo finds its
    // columns by these names. Their case differs from what Form asks for, such as fone against
    // FONE, so the lookup must ignore case.
    model.setHorizontalHeaderLabels({ "fone", "login", "NOME_CONTADOR", "CNP_EMPRESA", "NOME_CLIENTE" });
    for (const Company& company : companies) {
        // The values must follow the order of the header labels; the two middle columns are the
        // same for every company and are not shown in the list.
        QList<QStandardItem*> row;
        for (const QString& value :
            { company.phone, QString("MARIA"), QString("Maria"), company.cnpj, company.name })
            row << new QStandardItem(value);
        // The model takes ownership of the items, so nothing is deleted here.
        model.appendRow(row);
    }
}

// A window laid out like the company and date inputs of the main window.
struct Form
{
    // Declared first because the members below take it as their parent while they are being
    // constructed.
    QWidget window;
    // This and the other pointers belong to the window, which deletes them. Their declaration
    // order is also the Tab order, since Qt chains the focus in the order of creation; the tests
    // on leaving a field rely on number, first, last and search following one another.
    LookupComboBox* combo = new LookupComboBox(&window);
    QLineEdit* number = new QLineEdit(&window);
    DateEdit* first = new DateEdit(&window);
    DateEdit* last = new DateEdit(&window);
    QPushButton* search = new QPushButton("Pesquisar", &window);
    QRadioButton* excel = new QRadioButton(" Excel", &window);
    QRadioButton* html = new QRadioButton(" HTML", &window);
    // The combo keeps reading from this model, so refilling it with fill() is how a test plays a
    // refresh.
    QStandardItemModel companies;

    // Leaves the form hidden, with the three companies loaded and nothing chosen in the combo, so
    // a test can refill the list or install event filters before show().
    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* widget :
            std::initializer_list<QWidget*> { combo, number, first, last, search, excel, html })
            layout->addWidget(widget);
        // One radio button starts checked, so a test can see it released when the other is
        // pressed.
        excel->setChecked(true);
        fill(companies, Companies);
        combo->setListSource(&companies);
        // Written in another case than the model header on purpose of the check: both the key and
        // list fields must be found regardless of case.
        combo->setKeyField("cnp_empresa");
        combo->setListField("Nome_Cliente");
        // The order of these calls is the order on screen: model columns 3, 4 and 0 become the
        // first, second and third list columns.
        combo->addListColumn("CNPJ", "CNP_EMPRESA");
        combo->addListColumn("Descrição Empresa", "NOME_CLIENTE");
        combo->addListColumn("Contato", "FONE");
    }

    // Returns false when the window does not become active in time. Callers wrap it in QVERIFY,
    // since focus and key tests mean nothing in an inactive window.
    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

QPoint rowCentre(QTreeView* view, int row)
{
    // The result is in viewport coordinates, so clicks have to go to the list's viewport. Visual
    // column 0 is translated to its logical index because the shown order need not be the model's.
    return view->visualRect(view->model()->index(row, view->header()->logicalIndex(0))).center();
}

// Time as the combo's keyboard search sees it: it stands still until the test lets the typist pause.
struct TypingClock
{
    // Milliseconds, moved only by pause(), so a slow machine cannot break a typed prefix in two.
    qint64 now = 0;

    explicit TypingClock(LookupComboBox* combo)
    {
        // The combo keeps a function that points at this object, so the clock must not be copied
        // or moved and has to live as long as keys are typed.
        combo->setSearchClock([this] { return now; });
    }
    // One millisecond beyond the limit: with an interval of 400 ms, the clock goes from 0 to 401
    // and the next key starts a new search.
    void pause() { now += QApplication::keyboardInputInterval() + 1; }
};

// Types the keys one by one; a '|' is a pause longer than the keyboard input interval.
void type(QWidget* target, TypingClock& clock, const QString& keys)
{
    // The text sent keeps its case and accent while the key code is upper case: for ó the code is
    // 0xD3, that of Ó, and the text stays ó.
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
    // Counts from a combo with no choice: the first Down reaches row 0, so row 3 takes four
    // presses and -1 takes none. Each press may signal a change, so tests that count only later
    // changes create their spies afterwards.
    for (int step = 0; step <= row; ++step)
        QTest::keyClick(combo, Qt::Key_Down);
}

// A positive angle turns away from the user and 120 is one notch. The event goes straight to the
// given widget, even while a list is open over it, and is handled before the call returns.
void turnWheel(QWidget* widget, int angle)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// Spells out the expected text with its own pattern, so the field's formatting is compared with
// something independent of it.
QString shown(const QDate& date)
{
    return QLocale().toString(date, "dd/MM/yyyy");
}

// Replaces only part of the vocabulary. Words such as yesterday, tomorrow and third have no entry
// here, and some rows check that they go on working in English.
void installPortugueseWords()
{
    // The replacement for second is segundos, so the rows have to type that form.
    const QList<QPair<QString, QString>> words = { { "today", "Hoje" }, { "Sunday", "Domingo" },
        { "Monday", "Segunda" }, { "Tuesday", "Terça" }, { "Wednesday", "Quarta" }, { "Thursday", "Quinta" },
        { "Friday", "Sexta" }, { "Saturday", "Sabado" }, { "first", "Primeiro" }, { "second", "segundos" },
        { "now", "Agora" } };
    for (const auto& [builtIn, replacement] : words)
        ComponentTexts::install(DateWords::Family, builtIn, replacement);
}

QImage snapshot(QWidget* widget)
{
    // One pixel format without alpha for both sides, so that comparing two images compares only
    // the visible colours.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}

// Runs the editors and the skin as a user meets them: keys, clicks and wheel turns go in, and
// text, key, focus, signals and pixels are compared. QtTest calls the slots in the order declared,
// with init and cleanup around each data row, and takes a slot ending in _data as the table for
// its namesake. Most tests build a fresh Form, so no choice or focus carries over. Checks starting
// with QTRY wait for popups and focus changes that may arrive late; plain checks demand the result
// at once.
class TestEditors : public QObject
{
    Q_OBJECT

private:
    // Filled by the handler that init sets; an empty list at the end of a test means that no box
    // was raised.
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

    void dateWords_data();
    void dateWords();
    void dateFieldReadsItsText_data();
    void dateFieldReadsItsText();
    void dateFieldShowsFourDigitYears_data();
    void dateFieldShowsFourDigitYears();
    void dateWordBecomesDateOnLeaveOrEnter();
    void dateCheckOnExit_data();
    void dateCheckOnExit();
    void dateCalendarButtons();

    void enterActsAsTab_data();
    void enterActsAsTab();
    void enterClicksButtons();
    void enterLeavesOpenListsAlone();

    void directoryEditBrowses_data();
    void directoryEditBrowses();
    void imageButtonClicks_data();
    void imageButtonClicks();
    void imageButtonByKeyboard();
    void skinLeavesPlainControlsAlone();
};

void TestEditors::initTestCase()
{
    // The date rows depend on this locale for the day-first order of their texts.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The edits and the checks read one day, even in a run across midnight.
    Clock::setFixedForTests(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59)));
}

void TestEditors::init()
{
    // Texts are program-wide, so words installed by one row would otherwise still be there for the
    // next.
    ComponentTexts::resetForTests();
    FileDialog::clearAnswers();
    m_boxes.clear();
    // Catches boxes in place of showing them, so a test can go on and inspect their kind and text.
    MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box; });
}

void TestEditors::cleanup()
{
    MessageBox::setHandler({});
    // Needed after the row tests that switch the default locale to English or German.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void TestEditors::lookupShowsItsColumnsUnderTheirCaptions()
{
    Form form;
    QVERIFY(form.show());
    // Nothing is chosen just because a list was attached: the text is empty and the key is null
    // until the user picks a row.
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
    // Walks the header as it looks on screen and translates each position to its model column, so
    // captions and cells are compared in the order the user sees.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        captions << list->model()->headerData(logical, Qt::Horizontal).toString();
        firstRow << list->model()->index(0, logical).data().toString();
    }
    QCOMPARE(captions, QStringList({ "CNPJ", "Descrição Empresa", "Contato" }));
    // The cells must follow their captions; the source holds the phone first and the name last.
    QCOMPARE(firstRow, QStringList({ Companies[0].cnpj, Companies[0].name, Companies[0].phone }));
    QCOMPARE(list->model()->rowCount(), Companies.size());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(!list->rootIsDecorated());
}

void TestEditors::lookupChoosesByMouse()
{
    Form form;
    QVERIFY(form.show());
    // Created before the list opens, so the count covers the whole opening and closing.
    QSignalSpy closeUps(form.combo, &LookupComboBox::closeUp);

    // Six pixels in from the right edge, where a combo box has its arrow.
    QTest::mouseClick(
        form.combo, Qt::LeftButton, {}, QPoint(form.combo->width() - 6, form.combo->height() / 2));
    QTRY_VERIFY(form.combo->isListShown());
    QTreeView* list = form.combo->listView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));

    QTRY_VERIFY(!form.combo->isListShown());
    // Both the mouse choice and the hiding of the list end it, yet only one signal may come out.
    QCOMPARE(closeUps.count(), 1);
    QCOMPARE(form.combo->text(), Companies[1].name);
    QCOMPARE(form.combo->keyValue().toString(), Companies[1].cnpj);
}

void TestEditors::lookupChoosesByKeyboard_data()
{
    // Keys and modifiers pass through the table as ints and are cast back where they are used.
    QTest::addColumn<int>("openKey");
    QTest::addColumn<int>("openModifiers");
    QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
}

void TestEditors::lookupChoosesByKeyboard()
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
    // The keys below are sent to the list itself, which must have taken over the focus first.
    QTRY_VERIFY(list->hasFocus());
    // With nothing chosen the list opens on row 0, so two presses lead to row 2.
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
    // Uses the keypad Enter where the first round used Return, so both keys are covered as
    // choosing keys.
    QTest::keyClick(list, Qt::Key_Enter);
    QTRY_VERIFY(!form.combo->isListShown());
    QCOMPARE(closeUps.count(), 2);
    QCOMPARE(form.combo->keyValue().toString(), Companies[2].cnpj);
}

void TestEditors::lookupClosesUpOnEveryClose_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "escape";
    QTest::newRow("F4 again") << "f4";
    QTest::newRow("click outside") << "outside";
    QTest::newRow("click on the combo") << "combo";
    QTest::newRow("same row again") << "same";
}

// Whatever ends the list, the window hears of it once, and only a choice changes the text and key.
void TestEditors::lookupClosesUpOnEveryClose()
{
    QFETCH(QString, how);
    Form form;
    QVERIFY(form.show());
    form.combo->setFocus();
    QTest::keyClick(form.combo, Qt::Key_F4);
    QTRY_VERIFY(form.combo->isListShown());
    // First makes row 0 the choice, which is what every way of closing below must leave behind.
    QTest::mouseClick(
        form.combo->listView()->viewport(), Qt::LeftButton, {}, rowCentre(form.combo->listView(), 0));
    QTRY_VERIFY(!form.combo->isListShown());

    // Created after that first choice, so only the second closing is counted.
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
        // Goes back to the chosen row before clicking it, so the list ends with a choice that
        // changes nothing.
        QTest::keyClick(list, Qt::Key_Up);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
    }

    QTRY_VERIFY(!form.combo->isListShown());
    // One signal is expected even when nothing was chosen, and even when the click landed on the
    // combo itself.
    QCOMPARE(closeUps.count(), 1);
    QCOMPARE(form.combo->text(), Companies[0].name);
    QCOMPARE(form.combo->keyValue().toString(), Companies[0].cnpj);
    // A click on the combo closes the list without opening it again.
    QCoreApplication::processEvents();
    // Checked after pending events have run, because a second opening caused by the same click
    // could come late.
    QVERIFY(!form.combo->isListShown());
}

void TestEditors::lookupKeepsKeyAcrossRefresh_data()
{
    QTest::addColumn<QList<int>>("refreshedRows");
    // Tells whether the chosen company, row 1 of the full list, is still among the refreshed rows.
    QTest::addColumn<bool>("keyKept");
    QTest::newRow("same list") << QList<int> { 0, 1, 2 } << true;
    QTest::newRow("other order") << QList<int> { 2, 1, 0 } << true;
    // Index 1 now holds Papelaria Central, so a combo that kept the row number instead of the key
    // would show the wrong company.
    QTest::newRow("chosen company gone") << QList<int> { 0, 2 } << false;
    QTest::newRow("empty list") << QList<int> {} << false;
}

// After a refresh the text and the key stay only while the list still offers the chosen row, so a company
// taken off the accountant's list is neither shown nor searched. The refresh empties the list before filling
// it again, as closing and reopening the query does.
void TestEditors::lookupKeepsKeyAcrossRefresh()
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
    // Builds the new list from indexes into the full one, in the order given.
    for (int row : refreshedRows)
        refreshed << Companies[row];
    // The model is empty for a moment even when the same rows return, so the combo must not forget
    // its choice at that point.
    fill(form.companies, refreshed);

    // Compared without waiting: the combo has to be up to date as soon as the model is.
    QCOMPARE(form.combo->text(), keyKept ? Companies[1].name : QString());
    QCOMPARE(form.combo->keyValue().toString(), keyKept ? Companies[1].cnpj : QString());
    // The box shows what it holds, and so does what a screen reader reads.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(form.combo);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Value), form.combo->text());
    QTest::keyClick(form.combo, Qt::Key_F4);
    QTRY_VERIFY(form.combo->isListShown());
    QCOMPARE(form.combo->listView()->model()->rowCount(), refreshed.size());
    // The three columns must survive the refresh although clear() removed the headers they were
    // found by.
    QCOMPARE(form.combo->listView()->header()->count(), 3);
    // Esc closes the list without choosing, so the remembered company is not replaced before the
    // last step.
    QTest::keyClick(form.combo->listView(), Qt::Key_Escape);
    QTRY_VERIFY(!form.combo->isListShown());

    // With the full list back, the company appears again even in the rows where it had gone: the
    // combo hides a key the list does not offer but still remembers it.
    fill(form.companies, Companies);
    QCOMPARE(form.combo->text(), Companies[1].name);
    QCOMPARE(form.combo->keyValue().toString(), Companies[1].cnpj);
}

// Letters typed after a pause each start a new search, from the row after the chosen one.
void TestEditors::lookupTypedLetterChoosesNextRow()
{
    Form form;
    QVERIFY(form.show());
    TypingClock clock(form.combo);
    QSignalSpy closeUps(form.combo, &LookupComboBox::closeUp);
    QSignalSpy changes(form.combo, &LookupComboBox::choiceChanged);
    form.combo->setFocus();

    // The search starts without a choice, so the first P row, Padaria São José, is found.
    QTest::keyClick(form.combo, Qt::Key_P, Qt::NoModifier);
    QCOMPARE(form.combo->text(), Companies[0].name);
    // The pause makes this a new search from below row 0; row 1 starts with A, so row 2 is next.
    type(form.combo, clock, "|p");
    QCOMPARE(form.combo->text(), Companies[2].name);
    QCOMPARE(form.combo->keyValue().toString(), Companies[2].cnpj);
    // From the last row the search wraps round to row 0, and a capital counts as the same letter.
    type(form.combo, clock, "|P");
    QCOMPARE(form.combo->text(), Companies[0].name);
    // No company starts with Z, so the choice stays and no change is signalled.
    type(form.combo, clock, "|z");
    QCOMPARE(form.combo->text(), Companies[0].name);
    type(form.combo, clock, "|a");
    QCOMPARE(form.combo->text(), Companies[1].name);
    QVERIFY(!form.combo->isListShown());
    QCOMPARE(closeUps.count(), 0);
    // Four of the five letters moved the choice; the Z did not.
    QCOMPARE(changes.count(), 4);

    // A choice removed by the program is not a change by the user, so the count stays at four.
    form.combo->clear();
    QVERIFY(form.combo->text().isEmpty());
    QVERIFY(form.combo->keyValue().isNull());
    QCOMPARE(changes.count(), 4);
}

void TestEditors::lookupTypingSearchesByPrefix_data()
{
    // -1 starts without a choice; other values are rows reached with Down before anything is
    // typed.
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("chosenRow");
    // How often choiceChanged() may come while typing, which also reveals rows passed on the way
    // to the last one.
    QTest::addColumn<int>("changes");

    // A '|' in the typed keys is a pause. Rows: Chave Ltda, Ótica Aurora ME, Oficina Central, Padaria Pão,
    // Oficinas Reunidas.
    QTest::newRow("letter, accent on the row") << -1 << "o" << 1 << 1;
    // The o finds Ótica, and since ot still fits that row the search stays there: one change.
    QTest::newRow("prefix keeps a row that fits") << -1 << "ot" << 1 << 1;
    QTest::newRow("lower case") << -1 << "otica" << 1 << 1;
    QTest::newRow("upper case") << -1 << "OTICA" << 1 << 1;
    QTest::newRow("accent typed") << -1 << "Ótica" << 1 << 1;
    // The o stops at row 1, but of no longer fits it and moves on to row 2: two changes.
    QTest::newRow("prefix moves on") << -1 << "of" << 2 << 2;
    // After the pause f stands alone instead of extending o, and no name starts with it.
    QTest::newRow("pause starts over") << -1 << "o|f" << 1 << 1;
    QTest::newRow("pause, same letter moves on") << -1 << "o|o" << 2 << 2;
    // A repeated letter steps to the next match and is not read as the prefix oo.
    QTest::newRow("same letter steps") << -1 << "oo" << 2 << 2;
    // The O rows are 1, 2 and 4, so four presses visit 1, 2, 4 and 1 again.
    QTest::newRow("same letter wraps") << -1 << "oooo" << 1 << 4;
    QTest::newRow("blank inside a search") << -1 << "padaria pão" << 3 << 1;
    // From row 3 the o finds row 4, Oficinas Reunidas, which fits up to oficina. The blank then
    // rules it out, and the search wraps to row 2, Oficina Central: two changes.
    QTest::newRow("blank ends a word") << 3 << "oficina c" << 2 << 2;
    QTest::newRow("blank inside, no accents") << -1 << "PADARIA PAO" << 3 << 1;
    QTest::newRow("leading blank ignored") << -1 << " c" << 0 << 1;
    QTest::newRow("no match") << -1 << "x" << -1 << 0;
    // The x fits nothing, so the row found by ch stays chosen.
    QTest::newRow("no match keeps the found row") << -1 << "chx" << 0 << 1;
    QTest::newRow("from the chosen row, wrapping") << 4 << "o" << 1 << 1;
    // The search comes round to the row it started from, which is no change.
    QTest::newRow("only row of its letter") << 3 << "p" << 3 << 0;
    // Row 1 fits the letter too, but a new search begins below the chosen row; the accent typed
    // does not keep it from matching Oficina.
    QTest::newRow("fresh letter leaves the chosen row") << 1 << "ó" << 2 << 1;
}

// The closed combo chooses what the typed prefix finds, and says so once per change.
void TestEditors::lookupTypingSearchesByPrefix()
{
    QFETCH(int, startRow);
    QFETCH(QString, typed);
    QFETCH(int, chosenRow);
    QFETCH(int, changes);
    Form form;
    // Replaces the companies loaded by the form, so the row numbers in the table refer to
    // Accented.
    fill(form.companies, Accented);
    QVERIFY(form.show());
    TypingClock clock(form.combo);
    form.combo->setFocus();
    // Done before the spies exist, so the steps to the starting row are not counted.
    chooseRow(form.combo, startRow);
    QSignalSpy changeSpy(form.combo, &LookupComboBox::choiceChanged);
    QSignalSpy closeUps(form.combo, &LookupComboBox::closeUp);

    type(form.combo, clock, typed);

    QCOMPARE(form.combo->text(), chosenRow >= 0 ? Accented[chosenRow].name : QString());
    QCOMPARE(form.combo->keyValue().toString(), chosenRow >= 0 ? Accented[chosenRow].cnpj : QString());
    QCOMPARE(changeSpy.count(), changes);
    // The list is never opened here, so there is nothing to close.
    QCOMPARE(closeUps.count(), 0);
    QVERIFY(!form.combo->isListShown());
}

void TestEditors::lookupListSearchesAsTyped_data()
{
    // Shares the table so that open list and closed combo are held to the same rows; the changes
    // column is not read, as the open list must signal none.
    lookupTypingSearchesByPrefix_data();
}

// The open list finds the same rows but only moves to them; Enter chooses, and only closeUp() tells of it.
// A search that finds nothing leaves the list on the row it opened on: the chosen one, or the first.
void TestEditors::lookupListSearchesAsTyped()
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
    // Kept so that the text can be shown to stay put while the search moves through the list.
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
    // The found row must be highlighted too, not merely be the current one.
    QVERIFY(list->selectionModel()->isRowSelected(listRow, QModelIndex()));
    // Moving in the list is not yet a choice.
    QCOMPARE(form.combo->text(), before);
    // Enter takes the row the list stands on, so even a search without a match from an empty combo
    // ends with row 0 chosen.
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!form.combo->isListShown());
    QCOMPARE(form.combo->text(), Accented[listRow].name);
    QCOMPARE(form.combo->keyValue().toString(), Accented[listRow].cnpj);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(closeUps.count(), 1);
}

void TestEditors::lookupSignalsEachChangeOnce_data()
{
    QTest::addColumn<int>("startRow");
    // Separated by blanks, so a single action cannot contain one.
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
    // A page is longer than the five rows, so the move stops at the last row and counts as one
    // change.
    QTest::newRow("Page Down held at the end") << 0 << "PgDown" << 4 << 1 << 0;
    QTest::newRow("Page Up held at the start") << 3 << "PgUp" << 0 << 1 << 0;
    // Two separate moves, from 1 to 0 and from 0 to 4, each with its own signal.
    QTest::newRow("Home and End") << 1 << "Home End" << 4 << 2 << 0;
    QTest::newRow("Home at the first row") << 0 << "Home" << 0 << 0 << 0;
    // With Ctrl held the arrow does not step.
    QTest::newRow("Ctrl+Down") << 0 << "Ctrl+Down" << 0 << 0 << 0;
    QTest::newRow("typing") << -1 << "type:ot" << 1 << 1 << 0;
    QTest::newRow("typing without a match") << 0 << "type:x" << 0 << 0 << 0;
    QTest::newRow("wheel towards the user") << 1 << "wheel:-120" << 2 << 1 << 0;
    QTest::newRow("wheel away") << 2 << "wheel:120" << 1 << 1 << 0;
    QTest::newRow("wheel away at the first row") << 0 << "wheel:120" << 0 << 0 << 0;
    // A turn of 240 moves two rows in one go and signals once, not once for each row.
    QTest::newRow("wheel two notches at once") << 0 << "wheel:-240" << 2 << 1 << 0;
    // Half notches are added up: the first moves nothing and the second completes one row.
    QTest::newRow("wheel in half notches") << 0 << "wheel:-60 wheel:-60" << 1 << 1 << 0;
    // Opposite halves cancel out, so the choice does not move.
    QTest::newRow("wheel half notch each way") << 1 << "wheel:-60 wheel:60" << 1 << 0 << 0;
    // A choice from the list is told by closeUp() alone, which keeps the two signals from
    // reporting one act twice.
    QTest::newRow("list click") << 0 << "F4 click:2" << 2 << 0 << 1;
    QTest::newRow("list click on the chosen row") << 0 << "F4 click:0" << 0 << 0 << 1;
    QTest::newRow("list Enter") << 0 << "F4 Down Return" << 1 << 0 << 1;
    QTest::newRow("list Esc") << 0 << "F4 Down Esc" << 0 << 0 << 1;
    // The prefix pad leads to row 3, Padaria Pão, and Return takes it.
    QTest::newRow("list typing and Enter") << 0 << "F4 type:pad Return" << 3 << 0 << 1;
    QTest::newRow("list typing and Esc") << 0 << "F4 type:pad Esc" << 0 << 0 << 1;
    // The wheel event is aimed at the combo behind the open list and must not change the choice
    // there.
    QTest::newRow("wheel while the list is open") << 0 << "F4 wheel:-120 Esc" << 0 << 0 << 1;
    // The same rows come back, so the choice holds and nobody is told.
    QTest::newRow("refresh") << 1 << "refresh" << 1 << 0 << 0;
    QTest::newRow("clear") << 1 << "clear" << -1 << 0 << 0;
}

// A window that runs its selection on both signals runs it once for each change the user makes.
void TestEditors::lookupSignalsEachChangeOnce()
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
    // The keys need the combo to hold the focus, and the starting row is set with keys as well.
    QTRY_VERIFY(form.combo->hasFocus());
    chooseRow(form.combo, startRow);
    QSignalSpy changeSpy(form.combo, &LookupComboBox::choiceChanged);
    QSignalSpy closeUpSpy(form.combo, &LookupComboBox::closeUp);
    // Fetched once before any opening and used afterwards, so the combo must keep the same list
    // view.
    QTreeView* list = form.combo->listView();

    for (const QString& action : actions.split(QLatin1Char(' '))) {
        // Decided anew for each action: in F4 Down Return, F4 goes to the combo and the other two
        // to the list it opened.
        QWidget* target = form.combo->isListShown() ? static_cast<QWidget*>(list) : form.combo;
        if (action.startsWith("type:")) {
            type(target, clock, action.mid(5));
        } else if (action.startsWith("wheel:")) {
            // Goes to the combo in either state, unlike the keys, so that turning over it with the
            // list open can be tried.
            turnWheel(form.combo, action.mid(6).toInt());
        } else if (action.startsWith("click:")) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, action.mid(6).toInt()));
        } else if (action == "refresh") {
            fill(form.companies, Accented);
        } else if (action == "clear") {
            form.combo->clear();
        } else {
            // Names such as Num+Down or Ctrl+Down are read as shortcuts, which yields the key
            // together with its modifiers.
            const QKeyCombination key = QKeySequence::fromString(action)[0];
            // Stops at a misspelt action name, which would otherwise send a meaningless key and
            // could pass unnoticed.
            QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(action));
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
            // F4 opens the list in these rows, and the next key may only be sent once the list has
            // the focus.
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
void TestEditors::lookupStepsPastRowsSharingAKey()
{
    Form form;
    // Rows 1 and 2 are the same company and have equal keys.
    fill(form.companies, { Accented[0], Accented[1], Accented[1], Accented[2] });
    QVERIFY(form.show());
    form.combo->setFocus();
    QSignalSpy changes(form.combo, &LookupComboBox::choiceChanged);

    // Four presses walk rows 0, 1, 2 and 3. A combo that found its place again by key would fall
    // back to row 1 after reaching row 2 and never arrive.
    chooseRow(form.combo, 3);
    QCOMPARE(form.combo->text(), Accented[2].name);
    // The step between the two equal rows counts as well, because the chosen row changed although
    // the key did not.
    QCOMPARE(changes.count(), 4);
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(form.combo, Qt::Key_Up);
    QCOMPARE(form.combo->text(), Accented[0].name);
    // Three steps up from row 3 add three changes to the four before.
    QCOMPARE(changes.count(), 7);
}

void TestEditors::dateWords_data()
{
    QTest::addColumn<bool>("portuguese");
    // Passed to the conversion by each row, so these results do not depend on the clock.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");

    // A day in mid-week, with weekdays of the same week both before and after it.
    const QDate wednesday(2025, 3, 12);
    QTest::newRow("today") << false << wednesday << "today" << wednesday;
    QTest::newRow("case and blanks") << false << wednesday << "  ToDaY " << wednesday;
    QTest::newRow("now") << false << wednesday << "now" << wednesday;
    QTest::newRow("yesterday across a month")
        << false << QDate(2025, 3, 1) << "yesterday" << QDate(2025, 2, 28);
    QTest::newRow("tomorrow across a year")
        << false << QDate(2024, 12, 31) << "tomorrow" << QDate(2025, 1, 1);
    // The first day of the current month, whatever day today is.
    QTest::newRow("bom") << false << wednesday << "bom" << QDate(2025, 3, 1);
    // 2024 is a leap year, so the month ends on the 29th.
    QTest::newRow("eom of February") << false << QDate(2024, 2, 10) << "EOM" << QDate(2024, 2, 29);
    // The pt_BR week runs from Sunday to Saturday.
    QTest::newRow("Sunday of the week") << false << wednesday << "Sunday" << QDate(2025, 3, 9);
    // A weekday name means that day in the current week, so the result may lie after today.
    QTest::newRow("Saturday of the week") << false << wednesday << "saturday" << QDate(2025, 3, 15);
    // On a Sunday the word gives the day itself, neither a week back nor a week ahead.
    QTest::newRow("Sunday on a Sunday") << false << QDate(2025, 3, 9) << "sunday" << QDate(2025, 3, 9);
    // An ordinal counts within the month, not from today: 1 March 2025 is a Saturday, so the first
    // Monday is the 3rd, already past.
    QTest::newRow("first Monday") << false << wednesday << "first Monday" << QDate(2025, 3, 3);
    // The Sundays are the 2nd and the 9th; several blanks between the words count as one.
    QTest::newRow("second Sunday") << false << wednesday << "second   sunday" << QDate(2025, 3, 9);
    // March 2025 has Mondays on the 3rd, 10th, 17th, 24th and 31st.
    QTest::newRow("fifth Monday") << false << wednesday << "fifth Monday" << QDate(2025, 3, 31);
    // The last Friday is the 28th, so there is no fifth one; the result is an invalid date and
    // does not run into April.
    QTest::newRow("no fifth Friday") << false << wednesday << "fifth Friday" << QDate();
    // 1 February 2025 is itself a Saturday and counts as the first.
    QTest::newRow("first on a first") << false << QDate(2025, 2, 20) << "first Saturday" << QDate(2025, 2, 1);
    // An ordinal needs a weekday after it.
    QTest::newRow("ordinal alone") << false << wednesday << "first" << QDate();
    QTest::newRow("garbage") << false << wednesday << "amanhã" << QDate();
    QTest::newRow("empty") << false << wednesday << "" << QDate();

    QTest::newRow("Hoje") << true << wednesday << "hoje" << wednesday;
    // An installed word is matched without regard to case, just like a built-in one.
    QTest::newRow("English gone") << true << wednesday << "today" << QDate();
    // No replacement was installed for this word, so the built-in one still applies.
    QTest::newRow("untranslated stays") << true << wednesday << "yesterday" << QDate(2025, 3, 11);
    QTest::newRow("Agora") << true << wednesday << "AGORA" << wednesday;
    // Upper case must also match where the word has a cedilla.
    QTest::newRow("Terça") << true << wednesday << "TERÇA" << QDate(2025, 3, 11);
    QTest::newRow("Primeiro Segunda") << true << wednesday << "primeiro segunda" << QDate(2025, 3, 3);
    // The Saturdays are the 1st and the 8th; the installed word stands for the ordinal second.
    QTest::newRow("segundos Sabado") << true << wednesday << "segundos sabado" << QDate(2025, 3, 8);
    // A built-in ordinal and an installed weekday can be mixed: Sundays fall on the 2nd, 9th and
    // 16th.
    QTest::newRow("third stays English") << true << wednesday << "third Domingo" << QDate(2025, 3, 16);
}

void TestEditors::dateWords()
{
    QFETCH(bool, portuguese);
    QFETCH(QDate, today);
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    if (portuguese)
        installPortugueseWords();
    // Two invalid dates compare equal, so the rows that expect no date work with the same check.
    QCOMPARE(DateWords::toDate(text, today), expected);
}

void TestEditors::dateFieldReadsItsText_data()
{
    QTest::addColumn<bool>("portuguese");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<bool>("nullDate");

    // Read while the table is built, which is after initTestCase, so it is the set day and not the
    // real one.
    const QDate today = Clock::today();
    QTest::newRow("empty") << false << "" << today << false;
    QTest::newRow("blanks") << false << "   " << today << false;
    QTest::newRow("garbage") << false << "abc" << today << false;
    // February has no 31st; the field neither shortens it to the 28th nor rolls over into March.
    QTest::newRow("31/02/2025") << false << "31/02/2025" << today << false;
    QTest::newRow("two-digit year") << false << "01/02/25" << today << false;
    QTest::newRow("valid") << false << "01/02/2025" << QDate(2025, 2, 1) << false;
    QTest::newRow("leap day") << false << "29/02/2024" << QDate(2024, 2, 29) << false;
    // Day and month may be typed without leading zeros, though the field writes them with zeros in
    // this locale.
    QTest::newRow("single digits") << false << "1/2/2025" << QDate(2025, 2, 1) << false;
    QTest::newRow("blank around") << false << " 15/03/2025 " << QDate(2025, 3, 15) << false;
    // A valid date that also serves as the null date, so it is returned as it is and flagged as
    // well.
    QTest::newRow("day zero") << false << "30/12/1899" << QDate(1899, 12, 30) << true;
    QTest::newRow("word") << false << "yesterday" << today.addDays(-1) << false;
    QTest::newRow("Hoje before") << false << "Hoje" << today << false;
    QTest::newRow("Hoje after") << true << "Hoje" << today << false;
    QTest::newRow("today after") << true << "today" << today << false;
}

void TestEditors::dateFieldReadsItsText()
{
    QFETCH(bool, portuguese);
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QFETCH(bool, nullDate);
    // Installed before the text is set, so the field finds the words whether it reads at once or
    // only when asked.
    if (portuguese)
        installPortugueseWords();
    DateEdit field;
    field.setText(text);
    QCOMPARE(field.date(), expected);
    QCOMPARE(field.isNullDate(), nullDate);
}

void TestEditors::dateFieldShowsFourDigitYears_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("pt_BR") << QLocale(QLocale::Portuguese, QLocale::Brazil) << "01/02/2025";
    // The month comes first here and has no leading zero, yet the year still has four digits.
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "2/1/2025";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "01.02.2025";
}

void TestEditors::dateFieldShowsFourDigitYears()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    // The field is built afterwards and has no locale passed to it, so it must take this default.
    QLocale::setDefault(locale);
    DateEdit field;
    field.setDate(QDate(2025, 2, 1));
    QCOMPARE(field.text(), text);
    QCOMPARE(field.date(), QDate(2025, 2, 1));
    // The null date has to survive being set and read back.
    field.setDate(DateEdit::nullDate());
    QVERIFY(field.isNullDate());
    // An invalid date clears the field, and an empty field reads as today.
    field.setDate(QDate());
    QVERIFY(field.text().isEmpty());
    QCOMPARE(field.date(), Clock::today());
}

void TestEditors::dateWordBecomesDateOnLeaveOrEnter()
{
    Form form;
    QVERIFY(form.show());
    installPortugueseWords();
    form.first->setFocus();
    QTRY_VERIFY(form.first->lineEdit()->hasFocus());

    // Typed in lower case while the installed word is Hoje.
    QTest::keyClicks(form.first->lineEdit(), "hoje");
    QTest::keyClick(form.first->lineEdit(), Qt::Key_Return);
    QCOMPARE(form.first->text(), shown(Clock::today()));

    form.first->setText("yesterday");
    // Leaving by Tab converts as Return did, this time with a word that stayed English.
    QTest::keyClick(form.first->lineEdit(), Qt::Key_Tab);
    QTRY_VERIFY(form.last->lineEdit()->hasFocus());
    QCOMPARE(form.first->text(), shown(Clock::today().addDays(-1)));

    // Anything else is left as typed.
    form.last->setText("ontem");
    QTest::keyClick(form.last->lineEdit(), Qt::Key_Tab);
    // Only asks that the focus has left, not where it went.
    QTRY_VERIFY(!form.last->lineEdit()->hasFocus());
    QCOMPARE(form.last->text(), QString("ontem"));
    QVERIFY(m_boxes.isEmpty());
}

void TestEditors::dateCheckOnExit_data()
{
    // Whether the field is told to check its text when it is left.
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("portuguese");
    QTest::addColumn<QString>("text");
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
    // A word is accepted by the check, although it is not written as a date.
    QTest::newRow("word") << true << false << "tomorrow"
                          << "";
    QTest::newRow("not checked") << false << false << "31/02/2025"
                                 << "";
}

void TestEditors::dateCheckOnExit()
{
    QFETCH(bool, check);
    QFETCH(bool, portuguese);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Installed before the field raises its box, because the message is looked up among the
    // component texts.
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
        // In these rows the focus moves on to search, the next in Tab order.
        QTRY_VERIFY(form.search->hasFocus());
        // A check that acts through the event queue would show only now, so the box list and focus
        // are examined after it.
        QCoreApplication::processEvents();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(form.search->hasFocus());
        return;
    }
    QTRY_COMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
    QCOMPARE(m_boxes[0].text, message);
    // The focus comes back to the field that was refused.
    QTRY_VERIFY(form.last->lineEdit()->hasFocus());
    QCOMPARE(form.last->text(), text);

    // Leaving by the mouse is checked the same way; once the text is right the focus may go.
    QTest::mouseClick(form.number, Qt::LeftButton);
    // The second box shows that the check runs again for unchanged text and does not depend on the
    // Tab key.
    QTRY_COMPARE(m_boxes.size(), 2);
    QTRY_VERIFY(form.last->lineEdit()->hasFocus());
    form.last->setText("01/03/2025");
    QTest::keyClick(form.last->lineEdit(), Qt::Key_Tab);
    QTRY_VERIFY(form.search->hasFocus());
    QCoreApplication::processEvents();
    // The corrected date leaves quietly, so the count remains at the two refusals.
    QCOMPARE(m_boxes.size(), 2);
}

void TestEditors::dateCalendarButtons()
{
    Form form;
    form.last->setDialogTitle("Selecione a Data");
    QVERIFY(form.show());
    // Children are found by object name here, so renaming them in the field breaks this test.
    auto* button = form.last->findChild<QToolButton*>("calendarButton");
    QVERIFY(button);

    form.last->setText("10/03/2025");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(form.last->isCalendarShown());
    // Searched for after the first opening; the pointers are then used for every later one, so the
    // popup must be reused.
    auto* popup = form.last->findChild<QFrame*>("calendarPopup");
    auto* today = popup->findChild<QPushButton*>("todayButton");
    auto* clear = popup->findChild<QPushButton*>("clearButton");
    QCOMPARE(today->text(), QString("Today"));
    QCOMPARE(clear->text(), QString("Clear"));
    QCOMPARE(popup->windowTitle(), QString("Selecione a Data"));
    QCOMPARE(popup->findChild<QLabel*>("calendarTitle")->text(), QString("Selecione a Data"));
    auto* calendar = popup->findChild<QCalendarWidget*>("calendar");
    QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 10));
    // Writes today over 10/03/2025 and closes the popup in one click.
    QTest::mouseClick(today, Qt::LeftButton);
    QTRY_VERIFY(!form.last->isCalendarShown());
    QCOMPARE(form.last->text(), shown(Clock::today()));
    // After the popup closes, the user must be able to type on in the field.
    QTRY_VERIFY(form.last->lineEdit()->hasFocus());

    // The program's texts apply from the next opening on; Clear empties the field, which then reads as today.
    ComponentTexts::install("DateEdit", "Today", "Hoje");
    ComponentTexts::install("DateEdit", "Clear", "Apagar");
    form.last->setText("10/03/2025");
    QTest::keyClick(form.last->lineEdit(), Qt::Key_F4);
    QTRY_VERIFY(form.last->isCalendarShown());
    // The same button object as before, so its caption must be set anew at each opening.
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
    // The focus lands on a widget inside the calendar, and the arrow keys only work once it is
    // there.
    QTRY_VERIFY(QApplication::focusWidget() && calendar->isAncestorOf(QApplication::focusWidget()));
    // One day on from 10 March, then accepted with Return.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!form.last->isCalendarShown());
    QCOMPARE(form.last->date(), QDate(2025, 3, 11));

    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(form.last->isCalendarShown());
    // Moves to the 12th without accepting it; Esc gives the day up and the field keeps the 11th.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!form.last->isCalendarShown());
    QCOMPARE(form.last->date(), QDate(2025, 3, 11));
}

void TestEditors::enterActsAsTab_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

// Enter moves on from a text box, the date field and the lookup combo; the text box never sees it.
void TestEditors::enterActsAsTab()
{
    QFETCH(int, key);
    Form form;
    // Put on the window alone, yet it has to work for the fields inside it.
    EnterAsTab::install(&form.window);
    QVERIFY(form.show());
    // Must stay at zero: the key is taken before the text box could report it.
    QSignalSpy returns(form.number, &QLineEdit::returnPressed);
    QSignalSpy clicks(form.search, &QPushButton::clicked);
    QSignalSpy closeUps(form.combo, &LookupComboBox::closeUp);

    form.combo->setFocus();
    QTRY_VERIFY(form.combo->hasFocus());
    // On a closed combo Enter moves on; it neither opens the list nor signals a closing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(form.number->hasFocus());
    QTest::keyClicks(form.number, "12");
    QTest::keyClick(form.number, Qt::Key(key));
    QTRY_VERIFY(form.first->lineEdit()->hasFocus());
    QCOMPARE(form.number->text(), QString("12"));
    QCOMPARE(returns.count(), 0);
    // The key goes to the focus widget because the date field hands its focus to an inner line
    // edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(form.last->lineEdit()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(form.search->hasFocus());
    // The Enter that brought the focus to the button must not press it as well.
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(closeUps.count(), 0);
    QVERIFY(!form.combo->isListShown());
}

void TestEditors::enterClicksButtons()
{
    Form form;
    EnterAsTab::install(&form.window);
    QVERIFY(form.show());
    QSignalSpy clicks(form.search, &QPushButton::clicked);

    form.search->setFocus();
    QTRY_VERIFY(form.search->hasFocus());
    // On a button Enter presses instead of moving on, so the focus stays where it is.
    QTest::keyClick(form.search, Qt::Key_Return);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(form.search->hasFocus());

    // Giving the focus by program does not check a radio button, so the key alone is what selects
    // it below.
    form.html->setFocus();
    QTRY_VERIFY(form.html->hasFocus());
    QTest::keyClick(form.html, Qt::Key_Enter);
    QVERIFY(form.html->isChecked());
    // The two radio buttons share a parent and exclude each other, so choosing one releases the
    // other.
    QVERIFY(!form.excel->isChecked());
    QVERIFY(form.html->hasFocus());
}

// An open drop-down list or calendar keeps Enter for itself: it chooses, and the focus stays on the field.
void TestEditors::enterLeavesOpenListsAlone()
{
    Form form;
    EnterAsTab::install(&form.window);
    QVERIFY(form.show());
    QSignalSpy closeUps(form.combo, &LookupComboBox::closeUp);

    form.combo->setFocus();
    QTRY_VERIFY(form.combo->hasFocus());
    QTest::keyClick(form.combo, Qt::Key_F4);
    QTRY_VERIFY(form.combo->isListShown());
    // The list opens on row 0 when nothing is chosen, so one press leads to row 1.
    QTest::keyClick(form.combo->listView(), Qt::Key_Down);
    QTest::keyClick(form.combo->listView(), Qt::Key_Return);
    QTRY_VERIFY(!form.combo->isListShown());
    QCOMPARE(closeUps.count(), 1);
    QCOMPARE(form.combo->text(), Companies[1].name);
    // Enter has chosen a row; had it counted as Tab too, the focus would be on number.
    QTRY_VERIFY(form.combo->hasFocus());

    form.first->setText("10/03/2025");
    form.first->setFocus();
    QTRY_VERIFY(form.first->lineEdit()->hasFocus());
    QTest::keyClick(form.first->lineEdit(), Qt::Key_F4);
    QTRY_VERIFY(form.first->isCalendarShown());
    // One day back from 10 March gives the 9th, which Return accepts.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!form.first->isCalendarShown());
    QCOMPARE(form.first->date(), QDate(2025, 3, 9));
    // As with the list, the focus returns to the same field and does not move to the next.
    QTRY_VERIFY(form.first->lineEdit()->hasFocus());
}

void TestEditors::directoryEditBrowses_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("chosen") << "/tmp/notas"
                            << "/tmp/notas";
    // Cancelling must keep the folder that was there.
    QTest::newRow("cancelled") << ""
                               << "/home/contador";
}

void TestEditors::directoryEditBrowses()
{
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    DirectoryEdit edit;
    edit.setText("/home/contador");
    auto* button = edit.findChild<QToolButton*>("browseButton");
    // The width is compared with the constant of the class, so a layout that stretches the button
    // is noticed.
    QCOMPARE(button->width(), DirectoryEdit::ButtonWidth);
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);

    // The click asks for a folder straight away, so the answer has to be waiting.
    FileDialog::queueAnswer(answer);
    QTest::mouseClick(button, Qt::LeftButton);
    // The dialog is to start from the folder already in the field.
    QCOMPARE(FileDialog::lastDirectoryRequest(), QString("/home/contador"));
    QCOMPARE(edit.text(), expected);
}

void TestEditors::imageButtonClicks_data()
{
    QTest::addColumn<int>("button");
    // Where the button is let go; the press is at 20, 20 in every row.
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(20, 20) << 1;
    // The picture is 45 wide, so 60 lies beyond its right edge and the press is given up.
    QTest::newRow("dragged off") << int(Qt::LeftButton) << QPoint(60, 20) << 0;
    QTest::newRow("right button") << int(Qt::RightButton) << QPoint(20, 20) << 0;
}

void TestEditors::imageButtonClicks()
{
    QFETCH(int, button);
    QFETCH(QPoint, release);
    QFETCH(int, clicks);
    QPixmap picture(45, 45);
    picture.fill(Qt::red);
    ImageButton image;
    image.setPicture(picture);
    image.setToolTip("Fechar");
    // Sized by hand, since the widget is never shown or laid out here and the points depend on its
    // size.
    image.resize(45, 45);
    QCOMPARE(image.cursor().shape(), Qt::PointingHandCursor);
    // Reached by Tab; a click does not take the focus from where the user was typing.
    QCOMPARE(image.focusPolicy(), Qt::TabFocus);

    QSignalSpy spy(&image, &ImageButton::clicked);
    // Press and release are sent apart so that they can happen at different places.
    QTest::mousePress(&image, Qt::MouseButton(button), {}, QPoint(20, 20));
    QTest::mouseRelease(&image, Qt::MouseButton(button), {}, release);
    QCOMPARE(spy.count(), clicks);
}

// A keyboard user presses the picture with Space or Enter; a screen reader finds a button named by the hint.
void TestEditors::imageButtonByKeyboard()
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* image = new ImageButton(&window);
    image->setToolTip("Clique Aqui para Salvar o XML");
    image->setGeometry(0, 30, 45, 45);
    // Installed here too, to prove that Enter still presses the picture and is not turned into
    // Tab.
    EnterAsTab::install(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    // Reached with a real Tab from the text box, not by setting the focus.
    QTRY_COMPARE(QApplication::focusWidget(), image);

    QSignalSpy spy(image, &ImageButton::clicked);
    for (Qt::Key key : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter })
        QTest::keyClick(image, key);
    // One click for each of the three keys.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(QApplication::focusWidget(), image);
    // Any key that does not press leaves the count alone.
    QTest::keyClick(image, Qt::Key_A);
    QCOMPARE(spy.count(), 3);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(image);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Button);
    // The hint is the only text the picture has, so it must also serve as its name.
    QCOMPARE(accessible->text(QAccessible::Name), QString("Clique Aqui para Salvar o XML"));
    QVERIFY(accessible->actionInterface());
    // A press asked for by assistive software must count as a click like the others: three before,
    // four now.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(spy.count(), 4);
}

// A tag-99 control and what it holds look exactly as they would on a window without the skin, while their
// siblings take the skin.
void TestEditors::skinLeavesPlainControlsAlone()
{
    // Builds the same window twice with fixed places and sizes, so that the skin is the only
    // difference when images are compared. The object names are how the controls are found again
    // later.
    auto build = [](QWidget& window) {
        auto* band = new QFrame(&window);
        band->setObjectName("Shape1");
        band->setGeometry(0, 0, 300, 23);
        auto* caption = new QLabel("Contador", band);
        caption->setObjectName("lblContador");
        auto* styled = new QPushButton("Pesquisar", &window);
        styled->setObjectName("styled");
        styled->setGeometry(10, 30, 90, 25);
        auto* plain = new QPushButton("Pesquisar", &window);
        plain->setObjectName("plain");
        plain->setGeometry(110, 30, 90, 25);
        auto* frame = new QGroupBox("Opções", &window);
        frame->setObjectName("frame");
        frame->setGeometry(10, 60, 200, 80);
        auto* inner = new QPushButton("Sair", frame);
        inner->setObjectName("inner");
        inner->setGeometry(10, 30, 90, 25);
        auto* plainFrame = new QGroupBox("Informação", &window);
        plainFrame->setObjectName("plainFrame");
        plainFrame->setGeometry(10, 150, 200, 80);
        auto* plainInner = new QPushButton("Sair", plainFrame);
        plainInner->setObjectName("plainInner");
        plainInner->setGeometry(10, 30, 90, 25);
        window.resize(300, 240);
    };
    QWidget reference;
    build(reference);
    QWidget skinned;
    build(skinned);
    // Tags are set before apply() so that it can see them. One control gets the bare number and
    // the other the constant; plainInner has no tag and must stay plain because of its parent.
    skinned.findChild<QWidget*>("plain")->setProperty("tag", 99);
    skinned.findChild<QWidget*>("plainFrame")->setProperty("tag", SkinStyle::PlainTag);
    // Names the strip to be painted as the band, before the skin is applied.
    SkinStyle::setBand(skinned.findChild<QWidget*>("Shape1"));
    SkinStyle::apply(&skinned);
    reference.show();
    skinned.show();
    // Being exposed is enough for comparing images; waiting for activation would not work for two
    // windows at once.
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    QVERIFY(QTest::qWaitForWindowExposed(&skinned));

    // Returns the control from the window without the skin first and its skinned twin second.
    auto both = [&](const char* name) {
        return std::pair { reference.findChild<QWidget*>(name), skinned.findChild<QWidget*>(name) };
    };
    for (const char* name : { "plain", "plainFrame", "plainInner" }) {
        const auto [before, after] = both(name);
        // An empty style sheet shows that plain controls are left out, not dressed up to look the
        // same.
        QVERIFY2(after->styleSheet().isEmpty(), name);
        QVERIFY2(snapshot(before) == snapshot(after), name);
        QCOMPARE(after->font(), before->font());
    }
    for (const char* name : { "styled", "frame" }) {
        const auto [before, after] = both(name);
        // Guards the other direction: without a visible difference here, the comparison above
        // would prove nothing.
        QVERIFY2(snapshot(before) != snapshot(after), name);
    }

    // The frame's caption is bold, not what it holds; the band's caption is white bold Verdana 12 px.
    QVERIFY(skinned.findChild<QWidget*>("frame")->font().bold());
    // Widgets inherit their parent's font, so a bold caption could easily spread to the contents.
    QVERIFY(!skinned.findChild<QWidget*>("inner")->font().bold());
    auto* caption = skinned.findChild<QLabel*>("lblContador");
    QVERIFY(caption->font().bold());
    QCOMPARE(caption->font().pixelSize(), 12);
    QCOMPARE(caption->font().family(), QString("Verdana"));
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(Qt::white));
    // Sampled near the top right corner, at x 298 of 300, well away from the caption on the left.
    const QImage band = snapshot(skinned.findChild<QWidget*>("Shape1"));
    QCOMPARE(band.pixelColor(band.width() - 2, 2), QColor(0, 0, 128));
}

// Creates the application object that widgets need before running the slots. The include after it
// is required because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
