/*
 * Creates the data module without a server and checks what is in place right after construction:
 * the components, their fixed fields, the report query's parameters and the global pointer. The
 * settings are installed once, before the first module exists, and each test then builds its own
 * module, which picks them up. Everything is expected to be closed, so fields and columns are
 * checked from their definitions and not from a result.
 */
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DataSource.h"
#include "database/Settings.h"
#include "database/Tdm.h"

#include <QTest>

// The expected definition of one field. A list of these is compared with a data set position by
// position, so the order of the rows is part of the check.
struct FieldDesc
{
    const char* name;
    FieldType type;
    // The length for text fields; the dates and the blob have 0 here.
    int size;
    bool required;
    // An empty text means that the field has no display format.
    const char* format;
    Qt::Alignment alignment;
};
// Registers the vector with Qt's type system, so that a whole field list can travel as one column
// of a test table.
Q_DECLARE_METATYPE(std::vector<FieldDesc>)

class TestTdm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void createsClosedComponents();
    void fields_data();
    void fields();
    void reportQueryParameters();
    void globalPointer();
};

void TestTdm::initTestCase()
{
    // A server nobody listens on: creating the module must not need it.
    Settings settings;
    // The host belongs to a range reserved for documentation, so no real machine should answer
    // there.
    settings.hostName = QStringLiteral("192.0.2.1");
    settings.port = 1;
    settings.userName = QStringLiteral("portal_app");
    settings.password = QStringLiteral("segredo");
    // The module reads the current settings while it is being built, so this has to come before
    // the first Tdm. No database name is set here; the first test expects quelbor without it.
    Settings::setCurrent(settings);
}

void TestTdm::createsClosedComponents()
{
    Tdm module;
    QCOMPARE(module.ConectaSite->objectName(), QStringLiteral("ConectaSite"));
    QVERIFY(!module.ConectaSite->connected());
    QCOMPARE(module.ConectaSite->params().host, QStringLiteral("192.0.2.1"));
    QCOMPARE(module.ConectaSite->params().database, QStringLiteral("quelbor"));

    // Each pointer is paired with the object name it must carry. The name also serves as the
    // failure text, so a failing check inside the loop tells which component it was.
    const QList<QPair<QObject*, const char*>> components {
        { module.QryManut, "QryManut" },
        { module.ClientDataSet, "ClientDataSet" },
        { module.DataSource, "DataSource" },
        { module.qryEmpresa, "qryEmpresa" },
        { module.dsEmpresa, "dsEmpresa" },
        { module.SQLQuery3, "SQLQuery3" },
        { module.ClientDataSet3, "ClientDataSet3" },
        { module.DataSource5, "DataSource5" },
    };
    for (const auto& [object, name] : components) {
        QVERIFY2(object, name);
        QCOMPARE(object->objectName(), QLatin1String(name));
        // findChild looks through the module's child objects. A hit shows that the component
        // belongs to the module and, by Qt's ownership, is deleted with it.
        QCOMPARE(module.findChild<QObject*>(QLatin1String(name)), object);
        // The list mixes data sets and data sources. The cast gives null for anything that is not
        // a DataSet, so only data sets are asked whether they are active.
        if (auto* set = qobject_cast<DataSet*>(object))
            QVERIFY2(!set->active(), name);
    }
    // This query has no fixed fields, unlike ClientDataSet, which has its ten while still closed.
    QCOMPARE(module.QryManut->fieldCount(), 0);
    QCOMPARE(&module.DataSource->dataSet(), module.ClientDataSet);
    QCOMPARE(&module.dsEmpresa->dataSet(), module.qryEmpresa);
    QCOMPARE(&module.DataSource5->dataSet(), module.ClientDataSet3);
    QCOMPARE(module.DataSource->rowCount(), 0);
    // The columns come from the fixed fields, so a grid could show its headers before any row has
    // been loaded.
    QCOMPARE(module.DataSource->columnCount(), 10);
    QVERIFY(!module.Logado);
    QVERIFY(module.UsuarioLogado.isEmpty());
    QVERIFY(module.CabecalhoContador.isEmpty());
}

void TestTdm::fields_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<std::vector<FieldDesc>>("fields");

    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment centre = Qt::AlignHCenter;
    // VALOR and NUMERO are decimals with a display format in this data set. In ClientDataSet3 the
    // same names are plain text, so the two lists cannot be merged.
    QTest::newRow("ClientDataSet") << "ClientDataSet"
                                   << std::vector<FieldDesc> {
                                          { "CNPJ", FieldType::String, 20, false, "", left },
                                          { "CHAVE", FieldType::String, 55, false, "", left },
                                          { "VALOR", FieldType::Decimal, 2, false, "#,###,##0.00", right },
                                          { "TIPO", FieldType::String, 20, false, "", left },
                                          { "DATA", FieldType::Date, 0, false, "", centre },
                                          { "HORA", FieldType::String, 8, false, "", left },
                                          { "PROTOCOLO", FieldType::String, 20, false, "", centre },
                                          { "NUMERO", FieldType::Decimal, 0, false, "000000", centre },
                                          { "RECIBO", FieldType::String, 25, false, "", centre },
                                          { "XML", FieldType::Blob, 0, false, "", left },
                                      };
    // CNP_EMPRESA and NOME_CLIENTE are the required fields here; the other two data sets have
    // none.
    QTest::newRow("qryEmpresa") << "qryEmpresa"
                                << std::vector<FieldDesc> {
                                       { "login", FieldType::String, 20, false, "", left },
                                       { "NOME_CONTADOR", FieldType::String, 45, false, "", left },
                                       { "CNP_EMPRESA", FieldType::String, 20, true, "", left },
                                       { "NOME_CLIENTE", FieldType::String, 50, true, "", left },
                                       { "FONE", FieldType::String, 15, false, "", left },
                                   };
    QTest::newRow("ClientDataSet3") << "ClientDataSet3"
                                    << std::vector<FieldDesc> {
                                           { "CHAVE", FieldType::String, 55, false, "", left },
                                           { "VALOR", FieldType::String, 15, false, "", left },
                                           { "TIPO", FieldType::String, 20, false, "", left },
                                           { "DATA", FieldType::Date, 0, false, "", left },
                                           { "HORA", FieldType::String, 8, false, "", left },
                                           { "PROTOCOLO", FieldType::String, 20, false, "", left },
                                           { "NUMERO", FieldType::String, 10, false, "", left },
                                           { "RECIBO", FieldType::String, 25, false, "", left },
                                       };
}

void TestTdm::fields()
{
    QFETCH(QString, dataSet);
    QFETCH(std::vector<FieldDesc>, fields);
    Tdm module;
    // Looked up by object name, so one test body serves all rows. The check after it stops the
    // test before a mistyped name is used as a null pointer.
    DataSet* set = module.findChild<DataSet*>(dataSet);
    QVERIFY(set);
    // This comparison leaves the test when it fails, which keeps the index into the expected list
    // within range in the loop below.
    QCOMPARE(set->fieldCount(), int(fields.size()));
    for (int i = 0; i < set->fieldCount(); ++i) {
        const Field& field = set->field(i);
        const FieldDesc& want = fields[size_t(i)];
        QCOMPARE(field.fieldName(), QLatin1String(want.name));
        QCOMPARE(field.dataType(), want.type);
        QCOMPARE(field.size(), want.size);
        QCOMPARE(field.required(), want.required);
        QCOMPARE(field.displayFormat(), QLatin1String(want.format));
        QCOMPARE(field.alignment(), want.alignment);
        // Reading a field of a closed data set gives null and does not fail.
        QVERIFY(field.isNull());
    }

    // The named pointers are the fields of their data set.
    QCOMPARE(module.ClientDataSetXML, &module.ClientDataSet->field(9));
    // Precision is not part of FieldDesc, so the two decimal fields are checked here: VALOR has 12
    // with a size of 2, NUMERO 11 with a size of 0.
    QCOMPARE(module.ClientDataSetVALOR->precision(), 12);
    QCOMPARE(module.ClientDataSetNUMERO->precision(), 11);
    // Field names are found without regard to case: fone reaches FONE.
    QCOMPARE(module.qryEmpresaFONE, module.qryEmpresa->findField(QStringLiteral("fone")));
    // Positions count from zero, so index 7 is the eighth field in the table above.
    QCOMPARE(module.ClientDataSet3RECIBO, &module.ClientDataSet3->field(7));
}

// The parameters are there as soon as the module is built, with nothing opened. Code that fills
// them by index relies on this order.
void TestTdm::reportQueryParameters()
{
    Tdm module;
    const Params& params = module.SQLQuery3->params();
    QCOMPARE(params.count(), 4);
    QCOMPARE(params[0].name(), QStringLiteral("CNPJ"));
    QCOMPARE(params[1].name(), QStringLiteral("DATAI"));
    QCOMPARE(params[2].name(), QStringLiteral("DATAF"));
    QCOMPARE(params[3].name(), QStringLiteral("TIPO"));
}

// The inner block ends the module's life before the last check. dm points to the module while it
// exists and is null once it is destroyed, so it does not dangle.
void TestTdm::globalPointer()
{
    {
        Tdm module;
        QCOMPARE(dm, &module);
        // Only the call itself is exercised; its effect is not examined here.
        module.SetCxGridFilterDialogString();
    }
    QCOMPARE(dm, nullptr);
}

QTEST_GUILESS_MAIN(TestTdm)
#include "tst_tdm.moc"
