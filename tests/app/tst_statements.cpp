// Every statement the program runs, prepared by the server against the portal schema: a misspelt table or
// column fails here, not in front of an accountant. The program's own account prepares them, so a statement
// that needs a right the account lacks fails too.
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/ParamParser.h"
#include "database/Statement.h"
#include "database/Tdm.h"
#include "login/AccessLog.h"
#include "login/CredentialCheck.h"
#include "numbering/NumberingGapQuery.h"
#include "support/TestDatabase.h"
#include "workspace/AccountWatch.h"
#include "workspace/CompanyRegister.h"
#include "workspace/NotesSearch.h"

#include <QtTest>

class TestStatements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        Settings::setCurrent(TestDatabase::appSettings());
        // The module must exist before the data function below runs, since one row reads the
        // report's text from dm->SQLQuery3. Qt Test calls initTestCase before it asks for rows.
        dm = new Tdm(this);
    }

    void everyStatementPrepares_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("parameters");
        // A name is listed once for each place it takes in the statement, in order of appearance,
        // so CNPJ and TIPO stand twice. Adding, dropping or moving a placeholder in a query means
        // changing its list here.
        const QStringList search { "CNPJ", "CNPJ", "TIPO", "TIPO", "DATAI", "DATAF" };
        QTest::newRow("notes search, one status")
            << NotesSearch::filteredQuery(QStringLiteral("APROVADA"), false) << search;
        QTest::newRow("notes search, one status and a number") << NotesSearch::filteredQuery(
            QStringLiteral("CANCELADA"), true) << search + QStringList { "NUMERO" };
        // With TODAS the query carries no status condition, so both TIPO entries drop out and four
        // of the six parameters remain.
        QTest::newRow("notes search, both statuses") << NotesSearch::filteredQuery(
            QStringLiteral("TODAS"), false) << QStringList { "CNPJ", "CNPJ", "DATAI", "DATAF" };
        QTest::newRow("notes report") << dm->SQLQuery3->commandText()
                                      << QStringList { "CNPJ", "CNPJ", "DATAI", "DATAF", "TIPO", "TIPO" };
        QTest::newRow("linked companies") << Tdm::linkedCompaniesStatement() << QStringList { "LOGIN" };
        QTest::newRow("account watch") << AccountWatch::statement() << QStringList { "LOGIN" };
        QTest::newRow("company register") << CompanyRegister::statement() << QStringList { "CNPJ", "CNPJ" };
        QTest::newRow("numbering check")
            << NumberingGapQuery::statement() << QStringList { "CNPJ", "CNPJ", "DATAI", "DATAF" };
        QTest::newRow("account check at login")
            << CredentialCheck::statement() << QStringList { "LOGIN", "SENHA" };
        QTest::newRow("access-log row")
            << AccessLog::statement()
            << QStringList { "USUARIO", "ESCRITORIO", "IP", "MAQUINA", "IP_EXTERNO", "CPF", "CNPJ" };
    }

    void everyStatementPrepares()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, parameters);
        // The parser takes the named placeholders out, leaving the SQL that is sent to the server
        // and the names in order. Comparing the names first shows a wrong list before the server
        // is asked.
        const ParsedSql parsed = ParamParser::parse(statement);
        QCOMPARE(parsed.names, parameters);
        // Declared outside the try block because the parameter count is still read from it
        // afterwards.
        std::unique_ptr<Statement> prepared;
        try {
            prepared = std::make_unique<Statement>(dm->ConectaSite->handle(), parsed.sql);
        } catch (const std::exception& failure) {
            QFAIL(failure.what());
        }
        // The server's own count must agree with the parser's: six names for the search by one
        // status, seven once NUMERO is added.
        QCOMPARE(prepared->parameterCount(), parameters.size());
    }
};

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
