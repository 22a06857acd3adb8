// The Portuguese replacements reach the places where the components show their texts.
#include "components/core/Clock.h"
#include "components/core/ComponentTexts.h"
#include "components/core/Failure.h"
#include "components/core/FilterFile.h"
#include "components/core/FilterNode.h"
#include "components/core/FilterOperator.h"
#include "components/core/XlsWriter.h"
#include "components/grid/DataGrid.h"
#include "components/grid/FilterBuilderDialog.h"
#include "components/grid/FilterCustomDialog.h"
#include "components/grid/GridFilterBar.h"
#include "components/grid/GridGroupByBox.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/tst_datagrid_fixture.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/Guard.h"
#include "components/widgets/MessageBox.h"
#include "presentation/PortugueseComponentTexts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

// Reads texts back from the grid, filter dialogs, operators, message boxes and date edit to check
// that the installed Portuguese table is what a user sees. The replacements are shared,
// program-wide state: init() clears them before each test, and a test that needs Portuguese calls
// install() itself before it builds the widgets it reads. Two tests look at the same text or input
// on both sides of install() to show that the call makes the difference. The two static helpers
// collect texts from a widget tree and from a popup menu. The table's own rows are checked
// separately, without installing them.
class TestComponentTexts : public QObject
{
    Q_OBJECT

private:
    // Searches the whole tree below root, so nested and hidden widgets count too. Labels come
    // first and radio buttons after them, so callers should look for an entry and not rely on its
    // position.
    static QStringList texts(const QWidget& root)
    {
        QStringList found;
        for (const QLabel* label : root.findChildren<QLabel*>())
            found << label->text();
        for (const QRadioButton* radio : root.findChildren<QRadioButton*>())
            found << radio->text();
        return found;
    }

    // The entries of the grid's header menu for a column, read while the menu is open and then closed.
    static QStringList headerMenuEntries(DataGrid& grid, int column)
    {
        QStringList entries;
        // The menu is read from a timer because the emit below is expected to stay inside the
        // menu's own event loop until the menu closes. The slot fills entries by reference, so it
        // has to run before this function returns.
        auto* timer = new QTimer;
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [timer, &entries] {
            // Null until the popup is up; the timer then simply fires again on the next pass of
            // the event loop.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped first so that the menu is read once. The timer is the sender of the running
            // signal, hence deleteLater() and not a direct delete.
            timer->stop();
            timer->deleteLater();
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    entries << action->text();
            }
            // Ends the menu's event loop, which lets the emit below return with entries filled.
            menu->close();
        });
        // Must start before the emit, since nothing after the emit runs while the menu is open.
        timer->start();
        GridHeaderView* header = grid.headerView();
        // sectionRect() is in the header's own coordinates, while the request carries a screen
        // position, so the centre is mapped.
        emit header->contextMenuRequested(column, header->mapToGlobal(header->sectionRect(column).center()));
        return entries;
    }

private slots:
    // Qt Test calls this before each test function, so a table installed by one test cannot leak
    // into the next, whatever order they run in.
    void init() { ComponentTexts::resetForTests(); }

    void tableReplacesEachTextOnce()
    {
        QSet<QString> keys;
        int changed = 0, emptied = 0, keptEnglish = 0;
        for (const auto& row : PortugueseComponentTexts::rows()) {
            // The family is part of the key: the same English text may stand in two families with
            // different replacements, but only once within one family.
            const QString key
                = QString::fromUtf8(row.family) + QLatin1Char('/') + QString::fromUtf8(row.builtIn);
            QVERIFY2(!keys.contains(key), qPrintable(key));
            keys.insert(key);
            const QString replacement = QString::fromUtf8(row.replacement);
            // Tested before the comparison with the built-in text, so a row that blanks its text
            // counts as emptied and in no other group.
            if (replacement.isEmpty())
                ++emptied;
            else if (replacement == QString::fromUtf8(row.builtIn))
                ++keptEnglish;
            else
                ++changed;
        }
        // Together the counts pin the table at 202 rows. Translating a row that kept its English,
        // for example, moves them to 176 and 24, so a change to the table has to be matched here.
        QCOMPARE(changed, 175);
        QCOMPARE(emptied, 2);
        QCOMPARE(keptEnglish, 25);
    }

    void builtInTextsUntilInstalled()
    {
        QCOMPARE(
            GridGroupByBox::hintText(), QStringLiteral("Drag a column header here to group by that column"));
        QCOMPARE(FilterOperators::text(FilterOperator::Like), QStringLiteral("like"));
        PortugueseComponentTexts::install();
        // The same static call now gives another text, so the hint is looked up when asked for and
        // not stored at start-up.
        QCOMPARE(GridGroupByBox::hintText(),
            QStringLiteral("Arraste os cabeçalhos da colunas aqui, para agrupamentos!"));
    }

    // Several operators share one text, such as Like and In with "Contém", so an operator cannot
    // be recovered from its shown text alone.
    void operatorsShareTheirReplacements()
    {
        PortugueseComponentTexts::install();
        QCOMPARE(FilterOperators::text(FilterOperator::Like), QStringLiteral("Contém"));
        QCOMPARE(FilterOperators::text(FilterOperator::In), QStringLiteral("Contém"));
        QCOMPARE(FilterOperators::text(FilterOperator::NotLike), QStringLiteral("Não Contém"));
        QCOMPARE(FilterOperators::text(FilterOperator::NotIn), QStringLiteral("Não Contém"));
        QCOMPARE(FilterOperators::text(FilterOperator::Blank), QStringLiteral("Nulo"));
        QCOMPARE(FilterOperators::text(FilterOperator::IsBlank), QStringLiteral("Nulo"));
        QCOMPARE(FilterOperators::text(FilterOperator::IsNotBlank), QStringLiteral("Não Nulo"));
        QCOMPARE(FilterOperators::text(FilterOperator::BeginsWith), QStringLiteral("Começa com"));
        QCOMPARE(FilterOperators::text(FilterGroupOperator::NotAnd), QStringLiteral("NÃO E"));
        QCOMPARE(FilterOperators::text(FilterGroupOperator::Or), QStringLiteral("OU"));
    }

    // Whatever a user can pick in the filter dialogs reads Portuguese: no operator keeps its English name.
    void everyOperatorReadsPortuguese()
    {
        PortugueseComponentTexts::install();
        QStringList english;
        for (FilterOperator op : FilterOperators::all()) {
            // builtInText() keeps giving the English name after install(), which makes it the
            // yardstick here. Offenders are collected so that a failure lists them all at once.
            if (FilterOperators::text(op) == FilterOperators::builtInText(op))
                english << FilterOperators::builtInText(op);
        }
        // The group operators are listed by hand, so a new one is checked only once it is added
        // here.
        for (FilterGroupOperator op : { FilterGroupOperator::And, FilterGroupOperator::Or,
                 FilterGroupOperator::NotAnd, FilterGroupOperator::NotOr }) {
            if (FilterOperators::text(op) == FilterOperators::builtInText(op))
                english << FilterOperators::builtInText(op);
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(", "))));

        // A negated group is written with the first word of its own text.
        const FilterNode negated = FilterNode::group(FilterGroupOperator::NotOr,
            { FilterNode::condition(
                  QStringLiteral("NOME"), FilterOperator::BeginsWith, { QStringLiteral("A") }),
                FilterNode::condition(
                    QStringLiteral("NOME"), FilterOperator::Contains, { QStringLiteral("x") }) });
        // The leading "NÃO" stands before the bracket and "OU" joins the two conditions. The
        // callback supplies the field's caption, here turning NOME into nome. Contains reads
        // "Contém o texto", distinct from the plain "Contém" of Like.
        QCOMPARE(negated.toText([](const QString& field) { return field.toLower(); }),
            QStringLiteral("NÃO (nome Começa com 'A' OU nome Contém o texto 'x')"));
    }

    // The filter bar under a filtered grid and the header's menu, as the user meets them.
    void gridBarAndMenuReadPortuguese()
    {
        PortugueseComponentTexts::install();
        FixtureModel model(FixtureModel::standardFields(), FixtureModel::standardRows());
        DataGrid grid;
        grid.addColumn(QStringLiteral("Nome"), QStringLiteral("NOME"), 100);
        grid.addColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 100);
        grid.setModel(&model);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        grid.setFilter(
            FilterNode::condition(QStringLiteral("NOME"), FilterOperator::Like, { QStringLiteral("%a%") }));
        // Polls for a while, so the bar may appear after setFilter() has returned.
        QTRY_VERIFY(grid.filterBar()->isVisible());
        const auto* builder
            = grid.filterBar()->findChild<QToolButton*>(QStringLiteral("filterBuilderButton"));
        QVERIFY(builder);
        QCOMPARE(builder->text(), QStringLiteral("Configure..."));

        // The extra parentheses keep the commas of the braced list from being read as further
        // macro arguments.
        QCOMPARE(headerMenuEntries(grid, 0),
            (QStringList { QStringLiteral("Agrupar por Esta Coluna"), QStringLiteral("Remover Agrupamento"),
                QStringLiteral("Configure...") }));
        // Grouping swaps the first menu entry from adding the column to removing it; the other two
        // stay. The grouping is left on, because the group box check further down depends on it.
        grid.groupByColumn(0);
        QCOMPARE(headerMenuEntries(grid, 0),
            (QStringList { QStringLiteral("Remover do Agrupamento"), QStringLiteral("Remover Agrupamento"),
                QStringLiteral("Configure...") }));

        // What keyboard and screen reader users are told reads Portuguese as well.
        const auto* clear = grid.filterBar()->findChild<QToolButton*>(QStringLiteral("filterClear"));
        QCOMPARE(clear->accessibleName(), QStringLiteral("Limpar filtro"));
        grid.sortByColumn(1, Qt::DescendingOrder);
        QCOMPARE(grid.viewModel()->headerData(1, Qt::Horizontal, Qt::AccessibleDescriptionRole).toString(),
            QStringLiteral("ordenada decrescente"));
        // "1 de 1" is the position among the groups: Nome is the only one. It stays "crescente"
        // although Valor has just been sorted descending.
        QCOMPARE(
            grid.groupByBox()->accessibleName(), QStringLiteral("Agrupado por: Nome, crescente (1 de 1)"));
        QVERIFY(GridHeaderView::keyboardHelp().startsWith(QStringLiteral("Cabeçalho das colunas (Alt+Seta")));
        QVERIFY(
            GridGroupByBox::keyboardHelp().startsWith(QStringLiteral("Esquerda/Direita escolhem o grupo")));
        QVERIFY(FilterBuilderDialog::keyboardHelp().startsWith(QStringLiteral("Insert: inclui condição")));
    }

    void customFilterDialogReadsPortuguese()
    {
        PortugueseComponentTexts::install();
        FilterCustomDialog dialog(
            QStringLiteral("Recibo"), QStringLiteral("RECIBO"), QMetaType::fromType<QString>(), {});
        const QStringList shown = texts(dialog);
        QVERIFY2(
            shown.contains(QStringLiteral("Criar Filtro Para:")), qPrintable(shown.join(QLatin1Char('|'))));
        // contains() on a string list matches whole entries, so a longer text with an "E" in it
        // would not satisfy this.
        QVERIFY(shown.contains(QStringLiteral("E")));
        QVERIFY(shown.contains(QStringLiteral("OU")));
        // The trailing space belongs to the text and has to match as well.
        QVERIFY(shown.contains(QStringLiteral("Usar Para Pesquisar _ ")));
        QVERIFY(shown.contains(QStringLiteral("Usar Para Pesquisar % ")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Configurar Filtro"));

        const QComboBox* operators = dialog.findChildren<QComboBox*>().constFirst();
        QStringList items;
        for (int i = 0; i < operators->count(); ++i)
            items << operators->itemText(i);
        // Two each because Like and In share "Contém", and Blank and IsBlank share "Nulo". Only
        // whole items count, so "Não Contém" adds nothing.
        QCOMPARE(items.count(QStringLiteral("Contém")), 2);
        QCOMPARE(items.count(QStringLiteral("Nulo")), 2);
        QVERIFY(items.contains(QStringLiteral("Termina com")));
    }

    // Messages the components raise or show read Portuguese once the table is installed.
    void componentMessagesReadPortuguese()
    {
        PortugueseComponentTexts::install();
        QCOMPARE(MessageBox::caption(MessageBox::Kind::Information), QStringLiteral("Informação"));
        QCOMPARE(MessageBox::caption(MessageBox::Kind::Warning), QStringLiteral("Aviso"));
        QCOMPARE(MessageBox::caption(MessageBox::Kind::Error), QStringLiteral("Erro"));

        // Runs the work and returns the message of whatever it throws. If nothing is thrown the
        // result is empty, so the comparison with an expected message fails.
        auto failureOf = [](const std::function<void()>& work) {
            try {
                work();
            } catch (const Failure& failure) {
                return failure.message();
            } catch (...) {
                // Has to be called inside the handler, the only place where there is a current
                // exception to describe.
                return Guard::describeCurrentException();
            }
            return QString();
        };
        QCOMPARE(failureOf([] { FilterFile::fromText(QStringLiteral("QUELBOR-FILTER 1\n")); }),
            QStringLiteral("o arquivo não tem filtro"));
        QCOMPARE(failureOf([] {
            FilterFile::fromText(
                QStringLiteral("QUELBOR-FILTER 1\ngroup and\n  condition \"NOME\" equal text:\"S"));
        }),
            QStringLiteral("linha 3: texto entre aspas sem fim"));
        QCOMPARE(failureOf([] {
            XlsWriter writer;
            // Row 70000 lies beyond the 65,536 rows while column 0 is in range, so the row alone
            // triggers the failure.
            writer.setCell(70000, 0, QStringLiteral("x"));
        }),
            QStringLiteral("A planilha Excel comporta no máximo 65.536 linhas e 256 colunas"));
        // An int is not a Failure, so this one goes through the catch-all branch.
        QCOMPARE(failureOf([] { throw 42; }), QStringLiteral("Erro desconhecido."));
    }

    void dateEditAcceptsThePortugueseWord()
    {
        DateEdit edit;
        edit.lineEdit()->setText(QStringLiteral("Hoje"));
        QCOMPARE(edit.date(), Clock::today()); // before: not a word, reads as today all the same
        // Moves the date away from today, so that the check after typing "hoje" cannot pass on a
        // value left from before.
        edit.setDate(QDate(2020, 1, 1));
        PortugueseComponentTexts::install();
        edit.lineEdit()->setText(QStringLiteral("hoje"));
        QVERIFY(edit.hasValidText());
        QCOMPARE(edit.date(), Clock::today());
        // The Portuguese word replaces the English one and is not accepted beside it.
        edit.lineEdit()->setText(QStringLiteral("today"));
        QVERIFY(!edit.hasValidText());
    }
};

// The class is declared with Q_OBJECT in a source file, so its generated moc code is included
// below, after the class definition.
QTEST_MAIN(TestComponentTexts)
#include "tst_componenttexts.moc"
