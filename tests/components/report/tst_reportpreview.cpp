// The preview: page browsing, zoom, printing through the print dialog and saving through its own dialog.
#include "components/core/ComponentTexts.h"
#include "components/report/ReportFixture.h"
#include "components/report/ReportLayout.h"
#include "components/report/ReportPreview.h"
#include "components/report/ReportSaveDialog.h"
#include "components/widgets/FileDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Given - as its output, pdftotext writes to standard output, and it ends each page with a form
// feed, which the tests count as pages. If the program cannot be started the text is empty, and
// those counts fail.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}

// Qt Test runs init() and cleanup() around each test, and around each data row of one, so every
// case starts with a new preview on its first page. m_dir lasts through all of them, so the files
// written there need different names.
class TestReportPreview : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ReportPreview> m_preview;
    QTemporaryDir m_dir;

    // Looks the button up by object name, not by caption. The callers use the result unchecked, so
    // the name has to exist.
    QToolButton* button(const char* name) const
    {
        return m_preview->findChild<QToolButton*>(QLatin1String(name));
    }

private slots:
    void init()
    {
        // The fixture and the template are gone when init() returns, while the preview goes on
        // showing the document moved into it.
        ReportFixture fixture;
        fixture.fill(100);
        std::optional<ReportDocument> document = ReportLayout::run(fixture.build());
        QVERIFY(document);
        m_preview = std::make_unique<ReportPreview>(std::move(*document));
        m_preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_preview.get()));
    }

    // The print handler, the queued file names and the installed texts are static and would leak
    // into the next test. The handler also refers to locals of printing() that no longer exist by
    // now.
    void cleanup()
    {
        m_preview.reset();
        ReportPreview::setPrintDialogHandler({});
        FileDialog::clearAnswers();
        ComponentTexts::resetForTests();
    }

    void browsing()
    {
        auto* label = m_preview->findChild<QLabel*>(QStringLiteral("pageLabel"));
        QCOMPARE(label->text(), QStringLiteral("Page 1 of 4"));
        QVERIFY(!button("firstButton")->isEnabled());
        QVERIFY(!button("priorButton")->isEnabled());
        button("nextButton")->click();
        // currentPage() counts from 0 and the label from 1, so the last of the 4 pages is 3 here.
        QCOMPARE(m_preview->currentPage(), 1);
        button("lastButton")->click();
        QCOMPARE(m_preview->currentPage(), 3);
        QCOMPARE(label->text(), QStringLiteral("Page 4 of 4"));
        QVERIFY(!button("nextButton")->isEnabled());
        QVERIFY(!button("lastButton")->isEnabled());
        QTest::keyClick(m_preview.get(), Qt::Key_PageUp);
        QCOMPARE(m_preview->currentPage(), 2);
        button("firstButton")->click();
        QCOMPARE(m_preview->currentPage(), 0);
        // A page past the end lands on the last one.
        m_preview->setCurrentPage(99);
        QCOMPARE(m_preview->currentPage(), 3);
    }

    void texts()
    {
        // The preview already exists when the translation comes in, so the label has to fetch its
        // text again when the page changes.
        ComponentTexts::install(QStringLiteral("ReportPreview"), QStringLiteral("Page %1 of %2"),
            QStringLiteral("Página %1 de %2"));
        m_preview->setCurrentPage(1);
        QCOMPARE(m_preview->findChild<QLabel*>(QStringLiteral("pageLabel"))->text(),
            QStringLiteral("Página 2 de 4"));
    }

    // The whole page fits the window; the page width fills it across; a percentage is that scale.
    void zoom()
    {
        auto* zoomBox = m_preview->findChild<QComboBox*>(QStringLiteral("zoomBox"));
        auto* view = m_preview->findChild<QWidget*>(QStringLiteral("pageView"));
        auto* area = m_preview->findChild<QWidget*>(QStringLiteral("pageArea"));
        QVERIFY(zoomBox && view && area);
        QVERIFY(view->width() <= area->width() && view->height() <= area->height());
        const double whole = m_preview->scale();
        zoomBox->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the test emits it.
        emit zoomBox->activated(1);
        QVERIFY(m_preview->scale() > whole);
        QVERIFY(view->width() <= area->width());
        const int hundred = zoomBox->findText(QStringLiteral("100%"));
        zoomBox->setCurrentIndex(hundred);
        emit zoomBox->activated(hundred);
        QCOMPARE(m_preview->scale(), 1.0);
        // A landscape A4 page is 297 mm wide, about 1123 pixels at 96 dpi.
        QVERIFY(view->width() >= 1123);
    }

    // The print button goes through the print dialog; the pages it asks for are printed, as they show.
    void printing_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("all") << true << 0 << 0 << 4
                             << QStringList { ReportFixture::key(0), ReportFixture::key(99) }
                             << QStringList();
        // Page 1 holds rows 0 to 28 and pages 2 and 3 rows 29 to 92. The keys checked are the
        // first and last inside the range and their neighbours just outside it.
        QTest::newRow("range") << true << 2 << 3 << 2
                               << QStringList { ReportFixture::key(29), ReportFixture::key(92) }
                               << QStringList { ReportFixture::key(0), ReportFixture::key(28),
                                      ReportFixture::key(93) };
        QTest::newRow("cancelled") << false << 0 << 0 << 0 << QStringList() << QStringList();
    }

    void printing()
    {
        QFETCH(bool, accept);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, pages);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, left);
        const QString path = m_dir.filePath(QStringLiteral("impresso-%1.pdf").arg(QTest::currentDataTag()));
        int asked = 0;
        ReportPreview::setPrintDialogHandler([&](QPrinter& printer) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            if (from > 0) {
                // QPrinter counts pages from 1, so 2 to 3 are the pages at index 1 and 2. A from
                // of 0 leaves the printer's range as it came.
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(from, to);
            }
            return accept;
        });
        button("printButton")->click();
        QCOMPARE(asked, 1);
        // The handler names the file even when it refuses, so a missing file shows that nothing
        // was printed.
        QCOMPARE(QFile::exists(path), accept);
        if (!accept)
            return;
        const QString text = pdfText(path);
        QCOMPARE(text.count(QLatin1Char('\f')), pages);
        for (const QString& key : printed)
            QVERIFY2(text.contains(key), qPrintable(key));
        for (const QString& key : left)
            QVERIFY2(!text.contains(key), qPrintable(key));
    }

    // The save button asks format and pages, then the file name.
    void saving()
    {
        const QString path = m_dir.filePath(QStringLiteral("salvo.pdf"));
        FileDialog::queueAnswer(path);
        // click() returns only after the modal dialog has closed, so the answers are scheduled
        // beforehand and run in the dialog's own event loop. A failing QVERIFY in there leaves the
        // lambda only.
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<ReportSaveDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->setFormat(ReportWriters::Format::Pdf);
            // Unlike the printer's range this one counts from 0: 3 is the fourth page, with rows
            // 93 to 99 and the summary.
            dialog->setRange(3, 3);
            dialog->accept();
        });
        button("saveButton")->click();
        QCOMPARE(FileDialog::lastSaveRequest().defaultSuffix, QStringLiteral("pdf"));
        const QString text = pdfText(path);
        QCOMPARE(text.count(QLatin1Char('\f')), 1);
        QVERIFY(text.contains(ReportFixture::key(99)));
        QVERIFY(text.contains(QStringLiteral("Total Registros")));
    }

    void savingCancelled()
    {
        // The answer is queued although it should stay unused: if the file name were asked for
        // after the rejection, the file would appear and the check fail.
        FileDialog::queueAnswer(m_dir.filePath(QStringLiteral("nunca.htm")));
        QTimer::singleShot(0, this, [] {
            if (auto* dialog = qobject_cast<ReportSaveDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        button("saveButton")->click();
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("nunca.htm"))));
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
