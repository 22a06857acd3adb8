/*
 * Opens real PKCS#12 files with ServiceCertificate and compares what it reads with the PEM files
 * they were made from. initTestCase() has SignedNoteFixture issue one certificate, valid from 15
 * February 2024 to 15 February 2027, both at noon UTC. exportWith() then seals it into .pfx files
 * by running the openssl program, with arguments that choose the key, the chain and the cipher.
 * The data functions use the issued files too, so they depend on initTestCase() having succeeded.
 */
#include "support/SignedNoteFixture.h"

#include "components/core/Failure.h"
#include "received/ServiceCertificate.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

const QString cnpj = QStringLiteral("12345678000195");

// An unreadable file gives an empty array, which leaves the caller's QSslCertificate or QSslKey
// null instead of stopping here.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The default of noon matches the hour at which the certificate starts and ends, so the expiry
// rows can step one hour to either side of it.
QDateTime utc(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
}

} // namespace

class TestServiceCertificate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsTheA1_data();
    void readsTheA1();
    void faultsAreToldInPortuguese_data();
    void faultsAreToldInPortuguese();
    void expiryNotice_data();
    void expiryNotice();

private:
    // openssl pkcs12 -export with further arguments, the password through the environment.
    QString exportWith(const QString& name, const QStringList& arguments, const QString& password);

    // Declared first and so destroyed last: the folder outlives the fixture that works in it.
    QTemporaryDir m_folder;
    std::unique_ptr<SignedNoteFixture> m_authority;
    SignedNoteFixture::Certificate m_certificate;
};

void TestServiceCertificate::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_authority = std::make_unique<SignedNoteFixture>(m_folder.path());
    QVERIFY2(m_authority->isReady(), qPrintable(m_authority->error()));
    m_certificate
        = m_authority->issue(QStringLiteral("EMPRESA TESTE LTDA"), cnpj, utc(2024, 2, 15), utc(2027, 2, 15));
    QVERIFY2(!m_certificate.isNull(), qPrintable(m_authority->error()));
}

// Returns the path of the written file, or an empty string when openssl does not start, does not
// finish in time or exits with an error. Callers must test for the empty path. A name used twice
// means the same file.
QString TestServiceCertificate::exportWith(
    const QString& name, const QStringList& arguments, const QString& password)
{
    const QString file = m_folder.filePath(name);
    QProcess openssl;
    // Starts from the system's environment, so that openssl keeps the variables it needs; only
    // SENHA is added, and the password stays out of the argument list.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SENHA"), password);
    openssl.setProcessEnvironment(environment);
    openssl.start(QStringLiteral("openssl"),
        QStringList { QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"),
            m_certificate.certificateFile, QStringLiteral("-passout"), QStringLiteral("env:SENHA"),
            QStringLiteral("-out"), file }
            + arguments);
    return openssl.waitForFinished() && openssl.exitCode() == 0 ? file : QString();
}

void TestServiceCertificate::readsTheA1_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("password");
    // -certfile puts the authority's certificate in beside the holder's, which is where the single
    // chain entry expected by readsTheA1() comes from.
    const QStringList withKey { QStringLiteral("-inkey"), m_certificate.keyFile, QStringLiteral("-certfile"),
        m_authority->authorityFile() };
    // The space and the accented letters make the password's encoding part of the check.
    QTest::newRow("AES and PBKDF2") << withKey << QStringLiteral("s3nh@ çá");
    // Older Windows tools seal the key with RC2 and 3DES, which OpenSSL 3 keeps apart.
    QTest::newRow("RC2 and 3DES") << withKey + QStringList { QStringLiteral("-legacy") }
                                  << QStringLiteral("1234");
    QTest::newRow("no password") << withKey << QString();
}

void TestServiceCertificate::readsTheA1()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, password);
    // The row's tag names the file, as in "no password.pfx", so no row writes over another's.
    const QString file
        = exportWith(QStringLiteral("%1.pfx").arg(QTest::currentDataTag()), arguments, password);
    QVERIFY(!file.isEmpty());
    // Optional, because the value is assigned inside the try and read after it. QFAIL returns from
    // the slot, so a Failure never reaches the dereference below.
    std::optional<ServiceCertificate> opened;
    try {
        opened = ServiceCertificate::fromFile(file, password);
    } catch (const Failure& failure) {
        QFAIL(qPrintable(failure.message()));
    }
    const ServiceCertificate& read = *opened;
    const QSslCertificate expected(readFile(m_certificate.certificateFile), QSsl::Pem);
    QCOMPARE(read.certificateDer(), expected.toDer());
    QCOMPARE(QSslCertificate(read.certificatePem(), QSsl::Pem), expected);
    // The fingerprint is expected as plain lower-case hex without separators: 32 bytes of SHA-256
    // make 64 characters.
    QCOMPARE(read.fingerprint(), QString::fromLatin1(expected.digest(QCryptographicHash::Sha256).toHex()));
    QCOMPARE(read.cnpj(), cnpj);
    QCOMPARE(read.holderName(), QStringLiteral("EMPRESA TESTE LTDA:") + cnpj);
    QCOMPARE(read.notAfter(), utc(2027, 2, 15));
    QVERIFY(read.isRsaKey());
    const QSslKey key(read.privateKeyPem(), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    QVERIFY(!key.isNull());
    // Both keys pass through QSslKey before they are compared, so a different PEM wrapping of the
    // same key does not matter.
    QCOMPARE(key.toPem(), QSslKey(readFile(m_certificate.keyFile), QSsl::Rsa).toPem());
    // The file holds two certificates, but the holder's own is not counted in the chain.
    QCOMPARE(read.chainPem().size(), 1);
    QCOMPARE(QSslCertificate(read.chainPem().first(), QSsl::Pem),
        QSslCertificate(readFile(m_authority->authorityFile()), QSsl::Pem));
}

void TestServiceCertificate::faultsAreToldInPortuguese_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    const QString sealed = exportWith(QStringLiteral("selado.pfx"),
        { QStringLiteral("-inkey"), m_certificate.keyFile }, QStringLiteral("certa"));
    // With -nokeys the password still opens the file, so the fault can only be the absent key.
    const QString withoutKey
        = exportWith(QStringLiteral("sem-chave.pfx"), { QStringLiteral("-nokeys") }, QStringLiteral("certa"));
    QTest::newRow("wrong password") << sealed << QStringLiteral("errada")
                                    << QStringLiteral("A senha não abre o certificado ") + sealed;
    QTest::newRow("empty password") << sealed << QString()
                                    << QStringLiteral("A senha não abre o certificado ") + sealed;
    QTest::newRow("no key") << withoutKey << QStringLiteral("certa")
                            << QStringLiteral("O certificado %1 não traz a chave privada").arg(withoutKey);
    QTest::newRow("a PEM file")
        << m_certificate.certificateFile << QStringLiteral("certa")
        << QStringLiteral("O arquivo %1 não é um certificado A1").arg(m_certificate.certificateFile);
    // Only a path is built here; nothing creates the file.
    const QString missing = m_folder.filePath(QStringLiteral("nao-existe.pfx"));
    QTest::newRow("missing") << missing << QStringLiteral("certa")
                             << QStringLiteral("Não foi possível ler o certificado ") + missing;
}

void TestServiceCertificate::faultsAreToldInPortuguese()
{
    QFETCH(QString, file);
    QFETCH(QString, password);
    QFETCH(QString, message);
    // Catches an export that failed in the data function, which would otherwise look like a
    // missing file.
    QVERIFY(!file.isEmpty());
    try {
        ServiceCertificate::fromFile(file, password);
        QFAIL("the certificate was read");
    } catch (const Failure& failure) {
        // Only the start is compared, so the message may go on with further detail.
        QVERIFY2(failure.message().startsWith(message), qPrintable(failure.message()));
        // The message must not repeat the password. The row with an empty one is let through,
        // because every string contains the empty string.
        QVERIFY(!password.isEmpty() ? !failure.message().contains(password) : true);
    }
}

void TestServiceCertificate::expiryNotice_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("notice");
    // The certificate ends on 15 February 2027 at 12:00. From 15 January at 11:00 that is 31 days
    // and one hour, still silent; from 16 January at 12:00 it is exactly 30 days, and the notice
    // appears.
    QTest::newRow("31 days left") << utc(2027, 1, 15, 11) << QString();
    QTest::newRow("30 days left") << utc(2027, 1, 16) << QStringLiteral("Certificado vence em 15/02/2027");
    // This row and the next fall on the same day, one hour before and one hour after the end, so
    // the hour decides between "vence" and "vencido".
    QTest::newRow("last hour") << utc(2027, 2, 15, 11) << QStringLiteral("Certificado vence em 15/02/2027");
    QTest::newRow("expired") << utc(2027, 2, 15, 13) << QStringLiteral("Certificado vencido em 15/02/2027");
    QTest::newRow("long expired") << utc(2030, 1, 1) << QStringLiteral("Certificado vencido em 15/02/2027");
}

void TestServiceCertificate::expiryNotice()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, notice);
    const QString file = exportWith(QStringLiteral("validade.pfx"),
        { QStringLiteral("-inkey"), m_certificate.keyFile }, QStringLiteral("x"));
    QCOMPARE(ServiceCertificate::fromFile(file, QStringLiteral("x")).expiryNotice(now), notice);
}

QTEST_GUILESS_MAIN(TestServiceCertificate)
#include "tst_servicecertificate.moc"
