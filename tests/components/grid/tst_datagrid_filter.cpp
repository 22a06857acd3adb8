/*
 * Checks how a DataGrid filters its rows: first operators and groups set directly, then the ways a
 * user builds a filter, from a column's list and the custom dialog to the filter bar and the
 * builder with its files. Tests with a grid make their own Fixture and compare the source rows
 * still shown, so the numbers 0 to 5 are rows of the standard table. Dialogs block their caller,
 * so a test arms whenModal first and the given function works the dialog from inside its event
 * loop. File dialogs take queued answers, and message boxes can be recorded.
 */
#include "tst_datagrid_fixture.h"

#include "components/core/ComponentTexts.h"
#include "components/core/FilterFile.h"
#include "components/grid/DataGrid.h"
#include "components/grid/FilterBuilderDialog.h"
#include "components/grid/FilterCustomDialog.h"
#include "components/grid/FilterDropDown.h"
#include "components/grid/GridFilterBar.h"
#include "components/grid/GridHeaderView.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using Rows = QList<int>;
// Lets a FilterNode be stored in a QVariant, as the data columns of operators_data need. The macro
// has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(FilterNode)

namespace {
// The values are the column indexes that result from the addColumn calls in Fixture, and also the
// positions in the field list that fields() makes. A column added or moved in one place has to
// follow in the other.
enum Column { Nome, Valor, Data, Recibo, Codigo };

struct Fixture
{
    // Built before the grid and destroyed after it, since the grid is handed a pointer to it.
    FixtureModel model { FixtureModel::standardFields(), FixtureModel::standardRows() };
    DataGrid grid;

    Fixture()
    {
        grid.addColumn(QStringLiteral("Nome"), QStringLiteral("NOME"), 100);
        grid.addColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 100);
        grid.addColumn(QStringLiteral("Data"), QStringLiteral("DATA"), 100);
        grid.addColumn(QStringLiteral("Recibo"), QStringLiteral("RECIBO"), 100);
        grid.addColumn(QStringLiteral("Código"), QStringLiteral("CODIGO"), 100);
        grid.setModel(&model);
        grid.resize(600, 300);
    }

    // The row numbers are sorted, so a test states which rows pass and not in what order the view
    // shows them.
    Rows shownRows() const
    {
        Rows rows;
        for (int i = 0; i < grid.viewDataRowCount(); ++i)
            rows << grid.sourceRowAtViewDataRow(i);
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // A field's position in this list equals its column index, which lets builderEditsTree pick
    // fields with the Column values. The type goes along so that typed text can be read as a
    // number or a date.
    QList<FilterBuilderDialog::Field> fields()
    {
        QList<FilterBuilderDialog::Field> list;
        for (int column = 0; column < grid.columnCount(); ++column)
            list << FilterBuilderDialog::Field { grid.column(column).fieldName(),
                grid.column(column).caption(), grid.viewModel()->columnType(column) };
        return list;
    }

    FilterDropDown* openFilterList(int column) { return grid.showColumnFilterList(column); }
};

// Acts on the modal dialog of the given kind as soon as it is up (it may open a few events later).
template <typename Dialog> void whenModal(std::function<void(Dialog*)> act)
{
    // Call this before the line that opens the dialog: that line blocks, and the event loop nested
    // in it is what lets the timer fire. The function is copied into the handler, while locals it
    // captures by reference must still be alive when the dialog comes up.
    auto* timer = new QTimer;
    auto* tries = new int(0);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        // The cast gives null both when no modal window is up and when it is of another kind, so
        // the timer keeps looking. At the 5000th try without success it gives up, and act is not
        // called.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog && ++*tries < 5000)
            return;
        // The timer is stopped before act runs, since act may let events through and another tick
        // would touch the deleted counter. deleteLater is used because this code runs inside the
        // timer's own signal.
        timer->stop();
        timer->deleteLater();
        delete tries;
        if (dialog)
            act(dialog);
    });
    timer->start();
}

// Picks the entry by its operator number and not by its text, because translated operators may
// share a text. If no entry has the number, findData gives -1 and setCurrentIndex(-1) leaves
// nothing selected.
void setOperator(QComboBox* combo, int op)
{
    combo->setCurrentIndex(combo->findData(op));
}

FilterNode cond(const char* field, FilterOperator op, const QVariantList& values = {})
{
    return FilterNode::condition(QString::fromLatin1(field), op, values);
}

// While it lives, message boxes go into the list in the order they came up. The handler keeps a
// pointer to this object, so the destructor has to take the handler out again, and the object must
// not be copied or moved.
struct Boxes
{
    QList<MessageBox::Shown> shown;
    Boxes()
    {
        MessageBox::setHandler([this](const MessageBox::Shown& box) { shown << box; });
    }
    ~Boxes() { MessageBox::setHandler({}); }
};
}

class TestDataGridFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void operators_data();
    void operators();
    void filterList();
    void filterListTexts();
    void customDialog_data();
    void customDialog();
    void customDialogRefusesBadValue();
    void customDialogTexts();
    void filterBar();
    void filterFileFormat();
    void builderEditsTree();
    void builderSaveAndOpen();
    void builderRefusesDamagedFile_data();
    void builderRefusesDamagedFile();
    void builderAppliesToGrid();
};

// Has to come before values are read or shown: with this locale 10,5 and 15/01/2025 can be typed,
// and 10.5 is shown as 10,50, which the like test on Valor relies on.
void TestDataGridFilter::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// Texts installed by one test and file answers queued but not used would otherwise reach the next
// one.
void TestDataGridFilter::init()
{
    ComponentTexts::resetForTests();
    FileDialog::clearAnswers();
}

// The cases rest on these rows, name and value first: 0 banana 10.5, 1 Abacate 2, 2 cereja 100, 3
// abacaxi with a null value, 4 Banana 10.5, 5 ameixa -3 with a null date. The receipts of rows 0,
// 2, 3 and 5 are R1, a hyphen, R4 and R6; rows 1 and 4 have a blank one.
void TestDataGridFilter::operators_data()
{
    QTest::addColumn<FilterNode>("filter");
    QTest::addColumn<Rows>("expected");
    using Op = FilterOperator;
    const QDate january(2025, 1, 15);
    QTest::newRow("equals text is exact")
        << cond("NOME", Op::Equal, { QStringLiteral("banana") }) << Rows { 0 };
    // Rows 0 and 4 hold 10.5 and drop out, while the null in row 3 counts as different and stays.
    // The ordering operators below treat null the other way: it is neither less nor greater and is
    // left out.
    QTest::newRow("does not equal keeps nulls")
        << cond("VALOR", Op::NotEqual, { 10.5 }) << Rows { 1, 2, 3, 5 };
    QTest::newRow("does not equal a text keeps nulls and blanks")
        << cond("RECIBO", Op::NotEqual, { QStringLiteral("R1") }) << Rows { 1, 2, 3, 4, 5 };
    QTest::newRow("less than leaves nulls out") << cond("VALOR", Op::Less, { 10.5 }) << Rows { 1, 5 };
    QTest::newRow("less or equal") << cond("VALOR", Op::LessEqual, { 10.5 }) << Rows { 0, 1, 4, 5 };
    QTest::newRow("greater than a date") << cond("DATA", Op::Greater, { january }) << Rows { 0, 2 };
    // Collation puts banana before Banana, so row 4 passes. By character code the capital letter
    // would come first and row 4 would be lost.
    QTest::newRow("greater or equal, text by collation")
        << cond("NOME", Op::GreaterEqual, { QStringLiteral("banana") }) << Rows { 0, 2, 4 };
    // Both ends belong to the range: rows 0 and 4 sit on 10.5 and row 1 on 2. The bounds stand in
    // falling order and must mean the same as 2 to 10.5.
    QTest::newRow("between, bounds in any order")
        << cond("VALOR", Op::Between, { 10.5, 2.0 }) << Rows { 0, 1, 4 };
    QTest::newRow("not between keeps nulls")
        << cond("VALOR", Op::NotBetween, { 2.0, 10.5 }) << Rows { 2, 3, 5 };
    QTest::newRow("in") << cond("NOME", Op::In, { QStringLiteral("cereja"), QStringLiteral("ameixa") })
                        << Rows { 2, 5 };
    QTest::newRow("not in") << cond("CODIGO", Op::NotIn, { QStringLiteral("10"), QStringLiteral("1") })
                            << Rows { 1, 2, 3, 5 };
    QTest::newRow("like % ignores case")
        << cond("NOME", Op::Like, { QStringLiteral("ba%") }) << Rows { 0, 4 };
    QTest::newRow("like _ is one character")
        << cond("NOME", Op::Like, { QStringLiteral("abaca_e") }) << Rows { 1 };
    // The pattern is held against the text the grid shows, where 10.5 reads 10,50; 100,00 and 2,00
    // do not end that way.
    QTest::newRow("like matches the shown text")
        << cond("VALOR", Op::Like, { QStringLiteral("%,50") }) << Rows { 0, 4 };
    // The receipt of row 2 is a single hyphen. A dot taken as a regular expression would match
    // that one character, while a plain dot matches no row.
    QTest::newRow("like takes regex characters as they are")
        << cond("RECIBO", Op::Like, { QStringLiteral(".") }) << Rows {};
    QTest::newRow("not like keeps nulls")
        << cond("RECIBO", Op::NotLike, { QStringLiteral("R%") }) << Rows { 1, 2, 4 };
    QTest::newRow("blank: null or empty text") << cond("RECIBO", Op::Blank) << Rows { 1, 4 };
    QTest::newRow("is blank") << cond("DATA", Op::IsBlank) << Rows { 5 };
    QTest::newRow("is not blank") << cond("RECIBO", Op::IsNotBlank) << Rows { 0, 2, 3, 5 };
    QTest::newRow("begins with") << cond("NOME", Op::BeginsWith, { QStringLiteral("A") }) << Rows { 1, 3, 5 };
    QTest::newRow("does not begin with")
        << cond("NOME", Op::NotBeginsWith, { QStringLiteral("a") }) << Rows { 0, 2, 4 };
    QTest::newRow("ends with") << cond("NOME", Op::EndsWith, { QStringLiteral("JA") }) << Rows { 2 };
    QTest::newRow("does not end with")
        << cond("NOME", Op::NotEndsWith, { QStringLiteral("a") }) << Rows { 1, 3 };
    QTest::newRow("contains") << cond("NOME", Op::Contains, { QStringLiteral("AN") }) << Rows { 0, 4 };
    QTest::newRow("does not contain")
        << cond("NOME", Op::NotContains, { QStringLiteral("aba") }) << Rows { 0, 2, 4, 5 };
    QTest::newRow("OR group") << FilterNode::group(
        FilterGroupOperator::Or, { cond("VALOR", Op::Less, { 0.0 }), cond("VALOR", Op::Greater, { 50.0 }) })
                              << Rows { 2, 5 };
    // Rows 1 and 4 meet both conditions, so the negation keeps the other four. Row 3 fails the
    // first condition because of its null and therefore passes the negated group.
    QTest::newRow("NOT AND group") << FilterNode::group(FilterGroupOperator::NotAnd,
        { cond("VALOR", Op::Greater, { 0.0 }), cond("DATA", Op::Equal, { january }) })
                                   << Rows { 0, 2, 3, 5 };
    // Blank receipts are in rows 1 and 4, names with a in front in 1, 3 and 5; rows 0 and 2 are in
    // neither set.
    QTest::newRow("NOT OR group") << FilterNode::group(FilterGroupOperator::NotOr,
        { cond("RECIBO", Op::IsBlank), cond("NOME", Op::BeginsWith, { QStringLiteral("a") }) })
                                  << Rows { 0, 2 };
    // Groups inside groups, a row that two conditions of an "or" both take, nulls under a negation.
    QTest::newRow("AND of OR and NOT OR") << FilterNode::group(FilterGroupOperator::And,
        { FilterNode::group(FilterGroupOperator::Or,
              { cond("VALOR", Op::Less, { 0.0 }), cond("VALOR", Op::Greater, { 50.0 }),
                  cond("VALOR", Op::Greater, { 90.0 }) }),
            FilterNode::group(FilterGroupOperator::NotOr,
                { cond("NOME", Op::Equal, { QStringLiteral("cereja") }),
                    cond("VALOR", Op::Equal, { 2.0 }) }) })
                                          << Rows { 5 };
    // The inner "or" takes row 5 with its -3 and row 0, banana. Both are below 100, so the "and"
    // holds for these two and the negation gives rows 1 to 4.
    QTest::newRow("NOT AND over OR") << FilterNode::group(FilterGroupOperator::NotAnd,
        { FilterNode::group(FilterGroupOperator::Or,
              { cond("VALOR", Op::Less, { 0.0 }), cond("NOME", Op::Equal, { QStringLiteral("banana") }) }),
            cond("VALOR", Op::Less, { 100.0 }) })
                                     << Rows { 1, 2, 3, 4 };
    // A group without conditions is no filter at all, so its operator has no effect, not even a
    // negating one that would otherwise turn everything round.
    QTest::newRow("empty group lets all through")
        << FilterNode::group(FilterGroupOperator::NotOr) << Rows { 0, 1, 2, 3, 4, 5 };
}

void TestDataGridFilter::operators()
{
    QFETCH(FilterNode, filter);
    QFETCH(Rows, expected);
    // The same rows whether the grid reads the cells one by one or the model hands over whole columns.
    for (const bool wholeColumns : { false, true }) {
        // Each pass has a new fixture, so the second cannot lean on anything the first grid has
        // read.
        Fixture f;
        f.model.setHandsOverColumns(wholeColumns);
        f.grid.setFilter(filter);
        const Rows shown = f.shownRows();
        // The rows are also put into words, so that a failure tells which of the two ways of
        // reading went wrong and what it showed.
        QStringList shownText;
        for (const int row : shown)
            shownText << QString::number(row);
        QVERIFY2(shown == expected,
            qPrintable(
                QStringLiteral("%1: rows %2")
                    .arg(wholeColumns ? QStringLiteral("whole columns") : QStringLiteral("cell by cell"),
                        shownText.join(u' '))));
        // Switched off, the same filter lets every row through.
        f.grid.setFilterEnabled(false);
        QCOMPARE(f.grid.viewDataRowCount(), 6);
    }
}

void TestDataGridFilter::filterList()
{
    Fixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));

    FilterDropDown* list = f.openFilterList(Recibo);
    QVERIFY(list);
    // Four fixed entries take the places 0 to 3 and the column's values start at 4. The hyphen at
    // 4 is the receipt of row 2 and not a dividing line, so it counts like any other entry in the
    // numbers used below.
    QCOMPARE(list->entryTexts(),
        (QStringList { QStringLiteral("(All)"), QStringLiteral("(Custom...)"), QStringLiteral("(Blanks)"),
            QStringLiteral("(NonBlanks)"), QStringLiteral("-"), QStringLiteral("R1"), QStringLiteral("R4"),
            QStringLiteral("R6") }));
    QListView* view = list->list();
    // Entry 6 is R4, which only row 3 has. This choice is made with a real mouse click in the
    // middle of the entry; the later ones call choose with the entry's number.
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(6, 0)).center());
    QCOMPARE(f.shownRows(), (Rows { 3 }));
    QVERIFY(f.grid.filterBar()->isVisibleTo(&f.grid));
    QCOMPARE(f.grid.filterText(), QStringLiteral("Recibo equals R4"));
    QVERIFY(f.grid.headerView()
                ->model()
                ->headerData(Recibo, Qt::Horizontal, GridViewModel::HeaderFilteredRole)
                .toBool());
    // The macro keeps the event loop running while it checks, since the list may close a few
    // events after the click.
    QTRY_VERIFY(!list->isVisible());

    // Another choice on the same column replaces its part of the filter; other columns' parts stay.
    f.openFilterList(Recibo)->choose(2);
    // The parts of two columns are joined by "and". (Blanks) gives rows 1 and 4, and Banana cuts
    // that down to 4. (NonBlanks) then takes the place of (Blanks), and row 4 is not among 0, 2, 3
    // and 5, so nothing is left. (All) on Nome brings those four back, and (All) on Recibo removes
    // the last part, so the bar goes too.
    QCOMPARE(f.shownRows(), (Rows { 1, 4 }));
    // All six names are offered although the filter on Recibo leaves only rows 1 and 4: the
    // entries come from the whole column and not from the rows shown.
    FilterDropDown* names = f.openFilterList(Nome);
    QCOMPARE(names->entryTexts().mid(4),
        (QStringList { QStringLiteral("Abacate"), QStringLiteral("abacaxi"), QStringLiteral("ameixa"),
            QStringLiteral("banana"), QStringLiteral("Banana"), QStringLiteral("cereja") }));
    names->choose(8); // Banana
    QCOMPARE(f.shownRows(), (Rows { 4 }));
    f.openFilterList(Recibo)->choose(3);
    QCOMPARE(f.shownRows(), (Rows {}));
    f.openFilterList(Nome)->choose(0);
    QCOMPARE(f.shownRows(), (Rows { 0, 2, 3, 5 }));
    f.openFilterList(Recibo)->choose(0);
    QCOMPARE(f.shownRows(), (Rows { 0, 1, 2, 3, 4, 5 }));
    QVERIFY(!f.grid.filterBar()->isVisibleTo(&f.grid));

    // Numbers list in their order, each value once, by their shown texts.
    QCOMPARE(f.openFilterList(Valor)->entryTexts().mid(4),
        (QStringList { QStringLiteral("-3,00"), QStringLiteral("2,00"), QStringLiteral("10,50"),
            QStringLiteral("100,00") }));
    // Nothing was chosen in the list of Valor, so nothing has closed it, and the test has to do
    // that before it goes on.
    QApplication::activePopupWidget()->close();

    // "(Custom...)" opens the custom filter dialog of the column.
    QString caption;
    // Armed before the entry is chosen. The dialog may open after choose has returned, so the
    // caption is waited for below and not compared at once. Rejecting the dialog ends its event
    // loop.
    whenModal<FilterCustomDialog>([&](FilterCustomDialog* dialog) {
        caption = dialog->findChild<QLabel*>(QStringLiteral("columnLabel"))->text();
        dialog->reject();
    });
    f.openFilterList(Data)->choose(1);
    QTRY_COMPARE(caption, QStringLiteral("Data"));
}

void TestDataGridFilter::filterListTexts()
{
    Fixture f;
    const QString family = QStringLiteral("FilterList");
    // A text is installed under its family and its built-in English form. Only the four fixed
    // entries change; the values from place 4 on are data and stay, as the 1 at the end of the
    // comparison shows.
    ComponentTexts::install(family, QStringLiteral("(All)"), QStringLiteral("Todos"));
    ComponentTexts::install(family, QStringLiteral("(Custom...)"), QStringLiteral("Personalizar"));
    ComponentTexts::install(family, QStringLiteral("(Blanks)"), QStringLiteral("Nulos"));
    ComponentTexts::install(family, QStringLiteral("(NonBlanks)"), QStringLiteral("Não Nulos"));
    FilterDropDown* list = f.openFilterList(Codigo);
    QCOMPARE(list->entryTexts().mid(0, 5),
        (QStringList { QStringLiteral("Todos"), QStringLiteral("Personalizar"), QStringLiteral("Nulos"),
            QStringLiteral("Não Nulos"), QStringLiteral("1") }));
    list->close();
}

// A row describes one visit to the dialog. firstSecondValue is the second bound of a "between",
// orJoin picks the radio button, a second operator of -1 means no second condition, and text is
// what the grid must give as its filter text.
void TestDataGridFilter::customDialog_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("firstOperator");
    QTest::addColumn<QString>("firstValue");
    QTest::addColumn<QString>("firstSecondValue");
    QTest::addColumn<bool>("orJoin");
    QTest::addColumn<int>("secondOperator");
    QTest::addColumn<QString>("secondValue");
    QTest::addColumn<Rows>("expected");
    QTest::addColumn<QString>("text");
    const auto op = [](FilterOperator o) { return static_cast<int>(o); };
    QTest::newRow("value picked from the list")
        << int(Nome) << op(FilterOperator::Equal) << "banana"
        << "" << false << -1 << "" << Rows { 0 } << "Nome equals banana";
    // Only 10.5 lies above 5 and below 50, which is rows 0 and 4. The filter text repeats the
    // number as 5, without the two decimals that the column shows.
    QTest::newRow("AND of two typed numbers")
        << int(Valor) << op(FilterOperator::Greater) << "5"
        << "" << false << op(FilterOperator::Less) << "50" << Rows { 0, 4 }
        << "Valor is greater than 5 AND Valor is less than 50";
    QTest::newRow("OR") << int(Valor) << op(FilterOperator::Less) << "0"
                        << "" << true << op(FilterOperator::Greater) << "50" << Rows { 2, 5 }
                        << "Valor is less than 0 OR Valor is greater than 50";
    // The comma is the decimal sign of the locale, so 10,5 is read as 10.5 and the bound still
    // takes in rows 0 and 4.
    QTest::newRow("between takes two values")
        << int(Valor) << op(FilterOperator::Between) << "2"
        << "10,5" << false << -1 << "" << Rows { 0, 1, 4 } << "Valor between 2 and 10,5";
    QTest::newRow("typed date") << int(Data) << op(FilterOperator::Equal) << "15/01/2025"
                                << "" << false << -1 << "" << Rows { 1, 4 } << "Data equals 15/01/2025";
    // The underscore stands for exactly one character, so "ba" has to begin at the second one:
    // Abacate and abacaxi fit, banana does not.
    QTest::newRow("like with both wildcards")
        << int(Nome) << op(FilterOperator::Like) << "_ba%"
        << "" << false << -1 << "" << Rows { 1, 3 } << "Nome like '_ba%'";
    // Typed with semicolons, the list is shown with commas. The blank after the semicolon is not
    // part of the value, or ameixa in row 5 would not be found.
    QTest::newRow("in, separated by semicolons")
        << int(Nome) << op(FilterOperator::In) << "cereja; ameixa"
        << "" << false << -1 << "" << Rows { 2, 5 } << "Nome in (cereja, ameixa)";
    // This operator is a whole condition without a value and must not be dropped like the empty
    // one in the next case. It gives rows 1 and 4, and R6 adds row 5.
    QTest::newRow("blank needs no value") << int(Recibo) << op(FilterOperator::IsBlank) << ""
                                          << "" << true << op(FilterOperator::Equal) << "R6"
                                          << Rows { 1, 4, 5 } << "Recibo is blank OR Recibo equals R6";
    // An operator that needs a value but has none adds no condition, so OK leaves the grid
    // unfiltered with an empty filter text.
    QTest::newRow("an empty value is no condition")
        << int(Nome) << op(FilterOperator::Equal) << ""
        << "" << false << -1 << "" << Rows { 0, 1, 2, 3, 4, 5 } << "";
}

void TestDataGridFilter::customDialog()
{
    QFETCH(int, column);
    QFETCH(int, firstOperator);
    QFETCH(QString, firstValue);
    QFETCH(QString, firstSecondValue);
    QFETCH(bool, orJoin);
    QFETCH(int, secondOperator);
    QFETCH(QString, secondValue);
    QFETCH(Rows, expected);
    QFETCH(QString, text);

    Fixture f;
    // This runs while showCustomFilterDialog below blocks. It finds the widgets by object name, so
    // those names are part of what the dialog has to keep. The click on OK closes the dialog, and
    // only then do the comparisons run.
    whenModal<FilterCustomDialog>([&](FilterCustomDialog* dialog) {
        setOperator(dialog->findChild<QComboBox*>(QStringLiteral("operator1")), firstOperator);
        dialog->findChild<QComboBox*>(QStringLiteral("value1"))->setEditText(firstValue);
        dialog->findChild<QComboBox*>(QStringLiteral("secondValue1"))->setEditText(firstSecondValue);
        dialog->findChild<QRadioButton*>(orJoin ? QStringLiteral("orButton") : QStringLiteral("andButton"))
            ->setChecked(true);
        setOperator(dialog->findChild<QComboBox*>(QStringLiteral("operator2")), secondOperator);
        dialog->findChild<QComboBox*>(QStringLiteral("value2"))->setEditText(secondValue);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    f.grid.showCustomFilterDialog(column);
    QCOMPARE(f.shownRows(), expected);
    QCOMPARE(f.grid.filterText(), text);

    // Opened again, the dialog shows the column's filter as it stands, and OK keeps it.
    const FilterNode before = f.grid.filter();
    // This visit presses OK without a change, so the dialog has to spread the filter over its
    // widgets and build an equal one from them. Comparing the filters themselves is stricter than
    // comparing rows, as two different filters can show the same rows.
    whenModal<FilterCustomDialog>([](FilterCustomDialog* dialog) { dialog->accept(); });
    f.grid.showCustomFilterDialog(column);
    QCOMPARE(f.shownRows(), expected);
    QCOMPARE(f.grid.filter(), before);
}

// A word typed where the column needs a number has to bring up one message, keep the dialog open
// and leave the grid's filter alone. Whether it is still open is read between the two clicks; the
// click on Cancel is what ends the dialog and lets the test go on.
void TestDataGridFilter::customDialogRefusesBadValue()
{
    Fixture f;
    Boxes boxes;
    bool stayedOpen = false;
    whenModal<FilterCustomDialog>([&](FilterCustomDialog* dialog) {
        setOperator(dialog->findChild<QComboBox*>(QStringLiteral("operator1")),
            static_cast<int>(FilterOperator::Greater));
        dialog->findChild<QComboBox*>(QStringLiteral("value1"))->setEditText(QStringLiteral("dez"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        stayedOpen = dialog->isVisible();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    });
    f.grid.showCustomFilterDialog(Valor);
    QVERIFY(stayedOpen);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.first().text, QStringLiteral("Invalid value"));
    QVERIFY(f.grid.filter().isEmpty());
}

void TestDataGridFilter::customDialogTexts()
{
    Fixture f;
    const auto install = [](const char* family, const char* builtIn, const QString& text) {
        ComponentTexts::install(QString::fromLatin1(family), QString::fromLatin1(builtIn), text);
    };
    install("CustomFilter", "Custom Filter", QStringLiteral("Configurar Filtro"));
    install("CustomFilter", "Show rows where:", QStringLiteral("Criar Filtro Para:"));
    install("CustomFilter", "AND", QStringLiteral("E"));
    install("CustomFilter", "OR", QStringLiteral("OU"));
    install("CustomFilter", "Use", QStringLiteral("Usar Para Pesquisar"));
    // An empty text counts as installed: the end of the hint disappears and does not fall back to
    // English. What is left is the translated first word, the wildcard and a blank, which is why
    // the expected hints end in a blank.
    install("CustomFilter", "to represent any single character", QString());
    install("CustomFilter", "to represent any series of characters", QString());
    install("FilterControl", "Cancel", QStringLiteral("Cancelar"));
    // "like" and "in" are given the same text on purpose here, and so are their negations and the
    // two blanks. The list must still hold each operator in its own place.
    install("FilterOperator", "like", QStringLiteral("Contém"));
    install("FilterOperator", "in", QStringLiteral("Contém"));
    install("FilterOperator", "not like", QStringLiteral("Não Contém"));
    install("FilterOperator", "not in", QStringLiteral("Não Contém"));
    install("FilterOperator", "blank", QStringLiteral("Nulo"));
    install("FilterOperator", "is blank", QStringLiteral("Nulo"));
    install("FilterOperator", "equals", QStringLiteral("="));

    // These lists are filled while the dialog is up and compared after it has closed, since a
    // failed comparison leaves only the function it stands in.
    QStringList operators;
    QStringList texts;
    whenModal<FilterCustomDialog>([&](FilterCustomDialog* dialog) {
        const QComboBox* combo = dialog->findChild<QComboBox*>(QStringLiteral("operator1"));
        for (int i = 0; i < combo->count(); ++i)
            operators << combo->itemText(i);
        texts << dialog->windowTitle() << dialog->findChild<QLabel*>(QStringLiteral("titleLabel"))->text()
              << dialog->findChild<QRadioButton*>(QStringLiteral("andButton"))->text()
              << dialog->findChild<QRadioButton*>(QStringLiteral("orButton"))->text()
              << dialog->findChild<QLabel*>(QStringLiteral("singleCharacterHint"))->text()
              << dialog->findChild<QLabel*>(QStringLiteral("seriesHint"))->text()
              << dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->text()
              << dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->text();
        dialog->reject();
    });
    f.grid.showCustomFilterDialog(Nome);
    QCOMPARE(texts,
        (QStringList { QStringLiteral("Configurar Filtro"), QStringLiteral("Criar Filtro Para:"),
            QStringLiteral("E"), QStringLiteral("OU"), QStringLiteral("Usar Para Pesquisar _ "),
            QStringLiteral("Usar Para Pesquisar % "), QStringLiteral("OK"), QStringLiteral("Cancelar") }));
    // Operators without an installed text keep their English one. The entries follow a fixed order
    // and are not sorted by text, so a translation does not move them.
    QCOMPARE(operators,
        (QStringList { QStringLiteral("="), QStringLiteral("does not equal"), QStringLiteral("is less than"),
            QStringLiteral("is less than or equal to"), QStringLiteral("is greater than"),
            QStringLiteral("is greater than or equal to"), QStringLiteral("Contém"),
            QStringLiteral("Não Contém"), QStringLiteral("between"), QStringLiteral("not between"),
            QStringLiteral("Contém"), QStringLiteral("Não Contém"), QStringLiteral("Nulo"),
            QStringLiteral("Nulo"), QStringLiteral("is not blank"), QStringLiteral("begins with"),
            QStringLiteral("does not begin with"), QStringLiteral("ends with"),
            QStringLiteral("does not end with"), QStringLiteral("contains"),
            QStringLiteral("does not contain") }));
}

void TestDataGridFilter::filterBar()
{
    Fixture f;
    // A child widget does not count as visible while its window is hidden, so the grid has to be
    // on screen for the checks of the bar to mean anything.
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    GridFilterBar* bar = f.grid.filterBar();
    QVERIFY(!bar->isVisible());

    f.grid.setFilter(cond("VALOR", FilterOperator::Greater, { 5.0 }));
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->text(), QStringLiteral("Valor is greater than 5"));
    QCOMPARE(f.shownRows(), (Rows { 0, 2, 4 }));

    auto* enabled = bar->findChild<QCheckBox*>(QStringLiteral("filterEnabled"));
    QVERIFY(enabled->isChecked());
    // The click goes near the left edge, at half the height, where the box itself is drawn. A
    // check box can be wider than the part that answers to the mouse, so its middle may miss.
    QTest::mouseClick(enabled, Qt::LeftButton, {}, QPoint(4, enabled->height() / 2));
    QVERIFY(!f.grid.filterEnabled());
    QCOMPARE(f.grid.viewDataRowCount(), 6);
    // Off is not the same as cleared: the filter is kept and the bar stays, since it holds the box
    // to switch the filter on again. The clear button below removes the filter itself, and then
    // the bar hides.
    QVERIFY(bar->isVisible());
    QTest::mouseClick(enabled, Qt::LeftButton, {}, QPoint(4, enabled->height() / 2));
    QCOMPARE(f.shownRows(), (Rows { 0, 2, 4 }));

    QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("filterClear")), Qt::LeftButton);
    QVERIFY(f.grid.filter().isEmpty());
    QCOMPARE(f.grid.viewDataRowCount(), 6);
    QVERIFY(!bar->isVisible());
}

// Holds the written form of a nested filter against its exact text: one line for each group or
// condition, with two blanks of indent per level. A change in that text is a change of the file
// format, and files saved earlier would have to be read in the old form.
void TestDataGridFilter::filterFileFormat()
{
    const FilterNode filter = FilterNode::group(FilterGroupOperator::And,
        { cond("VALOR", FilterOperator::Between, { 2.0, 10.5 }),
            FilterNode::group(FilterGroupOperator::NotOr,
                { cond("NOME", FilterOperator::Like, { QStringLiteral("b\"%\\\n\t") }),
                    cond("RECIBO", FilterOperator::IsBlank) }),
            cond("DATA", FilterOperator::In, { QDate(2025, 3, 2), QDate(2024, 12, 31) }),
            cond("NOME", FilterOperator::Equal, { QStringLiteral("São José ✓") }) });
    const QString text = FilterFile::toText(filter);
    // The file does not follow the locale: 10.5 keeps its point where the grid shows 10,50, and
    // dates have the year first. Quote, backslash, line feed and tab are escaped, so a value
    // cannot end its quotes or its line.
    QCOMPARE(text,
        QStringLiteral("QUELBOR-FILTER 1\n"
                       "group and\n"
                       "  condition \"VALOR\" between number:2 number:10.5\n"
                       "  group notOr\n"
                       "    condition \"NOME\" like text:\"b\\\"%\\\\\\n\\t\"\n"
                       "    condition \"RECIBO\" isBlank\n"
                       "  condition \"DATA\" in date:2025-03-02 date:2024-12-31\n"
                       "  condition \"NOME\" equal text:\"São José ✓\"\n"));
    // Reading must give back an equal filter, values with their types included. In the second
    // check only the real line ends turn into CR LF: the line feed inside the "like" pattern is
    // stored as a backslash and an n, so it is not touched.
    QCOMPARE(FilterFile::fromText(text), filter);
    // Lines may end in CR LF, as an editor elsewhere may save them.
    QCOMPARE(
        FilterFile::fromText(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))), filter);
}

void TestDataGridFilter::builderEditsTree()
{
    Fixture f;
    FilterBuilderDialog dialog(f.fields());
    QTreeWidget* tree = dialog.tree();
    QTreeWidgetItem* root = dialog.rootItem();
    QCOMPARE(root->childCount(), 1);
    QCOMPARE(root->child(0)->text(0), QStringLiteral("press the button to add a new condition"));

    // An empty group has one child already, the row with the hint. The first condition takes its
    // place, so the number of children is 1 before and after.
    dialog.addCondition();
    QCOMPARE(root->childCount(), 1);
    QWidget* first = tree->itemWidget(root->child(0), 0);
    // Only the value is set, so the defaults of a new row are tested too: the expected filter
    // below has the first field, Nome, and the operator "equal" here.
    first->findChild<QLineEdit*>(QStringLiteral("value"))->setText(QStringLiteral("banana"));

    // With the root selected, the new group becomes its second child, beside the condition. The
    // two conditions added afterwards go into that group without another selection.
    tree->setCurrentItem(root);
    dialog.addGroup();
    QTreeWidgetItem* group = root->child(1);
    QCOMPARE(group->child(0)->text(0), QStringLiteral("press the button to add a new condition"));
    setOperator(tree->itemWidget(group, 0)->findChild<QComboBox*>(QStringLiteral("groupOperator")),
        static_cast<int>(FilterGroupOperator::Or));
    dialog.addCondition();
    dialog.addCondition();
    QCOMPARE(group->childCount(), 2);
    // The column number serves as the position in the field box because fields() lists the columns
    // in grid order. If no second value is given, that box is emptied, which clears the 200 of the
    // "between" when the same row is used again further down.
    const auto setCondition = [&](QTreeWidgetItem* item, int column, FilterOperator op, const QString& value,
                                  const QString& second = {}) {
        QWidget* row = tree->itemWidget(item, 0);
        row->findChild<QComboBox*>(QStringLiteral("field"))->setCurrentIndex(column);
        setOperator(row->findChild<QComboBox*>(QStringLiteral("operator")), static_cast<int>(op));
        row->findChild<QLineEdit*>(QStringLiteral("value"))->setText(value);
        row->findChild<QLineEdit*>(QStringLiteral("secondValue"))->setText(second);
    };
    setCondition(
        group->child(0), Valor, FilterOperator::Between, QStringLiteral("50"), QStringLiteral("200"));
    setCondition(group->child(1), Data, FilterOperator::Equal, QStringLiteral("15/01/2025"));

    // The typed texts must become values of the field's type: 50 a number, 15/01/2025 a date. A
    // filter that kept them as texts would not be equal to this one.
    const FilterNode expected = FilterNode::group(FilterGroupOperator::And,
        { cond("NOME", FilterOperator::Equal, { QStringLiteral("banana") }),
            FilterNode::group(FilterGroupOperator::Or,
                { cond("VALOR", FilterOperator::Between, { 50.0, 200.0 }),
                    cond("DATA", FilterOperator::Equal, { QDate(2025, 1, 15) }) }) });
    QCOMPARE(dialog.buildFilter().value(), expected);

    // A value that does not read as its field's type is refused, and nothing is applied.
    Boxes boxes;
    // Watches the signal as well as the return value: a refused apply must give false and send
    // nothing.
    QSignalSpy applied(&dialog, &FilterBuilderDialog::applied);
    setCondition(group->child(0), Valor, FilterOperator::Greater, QStringLiteral("muito"));
    QVERIFY(!dialog.apply());
    QCOMPARE(applied.size(), 0);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.first().text, QStringLiteral("Invalid value"));

    // The current item is the row with the bad text, so that one is removed and the date condition
    // stays. After clearAll the hint row is back under the root, and buildFilter does not take it
    // for a condition.
    tree->setCurrentItem(group->child(0));
    dialog.removeSelectedRow();
    QCOMPARE(group->childCount(), 1);
    dialog.clearAll();
    QCOMPARE(root->childCount(), 1);
    QCOMPARE(root->child(0)->text(0), QStringLiteral("press the button to add a new condition"));
    QVERIFY(dialog.buildFilter().value().isEmpty());
}

void TestDataGridFilter::builderSaveAndOpen()
{
    Fixture f;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notas.flt"));
    const FilterNode filter = FilterNode::group(FilterGroupOperator::Or,
        { cond("DATA", FilterOperator::NotBetween, { QDate(2025, 1, 1), QDate(2025, 1, 31) }),
            FilterNode::group(FilterGroupOperator::NotAnd,
                { cond("NOME", FilterOperator::Like, { QStringLiteral("%a_a%") }),
                    cond("VALOR", FilterOperator::In, { 2.0, 100.0 }) }),
            cond("RECIBO", FilterOperator::IsNotBlank) });

    FilterBuilderDialog saving(f.fields());
    saving.setFilter(filter);
    // The answer has to be queued before the call, which then takes it as the path the user would
    // have picked. The request is kept as well, so the proposed name, suffix, file types and title
    // can be checked afterwards.
    FileDialog::queueAnswer(path);
    saving.saveFilterAs();
    const FileDialog::SaveRequest request = FileDialog::lastSaveRequest();
    QCOMPARE(request.fileName, QStringLiteral("untitled.flt"));
    QCOMPARE(request.defaultSuffix, QStringLiteral("flt"));
    QCOMPARE(request.filter, QStringLiteral("Filters (*.flt)|*.flt"));
    QCOMPARE(request.title, QStringLiteral("Save the active filter to file"));
    QVERIFY(QFile::exists(path));

    // This dialog has not been given the filter, so what it builds can come only from the file.
    FilterBuilderDialog opening(f.fields());
    FileDialog::queueAnswer(path);
    opening.openFilter();
    // The request of an open dialog is found in the same record, in spite of the name.
    QCOMPARE(FileDialog::lastSaveRequest().title, QStringLiteral("Open an existing filter"));
    QCOMPARE(opening.buildFilter().value(), filter);

    // Applied to the grid, the read filter works as the original.
    f.grid.setFilter(opening.buildFilter().value());
    const Rows fromFile = f.shownRows();
    f.grid.setFilter(filter);
    QCOMPARE(f.shownRows(), fromFile);
    // Only row 1 fails all three parts: its date lies in January 2025, its receipt is blank, and
    // it meets both conditions of the negated group, as Abacate fits the pattern and 2 is in the
    // list. Row 4 has a January date and a blank receipt too, but 10.5 is not in the list, so the
    // negated group lets it in.
    QCOMPARE(fromFile, (Rows { 0, 2, 3, 4, 5 }));
}

// The detail is the part of the message after its fixed beginning, which the test puts in front.
void TestDataGridFilter::builderRefusesDamagedFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("detail");
    QTest::newRow("another program's file") << QByteArray("<?xml version=\"1.0\"?><filter/>")
                                            << QStringLiteral("linha 1: esperava \"QUELBOR-FILTER 1\"");
    // The version belongs to the first line, and that line has to match as a whole, so the good
    // group line after it does not help.
    QTest::newRow("a later version") << QByteArray("QUELBOR-FILTER 2\ngroup and\n")
                                     << QStringLiteral("linha 1: esperava \"QUELBOR-FILTER 1\"");
    // A correct first line alone is not read as an empty filter: the root group has to be there.
    QTest::newRow("nothing after the first line")
        << QByteArray("QUELBOR-FILTER 1\n") << QStringLiteral("the file holds no filter");
    QTest::newRow("unknown operator")
        << QByteArray("QUELBOR-FILTER 1\ngroup and\n  condition \"VALOR\" almost number:1\n")
        << QStringLiteral("line 3: unknown operator \"almost\"");
    // A line directly under the root group has an indent of two blanks. Four would put it below a
    // second group that is not there.
    QTest::newRow("bad indent") << QByteArray(
        "QUELBOR-FILTER 1\ngroup and\n    condition \"VALOR\" isBlank\n")
                                << QStringLiteral("line 3: invalid indentation");
    QTest::newRow("between with one value")
        << QByteArray("QUELBOR-FILTER 1\ngroup and\n  condition \"VALOR\" between number:1\n")
        << QStringLiteral("line 3: wrong number of values for \"between\"");
    // Numbers in the file are written with a point whatever the locale, so 1,5 is refused here
    // although a dialog takes 10,5 as typed text.
    QTest::newRow("damaged number") << QByteArray(
        "QUELBOR-FILTER 1\ngroup and\n  condition \"VALOR\" equal number:1,5\n")
                                    << QStringLiteral("line 3: invalid value \"number:1,5\"");
    QTest::newRow("text without its end")
        << QByteArray("QUELBOR-FILTER 1\ngroup and\n  condition \"NOME\" equal text:\"abc\n")
        << QStringLiteral("line 3: quoted text without an end");
    QTest::newRow("two roots") << QByteArray("QUELBOR-FILTER 1\ngroup and\ngroup or\n")
                               << QStringLiteral("line 3: there can be only one root group");
    // The byte E3 is ã in Latin-1, but in UTF-8 it opens a sequence of three bytes, which the
    // letter o cannot continue. In the literal, o is no hex digit and so ends the escape; a letter
    // from a to f would be read as part of it.
    QTest::newRow("not UTF-8") << QByteArray(
        "QUELBOR-FILTER 1\ngroup and\n  condition \"NOME\" equal text:\"S\xe3o\"\n")
                               << QStringLiteral("the text is not UTF-8");
    // This file is well formed; it fails because its field is not in the list the dialog was
    // given.
    QTest::newRow("a field this grid lacks")
        << QByteArray("QUELBOR-FILTER 1\ngroup and\n  condition \"SALDO\" isBlank\n")
        << QStringLiteral("Can't build filter from source (\"SALDO\")");
}

void TestDataGridFilter::builderRefusesDamagedFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, detail);
    Fixture f;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("filtro.flt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closed here so that the whole content is on disk before the dialog opens the file.
    file.close();

    // The dialog holds this filter before it opens the file, so the last check can tell a failed
    // opening that changes nothing from one that empties the tree or loads half of it.
    const FilterNode before
        = FilterNode::group(FilterGroupOperator::And, { cond("RECIBO", FilterOperator::IsBlank) });
    FilterBuilderDialog dialog(f.fields());
    dialog.setFilter(before);
    Boxes boxes;
    FileDialog::queueAnswer(path);
    dialog.openFilter();
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.first().kind, MessageBox::Kind::Error);
    QCOMPARE(boxes.shown.first().text,
        QStringLiteral("The filter file is damaged or is not a filter of this version: ") + detail);
    QCOMPARE(dialog.buildFilter().value(), before);
}

void TestDataGridFilter::builderAppliesToGrid()
{
    Fixture f;
    const FilterNode filter
        = FilterNode::group(FilterGroupOperator::And, { cond("VALOR", FilterOperator::Greater, { 5.0 }) });
    // Apply then Cancel: what was applied stays.
    whenModal<FilterBuilderDialog>([&](FilterBuilderDialog* dialog) {
        dialog->setFilter(filter);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("applyButton")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    });
    // Blocks until the function above has closed the dialog, so the grid is checked only after
    // both clicks.
    f.grid.showFilterBuilder();
    QCOMPARE(f.grid.filter(), filter);
    QCOMPARE(f.shownRows(), (Rows { 0, 2, 4 }));

    // The builder opens on the grid's filter; OK applies its changes.
    ComponentTexts::install(QStringLiteral("FilterBuilder"), QStringLiteral("Filter builder"),
        QStringLiteral("Construtor de filtro"));
    ComponentTexts::install(
        QStringLiteral("FilterControl"), QStringLiteral("<root>"), QStringLiteral("<Raiz>"));
    // Both are read from the dialog of the second call, so the texts installed just above must
    // show in a dialog opened after them, although the first one was opened with the built-in
    // texts.
    QString title;
    QString rootText;
    whenModal<FilterBuilderDialog>([&](FilterBuilderDialog* dialog) {
        title = dialog->windowTitle();
        QWidget* rootRow = dialog->tree()->itemWidget(dialog->rootItem(), 0);
        rootText = rootRow->findChild<QLabel*>(QStringLiteral("rootLabel"))->text();
        QCOMPARE(dialog->buildFilter().value(), filter);
        setOperator(rootRow->findChild<QComboBox*>(QStringLiteral("groupOperator")),
            static_cast<int>(FilterGroupOperator::NotAnd));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    f.grid.showFilterBuilder();
    QCOMPARE(title, QStringLiteral("Construtor de filtro"));
    QCOMPARE(rootText, QStringLiteral("<Raiz>"));
    // With a single condition, "not and" is its plain negation: rows 0, 2 and 4 are above 5, so 1,
    // 3 and 5 remain. Row 3 is among them although its value is null.
    QCOMPARE(f.shownRows(), (Rows { 1, 3, 5 }));
}

// This file has a main function of its own and so becomes a separate test program. Qt Test finds
// the slots through the meta-object code in the .moc file, which has to follow the class.
QTEST_MAIN(TestDataGridFilter)
#include "tst_datagrid_filter.moc"
