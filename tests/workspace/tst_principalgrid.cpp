// The main window's result grid: its columns, the key check column, the cell colours and the current row.
#include "PrincipalFixture.h"
#include "support/GridColumnChoice.h"

class TestPrincipalGrid : public PrincipalFixture
{
    Q_OBJECT

private slots:
    void gridColumns()
    {
        QStringList captions;
        for (int column = 0; column < grid()->columnCount(); ++column)
            captions << grid()->column(column).caption();
        // The key check and the XML's authenticity come last, hidden: the grid shows what it always showed.
        QCOMPARE(captions,
            QStringList({ "Chave NFE", "Valor", "Data", "Hora", "Protocolo", "Numero", "Recibo",
                "Verificação da Chave", "Autenticidade do XML" }));
        QCOMPARE(grid()->visibleColumns(), QList<int>({ 0, 1, 2, 3, 4, 5, 6 }));
        STEP(searchAll());
        // The record's display formats: thousands and two decimals, six-digit numbers, the short date.
        const int row = rowOfKey(k1);
        const GridViewModel* model = grid()->viewModel();
        auto shown = [&](const char* field) {
            return model->displayText(row, model->sourceColumnOfField(QLatin1String(field)));
        };
        QCOMPARE(shown("VALOR"), QStringLiteral("1.234,50"));
        QCOMPARE(shown("NUMERO"), QStringLiteral("000012"));
        QCOMPARE(shown("DATA"), QStringLiteral("05/01/2025"));
    }

    // The optional column flags every note whose key is wrong or disagrees with its note; it is offered,
    // unchecked, in the column customisation, and once shown the export carries it too.
    void keyCheckColumn()
    {
        STEP(insertKeyFixtures());
        // The added field keeps the result a well-formed table through its opening and closing.
        KeyCheckColumn tested;
        tested.setSourceModel(dm->DataSource);
        QAbstractItemModelTester tester(&tested, QAbstractItemModelTester::FailureReportingMode::QtTest);
        STEP(searchAll());
        QCOMPARE(tested.columnCount(), dm->DataSource->columnCount() + 1);
        const int column = grid()->columnOfField(QStringLiteral("VERIFICACAO_CHAVE"));
        QVERIFY(column >= 0);
        QVERIFY(!grid()->isColumnVisible(column));
        const GridViewModel* model = grid()->viewModel();
        auto flag = [&](const QString& key) {
            return model->displayText(
                rowOfKey(key), model->sourceColumnOfField(QStringLiteral("VERIFICACAO_CHAVE")));
        };
        QCOMPARE(flag(kValid), QString());
        QCOMPARE(flag(kOtherCompany), QStringLiteral("CNPJ da chave difere da empresa"));
        QCOMPARE(flag(kOtherNumber), QStringLiteral("número da chave difere do número da nota"));
        QCOMPARE(flag(kShort), QStringLiteral("chave inválida"));
        QCOMPARE(flag(k1), QStringLiteral("dígito verificador não confere"));
        // A valid key is a blank, so the grid's "(Blanks)" filter finds the valid ones.
        QVERIFY(
            model->rawValue(rowOfKey(kValid), model->sourceColumnOfField(QStringLiteral("VERIFICACAO_CHAVE")))
                .isNull());
        // The result's own columns reach the grid whole, the same values as cell by cell; the flags are
        // worked out row by row.
        for (int field = 0; field < dm->DataSource->columnCount(); ++field) {
            std::vector<QVariant> whole;
            QVERIFY(tested.rawColumn(field, DataSource::RawValueRole, whole));
            QCOMPARE(int(whole.size()), tested.rowCount());
            for (int row = 0; row < tested.rowCount(); ++row)
                QCOMPARE(whole[size_t(row)], tested.index(row, field).data(DataSource::RawValueRole));
        }
        std::vector<QVariant> flags;
        QVERIFY(!tested.rawColumn(tested.columnCount() - 1, DataSource::RawValueRole, flags));

        STEP(showColumnByCustomization(grid(), QStringLiteral("Verificação da Chave"), column));

        // Rows and the result's current row are the result's own, one for one.
        STEP(selectNote(kOtherNumber));
        QCOMPARE(dm->ClientDataSetCHAVE->asString(), kOtherNumber);
        const QString path = dir() + QStringLiteral("/lista.txt");
        widgetByName<QRadioButton>(m_window.get(), "rb3")->setChecked(true);
        FileDialog::queueAnswer(path);
        widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
        QVERIFY(readAll(path).contains("número da chave difere do número da nota"));
    }

    void cellColours_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        const QColor untouchedBackground(1, 2, 3);
        const QColor untouchedText(4, 5, 6);
        const QColor grey(234, 234, 234);
        const QColor dark(54, 54, 54);
        QTest::newRow("receipt '-'") << k2 << false << QColor(255, 0, 0) << QColor(Qt::white);
        QTest::newRow("receipt '-', selected") << k2 << true << grey << dark;
        QTest::newRow("receipt null") << k4 << false << untouchedBackground << untouchedText;
        QTest::newRow("receipt null, selected") << k4 << true << grey << dark;
        QTest::newRow("other receipt") << k1 << false << untouchedBackground << untouchedText;
    }

    void cellColours()
    {
        QFETCH(QString, key);
        QFETCH(bool, selected);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        STEP(searchAll());
        const int row = rowOfKey(key);
        for (int column = 0; column < grid()->columnCount(); ++column) {
            GridCellDraw cell(grid()->viewModel(), row, column);
            cell.selected = selected;
            cell.background = QColor(1, 2, 3);
            cell.text = QColor(4, 5, 6);
            m_window->cxgrdbtblvwGrid1DBTableView1CustomDrawCell(cell);
            QCOMPARE(cell.background, background);
            QCOMPARE(cell.text, text);
        }
    }

    void gridDrawsTheColours()
    {
        STEP(searchAll());
        STEP(selectNote(k2));
        QTRY_COMPARE(QApplication::focusWidget(), grid()->view());
        const QImage image = grid()->view()->viewport()->grab().toImage();
        auto share = [&](const QString& key, const QColor& colour) {
            const QRect rect = gridRowRect(rowOfKey(key)).intersected(image.rect());
            int matching = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x)
                    matching += image.pixelColor(x, y) == colour;
            }
            return double(matching) / double(rect.width() * rect.height());
        };
        const QColor red(255, 0, 0);
        const QColor grey(234, 234, 234);
        QVERIFY2(share(k2, grey) > 0.5, "the selected row is light grey, receipt '-' or not");
        QVERIFY2(share(k3, red) > 0.5, "a receipt '-' is red on every column");
        QCOMPARE(share(k4, red), 0.0);
        QCOMPARE(share(k1, red), 0.0);
    }

    void gridRowIsTheCurrentRow()
    {
        STEP(searchAll());
        QCOMPARE(dm->ClientDataSet->recNo(), 0);
        QTRY_COMPARE(grid()->focusedSourceRow(), 0);
        dm->ClientDataSet->setRecNo(2);
        QTRY_COMPARE(grid()->focusedSourceRow(), 2);
        STEP(clickGridRow(3));
        QTRY_COMPARE(dm->ClientDataSet->recNo(), 3);

        // Sorted by the user: the row on top is still found in the result.
        grid()->sortByColumn(grid()->columnOfField(QStringLiteral("VALOR")), Qt::AscendingOrder);
        QCOMPARE(gridKeys(), QStringList({ k3, k2, k4, k1 }));
        QTest::mouseClick(grid()->view()->viewport(), Qt::LeftButton, {},
            grid()->view()->visualRect(grid()->viewModel()->index(0, 0)).center());
        QTRY_COMPARE(dm->ClientDataSet->recNo(), rowOfKey(k3));
    }
};

QTEST_MAIN(TestPrincipalGrid)
#include "tst_principalgrid.moc"
