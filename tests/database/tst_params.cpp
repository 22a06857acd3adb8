/*
 * Checks how named parameters are found in SQL text and how their values live on in a data set.
 * ParamParser turns each :name into a question mark and lists the names in order; DataSet keeps
 * one parameter object per distinct name and renews that list whenever its text changes. The
 * connections are there because a DataSet is built on one; no test opens them or runs a statement.
 */
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DbError.h"
#include "database/ParamParser.h"

#include <QTest>

class TestParams : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void namesAreDistinctAndCaseInsensitive();
    void valuesCarryOverWhenTheTextChanges();
    void missingParameter();
    void linesAndCommandText();
};

// The names list has one entry for each question mark, in the same order, so the n-th name belongs
// to the n-th mark. Text without parameters has to come out unchanged.
void TestParams::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("one") << "select * from T where A = :A"
                         << "select * from T where A = ?" << QStringList { "A" };
    // The parser keeps repeats and their spelling, because every mark needs its own entry. Merging
    // x and X into one parameter is left to DataSet. Digits and underscores belong to a name.
    QTest::newRow("repeated") << ":x or :X and :y_2"
                              << "? or ? and ?" << QStringList { "x", "X", "y_2" };
    // A name ends at the first character that cannot be part of it, here a comma or a bracket, and
    // needs no blank in front.
    QTest::newRow("glued to text") << "A=:A,B=:B)"
                                   << "A=?,B=?)" << QStringList { "A", "B" };
    QTest::newRow("at the end") << "where C = :CNPJ"
                                << "where C = ?" << QStringList { "CNPJ" };
    QTest::newRow("single quotes") << "'a :b' :c"
                                   << "'a :b' ?" << QStringList { "c" };
    // A doubled quote stays inside the string, which therefore runs on past :no to the next single
    // quote.
    QTest::newRow("doubled quote") << "'it''s :no' :yes"
                                   << "'it''s :no' ?" << QStringList { "yes" };
    // Once C++ has read the literal, the text holds one backslash before the quote. It escapes the
    // quote, so the string again ends after :no.
    QTest::newRow("backslash quote") << "'it\\' :no' :yes"
                                     << "'it\\' :no' ?" << QStringList { "yes" };
    QTest::newRow("double quotes") << "\"a \\\" :no\" :yes"
                                   << "\"a \\\" :no\" ?" << QStringList { "yes" };
    QTest::newRow("backticks") << "`a :no` :yes"
                               << "`a :no` ?" << QStringList { "yes" };
    // Between backticks a backslash is an ordinary character, so the backtick after it closes the
    // identifier. Taken as an escape, it would hide :yes inside the name.
    QTest::newRow("backslash ends identifier") << "`a\\` :yes"
                                               << "`a\\` ?" << QStringList { "yes" };
    // An open quote reaches to the end of the text, so nothing after it counts as a parameter.
    QTest::newRow("unterminated quote") << "'abc :no"
                                        << "'abc :no" << QStringList {};
    // The comment ends at the line break, which is kept in the output.
    QTest::newRow("dash comment") << "-- :no\n:yes"
                                  << "-- :no\n?" << QStringList { "yes" };
    QTest::newRow("dash comment at end") << "a -- :no"
                                         << "a -- :no" << QStringList {};
    // As in MySQL, two dashes open a comment only when a blank follows. Here they are two minus
    // signs, and :x is a parameter.
    QTest::newRow("double minus is no comment") << "1 --:x"
                                                << "1 --?" << QStringList { "x" };
    // Unlike the dashes, # opens a comment without a blank after it.
    QTest::newRow("hash comment") << "#:no\n:yes"
                                  << "#:no\n?" << QStringList { "yes" };
    QTest::newRow("block comment") << "/* :no\n */ :yes"
                                   << "/* :no\n */ ?" << QStringList { "yes" };
    QTest::newRow("unterminated block") << "/* :no"
                                        << "/* :no" << QStringList {};
    // Neither colon of a pair starts a parameter, although the second one is followed by a letter.
    QTest::newRow("double colon") << "a::b :c"
                                  << "a::b ?" << QStringList { "c" };
    // A name cannot start with a digit, so this colon stays as text.
    QTest::newRow("colon digit") << "a :1"
                                 << "a :1" << QStringList {};
    // The colon of := is followed by no name and is kept; only the second colon gives a parameter.
    QTest::newRow("assignment") << "@x := :v"
                                << "@x := ?" << QStringList { "v" };
    QTest::newRow("lone colon at end") << "a :"
                                       << "a :" << QStringList {};
    QTest::newRow("time literal") << "'10:30:00' > :H"
                                  << "'10:30:00' > ?" << QStringList { "H" };
    QTest::newRow("accented text kept") << "'São :no' = :Nome"
                                        << "'São :no' = ?" << QStringList { "Nome" };
}

void TestParams::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    const ParsedSql parsed = ParamParser::parse(text);
    QCOMPARE(parsed.sql, sql);
    QCOMPARE(parsed.names, names);
}

// Four marks give three parameters. They stand in the order of first appearance and keep the first
// spelling, so :cnpj joins Cnpj at index 0, and lookups ignore case.
void TestParams::namesAreDistinctAndCaseInsensitive()
{
    Connection connection;
    DataSet query(connection);
    query.setCommandText(QStringLiteral("select :Cnpj, :DATAI, :cnpj, :DATAF"));
    QCOMPARE(query.params().count(), 3);
    QCOMPARE(query.params()[0].name(), QStringLiteral("Cnpj"));
    QCOMPARE(query.params()[1].name(), QStringLiteral("DATAI"));
    QCOMPARE(query.params()[2].name(), QStringLiteral("DATAF"));
    QCOMPARE(query.params().findParam(QStringLiteral("CNPJ")), &query.params()[0]);
    // A parameter has neither type nor value until one is set.
    QCOMPARE(query.params()[0].type(), ParamType::Unknown);
    QVERIFY(query.params()[0].isNull());
}

void TestParams::valuesCarryOverWhenTheTextChanges()
{
    Connection connection;
    DataSet query(connection);
    query.setCommandText(QStringLiteral("select * from T where CNPJ = :CNPJ and DATA >= :DATAI and N = :N"));
    // The reference is held across the change of text on purpose: the later checks need the
    // carried-over object to stay at the same address.
    Param& cnpj = query.paramByName(QStringLiteral("CNPJ"));
    cnpj.setAsString(QStringLiteral("12345678000199"));
    query.paramByName(QStringLiteral("DATAI")).setAsDate(QDate(2024, 1, 31));
    query.paramByName(QStringLiteral("N")).setAsInteger(7);
    // Setting and then clearing leaves a parameter with a type but no value, the state that has to
    // survive the next text.
    query.paramByName(QStringLiteral("N")).clear();

    // The new text changes the order and the spelling, adds TIPO and drops DATAI. N and CNPJ are
    // matched without regard to case.
    query.setCommandText(QStringLiteral("select * from T where TIPO = :TIPO and N = :n and CNPJ = :cnpj"));
    QCOMPARE(query.params().count(), 3);
    QCOMPARE(query.params()[0].name(), QStringLiteral("TIPO"));
    QCOMPARE(query.params()[0].type(), ParamType::Unknown);
    QVERIFY(query.params()[0].isNull());
    // The same parameter object, now under the new spelling, with its value and type.
    QCOMPARE(&query.paramByName(QStringLiteral("CNPJ")), &cnpj);
    QCOMPARE(cnpj.name(), QStringLiteral("cnpj"));
    QCOMPARE(cnpj.type(), ParamType::String);
    QCOMPARE(cnpj.value(), QVariant(QStringLiteral("12345678000199")));
    // A cleared parameter stays null and keeps its type.
    QCOMPARE(query.paramByName(QStringLiteral("N")).type(), ParamType::Integer);
    QVERIFY(query.paramByName(QStringLiteral("N")).isNull());
    QVERIFY(!query.params().findParam(QStringLiteral("DATAI")));

    // Built line by line, the same rule applies at every line.
    query.clearSql();
    // Without text there are no names, so the value of CNPJ is dropped here. When the name returns
    // three lines later it starts as null. The cnpj reference is not used beyond this point.
    QCOMPARE(query.params().count(), 0);
    query.addSql(QStringLiteral("select * from T"));
    query.addSql(QStringLiteral("where CNPJ = :CNPJ"));
    QCOMPARE(query.params().count(), 1);
    QVERIFY(query.paramByName(QStringLiteral("CNPJ")).isNull());
}

// paramByName throws for an unknown name, whereas findParam, used in the test above, returns a
// null pointer.
void TestParams::missingParameter()
{
    Connection connection;
    DataSet query(connection);
    query.setCommandText(QStringLiteral("select :A"));
    try {
        query.paramByName(QStringLiteral("DATAI"));
        // Reached only when nothing was thrown; without it a silent success would pass the test.
        QFAIL("no failure for a missing parameter");
    } catch (const DbError& error) {
        QCOMPARE(error.message(), QStringLiteral("Parâmetro 'DATAI' não encontrado"));
    }
}

// The lines and the command text are two views of one statement: lines are joined with a line
// break between them and none at the end, and a text set whole is split at its line breaks.
void TestParams::linesAndCommandText()
{
    Connection connection;
    DataSet query(connection);
    query.addSql(QStringLiteral("select *"));
    query.addSql(QStringLiteral("from T"));
    QCOMPARE(query.sql(), (QStringList { "select *", "from T" }));
    QCOMPARE(query.commandText(), QStringLiteral("select *\nfrom T"));
    query.setCommandText(QStringLiteral("select 1\nfrom dual"));
    QCOMPARE(query.sql(), (QStringList { "select 1", "from dual" }));
    query.clearSql();
    QVERIFY(query.sql().isEmpty());
    QVERIFY(query.commandText().isEmpty());
}

QTEST_GUILESS_MAIN(TestParams)
#include "tst_params.moc"
