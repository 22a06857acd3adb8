// The DANFE as its reader sees it: the pages saved as PDF, their text read back by pdftotext, the bar code
// and the QR code read off the rendered page by zbarimg (zbar-tools), for the notes of the fixtures.

#include "components/core/Failure.h"
#include "components/report/ReportEngine.h"
#include "components/report/ReportPreview.h"
#include "components/report/ReportSaveDialog.h"
#include "components/report/ReportWriters.h"
#include "components/widgets/FileDialog.h"
#include "danfe/DanfeBatch.h"
#include "danfe/DanfeView.h"
#include "storage/FaultyVolume.h"
#include "support/NfeFixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray fixture(const QString& name)
{
    QFile file(qEnvironmentVariable("QUELBOR_TEST_DATA") + QStringLiteral("/nfe/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s not found: run the test through ctest, which sets QUELBOR_TEST_DATA",
            qPrintable(name));
    return file.readAll();
}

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
        fixture(QStringLiteral("nfe-completa.xml")), count,
        [](int i) { return "COD-" + QByteArray::number(i).rightJustified(3, '0'); },
        [](int i) {
            return "Produto " + QByteArray::number(i)
                + (i % 4 == 0 ? " com uma descrição comprida que não cabe numa linha da coluna de descrição"
                              : "");
        });
}

}

class TestDanfe : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    bool m_canMount = false;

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
    }

    // The sheet of an NF-e: its parties, totals, every item, the key in groups and as a bar code a scanner
    // reads.
    void nfeSheet()
    {
        const QString pdf = pdfOf(fixture(QStringLiteral("nfe-completa.xml")), QStringLiteral("completa"));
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
        DanfeView::preview(fixture(QStringLiteral("nfe-completa.xml")), false, nullptr);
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
        QByteArray xml = fixture(QStringLiteral("nfe-completa.xml"));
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

    void stamps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("cancelled") << QStringLiteral("nfe-completa.xml") << true
                                   << QStringLiteral("CANCELADA");
        QTest::newRow("without protocol")
            << QStringLiteral("nfe-sem-protocolo.xml") << false << QStringLiteral("SEM VALOR FISCAL");
        QTest::newRow("cancelled receipt")
            << QStringLiteral("nfce.xml") << true << QStringLiteral("CANCELADA");
    }

    void stamps()
    {
        QFETCH(QString, name);
        QFETCH(bool, cancelled);
        QFETCH(QString, stamp);
        const QString pdf = pdfOf(fixture(name), QStringLiteral("stamp"), cancelled);
        QVERIFY(!pdf.isEmpty());
        // A reader takes the turned word a letter to a line.
        const QString text
            = run(QStringLiteral("pdftotext"), { QStringLiteral("-raw"), pdf, QStringLiteral("-") })
                  .remove(QLatin1Char('\n'))
                  .remove(QLatin1Char(' '));
        QVERIFY2(text.contains(QString(stamp).remove(QLatin1Char(' '))), qPrintable(text));
    }

    // The NFC-e's receipt: 80 mm wide, its QR code read back as the note's qrCode, the consultation address.
    void nfceReceipt()
    {
        const QByteArray xml = fixture(QStringLiteral("nfce.xml"));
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
        const QByteArray nfe = fixture(QStringLiteral("demo-nfe.xml"));
        const qsizetype id = nfe.indexOf("Id=\"NFe") + 7;
        QCOMPARE(scanned(pdfOf(nfe, QStringLiteral("demo-nfe"))),
            QStringList { QString::fromLatin1(nfe.mid(id, 44)) });
        const QByteArray nfce = fixture(QStringLiteral("demo-nfce.xml"));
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
        const QByteArray xml = fixture(QStringLiteral("nfe-completa.xml"));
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
            { QStringLiteral("A"), fixture(QStringLiteral("nfe-completa.xml")), false },
            { QStringLiteral("B"), fixture(QStringLiteral("nfe-completa.xml")), true },
            { QStringLiteral("C"), QByteArray(), false },
            { QStringLiteral("D"), QByteArrayLiteral("<nfeProc>"), false },
            { QStringLiteral("E"), fixture(QStringLiteral("nfce.xml")), false },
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
