// The summary grid's column widths from what each column needs: whole while the needs fit, and when they do
// not, the narrow columns whole and the wide ones sharing the rest; always the grid's width to the pixel.
#include "closing/SummaryColumnWidths.h"

#include <QtTest>

class TestSummaryColumnWidths : public QObject
{
    Q_OBJECT

private slots:
    void fitted_data()
    {
        QTest::addColumn<QList<int>>("needs");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("exatas") << QList<int> { 100, 50, 150 } << 300 << QList<int> { 100, 50, 150 };
        QTest::newRow("sobra em proporção")
            << QList<int> { 100, 50, 150 } << 600 << QList<int> { 200, 100, 300 };
        QTest::newRow("sobra com arredondamento")
            << QList<int> { 1, 1, 1 } << 100 << QList<int> { 33, 33, 34 };
        QTest::newRow("as estreitas inteiras")
            << QList<int> { 300, 40, 200, 60 } << 400 << QList<int> { 150, 40, 150, 60 };
        QTest::newRow("nenhuma cabe") << QList<int> { 300, 300, 300 } << 100 << QList<int> { 34, 33, 33 };
        QTest::newRow("sem largura") << QList<int> { 10, 20 } << 0 << QList<int> { 0, 0 };
        QTest::newRow("sem colunas") << QList<int> {} << 500 << QList<int> {};
    }

    void fitted()
    {
        QFETCH(QList<int>, needs);
        QFETCH(int, available);
        QFETCH(QList<int>, widths);
        QCOMPARE(SummaryColumnWidths::fitted(needs, available), widths);
    }
};

QTEST_GUILESS_MAIN(TestSummaryColumnWidths)
#include "tst_summarycolumnwidths.moc"
