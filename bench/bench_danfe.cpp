// The DANFE: an NF-e of sixty items (three sheets) from its stored XML to the bytes of its PDF, as the
// preview saves it, against a plain QPainter program drawing the same texts, boxes and bar code into the same
// PDF writer (the pages prepared before its clock starts); both drawings are recorded and must be the same.
// Then the DANFE of many one-sheet notes into one PDF through the batch, against the same floor over the
// notes' prepared pages, shown for growth; the PDF must hold one page per note.

#include "BenchTable.h"
#include "PlainReportPages.h"
#include "components/report/ReportPainter.h"
#include "components/report/ReportWriters.h"
#include "danfe/DanfeBatch.h"
#include "danfe/DanfeView.h"
#include "support/NfeFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

using namespace PlainReportPages;

namespace {

QByteArray fixture()
{
    QFile file(QStringLiteral(QUELBOR_SOURCE_DIR "/tests/data/nfe/nfe-completa.xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_danfe: the NF-e fixture is missing\n");
        std::exit(1);
    }
    return file.readAll();
}

// The fixture's note with `count` items, each described at some length (two or three lines in its column).
QByteArray withItems(int count)
{
    return NfeFixture::withItems(fixture(), count, {}, [](int i) {
        return "Produto " + QByteArray::number(i)
            + " de mercearia em embalagem de papel kraft com lote, validade e selo do fornecedor";
    });
}

QStringList drawnBy(const ReportDocument& document)
{
    return recorded(document.page.size, document.pageCount(),
        [&](QPainter& painter, int page) { ReportPainter::drawPage(painter, document, page); });
}

int pdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { path });
    info.waitForFinished(60000);
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(QString::fromLatin1(info.readAllStandardOutput()));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool allOk = true;

    // One note of three sheets.
    const QByteArray xml = withItems(60);
    const DanfeView::Built prepared = DanfeView::build(xml, false);
    if (!prepared.document) {
        std::fprintf(stderr, "bench_danfe: %s\n", qPrintable(prepared.failure));
        return 1;
    }
    const PlainPages plain = plainPages(*prepared.document);
    std::optional<ReportDocument> last;
    const BenchTable::Medians medians = BenchTable::alternateTimed(
        [&] {
            DanfeView::Built built = DanfeView::build(xml, false);
            if (!built.document
                || ReportWriters::pdf(*built.document, 0, built.document->pageCount() - 1).isEmpty())
                std::exit(1);
            last = std::move(built.document);
        },
        [&] {
            if (plainPdf(plain).isEmpty())
                std::exit(1);
        });
    const int sheets = last->pageCount();
    const QString measure = QStringLiteral("DANFE of %1 sheets (60 items) as PDF").arg(sheets);
    const QStringList programDrawn = drawnBy(*last);
    const QStringList floorDrawn = recorded(plain.size, int(plain.pages.size()),
        [&](QPainter& painter, int page) { drawPlainPage(painter, plain, size_t(page)); });
    const BenchTable::Output output = BenchTable::compared(
        measure, QStringLiteral("drawn texts, boxes and bars"), programDrawn == floorDrawn && sheets == 3);
    allOk = BenchTable::ratioRow(measure, medians, 1.5, true, output) && allOk;

    // Many one-sheet notes into one PDF.
    const QString base = qEnvironmentVariable("QUELBOR_BENCH_DIR", QDir::currentPath());
    QTemporaryDir folder(base + QStringLiteral("/danfe-XXXXXX"));
    const QByteArray one = fixture();
    const DanfeView::Built onePrepared = DanfeView::build(one, false);
    const PlainPages onePlain = plainPages(*onePrepared.document);
    for (const int count : BenchTable::quick() ? std::vector<int> { 50 } : std::vector<int> { 50, 500 }) {
        const QString programPath = folder.filePath(QStringLiteral("lote.pdf"));
        const BenchTable::Medians batch = BenchTable::alternateTimed(
            [&] {
                DanfeBatch::write(
                    programPath, count,
                    [&](int i) {
                        return DanfeBatch::Note { QString::number(i), one, false };
                    },
                    [](int) { return true; });
            },
            [&] {
                QFile file(folder.filePath(QStringLiteral("plain.pdf")));
                file.open(QIODevice::WriteOnly);
                QPdfWriter writer(&file);
                writer.setPageLayout(ReportWriters::pdfPageLayout(*onePrepared.document));
                writer.setResolution(96);
                QPainter painter(&writer);
                for (int i = 0; i < count; ++i) {
                    if (i > 0)
                        writer.newPage();
                    drawPlainPage(painter, onePlain, 0);
                }
            },
            3);
        const QString batchMeasure = QStringLiteral("DANFE of %1 one-sheet notes into one PDF").arg(count);
        const BenchTable::Output pages = BenchTable::compared(
            batchMeasure, QStringLiteral("page counts"), pdfPages(programPath) == count);
        allOk = BenchTable::ratioRow(batchMeasure, batch, 1.5, false, pages) && allOk;
    }
    return allOk ? 0 : 1;
}
