// The DANFE: an NF-e of sixty items (three sheets) from its stored XML to the bytes of its PDF, as the
// preview saves it, against a plain QPainter program drawing the same texts, boxes and bar code into the same
// PDF writer (the pages prepared before its clock starts); both drawings are recorded and must be the same.
// Then the DANFE of many one-sheet notes into one PDF through the batch, against the same floor over the
// notes' prepared pages, shown for growth; the PDF must hold one page per note. The batch's peak memory must
// not grow with the number of notes. Last, the same note files through @nfewizard/danfe, an npm package run
// by node (scripts/bench installs it): ours must be at least three times faster per note.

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
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

QString noteKey(const QByteArray& xml)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("<chNFe>(\\d{44})</chNFe>")).match(QString::fromUtf8(xml));
    return match.captured(1);
}

void writeNoteFiles(const QString& folder, const QByteArray& xml, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/%2.xml").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size()) {
            std::fprintf(stderr, "bench_danfe: cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
    }
}

// The batch over the first `count` note files of the folder, each read when its turn comes.
void batchFromFiles(const QString& folder, int count, const QString& pdfPath)
{
    DanfeBatch::write(
        pdfPath, count,
        [&](int i) {
            QFile file(QStringLiteral("%1/%2.xml").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
            file.open(QIODevice::ReadOnly);
            return DanfeBatch::Note { QString::number(i), file.readAll(), false };
        },
        [](int) { return true; });
}

double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return 0;
}

// This program again, running only the batch of `count` notes; it prints its peak memory.
double batchPeakMiB(const char* self, const QString& folder, int count, const QString& pdfPath)
{
    QProcess child;
    child.start(QString::fromLocal8Bit(self),
        { QStringLiteral("--batch-peak"), folder, QString::number(count), pdfPath });
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "bench_danfe: the batch of %d notes failed\n", count);
        return 0;
    }
    return child.readAllStandardOutput().trimmed().toDouble();
}

// One run of the other generator over every file of the folder; its own clock, in ms.
double nfewizardMs(const QString& xmlFolder, const QString& outputFolder)
{
    const QString script = qEnvironmentVariable("QUELBOR_DANFE_NODE");
    if (script.isEmpty()) {
        std::fprintf(
            stderr, "bench_danfe: QUELBOR_DANFE_NODE is not set (scripts/bench installs the generator)\n");
        std::exit(1);
    }
    QProcess node;
    node.start(QStringLiteral("node"), { script, xmlFolder, outputFolder });
    if (!node.waitForFinished(1800000) || node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0) {
        std::fprintf(
            stderr, "bench_danfe: @nfewizard/danfe failed: %s\n", node.readAllStandardError().constData());
        std::exit(1);
    }
    for (const QByteArray& line : node.readAllStandardOutput().split('\n')) {
        if (line.startsWith("RESULT "))
            return QJsonDocument::fromJson(line.mid(7)).object().value(QStringLiteral("ms")).toDouble();
    }
    std::fprintf(stderr, "bench_danfe: @nfewizard/danfe printed no result\n");
    std::exit(1);
}

// The digits of a PDF's text: a key printed in groups of four reads as its 44 digits again.
QString pdfDigits(const QString& path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    text.waitForFinished(600000);
    return QString::fromUtf8(text.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\D")));
}

bool everyPdfHoldsKey(const QString& folder, const QString& key, int count)
{
    const QStringList pdfs = QDir(folder).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
    if (pdfs.size() != count)
        return false;
    return std::all_of(pdfs.begin(), pdfs.end(),
        [&](const QString& name) { return pdfDigits(QDir(folder).filePath(name)).contains(key); });
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--batch-peak") == 0) {
        batchFromFiles(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
        std::printf("%.1f\n", peakResidentMiB());
        return 0;
    }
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

    // Many one-sheet notes into one PDF, read from their files as the other generator reads them.
    const QString base = qEnvironmentVariable("QUELBOR_BENCH_DIR", QDir::currentPath());
    QTemporaryDir folder(base + QStringLiteral("/danfe-XXXXXX"));
    const QByteArray one = fixture();
    const DanfeView::Built onePrepared = DanfeView::build(one, false);
    const PlainPages onePlain = plainPages(*onePrepared.document);
    const QString key = onePrepared.document ? noteKey(one) : QString();
    const int most = BenchTable::quick() ? 50 : 500;
    const QString xmlFolder = folder.filePath(QStringLiteral("xml"));
    writeNoteFiles(xmlFolder, one, most);
    BenchTable::Medians largest;
    for (const int count : BenchTable::quick() ? std::vector<int> { 50 } : std::vector<int> { 50, 500 }) {
        const QString programPath = folder.filePath(QStringLiteral("lote.pdf"));
        const BenchTable::Medians batch
            = BenchTable::alternateTimed([&] { batchFromFiles(xmlFolder, count, programPath); },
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
        largest = batch;
    }

    // The batch's memory: its peak in a process of its own, for many notes against a tenth of them.
    const int few = most / 10;
    const double fewPeak = batchPeakMiB(argv[0], xmlFolder, few, folder.filePath(QStringLiteral("few.pdf")));
    const double mostPeak
        = batchPeakMiB(argv[0], xmlFolder, most, folder.filePath(QStringLiteral("most.pdf")));
    const QString memoryMeasure
        = QStringLiteral("peak memory of the DANFE batch, %1 notes against %2").arg(most).arg(few);
    const BenchTable::Output memoryPages = BenchTable::compared(memoryMeasure, QStringLiteral("page counts"),
        pdfPages(folder.filePath(QStringLiteral("few.pdf"))) == few
            && pdfPages(folder.filePath(QStringLiteral("most.pdf"))) == most);
    allOk
        = BenchTable::ratioRow(memoryMeasure, { mostPeak, fewPeak }, 1.1, true, memoryPages, "MiB") && allOk;

    // The same files through the generator a developer might pick instead: @nfewizard/danfe under node, one
    // PDF per note (its only way). Per note, theirs against ours.
    const QString theirOutput = folder.filePath(QStringLiteral("nfewizard"));
    QDir().mkpath(theirOutput);
    std::vector<double> theirTimes;
    for (int run = 0; run < 3; ++run)
        theirTimes.push_back(nfewizardMs(xmlFolder, theirOutput));
    const double theirs = BenchTable::median(theirTimes) / most;
    const double ours = largest.program / most;
    const QString versusMeasure
        = QStringLiteral("DANFE per note, %1 notes, vs @nfewizard/danfe 1.0.4 (node)").arg(most);
    const BenchTable::Output keys
        = BenchTable::compared(versusMeasure, QStringLiteral("access keys on the pages"),
            everyPdfHoldsKey(theirOutput, key, most)
                && pdfDigits(folder.filePath(QStringLiteral("lote.pdf"))).count(key) == most);
    const double times = ours > 0 ? theirs / ours : 0;
    allOk = BenchTable::printRow(versusMeasure, ours, theirs, "ms", times, QStringLiteral(">= 3x faster"),
                true, times >= 3, keys)
        && allOk;
    return allOk ? 0 : 1;
}
