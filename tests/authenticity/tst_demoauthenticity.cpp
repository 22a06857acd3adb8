// The demo's notes as scripts/demo loads them, signed: db/demo_data.py makes its certificates, the build's
// signer signs every note, and five notes of each company are tampered with after signing, each in its own
// way. Loaded into the portal database and checked as the main window's batch checks them (the demo's
// authority as the trusted root), every untouched note is authentic and each tampered one says what was done.
#include "authenticity/NoteAuthenticity.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Settings.h"
#include "support/TestDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What each tampering makes the check say first (the start of it), and how many the demo has of each: one per
// company.
const QStringList tamperedSentences = {
    QStringLiteral("O conteúdo de infNFe foi alterado depois de assinado"),
    QStringLiteral("O XML difere do banco: valor "),
    QStringLiteral("O protocolo é da chave "),
    QStringLiteral("O digVal do protocolo não é o resumo (DigestValue) da assinatura"),
    QStringLiteral("O certificado da assinatura é de "),
};
constexpr int companies = 5;

}

class TestDemoAuthenticity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        TestDatabase::resetPortal();
    }

    void cleanupTestCase()
    {
        if (TestDatabase::available())
            TestDatabase::resetPortal();
    }

    void signedDemoNotes()
    {
        QTemporaryDir certificates;
        QVERIFY(certificates.isValid());
        QProcess generator;
        generator.start(QStringLiteral("python3"),
            { qEnvironmentVariable("QUELBOR_SOURCE_DIR") + QStringLiteral("/db/demo_data.py"),
                QStringLiteral("--notes"), QStringLiteral("400"), QStringLiteral("--today"),
                QStringLiteral("2026-02-15"), QStringLiteral("--certificates"), certificates.path(),
                QStringLiteral("--signer"), QStringLiteral(QUELBOR_DEMO_SIGNER) });
        QVERIFY(generator.waitForFinished(240000));
        const QByteArray sql = generator.readAllStandardOutput();
        const QString said = QString::fromUtf8(generator.readAllStandardError());
        QVERIFY2(
            generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0, qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("25 delas adulteradas")), qPrintable(said));
        QVERIFY(QFileInfo(certificates.filePath(QStringLiteral("raizes/ac-demonstracao.pem"))).isFile());

        // Loaded as scripts/demo loads it.
        const ConnectionParams admin = TestDatabase::adminParams();
        QProcess client;
        client.start(QStringLiteral("mariadb"),
            { QStringLiteral("--no-defaults"), QStringLiteral("--default-character-set=utf8mb4"),
                QStringLiteral("--socket=") + admin.socket, QStringLiteral("-u") + admin.user,
                QStringLiteral("quelbor") });
        QVERIFY(client.waitForStarted());
        client.write(sql);
        client.closeWriteChannel();
        QVERIFY(client.waitForFinished(240000));
        QVERIFY2(client.exitCode() == 0, client.readAllStandardError().constData());

        Settings settings = TestDatabase::appSettings();
        settings.trustedRootsFolder = certificates.filePath(QStringLiteral("raizes"));
        Settings::setCurrent(settings);
        NoteAuthenticity::forgetTrustedRoots();
        Connection connection;
        connection.setParams(TestDatabase::appParams());
        DataSet notes(connection);
        notes.setCommandText(
            QStringLiteral("select CNPJ, CHAVE, cast(replace(VALOR, ',', '.') as decimal(10,2)) as VALOR, "
                           "TIPO, DATA, HORA, PROTOCOLO, cast(NUMERO as decimal) as NUMERO, RECIBO, XML "
                           "from quelbor.DETALHE_NOTA"));
        notes.open();
        QCOMPARE(notes.recordCount(), 400);
        const NoteAuthenticity::Batch batch = NoteAuthenticity::checkAll(notes);
        QCOMPARE(batch.problems, tamperedSentences.size() * companies);
        QCOMPARE(batch.authentic + batch.noXml, 400 - batch.problems);

        QMap<QString, int> found;
        for (const NoteAuthenticity::Row& row : batch.rows) {
            const NfeAuthenticityVerdict& verdict = row.verdict;
            if (verdict.state == NfeAuthenticityVerdict::State::Authentic) {
                QVERIFY2(verdict.certificate.sentence.endsWith(
                             QStringLiteral("e emitido por autoridade das raízes confiáveis")),
                    qPrintable(verdict.certificate.sentence));
                continue;
            }
            if (verdict.state == NfeAuthenticityVerdict::State::NoXml)
                continue;
            const auto sentence = std::find_if(tamperedSentences.begin(), tamperedSentences.end(),
                [&](const QString& start) { return verdict.summary.startsWith(start); });
            QVERIFY2(sentence != tamperedSentences.end(),
                qPrintable(row.key + QLatin1Char(' ') + verdict.summary));
            ++found[*sentence];
        }
        for (const QString& sentence : tamperedSentences)
            QVERIFY2(found.value(sentence) == companies, qPrintable(sentence));
    }
};

QTEST_MAIN(TestDemoAuthenticity)
#include "tst_demoauthenticity.moc"
