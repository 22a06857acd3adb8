// The bar code and QR code symbols, read back from a drawn image by a scanner program (zbarimg, from
// zbar-tools): what a reader of the printed DANFE will see.

#include "components/report/Code128Symbol.h"
#include "components/report/QrCodeSymbol.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// What zbarimg reads in the image, or the reason it read nothing.
QByteArray scanned(const QImage& image)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("symbol.png"));
    if (!image.save(path))
        return "(the image could not be saved)";
    QProcess scanner;
    scanner.start(QStringLiteral("zbarimg"), { QStringLiteral("--raw"), QStringLiteral("-q"), path });
    if (!scanner.waitForFinished(30000))
        return "(zbarimg did not finish)";
    QByteArray text = scanner.readAllStandardOutput();
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

QImage drawn(int width, int height, const std::function<void(QPainter&)>& draw)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    return image;
}
}

class TestSymbols : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(),
            "zbarimg (package zbar-tools) is missing: run scripts/bootstrap");
    }

    void accessKeyBarCode()
    {
        const QByteArray key = "35250211111111000191550010000012341000012346";
        QString failure;
        const std::optional<Code128Symbol> symbol = Code128Symbol::encode(key, &failure);
        QVERIFY2(symbol, qPrintable(failure));
        // Code set C, two digits a character: start, 22 characters, check character (11 modules each) and the
        // 13-module stop. Set B would take twice the characters.
        QCOMPARE(symbol->modules(), 11 + 22 * 11 + 11 + 13);
        // Two pixels a module, ten modules of quiet zone on each side.
        const int module = 2;
        const QImage image = drawn((symbol->modules() + 20) * module, 120, [&](QPainter& painter) {
            symbol->draw(painter, QRectF(10 * module, 10, symbol->modules() * module, 100));
        });
        QCOMPARE(scanned(image), key);
    }

    void nothingToEncode()
    {
        QString failure;
        QVERIFY(!Code128Symbol::encode(QByteArray(), &failure));
        QVERIFY(!failure.isEmpty());
    }

    void consultationQrCode_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("address with parameters")
            << QByteArray("https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/"
                          "ConsultaQRCode.aspx?p=35250211111111000191650010000012341000012346|2|1|1|"
                          "3A8F0C6D1B2E4F5061728394A5B6C7D8E9F00112");
        // The consultation text is plain ASCII; a long one takes a larger symbol.
        QTest::newRow("long address") << "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p="
                + QByteArray(200, '7') + "|2|1|1|" + QByteArray(40, 'F');
    }

    void consultationQrCode()
    {
        QFETCH(QByteArray, text);
        QString failure;
        const std::optional<QrCodeSymbol> symbol = QrCodeSymbol::encode(text, &failure);
        QVERIFY2(symbol, qPrintable(failure));
        QVERIFY(symbol->size() >= 21);
        // Four pixels a module, a four-module quiet zone all round.
        const int module = 4;
        const int side = (symbol->size() + 8) * module;
        const QImage image = drawn(side, side, [&](QPainter& painter) {
            symbol->draw(
                painter, QRectF(4 * module, 4 * module, symbol->size() * module, symbol->size() * module));
        });
        QCOMPARE(scanned(image), text);
    }

    void textTooLongForAQrCode()
    {
        QString failure;
        QVERIFY(!QrCodeSymbol::encode(QByteArray(8000, 'x'), &failure));
        QCOMPARE(failure, QStringLiteral("o texto é longo demais para um QR code"));
    }
};

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
