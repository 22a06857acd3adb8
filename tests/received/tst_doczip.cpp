/*
 * Feeds base64 text to DocZip::decode and checks that it gives back either the whole XML or a
 * named problem with no XML. Rows build their input with ReceivedFixture, then cut or alter the
 * bytes where a refusal is wanted; the test methods share no state. Refusals are matched by a
 * piece of the Portuguese message, so rewording one in DocZip can fail a test here. Size is tested
 * with a small limit passed in, then with the default one.
 */
#include "received/DocZip.h"
#include "received/ReceivedFixture.h"

#include <QTest>

class DocZipTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs these by name: the _data slot fills the table, then its partner runs once per
    // row. Rename both together.
    void decodesOneGzipMember_data();
    void decodesOneGzipMember();
    void refusesWhatIsNotOneWholeMember_data();
    void refusesWhatIsNotOneWholeMember();
    void stopsAtTheLimit_data();
    void stopsAtTheLimit();
    void aBombStopsAtTheLimit();
};

void DocZipTest::decodesOneGzipMember_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("xml");
    const QByteArray note = ReceivedFixture::file(QStringLiteral("nfeproc.xml"));
    QTest::newRow("as sent") << ReceivedFixture::docZip(note) << note;
    QByteArray wrapped = ReceivedFixture::docZip(note);
    // The step is 78 because each pass adds two characters: breaks go in at 76, 154, 232, which
    // leaves lines of 76.
    for (qsizetype at = 76; at < wrapped.size(); at += 78)
        wrapped.insert(at, "\r\n");
    QTest::newRow("base64 in lines, blanks around") << QByteArray("\n  " + wrapped + " \t\n") << note;
    QTest::newRow("one byte") << ReceivedFixture::docZip("<") << QByteArray("<");
}

void DocZipTest::decodesOneGzipMember()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, xml);
    const DocZip::Decoded decoded = DocZip::decode(text);
    QCOMPARE(decoded.problem, QString());
    QVERIFY(decoded.ok());
    QCOMPARE(decoded.xml, xml);
}

void DocZipTest::refusesWhatIsNotOneWholeMember_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    const QByteArray note = ReceivedFixture::file(QStringLiteral("resnfe.xml"));
    const QByteArray gzip = ReceivedFixture::gzip(note);
    QTest::newRow("empty") << QByteArray() << QStringLiteral("vazio");
    QTest::newRow("blanks only") << QByteArray(" \n\t ") << QStringLiteral("vazio");
    QTest::newRow("not base64") << QByteArray("H4sI*AAAA!") << QStringLiteral("base64");
    // Three characters less leave a length of 4n + 1, yet the problem expected is a truncated
    // stream, not bad base64.
    QTest::newRow("base64 cut short") << gzip.toBase64().chopped(3) << QStringLiteral("truncado");
    QTest::newRow("plain xml, not gzip") << note.toBase64() << QStringLiteral("não é um gzip válido");
    // qCompress puts a four-byte length before the stream; mid(4) drops it so that the zlib header
    // comes first.
    QByteArray zlibStream = qCompress(note).mid(4); // Qt's own: a zlib header, not gzip
    QTest::newRow("zlib, not gzip") << zlibStream.toBase64() << QStringLiteral("não é um gzip válido");
    QTest::newRow("truncated") << gzip.left(gzip.size() / 2).toBase64() << QStringLiteral("truncado");
    // A gzip trailer is eight bytes, CRC then length, so this cuts only the length. All the data
    // is there, and it must still be refused.
    QTest::newRow("trailer cut") << gzip.chopped(4).toBase64() << QStringLiteral("truncado");
    QTest::newRow("header only") << gzip.left(10).toBase64() << QStringLiteral("truncado");
    QTest::newRow("trailing garbage") << (gzip + "lixo").toBase64() << QStringLiteral("bytes a mais");
    QTest::newRow("two members") << (gzip + gzip).toBase64() << QStringLiteral("bytes a mais");
    QByteArray flipped = gzip;
    // Counted from the end, the length takes bytes 1 to 4 and the CRC bytes 5 to 8, so byte 6 is
    // inside the CRC; data and length stay right.
    flipped[flipped.size() - 6] = char(flipped.at(flipped.size() - 6) ^ 0x55); // the CRC no longer holds
    QTest::newRow("checksum wrong") << flipped.toBase64() << QStringLiteral("não é um gzip válido");
    QTest::newRow("gzip of nothing") << ReceivedFixture::gzip(QByteArray()).toBase64()
                                     << QStringLiteral("vazio");
}

void DocZipTest::refusesWhatIsNotOneWholeMember()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    const DocZip::Decoded decoded = DocZip::decode(text);
    QVERIFY(!decoded.ok());
    QVERIFY2(decoded.problem.contains(problem), qPrintable(decoded.problem));
    QVERIFY(decoded.xml.isEmpty());
}

void DocZipTest::stopsAtTheLimit_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one under") << qsizetype(99'999) << true;
    QTest::newRow("at the limit") << qsizetype(100'000) << true;
    QTest::newRow("one over") << qsizetype(100'001) << false;
    QTest::newRow("far over") << qsizetype(10'000'000) << false;
}

void DocZipTest::stopsAtTheLimit()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, accepted);
    const DocZip::Decoded decoded = DocZip::decode(ReceivedFixture::docZip(QByteArray(size, 'x')), 100'000);
    QCOMPARE(decoded.ok(), accepted);
    QCOMPARE(decoded.xml.size(), accepted ? size : 0);
    if (!accepted)
        QVERIFY2(decoded.problem.contains(QStringLiteral("100000 bytes")), qPrintable(decoded.problem));
}

// A gzip of a few hundred kilobytes that unfolds into 256 MiB of zeros, sixteen times the limit: made in
// pieces, never held whole.
void DocZipTest::aBombStopsAtTheLimit()
{
    z_stream stream {};
    // Adding 16 to MAX_WBITS asks zlib for a gzip wrapper instead of its own header; without it
    // the refusal would be about the format, not the size.
    QCOMPARE(
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray bomb;
    QByteArray out(1 << 16, Qt::Uninitialized);
    // There are 257 passes: 0 to 255 feed 1 MiB each, and 256 feeds nothing and only finishes the
    // stream.
    for (int megabyte = 0; megabyte <= 256; ++megabyte) {
        const bool last = megabyte == 256;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = last ? 0 : uInt(zeros.size());
        // A full output buffer may mean that more is waiting, so deflate is called again until it
        // leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            bomb.append(out.constData(), out.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    QVERIFY(bomb.size() < 8 * 1024 * 1024);

    const DocZip::Decoded decoded = DocZip::decode(bomb.toBase64());
    QVERIFY(!decoded.ok());
    QVERIFY2(decoded.problem.contains(QStringLiteral("16777216 bytes")), qPrintable(decoded.problem));
    QVERIFY(decoded.xml.isEmpty());
}

QTEST_GUILESS_MAIN(DocZipTest)
#include "tst_doczip.moc"
