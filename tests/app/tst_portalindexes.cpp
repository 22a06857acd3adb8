// db/indexes.sql, the indexes the client's statements need, run as the README tells the portal's
// administrator to run it: on a portal whose tables lack them every statement of the program reads whole
// tables, and after the file each one finds its rows through an index; where the indexes are there already,
// under whatever name, the file changes nothing.
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Tdm.h"
#include "support/LegacyPortal.h"
#include "support/PortalStatements.h"
#include "support/PrivateServer.h"
#include "support/StatementPlan.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {
QString sourceFile(const QString& path)
{
    QFile file(qEnvironmentVariable("QUELBOR_SOURCE_DIR") + QLatin1Char('/') + path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Enough rows that the server prefers an index where there is one: 2,000 accounts with one to five links
// each to 200 companies, ten notes a company over two months, a hundred access-log rows.
const char* const portalRows = R"SQL(
insert into CADASTRO (CNPJ_CPF, NOME_CLIENTE) select lpad(seq, 14, '0'), concat('Empresa ', seq) from seq_1_to_200;
insert into PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, SITUACAO)
 select seq, concat('CONTADOR', lpad(seq, 5, '0')), 'SENHA', 'ATIVO' from seq_1_to_2000;
insert into VINCULO (id_contador, CNP_EMPRESA) select a.seq, lpad((a.seq * 7 + b.seq * 13) % 200 + 1, 14, '0')
 from seq_1_to_2000 a join seq_1_to_5 b on b.seq <= 1 + a.seq % 5;
insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, NUMERO)
 select lpad(seq % 200 + 1, 14, '0'), concat('3526', lpad(seq, 40, '0')), '1,00', 'APROVADA',
 date '2026-01-01' + interval (seq % 59) day, '10:00:00', seq from seq_1_to_2000;
insert into LOG_CONTADOR (USUARIO, MAQUINA) select concat('CONTADOR', lpad(seq, 5, '0')), 'ESTACAO'
 from seq_1_to_100;
analyze table PORTAL_CONTADOR, VINCULO, CADASTRO, DETALHE_NOTA, LOG_CONTADOR
)SQL";

// The legacy shape, and then none of the indexes the file makes: the company register without its key and
// the notes without their company index.
const char* const withoutAnyIndex = R"SQL(
alter table CADASTRO drop primary key;
alter table DETALHE_NOTA drop index NOTA_EMPRESA_DATA;
analyze table PORTAL_CONTADOR, VINCULO, CADASTRO, DETALHE_NOTA
)SQL";
}

class TestPortalIndexes : public QObject
{
    Q_OBJECT

private:
    PrivateServer m_server;

    void reloadPortal(const QString& shape)
    {
        QVERIFY2(
            m_server.exec(sourceFile(QStringLiteral("db/schema.sql"))), qPrintable(m_server.lastOutput()));
        QVERIFY2(m_server.exec(QString::fromUtf8(portalRows)), qPrintable(m_server.lastOutput()));
        if (!shape.isEmpty())
            QVERIFY2(m_server.exec(shape), qPrintable(m_server.lastOutput()));
    }

    // As the README says: mariadb -u root -p < db/indexes.sql (root needs no password on the socket).
    void runTheFile()
    {
        QProcess client;
        client.setStandardInputFile(
            qEnvironmentVariable("QUELBOR_SOURCE_DIR") + QStringLiteral("/db/indexes.sql"));
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(QStringLiteral("mariadb"),
            { QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + m_server.socketPath(),
                QStringLiteral("-u"), QStringLiteral("root") });
        QVERIFY(client.waitForFinished(60000));
        QVERIFY2(client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0,
            client.readAll().constData());
    }

    // Every index of the portal's tables as "TABLE.INDEX(COLUMN, ...)".
    QStringList indexes()
    {
        Connection connection;
        connection.setParams(m_server.appParams());
        DataSet list(connection);
        list.setCommandText(
            QStringLiteral("select concat(TABLE_NAME, '.', INDEX_NAME, '(',"
                           " group_concat(COLUMN_NAME order by SEQ_IN_INDEX separator ', '), ')')"
                           " from information_schema.STATISTICS where TABLE_SCHEMA = 'quelbor'"
                           " group by TABLE_NAME, INDEX_NAME order by TABLE_NAME, INDEX_NAME"));
        list.open();
        QStringList names;
        for (list.first(); !list.eof(); list.next())
            names << list.field(0).asString();
        return names;
    }

    QHash<QString, QList<StatementPlan::Step>> plans()
    {
        Connection connection;
        connection.setParams(m_server.appParams());
        Tdm module;
        const PortalStatements::Sample sample { QStringLiteral("CONTADOR00051"),
            QStringLiteral("00000000000071"), QDate(2026, 1, 1), QDate(2026, 1, 15), 51 };
        QHash<QString, QList<StatementPlan::Step>> found;
        for (const PortalStatements::Statement& statement :
            PortalStatements::all(sample, module.SQLQuery3->commandText()))
            found.insert(statement.name, StatementPlan::of(connection, statement.sql, statement.values));
        return found;
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        QVERIFY2(m_server.start(), qPrintable(m_server.lastOutput()));
    }

    void everyStatementFindsItsRowsAfterTheFile()
    {
        reloadPortal(LegacyPortal::shapeStatements() + QLatin1Char(';') + QString::fromUtf8(withoutAnyIndex));
        const QHash<QString, QList<StatementPlan::Step>> before = plans();
        // Only the access log keeps its key: AUTO_INCREMENT needs one.
        for (auto plan = before.cbegin(); plan != before.cend(); ++plan) {
            QVERIFY2(
                StatementPlan::scansWholeTable(*plan) == (plan.key() != QLatin1String("access-log lookup")),
                qPrintable(plan.key() + QStringLiteral(": ") + StatementPlan::text(*plan)));
        }

        runTheFile();
        const QHash<QString, QList<StatementPlan::Step>> after = plans();
        QCOMPARE(after.size(), before.size());
        for (auto plan = after.cbegin(); plan != after.cend(); ++plan)
            QVERIFY2(!StatementPlan::scansWholeTable(*plan),
                qPrintable(plan.key() + QStringLiteral(": ") + StatementPlan::text(*plan)));
    }

    void theFileChangesNothingWhereTheIndexesAre_data()
    {
        QTest::addColumn<QString>("shape"); // run on db/schema.sql and its rows before the file
        QTest::addColumn<bool>("runBefore"); // the file has run once already
        QTest::newRow("the project's schema") << QString() << false;
        QTest::newRow("the legacy schema, the file run before") << LegacyPortal::shapeStatements() << true;
        QTest::newRow("the legacy schema with indexes of its own") << LegacyPortal::shapeStatements()
                + QStringLiteral(";create index LOGIN_CONTADOR on PORTAL_CONTADOR (LOGIN);"
                                 "create index VINCULO_CONTADOR on VINCULO (id_contador, CNP_EMPRESA)")
                                                                   << false;
    }

    void theFileChangesNothingWhereTheIndexesAre()
    {
        QFETCH(QString, shape);
        QFETCH(bool, runBefore);
        reloadPortal(shape);
        if (runBefore)
            runTheFile();
        const QStringList before = indexes();
        QVERIFY(!before.isEmpty());
        runTheFile();
        QCOMPARE(indexes(), before);
    }
};

QTEST_GUILESS_MAIN(TestPortalIndexes)
#include "tst_portalindexes.moc"
