// The DANFE as its reader sees it: the pages saved as PDF, their text read back by pdftotext, the bar code
// and the QR code read off the rendered page by zbarimg (zbar-tools), for the notes of the fixtures.

#include "components/core/Failure.h"
#include "components/report/ReportEngine.h"
#include "components/report/ReportPreview.h"
#include "components/report/ReportSaveDialog.h"
#include "components/report/ReportWriters.h"
#include "components/widgets/FileDialog.h"
#include "danfe/DanfeAuthenticityStamp.h"
#include "danfe/DanfeBatch.h"
#include "danfe/DanfeBatchMessage.h"
#include "danfe/DanfeCanvas.h"
#include "danfe/DanfeView.h"
#include "nfe/AccessKey.h"
#include "nfe/StoredXmlLimit.h"
#include "presentation/FontFaces.h"
#include "storage/FaultyVolume.h"
#include "support/NfeFixture.h"
#include "support/SignedNoteFixture.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

#include <memory>

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning().noquote() << program << QString::fromUtf8(process.readAllStandardError());
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The full note with its items repeated until there are `count`, each with its own code and a description
// long enough to take two lines now and then.
QByteArray withItems(int count)
{
    return NfeFixture::withItems(
        NfeFixture::read(QStringLiteral("nfe-completa.xml")), count,
        [](int i) { return "COD-" + QByteArray::number(i).rightJustified(3, '0'); },
        [](int i) {
            return "Produto " + QByteArray::number(i)
                + (i % 4 == 0 ? " com uma descrição comprida que não cabe numa linha da coluna de descrição"
                              : "");
        });
}

// xml with every `from` replaced by `to`; a `from` it does not hold is a mistake of the test.
QByteArray replaced(const QByteArray& xml, const QByteArray& from, const QByteArray& to)
{
    if (!xml.contains(from))
        qFatal("the note has no \"%s\"", from.constData());
    return QByteArray(xml).replace(from, to);
}

QByteArray elementText(const QByteArray& xml, const QByteArray& name)
{
    const qsizetype start = xml.indexOf("<" + name + " ");
    const qsizetype end = xml.indexOf("</" + name + ">", start);
    if (start < 0 || end < 0)
        qFatal("the note has no <%s>", name.constData());
    return xml.mid(start, end + name.size() + 3 - start);
}

// The note with the text of the first <element> after `after` replaced.
QByteArray withText(
    QByteArray xml, const QByteArray& after, const QByteArray& element, const QByteArray& text)
{
    const qsizetype from = xml.indexOf(after);
    const qsizetype at = xml.indexOf("<" + element + ">", from) + element.size() + 2;
    if (from < 0 || at < element.size() + 2)
        qFatal("the note has no <%s> after %s", element.constData(), after.constData());
    return xml.replace(at, xml.indexOf("</" + element + ">", at) - at, text);
}

DanfeView::Built built(const QByteArray& xml)
{
    DanfeView::Built made = DanfeView::build(xml, false);
    if (!made.document)
        qFatal("no DANFE: %s", qPrintable(made.failure));
    return made;
}

// Every text of the page as laid out, one after the other without separators: a field's lines in a row.
QString textsOf(const ReportDocument& document, int page)
{
    QString all;
    for (const ReportPlacedBand& band : document.pages.at(size_t(page)).bands) {
        for (const ReportItem& item : band.items) {
            if (item.kind == ReportItem::Kind::Text)
                all += item.text;
        }
    }
    return all;
}

std::vector<ReportItem> itemsOf(const ReportDocument& document, ReportItem::Kind kind)
{
    std::vector<ReportItem> found;
    for (const ReportPage& page : document.pages) {
        for (const ReportPlacedBand& band : page.bands) {
            std::copy_if(band.items.begin(), band.items.end(), std::back_inserter(found),
                [kind](const ReportItem& item) { return item.kind == kind; });
        }
    }
    return found;
}

// A text as wide as it draws: every text line of a layout must fit its rect.
bool fitsItsRect(const ReportDocument& document, const ReportItem& item)
{
    return item.rotation != 0
        || QFontMetricsF(document.font(item)).horizontalAdvance(item.text) <= item.rect.width() + 0.5;
}

}

class TestDanfe : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    bool m_canMount = false;
    std::unique_ptr<SignedNoteFixture> m_signer;
    QByteArray m_signedNfe; // the full note, signed by its emitter, its protocol for that content
    QByteArray m_signedNfce;
    QMap<QString, QByteArray> m_signedBy; // the full note signed with the certificates named

    void signFixtures()
    {
        if (const QStringList missing = SignedNoteFixture::missingCommands(); !missing.isEmpty())
            QFAIL(qPrintable(QStringLiteral("the signed notes need %1: install openssl and xmlsec1")
                                 .arg(missing.join(QStringLiteral(", ")))));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("ac")));
        m_signer = std::make_unique<SignedNoteFixture>(m_dir.filePath(QStringLiteral("ac")));
        QVERIFY2(m_signer->isReady(), qPrintable(m_signer->error()));
        const QDateTime from(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime until(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);
        const auto issue
            = [&](const QString& name, const QString& cnpj, const QDateTime& start, const QDateTime& end) {
                  const SignedNoteFixture::Certificate certificate = m_signer->issue(name, cnpj, start, end);
                  if (certificate.isNull())
                      qFatal("%s", qPrintable(m_signer->error()));
                  return certificate;
              };
        const auto sign = [&](const QByteArray& xml, const SignedNoteFixture::Certificate& certificate) {
            const QByteArray signedXml = m_signer->sign(xml, certificate);
            if (signedXml.isEmpty())
                qFatal("%s", qPrintable(m_signer->error()));
            return signedXml;
        };
        const QByteArray nfe = NfeFixture::read(QStringLiteral("nfe-completa.xml"));
        m_signedNfe = sign(nfe,
            issue(
                QStringLiteral("COMERCIAL TRES MARIAS LTDA"), QStringLiteral("48291357000100"), from, until));
        m_signedNfce = sign(NfeFixture::read(QStringLiteral("nfce.xml")),
            issue(QStringLiteral("PADARIA PAO DOURADO LTDA"), QStringLiteral("59302716000196"), from, until));
        m_signedBy[QStringLiteral("another company")] = sign(
            nfe, issue(QStringLiteral("OUTRA EMPRESA SA"), QStringLiteral("11222333000181"), from, until));
        m_signedBy[QStringLiteral("expired")] = sign(nfe,
            issue(QStringLiteral("COMERCIAL TRES MARIAS LTDA"), QStringLiteral("48291357000100"),
                QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC),
                QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC)));
    }

    // The text a reader of the PDF finds, searching or copying.
    QString pdfText(const QString& pdf)
    {
        return run(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    }

    // The DANFE of the XML saved as PDF; its path.
    QString pdfOf(const QByteArray& xml, const QString& name, bool cancelled = false)
    {
        const DanfeView::Built built = DanfeView::build(xml, cancelled);
        if (!built.document) {
            qWarning().noquote() << built.failure;
            return QString();
        }
        const QString path = m_dir.filePath(name + QStringLiteral(".pdf"));
        ReportWriters::save(
            *built.document, ReportWriters::Format::Pdf, path, 0, built.document->pageCount() - 1);
        return path;
    }

    // The codes zbarimg reads off the first page printed at 200 dots to the inch.
    QStringList scanned(const QString& pdf)
    {
        const QString image = m_dir.filePath(QFileInfo(pdf).baseName());
        run(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                QStringLiteral("-singlefile"), pdf, image });
        return run(QStringLiteral("zbarimg"),
            { QStringLiteral("--raw"), QStringLiteral("-q"), image + QStringLiteral(".png") })
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Before any thread exists: the full disk below is a file system mounted in the test's own namespace.
        m_canMount = FaultyVolume::canMount();
        signFixtures();
    }

    // The sheet of an NF-e: its parties, totals, every item, the key in groups and as a bar code a scanner
    // reads.
    void nfeSheet()
    {
        const QString pdf
            = pdfOf(NfeFixture::read(QStringLiteral("nfe-completa.xml")), QStringLiteral("completa"));
        QVERIFY(!pdf.isEmpty());
        const QString text
            = run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
        const QString key = QStringLiteral("35260348291357000100550010000043211730192843");
        for (const QString& expected : { QStringLiteral("Comercial Três Marias Ltda"),
                 QStringLiteral("Supermercado Estrela D'Oeste Ltda"),
                 QStringLiteral("3526 0348 2913 5700 0100 5500 1000 0043 2117 3019 2843"),
                 QStringLiteral("Nº 000.004.321"), QStringLiteral("4.062,94"),
                 QStringLiteral("Café torrado & moído"), QStringLiteral("Refrigerante guaraná"),
                 QStringLiteral("Açúcar cristal a granel"), QStringLiteral("135260001234567"),
                 QStringLiteral("Transportes Nóbrega & Filhos Ltda"), QStringLiteral("VALOR TOTAL DA CBS"),
                 QStringLiteral("34,68"), QStringLiteral("FOLHA 1/1") })
            QVERIFY2(
                text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));
        QVERIFY(!text.contains(QStringLiteral("SEM VALOR FISCAL")));
        QCOMPARE(scanned(pdf), QStringList { key });
    }

    // A hundred and twenty items take three sheets; each item is on one of them, each sheet repeats the
    // header block and the table's captions and says which sheet it is.
    // From the preview, as the user saves it: the save window offers PDF first, and the file's bar code
    // scans.
    void savedFromThePreview()
    {
        const QString path = m_dir.filePath(QStringLiteral("da-visualizacao.pdf"));
        ReportWriters::Format offered = ReportWriters::Format::Html;
        ReportEngine::setPreviewHandler([&](ReportPreview& preview) {
            FileDialog::queueAnswer(path);
            QTimer::singleShot(0, &preview, [&offered] {
                auto* dialog = qobject_cast<ReportSaveDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                offered = dialog->format();
                dialog->accept();
            });
            preview.save();
        });
        const auto restore = qScopeGuard([] { ReportEngine::setPreviewHandler({}); });
        DanfeView::preview(NfeFixture::read(QStringLiteral("nfe-completa.xml")), false, nullptr);
        QCOMPARE(offered, ReportWriters::Format::Pdf);
        QCOMPARE(
            scanned(path), QStringList { QStringLiteral("35260348291357000100550010000043211730192843") });
    }

    void itemsContinueOnFurtherSheets()
    {
        const QString pdf = pdfOf(withItems(120), QStringLiteral("many"));
        QVERIFY(!pdf.isEmpty());
        const QStringList pages
            = run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") })
                  .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        for (int page = 0; page < 3; ++page) {
            QVERIFY2(
                pages[page].contains(QStringLiteral("FOLHA %1/3").arg(page + 1)), qPrintable(pages[page]));
            QVERIFY(pages[page].contains(QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO")));
            QVERIFY(pages[page].contains(
                QStringLiteral("3526 0348 2913 5700 0100 5500 1000 0043 2117 3019 2843")));
        }
        for (int item = 1; item <= 120; ++item) {
            const QString code = QStringLiteral("COD-%1").arg(item, 3, 10, QLatin1Char('0'));
            const int on = int(std::count_if(
                pages.begin(), pages.end(), [&](const QString& p) { return p.contains(code); }));
            QVERIFY2(on == 1, qPrintable(code));
        }
        // The receipt stub and the tax blocks are the first sheet's only.
        QVERIFY(pages[0].contains(QStringLiteral("RECEBEMOS DE")));
        QVERIFY(!pages[1].contains(QStringLiteral("RECEBEMOS DE"))
            && !pages[1].contains(QStringLiteral("CÁLCULO DO IMPOSTO")));
    }

    // Additional data longer than their box go on after the items, whole.
    void longAdditionalDataContinue()
    {
        QByteArray xml = NfeFixture::read(QStringLiteral("nfe-completa.xml"));
        QStringList words;
        for (int i = 0; i < 400; ++i)
            words << QStringLiteral("palavra%1").arg(i);
        const qsizetype at = xml.indexOf("<infCpl>") + 8;
        xml.replace(at, xml.indexOf("</infCpl>") - at, words.join(QLatin1Char(' ')).toUtf8());
        const QString pdf = pdfOf(xml, QStringLiteral("long"));
        const QString text = run(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
        QVERIFY(text.contains(QStringLiteral("DADOS ADICIONAIS (CONTINUAÇÃO)")));
        for (const QString& word : words)
            QVERIFY2(
                text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word))), qPrintable(word));
    }

    // The stamps: whole inside the page (the 80 mm receipt too), translucent so the values under them
    // read, and text a reader of the file finds and copies as the words they are.
    void stamps_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("stamp");
        const QByteArray nfce = NfeFixture::read(QStringLiteral("nfce.xml"));
        QTest::newRow("cancelled") << NfeFixture::read(QStringLiteral("nfe-completa.xml")) << true
                                   << QStringLiteral("CANCELADA");
        QTest::newRow("without protocol") << NfeFixture::read(QStringLiteral("nfe-sem-protocolo.xml"))
                                          << false << QStringLiteral("SEM VALOR FISCAL");
        QTest::newRow("cancelled receipt") << nfce << true << QStringLiteral("CANCELADA");
        QTest::newRow("receipt without protocol") << nfce.left(nfce.indexOf("<protNFe")) + "</nfeProc>"
                                                  << false << QStringLiteral("SEM VALOR FISCAL");
    }

    void stamps()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, cancelled);
        QFETCH(QString, stamp);
        const DanfeView::Built danfe = DanfeView::build(xml, cancelled);
        QVERIFY2(danfe.document, qPrintable(danfe.failure));
        const QRect page(QPoint(0, 0), danfe.document->page.size);
        int found = 0;
        for (const ReportItem& item : itemsOf(*danfe.document, ReportItem::Kind::Text)) {
            if (item.text != stamp)
                continue;
            ++found;
            const qreal wide = QFontMetricsF(danfe.document->font(item)).horizontalAdvance(item.text);
            QVERIFY2(page.contains(item.rect) && wide <= item.rect.width(),
                qPrintable(QStringLiteral("%1 wide in %2").arg(wide).arg(item.rect.width())));
        }
        QCOMPARE(found, danfe.document->pageCount());

        const QString pdf = pdfOf(xml, QStringLiteral("stamp"), cancelled);
        QVERIFY(!pdf.isEmpty());
        QVERIFY2(pdfText(pdf).contains(stamp), qPrintable(pdfText(pdf)));
        // Rendered, the stamp is a light red over the page: nowhere the full red of an opaque one.
        const QString image = m_dir.filePath(QStringLiteral("stamp"));
        run(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                QStringLiteral("-singlefile"), pdf, image });
        const QImage rendered(image + QStringLiteral(".png"));
        QVERIFY(!rendered.isNull());
        int light = 0;
        for (int y = 0; y < rendered.height(); ++y) {
            for (int x = 0; x < rendered.width(); ++x) {
                const QColor c = rendered.pixelColor(x, y);
                QVERIFY2(!(c.red() > 150 && c.green() < 80 && c.blue() < 80),
                    qPrintable(QStringLiteral("opaque red at %1,%2").arg(x).arg(y)));
                light += c.red() > 200 && c.red() - c.green() > 40 ? 1 : 0;
            }
        }
        QVERIFY(light > 50);
    }

    // The access key's bar code is read off pages rendered at 200 dots to the inch, for every key: keys of
    // each pair of digits repeated (every symbol of code set C, alone and next to itself) and many random
    // ones, all in one PDF of a page each.
    void barCodeReadAt200Dpi()
    {
        QList<QByteArray> keys;
        const auto withCheckDigit = [](const QString& first43) {
            return (first43 + QString::number(AccessKey::checkDigitOf(first43))).toLatin1();
        };
        for (int pair = 0; pair < 100; ++pair)
            keys << withCheckDigit(
                QStringLiteral("%1").arg(pair, 2, 10, QLatin1Char('0')).repeated(22).left(43));
        QRandomGenerator random(20180531);
        while (keys.size() < 400) {
            QString first43;
            for (int i = 0; i < 43; ++i)
                first43 += QChar(u'0' + random.bounded(10));
            keys << withCheckDigit(first43);
        }
        const QByteArray base = NfeFixture::read(QStringLiteral("nfe-completa.xml"));
        const QByteArray baseKey = "35260348291357000100550010000043211730192843";
        const QString pdf = m_dir.filePath(QStringLiteral("chaves.pdf"));
        const DanfeBatch::Result result = DanfeBatch::write(
            pdf, int(keys.size()),
            [&](int i) {
                return DanfeBatch::Note { QString::fromLatin1(keys[i]), replaced(base, baseKey, keys[i]),
                    false };
            },
            [](int) { return true; });
        QCOMPARE(result.written, int(keys.size()));
        // Only the key's box of each page, as a scanner's camera would frame it.
        const QString images = m_dir.filePath(QStringLiteral("chave"));
        run(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-gray"), QStringLiteral("-x"),
                QStringLiteral("900"), QStringLiteral("-y"), QStringLiteral("180"), QStringLiteral("-W"),
                QStringLiteral("740"), QStringLiteral("-H"), QStringLiteral("140"), pdf, images });
        QStringList files;
        for (const QString& name :
            QDir(m_dir.path()).entryList({ QStringLiteral("chave-*.pgm") }, QDir::Files, QDir::Name))
            files << m_dir.filePath(name);
        QCOMPARE(files.size(), keys.size());
        // zbarimg says 4 when some image had no code: the list below names which.
        QProcess zbar;
        zbar.start(
            QStringLiteral("zbarimg"), QStringList { QStringLiteral("--raw"), QStringLiteral("-q") } + files);
        QVERIFY(zbar.waitForFinished(120000));
        QVERIFY2(zbar.exitCode() == 0 || zbar.exitCode() == 4,
            qPrintable(QString::fromUtf8(zbar.readAllStandardError())));
        const QStringList read
            = QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList missed;
        for (const QByteArray& key : keys) {
            if (!read.contains(QString::fromLatin1(key)))
                missed << QString::fromLatin1(key);
        }
        QVERIFY2(missed.isEmpty(),
            qPrintable(QStringLiteral("%1 of %2 keys not read: %3")
                           .arg(missed.size())
                           .arg(keys.size())
                           .arg(missed.join(QStringLiteral(", ")))));
        QCOMPARE(read.size(), keys.size());
    }

    // The NFC-e's receipt: 80 mm wide, its QR code read back as the note's qrCode, the consultation address.
    void nfceReceipt()
    {
        const QByteArray xml = NfeFixture::read(QStringLiteral("nfce.xml"));
        const QString pdf = pdfOf(xml, QStringLiteral("nfce"));
        QVERIFY(!pdf.isEmpty());
        const QString info = run(QStringLiteral("pdfinfo"), { pdf });
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+22[67](\\.\\d+)? x"))),
            qPrintable(info));
        const QString text = run(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
        QVERIFY(text.contains(QStringLiteral("Padaria e Confeitaria Pão Dourado Ltda")));
        QVERIFY(text.contains(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")));
        QVERIFY(text.contains(QStringLiteral("https://portalsped.fazenda.mg.gov.br/portalnfce")));
        const qsizetype from = xml.indexOf("<![CDATA[", xml.indexOf("<qrCode>")) + 9;
        const QString qrCode = QString::fromUtf8(xml.mid(from, xml.indexOf("]]>", from) - from));
        QCOMPARE(scanned(pdf), QStringList { qrCode });
    }

    // The demo's notes, as its generator writes them: the NF-e's bar code and the NFC-e's QR code scan.
    void demoNotes()
    {
        const QByteArray nfe = NfeFixture::read(QStringLiteral("demo-nfe.xml"));
        const qsizetype id = nfe.indexOf("Id=\"NFe") + 7;
        QCOMPARE(scanned(pdfOf(nfe, QStringLiteral("demo-nfe"))),
            QStringList { QString::fromLatin1(nfe.mid(id, 44)) });
        const QByteArray nfce = NfeFixture::read(QStringLiteral("demo-nfce.xml"));
        const qsizetype from = nfce.indexOf("<qrCode>") + 8;
        QString qrCode = QString::fromUtf8(nfce.mid(from, nfce.indexOf("</qrCode>") - from));
        qrCode.remove(QStringLiteral("<![CDATA[")).remove(QStringLiteral("]]>"));
        QCOMPARE(scanned(pdfOf(nfce, QStringLiteral("demo-nfce"))),
            QStringList { qrCode.replace(QStringLiteral("&amp;"), QStringLiteral("&")) });
    }

    // A disk that fills while the batch writes, early or with only the file's last bytes left to go: the
    // failure with the system's reason, no file under the name and nothing left beside it; with room again,
    // the same batch goes through.
    void batchOntoAFullDisk()
    {
        if (!m_canMount)
            QFAIL("this test needs to mount a small tmpfs (run it as root, as scripts/test does)");
        FaultyVolume volume(FaultyVolume::Kind::Tmpfs);
        QVERIFY2(volume.isValid(), qPrintable(volume.errorString()));
        const QString path = volume.target() + QStringLiteral("/lote.pdf");
        const QByteArray xml = NfeFixture::read(QStringLiteral("nfe-completa.xml"));
        const auto batch = [&] {
            return DanfeBatch::write(
                path, 40,
                [&](int i) {
                    return DanfeBatch::Note { QString::number(i), xml, false };
                },
                [](int) { return true; });
        };
        QCOMPARE(batch().written, 40);
        const qint64 whole = QFileInfo(path).size();
        QVERIFY(QFile::remove(path));
        const qint64 page = 4096;
        for (const qint64 room : { qint64(64 * 1024), (whole - 1) / page * page }) {
            QVERIFY2(volume.fill(room), qPrintable(volume.errorString()));
            QString failure;
            try {
                batch();
            } catch (const Failure& error) {
                failure = QString::fromUtf8(error.what());
            }
            QVERIFY2(!failure.isEmpty(),
                qPrintable(QStringLiteral("%1 bytes of room: the batch said it saved a file of %2")
                               .arg(room)
                               .arg(whole)));
            QCOMPARE(QDir(volume.target()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                QStringList());
            QVERIFY2(volume.lift(), qPrintable(volume.errorString()));
        }
        QCOMPARE(batch().written, 40);
        QCOMPARE(QFileInfo(path).size(), whole);
    }

    // Many notes in one PDF, each on pages of its own size; what cannot go in is listed with its reason.
    void batchOfNotes()
    {
        const QList<DanfeBatch::Note> notes {
            { QStringLiteral("A"), NfeFixture::read(QStringLiteral("nfe-completa.xml")), false },
            { QStringLiteral("B"), NfeFixture::read(QStringLiteral("nfe-completa.xml")), true },
            { QStringLiteral("C"), QByteArray(), false },
            { QStringLiteral("D"), QByteArrayLiteral("<nfeProc>"), false },
            { QStringLiteral("E"), NfeFixture::read(QStringLiteral("nfce.xml")), false },
        };
        const QString path = m_dir.filePath(QStringLiteral("lote.pdf"));
        QList<int> asked;
        const DanfeBatch::Result result = DanfeBatch::write(
            path, int(notes.size()), [&](int i) { return notes[i]; },
            [&](int done) {
                asked << done;
                return true;
            });
        QCOMPARE(asked, (QList<int> { 0, 1, 2, 3, 4, 5 }));
        QCOMPARE(result.written, 2);
        QVERIFY(!result.cancelled);
        QStringList skipped;
        for (const DanfeBatch::Skipped& s : result.skipped)
            skipped << s.key + QStringLiteral(": ") + s.reason;
        QCOMPARE(skipped,
            (QStringList { QStringLiteral("B: nota cancelada"), QStringLiteral("C: sem XML armazenado"),
                QStringLiteral(
                    "D: O XML não é de uma NF-e nem de uma NFC-e (elemento raiz \"nfeProc\" fora do "
                    "espaço de nomes http://www.portalfiscal.inf.br/nfe)") }));
        const QString info = run(QStringLiteral("pdfinfo"),
            { QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("2"), path });
        for (const char* expected : { "Pages:\\s+2\\n", "Page\\s+1 size:\\s+595(\\.\\d+)? x 842",
                 "Page\\s+2 size:\\s+22[67](\\.\\d+)? x" })
            QVERIFY2(info.contains(QRegularExpression(QString::fromLatin1(expected))), qPrintable(info));

        // Cancelled halfway, or with nothing to put in, the run leaves no file.
        const QString stopped = m_dir.filePath(QStringLiteral("parado.pdf"));
        QVERIFY(DanfeBatch::write(
            stopped, int(notes.size()), [&](int i) { return notes[i]; },
            [](int done) {
                return done < 2;
            }).cancelled);
        QVERIFY(!QFile::exists(stopped));
        const QString none = m_dir.filePath(QStringLiteral("vazio.pdf"));
        QCOMPARE(DanfeBatch::write(
                     none, 1, [&](int) { return notes[2]; }, [](int) { return true; })
                     .written,
            0);
        QVERIFY(!QFile::exists(none));
    }

    // A field holding one long word: the DANFE prints it up to the field's size in the layout, with the mark
    // that says it was cut, its pieces broken anywhere to fit the cell.
    void longWordsAreCut_data()
    {
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("printed"); // the field's size in the layout
        QTest::addColumn<int>("places"); // how many places of the sheets show it
        QTest::newRow("item's description")
            << QByteArray("<det ") << QByteArray("xProd") << 1000000 << 120 << 1;
        QTest::newRow("nature of the operation")
            << QByteArray("<ide>") << QByteArray("natOp") << 262144 << 60 << 1;
        QTest::newRow("issuer's name") << QByteArray("<emit>") << QByteArray("xNome") << 262144 << 60 << 2;
        QTest::newRow("recipient's name") << QByteArray("<dest>") << QByteArray("xNome") << 262144 << 60 << 2;
        QTest::newRow("carrier's name")
            << QByteArray("<transporta>") << QByteArray("xNome") << 262144 << 60 << 1;
        QTest::newRow("item's notes") << QByteArray("<det ") << QByteArray("infAdProd") << 262144 << 500 << 1;
        QTest::newRow("additional data")
            << QByteArray("<infAdic>") << QByteArray("infCpl") << 262144 << 5000 << 1;
    }

    void longWordsAreCut()
    {
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, element);
        QFETCH(int, length);
        QFETCH(int, printed);
        QFETCH(int, places);
        const QByteArray xml = withText(
            NfeFixture::read(QStringLiteral("nfe-completa.xml")), after, element, QByteArray(length, 'W'));
        const DanfeView::Built danfe = built(xml);
        // The letter the word is made of, on all the sheets: the field's size less the mark's, in each place.
        const auto allTexts = [](const ReportDocument& document) {
            QString texts;
            for (int page = 0; page < document.pageCount(); ++page)
                texts += textsOf(document, page);
            return texts;
        };
        const QString texts = allTexts(*danfe.document);
        const qsizetype before
            = allTexts(*built(NfeFixture::read(QStringLiteral("nfe-completa.xml"))).document).count(u'W');
        QCOMPARE(texts.count(u'W') - before, places * (printed - 1));
        QVERIFY2(texts.contains(QStringLiteral("W…")), qPrintable(texts.left(2000)));
        for (const ReportItem& item : itemsOf(*danfe.document, ReportItem::Kind::Text))
            QVERIFY2(fitsItsRect(*danfe.document, item), qPrintable(item.text));
    }

    // A word wider than its cell is broken anywhere, a paragraph at its blanks; nothing is lost.
    void linesBreakLongWords()
    {
        const QFont font = FontFaces::font(FontFaces::Arial, 8, false);
        const QString words = QStringLiteral("duas palavras ") + QString(300, u'x') + QStringLiteral(" fim");
        const QStringList lines = DanfeCanvas::lines(words, font, 100);
        QVERIFY(lines.size() > 3);
        QCOMPARE(lines.first(), QStringLiteral("duas palavras"));
        QCOMPARE(lines.join(QString()).remove(u' '), QString(words).remove(u' '));
        for (const QString& line : lines)
            QVERIFY2(QFontMetricsF(font).horizontalAdvance(line) <= 100, qPrintable(line));
        // In time that grows with the word's length: a megabyte in a narrow cell.
        const QString huge(1 << 20, u'y');
        QCOMPARE(DanfeCanvas::lines(huge, font, 100).join(QString()), huge);
    }

    // A note of 16 MiB, the most any reader takes: 990 items of long words still make their sheets, each
    // item's description cut to its size.
    void largestNoteDraws()
    {
        const QByteArray base = NfeFixture::read(QStringLiteral("nfe-completa.xml"));
        const auto make = [&](int wordLength) {
            return NfeFixture::withItems(base, 990, {},
                [wordLength](int i) { return QByteArray::number(i) + QByteArray(wordLength, 'z'); });
        };
        const qsizetype shell = make(0).size();
        const int wordLength = int((StoredXmlLimit::largestBytes - shell) / 990) - 4;
        const QByteArray xml = make(wordLength);
        QVERIFY2(
            xml.size() > StoredXmlLimit::largestBytes - 65536 && xml.size() <= StoredXmlLimit::largestBytes,
            qPrintable(QString::number(xml.size())));
        QElapsedTimer timer;
        timer.start();
        const DanfeView::Built danfe = built(xml);
        const QByteArray pdf = ReportWriters::pdf(*danfe.document, 0, danfe.document->pageCount() - 1);
        const qint64 elapsed = timer.elapsed();
        QVERIFY(pdf.startsWith("%PDF"));
        const int sheets = danfe.document->pageCount();
        QVERIFY(sheets > 10);
        QVERIFY(textsOf(*danfe.document, sheets - 1)
                    .contains(QStringLiteral("990") + QString(116, u'z') + QStringLiteral("…")));
        // Generous: the layout and the file take a fraction of a second a sheet.
        QVERIFY2(elapsed < 5000 * sheets,
            qPrintable(QStringLiteral("%1 ms for %2 sheets").arg(elapsed).arg(sheets)));
        qInfo().noquote() << QStringLiteral("16 MiB note: %1 sheets in %2 ms").arg(sheets).arg(elapsed);
    }

    // The boxes of the sheets meet on one line, and a right-aligned value keeps off its box's right line.
    void boxesShareLinesAndValuesKeepOffThem()
    {
        const DanfeView::Built danfe = built(NfeFixture::read(QStringLiteral("nfe-completa.xml")));
        // A border as drawn: the painter draws the outline of the rect one dot short of its right and bottom
        // edges, from x to x + width.
        struct Edge
        {
            int at, from, to;
        };
        std::vector<Edge> vertical;
        std::vector<Edge> horizontal;
        const std::vector<ReportItem> boxes = itemsOf(*danfe.document, ReportItem::Kind::Rectangle);
        for (const ReportItem& box : boxes) {
            const QRect r = box.rect.adjusted(0, 0, -1, -1);
            const int right = r.x() + r.width();
            const int bottom = r.y() + r.height();
            vertical.push_back({ r.x(), r.y(), bottom });
            vertical.push_back({ right, r.y(), bottom });
            horizontal.push_back({ r.y(), r.x(), right });
            horizontal.push_back({ bottom, r.x(), right });
        }
        for (const std::vector<Edge>* edges : { &vertical, &horizontal }) {
            for (const Edge& a : *edges) {
                for (const Edge& b : *edges) {
                    const bool side = std::abs(a.at - b.at) == 1;
                    const bool along = std::min(a.to, b.to) - std::max(a.from, b.from) > 2;
                    QVERIFY2(!(side && along),
                        qPrintable(QStringLiteral("two lines side by side at %1 and %2 (%3 to %4)")
                                       .arg(a.at)
                                       .arg(b.at)
                                       .arg(a.from)
                                       .arg(a.to)));
                }
            }
        }
        int rightAligned = 0;
        for (const ReportItem& text : itemsOf(*danfe.document, ReportItem::Kind::Text)) {
            if (!(text.alignment & Qt::AlignRight) || text.rotation != 0)
                continue;
            ++rightAligned;
            const QPoint centre = text.rect.center();
            int nearest = INT_MAX;
            for (const ReportItem& box : boxes) {
                const QRect r = box.rect.adjusted(0, 0, -1, -1);
                if (r.contains(centre))
                    nearest = std::min(nearest, r.x() + r.width() - (text.rect.x() + text.rect.width()));
            }
            QVERIFY2(nearest >= 3,
                qPrintable(QStringLiteral("%1 ends %2 dots from its line").arg(text.text).arg(nearest)));
        }
        QVERIFY(rightAligned > 20);
    }

    // A note whose XML is not the one authorised carries the stamp saying so, in the preview's pages and in
    // the batch's PDF (the month closing's too, which is made by the batch): an edit after signing, a
    // protocol of other content, a certificate not the emitter's or expired at issue. A note signed and
    // authorised has none, though no trusted roots are set up; one without a protocol has its own stamp.
    void notTheAuthorisedXmlIsStamped_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("stamped");
        QTest::newRow("signed and authorised") << m_signedNfe << false;
        QTest::newRow("receipt signed and authorised") << m_signedNfce << false;
        QTest::newRow("value edited after signing")
            << replaced(m_signedNfe, "<vNF>4062.94</vNF>", "<vNF>5025.00</vNF>") << true;
        QTest::newRow("receipt's item edited after signing")
            << replaced(m_signedNfce, "<xProd>Pão francês</xProd>", "<xProd>Pão de queijo</xProd>") << true;
        QTest::newRow("protocol of other content")
            << SignedNoteFixture::withDigVal(m_signedNfe, "Zm9vYmFyYmF6cXV4") << true;
        QTest::newRow("not signed") << SignedNoteFixture::withoutSignature(m_signedNfe) << true;
        QTest::newRow("another company's certificate")
            << m_signedBy[QStringLiteral("another company")] << true;
        QTest::newRow("certificate expired at issue") << m_signedBy[QStringLiteral("expired")] << true;
        QTest::newRow("without protocol")
            << NfeFixture::read(QStringLiteral("nfe-sem-protocolo.xml")) << false;
    }

    void notTheAuthorisedXmlIsStamped()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, stamped);
        const QString stamp = DanfeAuthenticityStamp::text;
        const QString single = pdfOf(xml, QStringLiteral("carimbo"));
        QVERIFY(!single.isEmpty());
        QCOMPARE(pdfText(single).contains(stamp), stamped);
        const QString batch = m_dir.filePath(QStringLiteral("carimbo-lote.pdf"));
        const DanfeBatch::Result result = DanfeBatch::write(
            batch, 1,
            [&](int) {
                return DanfeBatch::Note { QStringLiteral("A"), xml, false };
            },
            [](int) { return true; });
        QCOMPARE(result.written, 1);
        QCOMPARE(pdfText(batch).contains(stamp), stamped);
    }

    // Signature wrapping: an edited, unsigned infNFe where the reader reads, the signed one hidden in the
    // signature. The DANFE would print the edited values; it is refused instead, and the batch says why.
    void wrappedNoteIsRefused()
    {
        const QByteArray infNfe = elementText(m_signedNfe, "infNFe");
        const QByteArray wrapped = replaced(
            replaced(m_signedNfe, infNfe, replaced(infNfe, "<vNF>4062.94</vNF>", "<vNF>5025.00</vNF>")),
            "</Signature>",
            "<Object>" + replaced(infNfe, "<infNFe ", "<infNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" ")
                + "</Object></Signature>");
        const QString failure = QStringLiteral("O XML tem mais de um grupo infNFe; uma NF-e tem um só, e não "
                                               "se sabe qual deles foi o autorizado");
        const DanfeView::Built danfe = DanfeView::build(wrapped, false);
        QVERIFY(!danfe.document);
        QCOMPARE(danfe.failure, failure);
        const DanfeBatch::Result result = DanfeBatch::write(
            m_dir.filePath(QStringLiteral("envelopada.pdf")), 1,
            [&](int) {
                return DanfeBatch::Note { QStringLiteral("A"), wrapped, false };
            },
            [](int) { return true; });
        QCOMPARE(result.written, 0);
        QCOMPARE(result.skipped.size(), 1);
        QCOMPARE(result.skipped.first().reason, failure);
    }

    // The batch's closing message: where the PDF went, and each note left out on a line of its own, key then
    // reason, in the box's details, opened; reached by Tab, selected and copied by keys as the list it is.
    void batchMessageListsEachNoteLeftOut()
    {
        DanfeBatch::Result result;
        result.written = 2;
        const QString long44 = QStringLiteral("35260348291357000100550010000043211730192843");
        result.skipped = { { QStringLiteral("35260348291357000100550010000043221730192840"),
                               QStringLiteral("nota cancelada") },
            { long44,
                QStringLiteral("O XML tem mais de um grupo infNFe; uma NF-e tem um só, e não se sabe qual "
                               "deles foi o autorizado") },
            { QStringLiteral("35260348291357000100550010000043231730192846"),
                QStringLiteral("A data \"10/03\nde 2026\" em <dhEmi> (linha 5) não é válida") } };
        const QStringList lines { QStringLiteral(
                                      "35260348291357000100550010000043221730192840 — nota cancelada"),
            long44
                + QStringLiteral(" — O XML tem mais de um grupo infNFe; uma NF-e tem um só, e não se sabe "
                                 "qual deles foi o autorizado"),
            QStringLiteral(
                "35260348291357000100550010000043231730192846 — A data \"10/03 de 2026\" em <dhEmi> "
                "(linha 5) não é válida") };
        const QString path = QStringLiteral("/tmp/DANFE.pdf");
        const DanfeBatchMessage::Message message = DanfeBatchMessage::of(result, path);
        QCOMPARE(message.kind, MessageBox::Kind::Information);
        QCOMPARE(message.text,
            QStringLiteral(
                "DANFE de 2 nota(s) salvo em /tmp/DANFE.pdf\r\rNotas deixadas de fora: 3, cada uma com o "
                "motivo nos detalhes abaixo."));
        QCOMPARE(message.detail.split(u'\r'), lines);
        QCOMPARE(DanfeBatchMessage::of(DanfeBatch::Result(), path).kind, MessageBox::Kind::Warning);

        // The real box, as the user meets it.
        QStringList shownLines;
        bool wrapped = true;
        QString copied;
        bool closed = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // A failed check below leaves the lambda: the box must not stay open over the test.
            const auto closeAnyway = qScopeGuard([box] {
                if (box->isVisible())
                    box->reject();
            });
            auto* field = box->findChild<QTextEdit*>();
            QVERIFY(field);
            QVERIFY(QTest::qWaitForWindowActive(box));
            QVERIFY(field->isVisible());
            QCOMPARE(field->accessibleName(), QStringLiteral("Notas deixadas de fora"));
            for (int tab = 0; tab < 6 && QApplication::focusWidget() != field; ++tab)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), field);
            wrapped = false;
            for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next()) {
                shownLines << block.text();
                wrapped = wrapped || block.layout()->lineCount() != 1;
            }
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            QVERIFY(ok);
            QTest::mouseClick(ok, Qt::LeftButton);
            closed = true;
        });
        DanfeBatchMessage::show(result, path, nullptr);
        QVERIFY(closed);
        QCOMPARE(shownLines, lines);
        QVERIFY(!wrapped);
        QCOMPARE(copied.split(u'\n'), lines);
    }

    // What cannot be read is refused with the reader's reason, never a page that looks valid.
    void brokenXmlIsRefused()
    {
        const DanfeView::Built built
            = DanfeView::build(QByteArrayLiteral("<html><body>não é nota</body></html>"), false);
        QVERIFY(!built.document);
        QCOMPARE(built.failure,
            QStringLiteral("O XML não é de uma NF-e nem de uma NFC-e (elemento raiz \"html\")"));
    }
};

QTEST_MAIN(TestDanfe)
#include "tst_danfe.moc"
