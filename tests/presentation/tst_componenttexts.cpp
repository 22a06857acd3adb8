// The Portuguese replacements reach the places where the components show their texts.
#include "components/ComponentTexts.h"
#include "components/DateEdit.h"
#include "components/FilterCustomDialog.h"
#include "components/FilterOperator.h"
#include "components/GridGroupByBox.h"
#include "presentation/PortugueseComponentTexts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QtTest>

class TestComponentTexts : public QObject
{
    Q_OBJECT

private:
    static QStringList texts(const QWidget& root)
    {
        QStringList found;
        for (const QLabel* label : root.findChildren<QLabel*>())
            found << label->text();
        for (const QRadioButton* radio : root.findChildren<QRadioButton*>())
            found << radio->text();
        return found;
    }

private slots:
    void init() { ComponentTexts::resetForTests(); }

    void tableReplacesEachTextOnce()
    {
        QSet<QString> keys;
        int changed = 0, emptied = 0, keptEnglish = 0;
        for (const auto& row : PortugueseComponentTexts::rows()) {
            const QString key = QString::fromUtf8(row.family) + QLatin1Char('/') + QString::fromUtf8(row.builtIn);
            QVERIFY2(!keys.contains(key), qPrintable(key));
            keys.insert(key);
            const QString replacement = QString::fromUtf8(row.replacement);
            if (replacement.isEmpty())
                ++emptied;
            else if (replacement == QString::fromUtf8(row.builtIn))
                ++keptEnglish;
            else
                ++changed;
        }
        QCOMPARE(changed, 80);
        QCOMPARE(emptied, 2);
        QCOMPARE(keptEnglish, 29);
    }

    void builtInTextsUntilInstalled()
    {
        QCOMPARE(GridGroupByBox::hintText(), QStringLiteral("Drag a column header here to group by that column"));
        QCOMPARE(FilterOperators::text(FilterOperator::Like), QStringLiteral("like"));
        PortugueseComponentTexts::install();
        QCOMPARE(GridGroupByBox::hintText(), QStringLiteral("Arraste os cabeçalhos da colunas aqui, para agrupamentos!"));
    }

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
        // Operators without a replacement stay English.
        QCOMPARE(FilterOperators::text(FilterOperator::BeginsWith), QStringLiteral("begins with"));
        QCOMPARE(FilterOperators::text(FilterGroupOperator::NotAnd), QStringLiteral("NOT AND"));
        QCOMPARE(FilterOperators::text(FilterGroupOperator::Or), QStringLiteral("OU"));
    }

    void customFilterDialogReadsPortuguese()
    {
        PortugueseComponentTexts::install();
        FilterCustomDialog dialog(QStringLiteral("Recibo"), QStringLiteral("RECIBO"), QMetaType::fromType<QString>(), {});
        const QStringList shown = texts(dialog);
        QVERIFY2(shown.contains(QStringLiteral("Criar Filtro Para:")), qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY(shown.contains(QStringLiteral("E")));
        QVERIFY(shown.contains(QStringLiteral("OU")));
        QVERIFY(shown.contains(QStringLiteral("Usar Para Pesquisar _ ")));
        QVERIFY(shown.contains(QStringLiteral("Usar Para Pesquisar % ")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Configurar Filtro"));

        const QComboBox* operators = dialog.findChildren<QComboBox*>().constFirst();
        QStringList items;
        for (int i = 0; i < operators->count(); ++i)
            items << operators->itemText(i);
        QCOMPARE(items.count(QStringLiteral("Contém")), 2);
        QCOMPARE(items.count(QStringLiteral("Nulo")), 2);
        QVERIFY(items.contains(QStringLiteral("ends with")));
    }

    void dateEditAcceptsThePortugueseWord()
    {
        DateEdit edit;
        edit.lineEdit()->setText(QStringLiteral("Hoje"));
        QCOMPARE(edit.date(), QDate::currentDate()); // before: not a word, reads as today all the same
        edit.setDate(QDate(2020, 1, 1));
        PortugueseComponentTexts::install();
        edit.lineEdit()->setText(QStringLiteral("hoje"));
        QVERIFY(edit.hasValidText());
        QCOMPARE(edit.date(), QDate::currentDate());
        edit.lineEdit()->setText(QStringLiteral("today"));
        QVERIFY(!edit.hasValidText());
    }
};

QTEST_MAIN(TestComponentTexts)
#include "tst_componenttexts.moc"
