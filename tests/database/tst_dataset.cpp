/*
 * Checks the path of a value through DataSet: bound as a Param, sent to the server, read back as a
 * typed Field, copied into another data set or saved to a file. Two sets of objects are used: data
 * sets made on the spot over m_connection, which take their fields from the result, and those of
 * the Tdm module, whose fields are declared beforehand and must find their columns. The same few
 * records are written before each test, and the expected keys, counts and texts rest on them.
 * Calls have an order: text first, then parameters, then open, then navigation and reading.
 */
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DbError.h"
#include "database/Tdm.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestDataSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void accentedTextRoundTrip();
    void binding_data();
    void binding();
    void echo_data();
    void echo();
    void largeBlobWhole();
    void longText();
    void declaredFieldsTakeTheirColumns();
    void declaredFieldMissing();
    void resultFields_data();
    void resultFields();
    void fieldByNameMissing();
    void navigation();
    void controlsDisabled();
    void emptyAndClosed();
    void errors_data();
    void errors();
    void textChangeClosesAndKeepsValues();
    void execSqlDiscardsRows();
    void reportChain();
    void saveToFileFailure();

private:
    std::unique_ptr<Connection> m_connection;
    // Has its own connection, ConectaSite, apart from m_connection, and is built anew for each
    // test so that no open result or parameter value carries over.
    std::unique_ptr<Tdm> m_module;
};

// Prepares what the whole run shares. The Brazilian locale goes with the expected display texts,
// such as 1.234,50. The settings are made current here because init builds Tdm without handing it
// any connection parameters.
void TestDataSet::initTestCase()
{
    QUELBOR_REQUIRE_DATABASE();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Settings::setCurrent(TestDatabase::appSettings());
}

// Writes the records the tests count on. NUMERO is text with uneven padding ('000123', '000045',
// '7'); K3 has a null VALOR; the XML is filled in K1, null in K2 and empty in K3. Changing any of
// these changes expected results further down.
void TestDataSet::init()
{
    TestDatabase::resetPortal();
    TestDatabase::exec(QStringLiteral(
        "insert into PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR) values (1, 'joao', 's', 'João "
        "Contábil');"
        "insert into CADASTRO (CNPJ_CPF, NOME_CLIENTE, FONE, CIDADE) values"
        " ('12345678000199', 'São José Comércio', '(48) 3333-1234', 'São José'),"
        " ('98765432000155', 'Padaria Pão de Açúcar', NULL, 'Lages');"
        "insert into VINCULO (id_contador, CNP_EMPRESA) values (1, '12345678000199'), (1, '98765432000155');"
        "insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, RECIBO, XML) "
        "values"
        " ('12345678000199', 'K1', '1234.50', 'ENTRADA', '2024-03-05', '10:00:00', 'P1', '000123', 'R1',"
        "  '<nfe>um</nfe>'),"
        " ('12345678000199', 'K2', '10.00', 'SAIDA', '2024-03-06', '09:30:00', 'P2', '000045', 'R2', NULL),"
        " ('12345678000199', 'K3', NULL, 'ENTRADA', '2024-02-01', '08:00:00', 'P3', '7', 'R3', '')"));
    m_connection = std::make_unique<Connection>();
    m_connection->setParams(TestDatabase::appParams());
    m_module = std::make_unique<Tdm>();
}

// Qt Test calls this after each test, when the local data sets of that test are already gone, so
// none of them outlives the connection it refers to.
void TestDataSet::cleanup()
{
    m_module.reset();
    m_connection.reset();
}

void TestDataSet::accentedTextRoundTrip()
{
    DataSet query(*m_connection);
    query.setCommandText(QStringLiteral("select NOME_CLIENTE, CIDADE from CADASTRO where CIDADE = :CIDADE"));
    query.paramByName(QStringLiteral("CIDADE")).setAsString(QStringLiteral("São José"));
    query.open();
    QCOMPARE(query.recordCount(), 1);
    QCOMPARE(
        query.fieldByName(QStringLiteral("NOME_CLIENTE")).asString(), QStringLiteral("São José Comércio"));
    QCOMPARE(query.fieldByName(QStringLiteral("CIDADE")).asString(), QStringLiteral("São José"));

    // Accents in the statement's own text reach the server as well.
    query.setCommandText(
        QStringLiteral("select CNPJ_CPF from CADASTRO where NOME_CLIENTE = 'Padaria Pão de Açúcar'"));
    // setCommandText closed the earlier result; without that, open would do nothing and the old
    // row would still be read.
    query.open();
    QCOMPARE(query.field(0).asString(), QStringLiteral("98765432000155"));

    // What we write is stored as Latin-1 by the server, not as UTF-8 bytes taken for Latin-1.
    DataSet insert(*m_connection);
    insert.setCommandText(QStringLiteral("insert into LOG_CONTADOR (USUARIO, MAQUINA) values (:U, :M)"));
    insert.paramByName(QStringLiteral("U")).setAsString(QStringLiteral("João"));
    insert.paramByName(QStringLiteral("M")).setAsString(QStringLiteral("Estação-01"));
    insert.execSql();
    QCOMPARE(insert.rowsAffected(), quint64(1));
    // The hexadecimal form shows the stored bytes themselves: J is 4A, o is 6F and ã is the single
    // byte E3. Stored as UTF-8 bytes, ã would be C3A3 and the text 4A6FC3A36F.
    QCOMPARE(TestDatabase::scalar(QStringLiteral("select HEX(USUARIO) from LOG_CONTADOR")).toString(),
        QStringLiteral("4A6FE36F"));
    QCOMPARE(TestDatabase::scalar(QStringLiteral("select MAQUINA from LOG_CONTADOR")).toString(),
        QStringLiteral("Estação-01"));
}

// Each row gives a condition around the marker :V, the type and value to bind, and the keys it
// must find among K1, K2 and K3. An invalid QVariant stands for null.
void TestDataSet::binding_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<ParamType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("keys");

    const QVariant null;
    // '000123' becomes 123 once cast, so the padding does not matter. Two rows further on, the
    // same digits bound as text find nothing, since '123' and '000123' are different strings.
    QTest::newRow("integer against padded digits")
        << "CAST(NUMERO AS DECIMAL) = :V" << ParamType::Integer << QVariant(123) << QStringList { "K1" };
    QTest::newRow("integer against short digits")
        << "CAST(NUMERO AS DECIMAL) = :V" << ParamType::Integer << QVariant(7) << QStringList { "K3" };
    QTest::newRow("text compares as text")
        << "NUMERO = :V" << ParamType::String << QVariant("123") << QStringList {};
    QTest::newRow("text equal") << "NUMERO = :V" << ParamType::String << QVariant("000123")
                                << QStringList { "K1" };
    // K1 is of 5 March and K2 of 6 March; K3, of 1 February, falls before the bound.
    QTest::newRow("date from") << "DATA >= :V" << ParamType::Date << QVariant(QDate(2024, 3, 1))
                               << QStringList { "K1", "K2" };
    QTest::newRow("date equal") << "DATA = :V" << ParamType::Date << QVariant(QDate(2024, 2, 1))
                                << QStringList { "K3" };
    QTest::newRow("float") << "CAST(VALOR AS DECIMAL(12,2)) = :V" << ParamType::Float << QVariant(1234.5)
                           << QStringList { "K1" };
    // In SQL, = against null is never true, so not even K3, whose VALOR is null, is found. The <=>
    // operator of the next row treats two nulls as equal and does find it.
    QTest::newRow("null matches nothing") << "VALOR = :V" << ParamType::String << null << QStringList {};
    QTest::newRow("null is null") << "VALOR <=> :V" << ParamType::String << null << QStringList { "K3" };
    // A parameter never given a value or type must still be sent, as null; the condition then
    // holds for each record.
    QTest::newRow("unknown is null") << ":V is null" << ParamType::Unknown << null
                                     << QStringList { "K1", "K2", "K3" };
    // Marker names ignore case, so :V and :v are one parameter, set once and bound in both places.
    // P2 matches no CHAVE but is the PROTOCOLO of K2.
    QTest::newRow("repeated marker") << "CHAVE = :V or PROTOCOLO = :v" << ParamType::String << QVariant("P2")
                                     << QStringList { "K2" };
    // The quotes travel as part of the value and do not end the SQL text, so the condition looks
    // for a key spelled exactly like this and finds none.
    QTest::newRow("quote in value") << "CHAVE = :V" << ParamType::String << QVariant("K1' or '1'='1")
                                    << QStringList {};
}

void TestDataSet::binding()
{
    QFETCH(QString, condition);
    QFETCH(ParamType, type);
    QFETCH(QVariant, value);
    QFETCH(QStringList, keys);

    DataSet query(*m_connection);
    query.setCommandText(
        QStringLiteral("select CHAVE from DETALHE_NOTA where %1 order by CHAVE").arg(condition));
    Param& param = query.paramByName(QStringLiteral("V"));
    // Each type goes through its own setter, because the setter is what gives the parameter its
    // type. Unknown calls none and leaves the parameter as the statement text created it.
    switch (type) {
    case ParamType::String:
        param.setAsString(value.toString());
        break;
    case ParamType::Integer:
        param.setAsInteger(value.toLongLong());
        break;
    case ParamType::Float:
        param.setAsFloat(value.toDouble());
        break;
    case ParamType::Date:
        param.setAsDate(value.toDate());
        break;
    case ParamType::Unknown:
        break;
    }
    // Done after the setter on purpose: the setter fixes the type and clear then removes only the
    // value. The comparison below confirms that a null parameter keeps its type.
    if (!value.isValid())
        param.clear();
    QCOMPARE(param.type(), type);
    query.open();
    QStringList found;
    // eof is true at once on an empty result, so rows that expect no keys never enter the loop.
    for (query.first(); !query.eof(); query.next())
        found << query.field(0).asString();
    QCOMPARE(found, keys);
}

// Values that go to the server and come back with no table column between them, so the type of the
// result depends on how the parameter was bound.
void TestDataSet::echo_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<FieldType>("type");

    // Mixes both kinds of quote, a backslash and a character that Latin-1 lacks, so neither
    // escaping nor a narrower character set on the way may alter it.
    QTest::newRow("text") << QVariant(QStringLiteral("Ação \"nº\" 'x' \\ ✓")) << FieldType::String;
    // 2 to the power of 53 is 9007199254740992, far beyond what 32 bits can hold.
    QTest::newRow("big integer") << QVariant(qint64(1) << 53) << FieldType::Integer;
    QTest::newRow("negative integer") << QVariant(qint64(-42)) << FieldType::Integer;
    QTest::newRow("float") << QVariant(2.5) << FieldType::Decimal;
    QTest::newRow("date") << QVariant(QDate(1999, 12, 31)) << FieldType::Date;
}

void TestDataSet::echo()
{
    QFETCH(QVariant, value);
    QFETCH(FieldType, type);
    DataSet query(*m_connection);
    query.setCommandText(QStringLiteral("select :V as X"));
    // setValue derives the parameter type from the QVariant, unlike the typed setters used in
    // binding.
    query.paramByName(QStringLiteral("V")).setValue(value);
    query.open();
    QCOMPARE(query.field(0).dataType(), type);
    QCOMPARE(query.field(0).value(), value);
}

// Follows one large document through each step: fetched, read twice, saved over a longer file and
// copied into another data set. Comparing constData pointers shows that these steps share one
// buffer, which matters at this size.
void TestDataSet::largeBlobWhole()
{
    // 16 MiB with every byte value, NULs included, and no repeating run the transport could hide.
    QByteArray document(16 * 1024 * 1024, Qt::Uninitialized);
    // Multiplying by 7, an odd number, reaches all 256 byte values, and i / 251 shifts the pattern
    // as it goes. Position 0 gives 0, while position 256 gives 1792 + 1 = 1793, whose low byte is
    // 1, so the sequence does not simply repeat every 256 bytes.
    for (qsizetype i = 0; i < document.size(); ++i)
        document[i] = char((i * 7 + i / 251) & 0xFF);
    QVERIFY(document.count('\0') > 0);
    // Written through TestDatabase because the application's own user may not insert into this
    // table. The hexadecimal literal carries NULs and quotes without escaping.
    TestDatabase::exec(QStringLiteral("insert into DETALHE_NOTA (CNPJ, CHAVE, DATA, XML) values"
                                      " ('11111111000111', 'GRANDE', '2024-05-01', %1)")
                           .arg(TestDatabase::hexLiteral(document)));

    DataSet& notes = *m_module->ClientDataSet;
    notes.setCommandText(QStringLiteral("select * from DETALHE_NOTA where CNPJ = :CNPJ"));
    notes.paramByName(QStringLiteral("CNPJ")).setAsString(QStringLiteral("11111111000111"));
    notes.open();
    QCOMPARE(notes.recordCount(), 1);
    const QByteArray read = m_module->ClientDataSetXML->asBytes();
    QCOMPARE(read.size(), document.size());
    QVERIFY(read == document);
    // Reading the field hands out the stored array itself.
    QCOMPARE(m_module->ClientDataSetXML->asBytes().constData(), read.constData());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nota.xml"));
    {
        // The inner block closes this file, and so flushes it, before saveToFile replaces its
        // contents.
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write(QByteArray(20 * 1024 * 1024, 'z')); // longer than the document: must not survive
    }
    m_module->ClientDataSetXML->saveToFile(path);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Comparing the whole content also checks the length: 16 MiB, with no tail left from the 20
    // MiB file.
    QVERIFY(saved.readAll() == document);

    // Copied into another in-memory result, the document is shared, not duplicated.
    DataSet copy(*m_connection);
    copy.openFrom(notes);
    QCOMPARE(copy.fieldByName(QStringLiteral("XML")).asBytes().constData(), read.constData());
    // The name is looked up without regard to case, and the copy keeps the column type of its
    // source.
    QCOMPARE(copy.fieldByName(QStringLiteral("xml")).dataType(), FieldType::Blob);
}

void TestDataSet::longText()
{
    // Longer than any row buffer: fetched on its own, whole.
    DataSet query(*m_connection);
    // Each 'ção' takes 5 bytes in UTF-8, so T is 300000 characters in 500000 bytes. S tests the
    // same in the other direction as well, since its 140000 bytes are first sent as a parameter.
    query.setCommandText(QStringLiteral("select REPEAT('ção', 100000) as T, :S as S"));
    query.paramByName(QStringLiteral("S")).setAsString(QString(70000, u'é'));
    query.open();
    // Length must not turn text into a Blob: the type stays String.
    QCOMPARE(query.fieldByName(QStringLiteral("T")).dataType(), FieldType::String);
    QCOMPARE(query.fieldByName(QStringLiteral("T")).asString(), QStringLiteral("ção").repeated(100000));
    QCOMPARE(query.fieldByName(QStringLiteral("S")).asString(), QString(70000, u'é'));
}

// The module's fields exist before any query runs. Opening ties each one to the column of its
// name, ignoring case, and converts the value to the type the field was declared with, whatever
// the column holds.
void TestDataSet::declaredFieldsTakeTheirColumns()
{
    DataSet& companies = *m_module->qryEmpresa;
    companies.setCommandText(QStringLiteral(
        "select pc.LOGIN, pc.NOME_CONTADOR, v.CNP_EMPRESA, ca.NOME_CLIENTE, ca.fone, ca.CIDADE\n"
        "from PORTAL_CONTADOR pc join VINCULO v on v.id_contador = pc.id_codigo\n"
        "join CADASTRO ca on ca.CNPJ_CPF = v.CNP_EMPRESA where pc.LOGIN = :LOGIN order by ca.NOME_CLIENTE"));
    companies.paramByName(QStringLiteral("LOGIN")).setAsString(QStringLiteral("joao"));
    companies.open();
    QCOMPARE(companies.recordCount(), 2);
    // The select returns six columns and the data set exposes five; a column without a declared
    // field is dropped, not added.
    QCOMPARE(companies.fieldCount(), 5); // CIDADE is not declared
    QVERIFY(!companies.findField(QStringLiteral("CIDADE")));
    QCOMPARE(m_module->qryEmpresalogin->asString(), QStringLiteral("joao"));
    QCOMPARE(m_module->qryEmpresaNOME_CONTADOR->asString(), QStringLiteral("João Contábil"));
    QCOMPARE(m_module->qryEmpresaNOME_CLIENTE->asString(), QStringLiteral("Padaria Pão de Açúcar"));
    // A null reads as an empty string through asString, so isNull is what tells it from an empty
    // phone number.
    QVERIFY(m_module->qryEmpresaFONE->isNull());
    QCOMPARE(m_module->qryEmpresaFONE->asString(), QString());
    companies.next();
    QCOMPARE(m_module->qryEmpresaCNP_EMPRESA->asString(), QStringLiteral("12345678000199"));
    QCOMPARE(m_module->qryEmpresaFONE->asString(), QStringLiteral("(48) 3333-1234"));

    // The notes: amounts and numbers kept as text become numbers with their display formats.
    DataSet& notes = *m_module->ClientDataSet;
    notes.setCommandText(
        QStringLiteral("select d.* from DETALHE_NOTA d where d.CNPJ = :CNPJ order by d.CHAVE"));
    notes.paramByName(QStringLiteral("CNPJ")).setAsString(QStringLiteral("12345678000199"));
    notes.open();
    QCOMPARE(notes.recordCount(), 3);
    // The column holds the text '1234.50'; the declared field turns it into a number, which
    // displayText then writes with Brazilian separators.
    QCOMPARE(m_module->ClientDataSetVALOR->value(), QVariant(1234.5));
    QCOMPARE(m_module->ClientDataSetVALOR->displayText(), QStringLiteral("1.234,50"));
    QCOMPARE(m_module->ClientDataSetNUMERO->value(), QVariant(123.0));
    // The zeros come from the display format, not from the stored text: the field's value is 123,
    // and the '7' of K3 shows below as 000007.
    QCOMPARE(m_module->ClientDataSetNUMERO->displayText(), QStringLiteral("000123"));
    QCOMPARE(m_module->ClientDataSetDATA->value(), QVariant(QDate(2024, 3, 5)));
    QCOMPARE(m_module->ClientDataSetDATA->displayText(), QStringLiteral("05/03/2024"));
    // For a date, asString gives the display form too, not the server's year-first form.
    QCOMPARE(m_module->ClientDataSetDATA->asString(), QStringLiteral("05/03/2024"));
    QCOMPARE(m_module->ClientDataSetHORA->asString(), QStringLiteral("10:00:00"));
    QCOMPARE(m_module->ClientDataSetXML->asBytes(), QByteArray("<nfe>um</nfe>"));
    // On to K2, whose XML is null. The next step reaches K3, where VALOR is null and the XML is an
    // empty text.
    notes.next();
    QVERIFY(m_module->ClientDataSetXML->isNull());
    notes.next();
    QVERIFY(m_module->ClientDataSetVALOR->isNull());
    QCOMPARE(m_module->ClientDataSetVALOR->displayText(), QString());
    // Null counts as zero here, so code that must tell a missing amount from 0.00 has to ask
    // isNull.
    QCOMPARE(m_module->ClientDataSetVALOR->asFloat(), 0.0);
    QCOMPARE(m_module->ClientDataSetNUMERO->displayText(), QStringLiteral("000007"));
    QVERIFY(!m_module->ClientDataSetXML->isNull()); // empty, but not null
    QCOMPARE(m_module->ClientDataSetXML->asBytes(), QByteArray());
}

// The query supplies CNP_EMPRESA and FONE but none of the other declared fields. Opening must fail
// as a whole, not leave fields without a column.
void TestDataSet::declaredFieldMissing()
{
    DataSet& companies = *m_module->qryEmpresa;
    companies.setCommandText(QStringLiteral("select CNPJ_CPF as CNP_EMPRESA, FONE from CADASTRO"));
    try {
        companies.open();
        // Reached only if open did not throw; QFAIL records the failure and leaves the test.
        QFAIL("opened without a column for every declared field");
    } catch (const DbError& error) {
        QCOMPARE(error.message(), QStringLiteral("Campo 'login' não encontrado"));
    }
    // The statement itself ran on the server, yet a failure while matching fields leaves the data
    // set closed and without rows.
    QVERIFY(!companies.active());
    QCOMPARE(companies.recordCount(), 0);

    // The session is still good for the next statement.
    DataSet query(*m_module->ConectaSite);
    // Uses the connection of the data set that failed: rows left unread there would block this
    // statement.
    query.setCommandText(QStringLiteral("select count(*) from CADASTRO"));
    query.open();
    QCOMPARE(query.field(0).asInteger(), qint64(2));
}

void TestDataSet::resultFields_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("integer") << "1" << FieldType::Integer << QVariant(qint64(1));
    // 4000000000 is above 2147483647, the top of a signed 32-bit integer, so the value has to
    // arrive in 64 bits.
    QTest::newRow("unsigned") << "CAST(4000000000 AS UNSIGNED)" << FieldType::Integer
                              << QVariant(qint64(4000000000));
    // An exact decimal is handed out as a double, with the same field type as the DOUBLE of the
    // next row.
    QTest::newRow("decimal") << "CAST(1234.56 AS DECIMAL(12,2))" << FieldType::Decimal << QVariant(1234.56);
    QTest::newRow("double") << "CAST(2.5 AS DOUBLE)" << FieldType::Decimal << QVariant(2.5);
    QTest::newRow("date") << "CAST('2024-03-05' AS DATE)" << FieldType::Date << QVariant(QDate(2024, 3, 5));
    QTest::newRow("datetime") << "CAST('2024-03-05 10:20:30' AS DATETIME)" << FieldType::DateTime
                              << QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    // There is no separate type for a time of day: it is delivered as text.
    QTest::newRow("time") << "CAST('10:20:30' AS TIME)" << FieldType::String << QVariant("10:20:30");
    QTest::newRow("text") << "'São José'" << FieldType::String << QVariant("São José");
    // The length 3 is given because the bytes start with a NUL, at which a plain C string would
    // end.
    QTest::newRow("bytes") << "X'00FF00'" << FieldType::Blob << QVariant(QByteArray("\0\xff\0", 3));
    // A bare NULL has no type of its own and is reported as String; the cast null of the next row
    // keeps Date although its value is invalid.
    QTest::newRow("null") << "NULL" << FieldType::String << QVariant();
    QTest::newRow("null date") << "CAST(NULL AS DATE)" << FieldType::Date << QVariant();
}

void TestDataSet::resultFields()
{
    QFETCH(QString, expression);
    QFETCH(FieldType, type);
    QFETCH(QVariant, value);
    DataSet query(*m_connection);
    query.setCommandText(QStringLiteral("select %1 as Valor").arg(expression));
    query.open();
    QCOMPARE(query.fieldCount(), 1);
    // Found as VALOR although the select calls it Valor; the next line shows that the field keeps
    // the spelling of the select.
    Field& field = query.fieldByName(QStringLiteral("VALOR"));
    QCOMPARE(field.fieldName(), QStringLiteral("Valor"));
    QCOMPARE(field.dataType(), type);
    // Types are compared apart from values because QVariant treats numbers of different types as
    // equal, so an int would otherwise pass for the 64-bit integer.
    QCOMPARE(field.value().typeId(), value.typeId());
    QCOMPARE(field.value(), value);
}

void TestDataSet::fieldByNameMissing()
{
    DataSet query(*m_connection);
    query.setCommandText(QStringLiteral("select CNPJ, VALOR from DETALHE_NOTA"));
    query.open();
    // The size is that of the column's definition; the values stored in it here have 14
    // characters.
    QCOMPARE(query.field(0).size(), 20);
    // required follows the column's definition too: VALOR accepts null, as K3 shows.
    QVERIFY(query.field(0).required());
    QVERIFY(!query.field(1).required());
    // The pointers are equal, so a lookup returns the data set's own Field and not a copy.
    QCOMPARE(query.findField(QStringLiteral("cnpj")), &query.field(0));
    try {
        query.fieldByName(QStringLiteral("NAO_HA"));
        QFAIL("found a field that is not there");
    } catch (const DbError& error) {
        QCOMPARE(error.message(), QStringLiteral("Campo 'NAO_HA' não encontrado"));
    }
}

// Pins down where the cursor stands and when bof and eof turn true. Both have to be right for the
// usual loops to visit each row exactly once.
void TestDataSet::navigation()
{
    DataSet query(*m_connection);
    query.setCommandText(QStringLiteral("select CHAVE from DETALHE_NOTA order by CHAVE"));
    // Attached before open, so the move to the first row is recorded as well.
    QSignalSpy rows(&query, &DataSet::currentRowChanged);
    query.open();
    QCOMPARE(query.recordCount(), 3);
    QCOMPARE(query.recNo(), 0);
    QVERIFY(query.bof());
    QVERIFY(!query.eof());
    // Removes the signal sent by open, so that the count further down covers only the calls to
    // next.
    QCOMPARE(rows.takeFirst().at(0).toInt(), 0);

    query.next();
    query.next();
    QCOMPARE(query.field(0).asString(), QStringLiteral("K3"));
    // Standing on the last row is not yet the end: eof turns true only when next finds nowhere to
    // go. A loop that tests eof would otherwise miss K3.
    QVERIFY(!query.eof());
    query.next(); // past the end: stays on the last row
    QVERIFY(query.eof());
    QCOMPARE(query.recNo(), 2);
    // Three calls to next but two signals, because the third did not move the cursor.
    QCOMPARE(rows.count(), 2);
    rows.clear();

    QStringList backwards;
    // bof mirrors eof: arriving at the first row leaves it false, and only the prior that cannot
    // move sets it. That is why K1 is still collected.
    for (query.last(); !query.bof(); query.prior())
        backwards << query.field(0).asString();
    QCOMPARE(backwards, (QStringList { "K3", "K2", "K1" }));
    QCOMPARE(query.recNo(), 0);

    query.setRecNo(1);
    QCOMPARE(query.field(0).asString(), QStringLiteral("K2"));
    QVERIFY(!query.bof() && !query.eof());
    // Valid positions are 0 to 2 for three rows. Both 3 and -1 are ignored, not clamped, and the
    // cursor stays at 1.
    query.setRecNo(3);
    query.setRecNo(-1);
    QCOMPARE(query.recNo(), 1);
    query.first();
    QCOMPARE(query.recNo(), 0);
    QVERIFY(query.bof());
    QCOMPARE(rows.last().at(0).toInt(), 0);
}

// disableControls counts its calls. While the count is above zero, moves happen but are not
// announced; the enableControls that brings it back to zero sends a single signal with the final
// position.
void TestDataSet::controlsDisabled()
{
    DataSet query(*m_connection);
    query.setCommandText(QStringLiteral("select CHAVE from DETALHE_NOTA order by CHAVE"));
    query.open();
    QSignalSpy rows(&query, &DataSet::currentRowChanged);
    query.disableControls();
    query.disableControls();
    QVERIFY(query.controlsDisabled());
    // last goes to row 2 and prior back to row 1, both in silence; row 1 is what the single signal
    // reports later.
    query.last();
    query.prior();
    // The first of two: it lowers the count from 2 to 1, so the signals stay held back.
    query.enableControls();
    QVERIFY(query.controlsDisabled());
    QCOMPARE(rows.count(), 0);
    query.enableControls();
    QVERIFY(!query.controlsDisabled());
    QCOMPARE(rows.count(), 1); // once, where it now stands
    QCOMPARE(rows.first().at(0).toInt(), 1);
    // If the count could drop below zero, a later disableControls would only bring it back to zero
    // and hold nothing back.
    query.enableControls(); // unbalanced: no effect
    QVERIFY(!query.controlsDisabled());
}

// A data set that is closed and one that is open without rows look alike to readers: no records,
// position -1, fields null. Only active() tells them apart.
void TestDataSet::emptyAndClosed()
{
    DataSet& notes = *m_module->ClientDataSet;
    QVERIFY(!notes.active());
    QVERIFY(notes.isEmpty());
    QCOMPARE(notes.recordCount(), 0);
    QCOMPARE(notes.recNo(), -1);
    // With no rows both ends are true at once, so loops in either direction do not run.
    QVERIFY(notes.bof() && notes.eof());
    QVERIFY(m_module->ClientDataSetCHAVE->isNull());
    // Moving about in a closed data set is ignored; it neither throws nor opens it.
    notes.next();
    notes.setRecNo(0);
    QCOMPARE(notes.recNo(), -1);

    notes.setCommandText(QStringLiteral("select * from DETALHE_NOTA where CNPJ = :CNPJ"));
    notes.paramByName(QStringLiteral("CNPJ")).setAsString(QStringLiteral("00000000000000"));
    QSignalSpy opened(&notes, &DataSet::opened);
    notes.open();
    // opened is emitted for a result without rows too, so listeners hear of an empty search.
    QCOMPARE(opened.count(), 1);
    QVERIFY(notes.active());
    QVERIFY(notes.isEmpty());
    QCOMPARE(notes.recNo(), -1);
    QVERIFY(notes.bof() && notes.eof());
    QCOMPARE(m_module->ClientDataSetCHAVE->asString(), QString());
    notes.open(); // already open: nothing happens
    QCOMPARE(opened.count(), 1);

    DataSet query(*m_connection);
    query.setCommandText(QStringLiteral("select CHAVE from DETALHE_NOTA"));
    query.open();
    QSignalSpy closed(&query, &DataSet::closed);
    query.close();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!query.active());
    QCOMPARE(query.recordCount(), 0);
    QCOMPARE(query.recNo(), -1);
    // The opposite of the module's data sets, whose declared fields remain after a close. A
    // reference taken from field(0) must not be kept past this point.
    QCOMPARE(query.fieldCount(), 0); // fields taken from a result go with it
    QVERIFY(!query.findField(QStringLiteral("CHAVE")));
    // A cell outside the rows gives an invalid QVariant instead of an error.
    QVERIFY(!query.cell(0, 0).isValid());
    query.close();
    QCOMPARE(closed.count(), 1);
}

// The exec column chooses the call: execSql when true, open when false. Most expected texts are
// the server's own wording, so a change of server may alter them.
void TestDataSet::errors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("exec");
    QTest::addColumn<QString>("expected");

    QTest::newRow("syntax") << "selec CHAVE from DETALHE_NOTA" << false
                            << "You have an error in your SQL syntax";
    // The server checks the user's rights before it admits whether the table exists, so the
    // message speaks of denial and not of a missing table.
    QTest::newRow("missing table") << "select * from NAO_EXISTE" << false
                                   << "SELECT command denied to user 'portal_app'";
    QTest::newRow("missing column") << "select NAO_EXISTE from CADASTRO" << false
                                    << "Unknown column 'NAO_EXISTE'";
    QTest::newRow("not granted") << "insert into DETALHE_NOTA (CNPJ, CHAVE) values ('1', '2')" << true
                                 << "INSERT command denied to user 'portal_app'";
    QTest::newRow("empty statement") << "" << false << "Query was empty";
    // A valid statement that yields no result set. The server has nothing to object to, so this
    // message, in Portuguese, comes from the program.
    QTest::newRow("no result to open")
        << "do 1" << false << "A instrução não retornou um conjunto de registros";
}

void TestDataSet::errors()
{
    QFETCH(QString, sql);
    QFETCH(bool, exec);
    QFETCH(QString, expected);
    DataSet query(*m_connection);
    query.setCommandText(sql);
    QString message;
    try {
        // If neither call throws, message stays empty and the comparison below fails.
        exec ? query.execSql() : query.open();
    } catch (const DbError& error) {
        message = error.message();
    }
    QVERIFY2(message.contains(expected), qPrintable(message));
    QVERIFY(!query.active());

    // The same data set and session must go on working after each of these failures once the text
    // is replaced.
    query.setCommandText(QStringLiteral("select CHAVE from DETALHE_NOTA"));
    query.open();
    QCOMPARE(query.recordCount(), 3);
}

void TestDataSet::textChangeClosesAndKeepsValues()
{
    DataSet query(*m_connection);
    query.setCommandText(QStringLiteral("select CHAVE from DETALHE_NOTA where TIPO = :TIPO order by CHAVE"));
    query.paramByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("ENTRADA"));
    query.open();
    QCOMPARE(query.recordCount(), 2);

    // The same prepared statement runs again with the new value.
    query.close();
    // Set while the data set is closed and before open, since the value takes effect when the
    // statement runs.
    query.paramByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("SAIDA"));
    query.open();
    QCOMPARE(query.recordCount(), 1);
    QCOMPARE(query.field(0).asString(), QStringLiteral("K2"));

    QSignalSpy closed(&query, &DataSet::closed);
    // The new text spells the marker :tipo. The value set earlier as TIPO carries over to it by
    // name, so only the new ATE has to be given.
    query.setCommandText(QStringLiteral("select CHAVE from DETALHE_NOTA where TIPO = :tipo and DATA < :ATE"));
    QCOMPARE(closed.count(), 1);
    QVERIFY(!query.active());
    query.paramByName(QStringLiteral("ATE")).setAsDate(QDate(2024, 12, 31));
    query.open();
    // K2 is the only SAIDA note, which shows that the earlier value was indeed kept.
    QCOMPARE(query.field(0).asString(), QStringLiteral("K2"));
}

void TestDataSet::execSqlDiscardsRows()
{
    // Rows nobody reads must not keep the session busy for the next statement.
    DataSet statement(*m_connection);
    statement.setCommandText(QStringLiteral("select * from DETALHE_NOTA"));
    // Runs a select as if it returned nothing: its three rows are thrown away and the data set
    // does not become active.
    statement.execSql();
    QVERIFY(!statement.active());
    DataSet query(*m_connection);
    query.setCommandText(QStringLiteral("select count(*) from DETALHE_NOTA"));
    query.open();
    QCOMPARE(query.field(0).asInteger(), qint64(3));
}

// The report's path: SQLQuery3 runs the query, openFrom copies its rows into ClientDataSet3, and
// the source can then be closed while the copy is read.
void TestDataSet::reportChain()
{
    DataSet& report = *m_module->SQLQuery3;
    // No text is set first: the module brings the statement, so its parameters are already there
    // to be filled.
    report.paramByName(QStringLiteral("CNPJ")).setAsString(QStringLiteral("12345678000199"));
    report.paramByName(QStringLiteral("DATAI")).setAsDate(QDate(2024, 1, 1));
    report.paramByName(QStringLiteral("DATAF")).setAsDate(QDate(2024, 12, 31));
    report.paramByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("ENTRADA"));

    DataSet& printed = *m_module->ClientDataSet3;
    QVERIFY_THROWS_EXCEPTION(DbError, printed.openFrom(report)); // the source is not open yet
    QVERIFY(!printed.active());

    report.open();
    printed.openFrom(report);
    report.close(); // the copy stands on its own
    QCOMPARE(printed.recordCount(), 2);
    QCOMPARE(printed.recNo(), 0);
    // K1 is of 5 March and K3 of 1 February; both are ENTRADA, while K2 is left out as SAIDA.
    QCOMPARE(m_module->ClientDataSet3CHAVE->asString(), QStringLiteral("K1")); // most recent first
    // The same column as ClientDataSetVALOR, but declared as text here, so the amount stays
    // '1234.50' and is not turned into a number.
    QCOMPARE(m_module->ClientDataSet3VALOR->value(), QVariant(QStringLiteral("1234.50")));
    QCOMPARE(m_module->ClientDataSet3DATA->value(), QVariant(QDate(2024, 3, 5)));
    QCOMPARE(m_module->ClientDataSet3NUMERO->asString(), QStringLiteral("000123"));
    printed.next();
    QCOMPARE(m_module->ClientDataSet3CHAVE->asString(), QStringLiteral("K3"));
    QVERIFY(m_module->ClientDataSet3VALOR->isNull());

    // Filled again, the rows are replaced.
    report.paramByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("SAIDA"));
    report.open();
    // printed is still open at this point. openFrom refills it all the same, whereas open on an
    // active data set does nothing.
    printed.openFrom(report);
    QCOMPARE(printed.recordCount(), 1);
    QCOMPARE(m_module->ClientDataSet3CHAVE->asString(), QStringLiteral("K2"));

    // A declared field the source lacks.
    DataSet narrow(*m_connection);
    // The result has CHAVE alone. Copying obeys the same rule as opening: each declared field
    // needs a column in the source, or the call throws.
    narrow.setCommandText(QStringLiteral("select CHAVE from DETALHE_NOTA"));
    narrow.open();
    try {
        printed.openFrom(narrow);
        QFAIL("copied without every declared field");
    } catch (const DbError& error) {
        QCOMPARE(error.message(), QStringLiteral("Campo 'VALOR' não encontrado"));
    }
}

void TestDataSet::saveToFileFailure()
{
    DataSet& notes = *m_module->ClientDataSet;
    notes.setCommandText(QStringLiteral("select * from DETALHE_NOTA order by CHAVE"));
    notes.open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nao/existe/nota.xml"));
    try {
        m_module->ClientDataSetXML->saveToFile(path);
        QFAIL("saved into a folder that does not exist");
    } catch (const Failure& failure) {
        // A failed save is a Failure whose message must carry both the full path and the reason,
        // so that it can be shown to the user as it stands.
        QVERIFY2(failure.message().contains(path), qPrintable(failure.message()));
        QVERIFY2(
            failure.message().contains(QStringLiteral("A pasta não existe")), qPrintable(failure.message()));
    }

    // A null document makes an empty file.
    notes.next();
    // The cursor now stands on K2, the record whose XML is null; saveToFile writes the document of
    // the current row.
    const QString empty = dir.filePath(QStringLiteral("vazia.xml"));
    m_module->ClientDataSetXML->saveToFile(empty);
    QVERIFY(QFile::exists(empty));
    QCOMPARE(QFileInfo(empty).size(), 0);
}

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
