/*
 * Writes archives with ZipArchive and reads them back with ZipReader, so the two must agree on the
 * order, names and bytes of the members. A second, data-driven test stores raw bytes under a ZIP
 * name and expects a reader that is not open, counts no members and returns empty bytes. Each test
 * works in a temporary folder of its own.
 */
#include "closing/ZipArchive.h"
#include "nfe/ZipReader.h"

#include <QTemporaryDir>
#include <QtTest>

// The reader of the authorities' ZIP: members by name and bytes, never more of one than the caller allows,
// and nothing from what is no ZIP.
class TestZipReader : public QObject
{
    Q_OBJECT

private slots:
    void readsMembersWithinTheLimit()
    {
        const QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("cadeia.zip"));
        const QByteArray small = "certificado";
        const QByteArray large(4096, 'x'); // compresses to little: the limit is on the inflated size
        ZipArchive zip(path);
        zip.addBytes(QStringLiteral("raiz.crt"), small);
        zip.addBytes(QStringLiteral("ACs/intermediária.crt"), large);
        QVERIFY(zip.commit());

        const ZipReader reader(path);
        QVERIFY(reader.isOpen());
        QCOMPARE(reader.count(), 2);
        QCOMPARE(reader.name(0), QStringLiteral("raiz.crt"));
        QCOMPARE(reader.name(1), QStringLiteral("ACs/intermediária.crt"));
        QCOMPARE(reader.read(0, small.size()), small);
        QCOMPARE(reader.read(1, large.size()), large);
        // One byte under the real size, 4095 for 4096, gives nothing at all rather than a
        // truncated member.
        QVERIFY(reader.read(1, large.size() - 1).isEmpty());
        for (const int outside : { -1, 2 }) {
            QVERIFY(reader.name(outside).isEmpty());
            QVERIFY(reader.read(outside, 1 << 20).isEmpty());
        }
    }

    void refusesWhatIsNoZip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("texto") << QByteArray("-----BEGIN CERTIFICATE-----\n");
        QTest::newRow("vazio") << QByteArray();
        // The length is given because the bytes hold zeros: without it the array would stop after
        // five of the eight.
        QTest::newRow("cabeçalho de ZIP cortado") << QByteArray("PK\x03\x04\x14\x00\x00\x00", 8);
    }

    void refusesWhatIsNoZip()
    {
        QFETCH(QByteArray, bytes);
        const QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("ACcompactado.zip")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes what QFile still buffers, so the reader finds the bytes on disk.
        file.close();
        const ZipReader reader(file.fileName());
        QVERIFY(!reader.isOpen());
        QCOMPARE(reader.count(), 0);
        QVERIFY(reader.read(0, 1 << 20).isEmpty());
        QVERIFY(!ZipReader(folder.filePath(QStringLiteral("nenhum.zip"))).isOpen());
    }
};

QTEST_GUILESS_MAIN(TestZipReader)
#include "tst_zipreader.moc"
