// One month of the demo's notes, as scripts/demo loads them, analysed for every company and held against a
// separate plain reader written here: QXmlStreamReader over the same stored XML, summing each item's fields
// as exact decimals by their path in the layout. The demo's issuer writes sound notes, so no check but the
// notes left out (cancelled, stored without XML) may come up.
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Field.h"
#include "database/Settings.h"
#include "support/TestDatabase.h"
#include "taxes/MonthTaxAnalysis.h"

#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Given to the analysis as the month. The queries below write the same month's dates out by hand,
// so a change here has to be made there too.
const QDate january(2026, 1, 1);

// What the plain reader adds up, by the element's path below det.
const QMap<QString, QString> itemPaths = {
    { QStringLiteral("prod/vProd"), QStringLiteral("vProd") },
    { QStringLiteral("imposto/ICMS/*/vICMS"), QStringLiteral("vICMS") },
    { QStringLiteral("imposto/IBSCBS/gIBSCBS/gIBSUF/vIBSUF"), QStringLiteral("vIBSUF") },
    { QStringLiteral("imposto/IBSCBS/gIBSCBS/gIBSMun/vIBSMun"), QStringLiteral("vIBSMun") },
    { QStringLiteral("imposto/IBSCBS/gIBSCBS/vIBS"), QStringLiteral("vIBS") },
    { QStringLiteral("imposto/IBSCBS/gIBSCBS/gCBS/vCBS"), QStringLiteral("vCBS") },
};

// One company's running totals: sumPlainly adds to them note after note, so each company must
// start from a new one.
struct PlainSums
{
    QMap<QString, ExactDecimal> sums;
    int items = 0;
    int notes = 0;
};

// Keeps the path of open elements below det: each start tag adds a name and its end tag removes
// it. Text is added up when the path is one of itemPaths, so prod and then vProd gives
// "prod/vProd". Elements outside det are passed over, even with the same names.
void sumPlainly(const QByteArray& xml, PlainSums& plain)
{
    QXmlStreamReader reader(xml);
    QStringList path; // below det
    bool inItem = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // det itself stays out of the path, which is why its end tag below removes nothing.
            if (reader.name() == QLatin1String("det")) {
                inItem = true;
                ++plain.items;
                path.clear();
                continue;
            }
            if (inItem)
                path << reader.name().toString();
        } else if (reader.isCharacters() && inItem && !path.isEmpty()) {
            QStringList generic = path;
            if (generic.size() >= 3 && generic.at(1) == QLatin1String("ICMS"))
                generic[2] = QStringLiteral("*");
            // An unlisted path gives an empty name and is skipped; so is the white space between
            // elements, whose path is that of the enclosing element.
            const QString field = itemPaths.value(generic.join(QLatin1Char('/')));
            if (!field.isEmpty())
                plain.sums[field] += *ExactDecimal::parse(reader.text());
        } else if (reader.isEndElement() && inItem) {
            if (reader.name() == QLatin1String("det"))
                inItem = false;
            else
                path.removeLast();
        }
    }
    // A failed check marks the test as failed but returns only from this function; the note is
    // then not counted and the caller goes on to the next.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    ++plain.notes;
}

// Picks the analysis's total by the name the plain reader uses. Each value in itemPaths needs an
// entry here: a missing one would give a null member pointer, which must not be followed.
ExactDecimal analysed(const TaxTotals& totals, const QString& field)
{
    static const QMap<QString, ExactDecimal TaxTotals::*> members = {
        { QStringLiteral("vProd"), &TaxTotals::vProd },
        { QStringLiteral("vICMS"), &TaxTotals::vICMS },
        { QStringLiteral("vIBSUF"), &TaxTotals::vIBSUF },
        { QStringLiteral("vIBSMun"), &TaxTotals::vIBSMun },
        { QStringLiteral("vIBS"), &TaxTotals::vIBS },
        { QStringLiteral("vCBS"), &TaxTotals::vCBS },
    };
    return totals.*members.value(field);
}

} // namespace

class TestDemoTaxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        Settings::setCurrent(TestDatabase::appSettings());
        QProcess generator;
        // QUELBOR_SOURCE_DIR must name the source root. The date is passed in and not left to the
        // machine, so the notes don't drift away from the January under test.
        generator.start(QStringLiteral("python3"),
            { qEnvironmentVariable("QUELBOR_SOURCE_DIR") + QStringLiteral("/db/demo_data.py"),
                QStringLiteral("--notes"), QStringLiteral("600"), QStringLiteral("--today"),
                QStringLiteral("2026-02-15") });
        QVERIFY(generator.waitForFinished(240000));
        // The exit code means something only after a normal exit, so both are checked; the
        // script's own error text becomes the message.
        QVERIFY2(generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0,
            generator.readAllStandardError().constData());
        const ConnectionParams admin = TestDatabase::adminParams();
        QProcess client;
        // The client accepts --no-defaults only as its first option; it keeps the machine's option
        // files from changing the connection. The character set is named so that accented text
        // arrives whole.
        client.start(QStringLiteral("mariadb"),
            { QStringLiteral("--no-defaults"), QStringLiteral("--default-character-set=utf8mb4"),
                QStringLiteral("--socket=") + admin.socket, QStringLiteral("-u") + admin.user,
                QStringLiteral("quelbor") });
        QVERIFY(client.waitForStarted());
        client.write(generator.readAllStandardOutput());
        // Closing the channel tells the client that its input has ended; without it the client
        // would wait for more statements until the time runs out.
        client.closeWriteChannel();
        QVERIFY(client.waitForFinished(240000));
        QVERIFY2(client.exitCode() == 0, client.readAllStandardError().constData());
    }

    void cleanupTestCase()
    {
        // Without a database nothing was loaded, and there is nothing to reset.
        if (TestDatabase::available())
            TestDatabase::resetPortal();
    }

    void monthAgainstPlainSums()
    {
        Connection connection;
        connection.setParams(TestDatabase::appParams());
        DataSet companies(connection);
        companies.setCommandText(QStringLiteral("select CNPJ_CPF from quelbor.CADASTRO order by CNPJ_CPF"));
        companies.open();
        // At least two companies are needed to show that one's notes don't slip into another's
        // sums.
        QVERIFY(companies.recordCount() >= 2);
        int itemsSeen = 0;
        for (int row = 0; row < companies.recordCount(); ++row) {
            const QString company = companies.cell(row, 0).toString();
            PlainSums plain;
            DataSet notes(connection);
            // The plain side makes its own choice of notes: approved, with XML, and dated in
            // January, both end days included.
            notes.setCommandText(QStringLiteral("select XML from quelbor.DETALHE_NOTA where CNPJ = '%1' and "
                                                "TIPO = 'APROVADA' and XML is not null and DATA between "
                                                "'2026-01-01' and '2026-01-31'")
                                     .arg(company));
            notes.open();
            for (int note = 0; note < notes.recordCount(); ++note)
                sumPlainly(notes.cell(note, 0).toByteArray(), plain);
            // Counted from TIPO alone, with or without XML, as a cancelled note is left out either
            // way.
            const int cancelled
                = TestDatabase::scalar(QStringLiteral("select count(*) from "
                                                      "quelbor.DETALHE_NOTA where CNPJ = '%1' "
                                                      "and TIPO = 'CANCELADA' and DATA "
                                                      "between '2026-01-01' and '2026-01-31'")
                                           .arg(company))
                      .toInt();

            MonthTaxAnalysis analysis(connection, nullptr);
            const MonthTaxes taxes = analysis.run(company, january, MonthTaxAnalysis::Source::Issued);
            // Notes and items are compared before the sums, so a note missed or read twice shows
            // up as such and not as a wrong amount.
            QCOMPARE(taxes.notes.size(), plain.notes);
            QCOMPARE(taxes.wholeMonth.items, plain.items);
            for (auto field = itemPaths.cbegin(); field != itemPaths.cend(); ++field) {
                // A field met in no item has no entry and counts as a default ExactDecimal. The
                // comparison is exact, with no tolerance for rounding.
                const ExactDecimal expected = plain.sums.value(field.value());
                QVERIFY2(analysed(taxes.wholeMonth, field.value()) == expected,
                    qPrintable(company + QLatin1Char(' ') + field.value() + QLatin1Char(' ')
                        + analysed(taxes.wholeMonth, field.value()).toString() + QStringLiteral(" != ")
                        + expected.toString()));
            }
            QCOMPARE(taxes.cancelledLeftOut, cancelled);
            for (const TaxCheck& check : taxes.checks) {
                QVERIFY2(check.kind == TaxCheck::Kind::CancelledLeftOut
                        || check.kind == TaxCheck::Kind::Unreadable,
                    qPrintable(check.number + QStringLiteral(": ") + check.sentence));
            }
            itemsSeen += plain.items;
        }
        // With an empty month both sides would agree on nothing at all; this makes sure that the
        // comparison had real items behind it.
        QVERIFY(itemsSeen > 100);
    }
};

// No widget is used here, so the main without a GUI will do and the test runs without a display.
QTEST_GUILESS_MAIN(TestDemoTaxes)
#include "tst_demotaxes.moc"
