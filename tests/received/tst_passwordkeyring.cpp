/*
 * Checks PasswordKeyring against a live keyring, in memory, and with no keyring to reach. The
 * first two cases run in this process and share the names below, in the order of their
 * declaration: the second expects nothing kept under `first`, so the first must clean up after
 * itself. The last needs a broken session bus and leaves that to a separate probe program, whose
 * output it reads.
 */
#include "components/core/Failure.h"
#include "received/PasswordKeyring.h"

#include <QProcess>
#include <QTest>

namespace {

// Two different names, so that an entry overwritten or removed under the wrong one shows.
const QString first = QStringLiteral("3f1c0a9e5b7d2468ace013579bdf2468ace013579bdf2468ace013579bdf2468");
const QString second = QStringLiteral("a0b1c2d3e4f5061728394a5b6c7d8e9f00112233445566778899aabbccddeeff");

} // namespace

// Runs under with_keyring.sh: a D-Bus session of its own with an unlocked GNOME keyring.
class TestPasswordKeyring : public QObject
{
    Q_OBJECT

private slots:
    void keptReadAndForgotten();
    void inMemoryLeavesTheKeyringAlone();
    void missingKeyringIsToldInPortuguese();
};

void TestPasswordKeyring::keptReadAndForgotten()
{
    try {
        QCOMPARE(PasswordKeyring::read(first), std::nullopt);
        PasswordKeyring::write(first, QStringLiteral("s3nh@ çá"));
        PasswordKeyring::write(second, QStringLiteral("outra"));
        QCOMPARE(PasswordKeyring::read(first), QStringLiteral("s3nh@ çá"));
        // A new password for the same certificate replaces the old one; the other certificate's stays.
        PasswordKeyring::write(first, QStringLiteral("nova"));
        QCOMPARE(PasswordKeyring::read(first), QStringLiteral("nova"));
        QCOMPARE(PasswordKeyring::read(second), QStringLiteral("outra"));
        PasswordKeyring::forget(first);
        QCOMPARE(PasswordKeyring::read(first), std::nullopt);
        // Forgetting a name that has no entry any more must not throw.
        PasswordKeyring::forget(first);
        QCOMPARE(PasswordKeyring::read(second), QStringLiteral("outra"));
        PasswordKeyring::forget(second);
    } catch (const Failure& failure) {
        QFAIL(qPrintable(failure.message()));
    }
}

// Back on the real keyring the name reads as nullopt, which shows that the write stayed in memory.
void TestPasswordKeyring::inMemoryLeavesTheKeyringAlone()
{
    PasswordKeyring::setInMemoryForTests(true);
    PasswordKeyring::write(first, QStringLiteral("na memória"));
    QCOMPARE(PasswordKeyring::read(first), QStringLiteral("na memória"));
    PasswordKeyring::setInMemoryForTests(false);
    QCOMPARE(PasswordKeyring::read(first), std::nullopt);
}

void TestPasswordKeyring::missingKeyringIsToldInPortuguese()
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the child gets the dead address; this process keeps its own bus.
    environment.insert(
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(QUELBOR_KEYRING_PROBE));
    QVERIFY(probe.waitForFinished(30000));
    // A missing keyring is an answer to print, not a crash: the probe still ends with 0.
    QCOMPARE(probe.exitCode(), 0);
    const QString said = QString::fromUtf8(probe.readAllStandardOutput());
    QVERIFY2(said.startsWith(QStringLiteral("O chaveiro da estação não está disponível")), qPrintable(said));
}

QTEST_GUILESS_MAIN(TestPasswordKeyring)
#include "tst_passwordkeyring.moc"
