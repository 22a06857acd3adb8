/*
 * Checks the texts that CompanyRegister::read builds for a company key: header, issuer name,
 * documents, address and CNPJ. The rows come from a real CADASTRO table, refilled before every
 * test and read through a DataSet on the application's connection. One data-driven test compares
 * the five texts for found and unfound keys, and another makes the read fail to see that the error
 * comes out as DbError.
 */
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DbError.h"
#include "support/TestDatabase.h"
#include "workspace/CompanyRegister.h"

#include <QTest>

class TestCompanyRegister : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<DataSet> m_register;

private slots:
    void initTestCase() { QUELBOR_REQUIRE_DATABASE(); }

    void init()
    {
        TestDatabase::resetPortal();
        // The rows differ on purpose: mixed case with accents, a key with small letters whose
        // other fields are null, and letters outside a to z in the name.
        TestDatabase::exec(QStringLiteral(R"SQL(
insert into CADASTRO (CNPJ_CPF, NOME_CLIENTE, FONE, INSCR_ESTADUAL, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP)
values
 ('11.111.111/0001-91', 'Padaria São José', '(11) 3456-7890', 'isento', 'Rua das Flores', '12a', 'Centro',
  'São Paulo', 'sp', '01001-000'),
 ('ab.222.222/0001-91', 'Açougue Araújo', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('123.456.789-09', 'maria çãõ ÿ ß', '1', 'x1', 'r. a', 's/n', 'b', 'c', 'mg', '1')
)SQL"));
        m_connection = std::make_unique<Connection>();
        m_connection->setParams(TestDatabase::appParams());
        m_register = std::make_unique<DataSet>(*m_connection);
    }

    void cleanup()
    {
        // The data set holds a reference to the connection, so it is released first.
        m_register.reset();
        m_connection.reset();
    }

    void texts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("issuerName");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("cnpj");
        // With no values the labels and their separators stay, as in the slash that stands alone
        // after CIDADE.
        const QString noDocuments = QStringLiteral("CNPJ:      INSC. ESTADUAL: ");
        const QString noAddress = QStringLiteral("ENDEREÇO:  Nº.:  BAIRRO:  CIDADE: /");
        QTest::newRow("accented letters keep their case")
            << QStringLiteral("11.111.111/0001-91")
            << QStringLiteral("Empresa: 11.111.111/0001-91 - Padaria São José")
            << QStringLiteral("PADARIA SãO JOSé")
            << QStringLiteral("CNPJ: 11.111.111/0001-91     INSC. ESTADUAL: ISENTO")
            << QStringLiteral("ENDEREÇO: RUA DAS FLORES Nº.: 12A BAIRRO: CENTRO CIDADE: SãO PAULO/SP")
            << QStringLiteral("11.111.111/0001-91");
        // Upper-casing touches only a to z: 'maria çãõ ÿ ß' becomes 'MARIA çãõ ÿ ß'. The header
        // shows the name exactly as stored.
        QTest::newRow("only a to z change")
            << QStringLiteral("123.456.789-09") << QStringLiteral("Empresa: 123.456.789-09 - maria çãõ ÿ ß")
            << QStringLiteral("MARIA çãõ ÿ ß")
            << QStringLiteral("CNPJ: 123.456.789-09     INSC. ESTADUAL: X1")
            << QStringLiteral("ENDEREÇO: R. A Nº.: S/N BAIRRO: B CIDADE: C/MG")
            << QStringLiteral("123.456.789-09");
        // The key is matched and shown in the header with its small letters, while the documents
        // line and `cnpj` carry it in capitals. Null fields read as empty text.
        QTest::newRow("small letters in the key, nulls in the register")
            << QStringLiteral("ab.222.222/0001-91")
            << QStringLiteral("Empresa: ab.222.222/0001-91 - Açougue Araújo")
            << QStringLiteral("AçOUGUE ARAúJO")
            << QStringLiteral("CNPJ: AB.222.222/0001-91     INSC. ESTADUAL: ") << noAddress
            << QStringLiteral("AB.222.222/0001-91");
        // An unknown key is not echoed: the header stays without key and name, and `cnpj` is
        // empty.
        QTest::newRow("no register row")
            << QStringLiteral("33.333.333/0001-91") << QStringLiteral("Empresa:  - ") << QString()
            << noDocuments << noAddress << QString();
        // The server's collation ignores case and trailing blanks; the register key must match exactly.
        QTest::newRow("key in other case")
            << QStringLiteral("AB.222.222/0001-91") << QStringLiteral("Empresa:  - ") << QString()
            << noDocuments << noAddress << QString();
        QTest::newRow("key with a trailing blank")
            << QStringLiteral("11.111.111/0001-91 ") << QStringLiteral("Empresa:  - ") << QString()
            << noDocuments << noAddress << QString();
        QTest::newRow("no key") << QString() << QStringLiteral("Empresa:  - ") << QString() << noDocuments
                                << noAddress << QString();
    }

    void texts()
    {
        QFETCH(QString, key);
        QFETCH(QString, header);
        QFETCH(QString, issuerName);
        QFETCH(QString, documents);
        QFETCH(QString, address);
        QFETCH(QString, cnpj);

        // The data set carries another statement from its last use, as the general-purpose query does.
        m_register->setCommandText(QStringLiteral("select LOGIN from PORTAL_CONTADOR where LOGIN = :CNPJ"));

        const CompanyRegister::Texts texts = CompanyRegister(*m_register).read(key);
        QCOMPARE(texts.header, header);
        QCOMPARE(texts.issuerName, issuerName);
        QCOMPARE(texts.documents, documents);
        QCOMPARE(texts.address, address);
        QCOMPARE(texts.cnpj, cnpj);
        // read() must have put its own statement in place of the one set above.
        QCOMPARE(m_register->commandText(), CompanyRegister::statement());
    }

    // The window leaves its labels as they were when the read fails: the failure must reach it.
    void failureReachesTheCaller()
    {
        TestDatabase::exec(QStringLiteral("rename table CADASTRO to CADASTRO_FORA"));
        // Set right after the rename, so the table gets its name back even if a check below
        // returns early.
        auto restore = qScopeGuard(
            [] { TestDatabase::exec(QStringLiteral("rename table CADASTRO_FORA to CADASTRO")); });
        // The trailing underscore is needed because `register` is a reserved word in C++.
        CompanyRegister register_(*m_register);
        QVERIFY_THROWS_EXCEPTION(DbError, register_.read(QStringLiteral("11.111.111/0001-91")));
        // After the failure the data set must not be left open.
        QVERIFY(!m_register->active());
    }
};

QTEST_MAIN(TestCompanyRegister)
#include "tst_companyregister.moc"
