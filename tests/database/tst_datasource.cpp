/*
 * Checks how a dataset shows itself as a read-only Qt table model, using rows inserted into a real
 * test database. Before each test the portal data is reset, two DETALHE_NOTA rows are inserted and
 * a new Tdm is built, which is destroyed again afterwards. The tests open the module's
 * ClientDataSet, mostly through openNotes(), then look at the DataSource attached to it, which has
 * to reset, deliver cells and move its current row along with the dataset. Row 0 (K1) is fully
 * filled and row 1 (K2) is mostly null, so together they cover formatted values and null cells.
 */
#include "database/DataSet.h"
#include "database/DataSource.h"
#include "database/DbError.h"
#include "database/Tdm.h"
#include "support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

class TestDataSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsAndColumns();
    void cells_data();
    void cells();
    void resetsOnOpenAndClose();
    void followsTheCurrentRow();

private:
    void openNotes(const QString& cnpj = QStringLiteral("12345678000199"));

    // Lives from init() to cleanup(), so references that a test takes to its DataSource or
    // datasets hold only within that test.
    std::unique_ptr<Tdm> m_module;
};

void TestDataSource::initTestCase()
{
    QUELBOR_REQUIRE_DATABASE();
    // The cell tests expect Brazilian forms such as 1.234.567,89, so the default locale is set
    // once here, before init() builds a module.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Settings::setCurrent(TestDatabase::appSettings());
}

void TestDataSource::init()
{
    TestDatabase::resetPortal();
    // The cell tests rely on these exact values: VALOR has a third decimal to show rounding, and
    // K2 has the unpadded NUMERO '7'.
    TestDatabase::exec(QStringLiteral(
        "insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, RECIBO, XML) "
        "values"
        " ('12345678000199', 'K1', '1234567.891', 'ENTRADA', '2024-03-05', '10:00:00', 'P1', '000123', 'R1',"
        "  '<nfe/>'),"
        " ('12345678000199', 'K2', NULL, 'SAÍDA', NULL, NULL, NULL, '7', NULL, NULL)"));
    m_module = std::make_unique<Tdm>();
}

void TestDataSource::cleanup()
{
    // Destroying the module here, rather than when init() replaces it, means resetPortal() runs
    // with no module from the previous test alive.
    m_module.reset();
}

// Closes first, so a test can call it again with another CNPJ. Ordering by CHAVE fixes K1 as row 0
// and K2 as row 1, which the expected values depend on.
void TestDataSource::openNotes(const QString& cnpj)
{
    DataSet& notes = *m_module->ClientDataSet;
    notes.close();
    notes.setCommandText(QStringLiteral("select * from DETALHE_NOTA where CNPJ = :CNPJ order by CHAVE"));
    notes.paramByName(QStringLiteral("CNPJ")).setAsString(cnpj);
    notes.open();
}

void TestDataSource::rowsAndColumns()
{
    DataSource& model = *m_module->DataSource;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    // The ten columns are there while the dataset is still closed; only the rows wait for open().
    QCOMPARE(model.columnCount(), 10);
    openNotes();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 10);
    QCOMPARE(model.rowCount(model.index(0, 0)), 0); // a table: no children
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("CNPJ"));
    QCOMPARE(model.headerData(9, Qt::Horizontal).toString(), QStringLiteral("XML"));
    // The comparison is exact, so an added flag such as Qt::ItemIsEditable would fail here; the
    // setData() call below must be refused too.
    QCOMPARE(model.flags(model.index(0, 2)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QVERIFY(!model.setData(model.index(0, 2), 1.0));

    // Over a query without declared fields, the columns are the result's.
    ::DataSource manut(*m_module->QryManut);
    QAbstractItemModelTester manutTester(&manut, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(manut.columnCount(), 0);
    m_module->QryManut->setCommandText(QStringLiteral("select CHAVE, NUMERO from DETALHE_NOTA"));
    m_module->QryManut->open();
    QCOMPARE(manut.columnCount(), 2);
    QCOMPARE(manut.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NUMERO"));
    m_module->QryManut->close();
    // Unlike ClientDataSet, which has ten columns even when closed, this query loses its columns
    // on close.
    QCOMPARE(manut.columnCount(), 0);
    QCOMPARE(manut.rowCount(), 0);
}

// Each row here becomes a separate run of cells(), with its own init() and cleanup().
void TestDataSource::cells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QVariant>("raw");
    QTest::addColumn<int>("alignment");

    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    const int centre = Qt::AlignHCenter | Qt::AlignVCenter;
    // The display text rounds to two decimals while the raw value keeps 1234567.891.
    QTest::newRow("value") << 0 << "VALOR"
                           << "1.234.567,89" << QVariant(1234567.891) << right;
    QTest::newRow("number") << 0 << "NUMERO"
                            << "000123" << QVariant(123.0) << centre;
    // Stored as '7', read raw as 7.0 and shown padded to six digits.
    QTest::newRow("short number") << 1 << "NUMERO"
                                  << "000007" << QVariant(7.0) << centre;
    QTest::newRow("date") << 0 << "DATA"
                          << "05/03/2024" << QVariant(QDate(2024, 3, 5)) << centre;
    QTest::newRow("text") << 1 << "TIPO"
                          << "SAÍDA" << QVariant("SAÍDA") << left;
    QTest::newRow("protocol") << 0 << "PROTOCOLO"
                              << "P1" << QVariant("P1") << centre;
    QTest::newRow("document") << 0 << "XML"
                              << "(BLOB)" << QVariant(QByteArray("<nfe/>")) << left;
    // A null is an invalid QVariant when raw and empty text when shown, yet keeps the alignment of
    // its column.
    QTest::newRow("null value") << 1 << "VALOR"
                                << "" << QVariant() << right;
    QTest::newRow("null date") << 1 << "DATA"
                               << "" << QVariant() << centre;
}

void TestDataSource::cells()
{
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, display);
    QFETCH(QVariant, raw);
    QFETCH(int, alignment);

    openNotes();
    DataSource& model = *m_module->DataSource;
    // Looking the column up by field name keeps the test data independent of column order.
    const QModelIndex index = model.index(row, m_module->ClientDataSet->fieldByName(field).index());
    QCOMPARE(model.data(index, Qt::DisplayRole).toString(), display);
    QCOMPARE(model.data(index, Qt::EditRole), raw);
    QCOMPARE(model.data(index, DataSource::RawValueRole), raw);
    QCOMPARE(model.data(index, Qt::TextAlignmentRole).toInt(), alignment);

    // The whole column at once, as the grid reads it: the same values and the same shown texts, row by row;
    // not a column the result does not have, nor a role that is not a value.
    for (const int role : { int(DataSource::RawValueRole), int(Qt::DisplayRole) }) {
        // The leftover entry proves that rawColumn() replaces the contents: appending would give
        // three entries for two rows.
        std::vector<QVariant> column { QVariant(QStringLiteral("left over")) };
        QVERIFY(model.rawColumn(index.column(), role, column));
        QCOMPARE(int(column.size()), model.rowCount());
        QCOMPARE(column[size_t(row)], role == Qt::DisplayRole ? QVariant(display) : raw);
        for (int other = 0; other < model.rowCount(); ++other)
            QCOMPARE(column[size_t(other)], model.data(model.index(other, index.column()), role));
    }
    std::vector<QVariant> column;
    QVERIFY(!model.rawColumn(index.column(), Qt::TextAlignmentRole, column));
    // columnCount() is one past the last valid column, so this and -1 test both edges.
    QVERIFY(!model.rawColumn(model.columnCount(), DataSource::RawValueRole, column));
    QVERIFY(!model.rawColumn(-1, DataSource::RawValueRole, column));
}

void TestDataSource::resetsOnOpenAndClose()
{
    DataSource& model = *m_module->DataSource;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // A view asking during the reset must already see the new rows.
    int rowsSeen = -1;
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { rowsSeen = model.rowCount(); });

    openNotes();
    // openNotes() calls close() on a dataset that is already closed, and that must not add a reset
    // of its own.
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(rowsSeen, 2);

    m_module->ClientDataSet->close();
    QCOMPARE(reset.count(), 2);
    QCOMPARE(rowsSeen, 0);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.data(model.index(0, 0)).isValid());

    // A failed open leaves the model as it was, reset or not.
    m_module->ClientDataSet->setCommandText(QStringLiteral("select * from NAO_EXISTE"));
    QVERIFY_THROWS_EXCEPTION(DbError, m_module->ClientDataSet->open());
    // Equal counts mean that every reset begun was also finished, even though open() threw.
    QCOMPARE(aboutToReset.count(), reset.count());
    QCOMPARE(model.rowCount(), 0);

    openNotes(QStringLiteral("00000000000000"));
    // Two resets up to the close plus one for this open: a result without rows still resets the
    // model.
    QCOMPARE(reset.count(), 3);
    QCOMPARE(model.rowCount(), 0);
}

void TestDataSource::followsTheCurrentRow()
{
    DataSource& model = *m_module->DataSource;
    QSignalSpy rows(&model, &DataSource::currentRowChanged);
    QSignalSpy enabled(&model, &DataSource::enabledChanged);
    // With the dataset closed there is no current row, given as -1.
    QCOMPARE(model.currentRow(), -1);
    openNotes();
    QCOMPARE(model.currentRow(), 0);
    QCOMPARE(rows.count(), 1);

    model.setCurrentRow(1);
    // recNo() counts from zero here, matching the model's row. The move is checked both ways: the
    // model drives the dataset here, and first() drives the model below.
    QCOMPARE(m_module->ClientDataSet->recNo(), 1);
    QCOMPARE(m_module->ClientDataSetCHAVE->asString(), QStringLiteral("K2"));
    QCOMPARE(rows.last().at(0).toInt(), 1);
    m_module->ClientDataSet->first();
    QCOMPARE(model.currentRow(), 0);
    QCOMPARE(rows.last().at(0).toInt(), 0);

    QVERIFY(model.enabled());
    m_module->ClientDataSet->disableControls();
    QVERIFY(!model.enabled());
    QCOMPARE(enabled.count(), 1);
    // While controls are disabled, last() moves from row 0 to row 1 without a signal.
    // enableControls() then has to announce row 1, or listeners would stay on row 0.
    const int before = rows.count();
    m_module->ClientDataSet->last();
    QCOMPARE(rows.count(), before);
    m_module->ClientDataSet->enableControls();
    QVERIFY(model.enabled());
    QCOMPARE(enabled.last().at(0).toBool(), true);
    QCOMPARE(rows.last().at(0).toInt(), 1);
}

// The model is tested without widgets, so a main without a GUI is enough. The moc include follows
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDataSource)
#include "tst_datasource.moc"
