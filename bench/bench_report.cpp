// The notes report over 10,000 notes as the report window makes it: its query reads them from the private
// server into the data module, then the report is laid out and saved as PDF (that part is timed). The floor
// draws the same pages with plain QPainter calls into the same PDF writer: the same texts with the same text
// flags, the same boxes (filled and bordered as placed), lines and pictures, the font and pen set only when
// they change. Both are also drawn, untimed, onto a device that records every text, box and line; the two
// records must be the same. Runs of the two alternate.

#include "BenchNotes.h"
#include "BenchTable.h"
#include "components/core/Clock.h"
#include "components/report/ReportLayout.h"
#include "components/report/ReportPainter.h"
#include "components/report/ReportWriters.h"
#include "report/NotesReport.h"
#include "report/NotesReportQuery.h"

#include <QApplication>
#include <QBuffer>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QTextItem>

#include <cstdio>
#include <vector>

namespace {

// One drawing call of the floor, taken from the prepared pages before the clock starts.
struct Call
{
    ReportItem::Kind kind = ReportItem::Kind::Text;
    QRect rect;
    const QFont* font = nullptr;
    int fontIndex = -1;
    int flags = 0;
    QString text;
    QColor pen;
    QColor fill;
    bool border = false;
    const QImage* picture = nullptr;
};

struct PlainPages
{
    QSize size;
    QRect frame; // empty: none
    std::vector<std::vector<Call>> pages;
};

PlainPages plainPages(const ReportDocument& document)
{
    PlainPages plain { document.page.size, document.page.frame ? document.page.printable() : QRect(), {} };
    for (const ReportPage& page : document.pages) {
        std::vector<Call>& drawn = plain.pages.emplace_back();
        for (const ReportPlacedBand& band : page.bands) {
            for (const ReportItem& item : band.items) {
                Call call;
                call.kind = item.kind;
                call.rect = item.rect;
                call.pen = item.pen;
                if (item.kind == ReportItem::Kind::Text) {
                    call.font = &document.font(item);
                    call.fontIndex = item.font;
                    call.flags = int(item.alignment | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine);
                    call.text = item.text;
                } else if (item.kind == ReportItem::Kind::Rectangle) {
                    call.fill = item.fill;
                    call.border = item.border;
                } else if (item.kind == ReportItem::Kind::Picture) {
                    call.picture = &document.pictures.at(size_t(item.picture));
                }
                drawn.push_back(call);
            }
        }
    }
    return plain;
}

void drawPlainPage(QPainter& painter, const PlainPages& plain, size_t page)
{
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    if (!plain.frame.isEmpty())
        painter.drawRect(plain.frame);
    int font = -1;
    QColor pen = Qt::black;
    for (const Call& call : plain.pages[page]) {
        if (call.pen != pen) {
            pen = call.pen;
            painter.setPen(QPen(pen, 1));
        }
        switch (call.kind) {
        case ReportItem::Kind::Text:
            if (call.fontIndex != font) {
                font = call.fontIndex;
                painter.setFont(*call.font);
            }
            painter.drawText(call.rect, call.flags, call.text);
            break;
        case ReportItem::Kind::Rectangle:
            if (call.fill.isValid())
                painter.fillRect(call.rect, call.fill);
            if (call.border)
                painter.drawRect(call.rect.adjusted(0, 0, -1, -1));
            break;
        case ReportItem::Kind::Line:
            painter.drawLine(call.rect.topLeft(), QPoint(call.rect.right(), call.rect.top()));
            break;
        case ReportItem::Kind::Picture:
            painter.drawImage(call.rect, *call.picture);
            break;
        }
    }
}

QByteArray plainPdf(const PlainPages& plain)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    constexpr double dotsPerMm = 96.0 / 25.4;
    const bool landscape = plain.size.width() > plain.size.height();
    writer.setPageSize(QPageSize(QSizeF(qMin(plain.size.width(), plain.size.height()) / dotsPerMm,
                                     qMax(plain.size.width(), plain.size.height()) / dotsPerMm),
        QPageSize::Millimeter));
    writer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(96);
    QPainter painter(&writer);
    for (size_t page = 0; page < plain.pages.size(); ++page) {
        if (page > 0)
            writer.newPage();
        drawPlainPage(painter, plain, page);
    }
    painter.end();
    return bytes;
}

// A page that keeps what is drawn on it: each text with its font family and size, and how many boxes,
// lines and pictures.
class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override
    {
        drawn << QStringLiteral("picture");
    }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        drawn << QStringLiteral("picture");
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        drawn << QStringLiteral("%1 %2 %3,%4 %5")
                     .arg(item.font().family())
                     .arg(item.font().pixelSize())
                     .arg(qRound(at.x()))
                     .arg(qRound(at.y()))
                     .arg(item.text());
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            drawn << QStringLiteral("box %1,%2 %3x%4")
                         .arg(rects[i].x())
                         .arg(rects[i].y())
                         .arg(rects[i].width())
                         .arg(rects[i].height());
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRect rect = rects[i].toRect();
            drawRects(&rect, 1);
        }
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            drawn << QStringLiteral("line %1,%2 %3,%4")
                         .arg(lines[i].x1())
                         .arg(lines[i].y1())
                         .arg(lines[i].x2())
                         .arg(lines[i].y2());
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLine line = lines[i].toLine();
            drawLines(&line, 1);
        }
    }
    void drawPath(const QPainterPath&) override { drawn << QStringLiteral("path"); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { drawn << QStringLiteral("polygon"); }

    QStringList drawn;
};

class RecordingPage : public QPaintDevice
{
public:
    explicit RecordingPage(const QSize& size)
        : m_size(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QStringList drawn() const { return m_engine.drawn; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    mutable RecordingEngine m_engine;
};

template <typename DrawPage> QStringList recorded(const QSize& size, int pages, DrawPage drawPage)
{
    QStringList all;
    for (int page = 0; page < pages; ++page) {
        RecordingPage device(size);
        QPainter painter(&device);
        drawPage(painter, page);
        painter.end();
        all << QStringLiteral("page %1").arg(page + 1) << device.drawn();
    }
    return all;
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (!TestDatabase::available()) {
        std::fprintf(stderr, "bench_report: needs the private server; run scripts/bench\n");
        return 1;
    }
    const int rows = BenchTable::quick() ? 2000 : 10000;
    const NotesReport::Vendor vendor { QImage(),
        { QStringLiteral("Quelbor Sistemas"), QStringLiteral("Rua das Flores, 100 - Centro"),
            QStringLiteral("São Paulo - SP"), QStringLiteral("(11) 3333-4444") } };
    try {
        // Every note authorized, so the report's one status holds them all.
        BenchNotes::load(rows, 40);
        TestDatabase::exec(QStringLiteral("update quelbor.DETALHE_NOTA set TIPO = 'APROVADA'"));
        Settings::setCurrent(TestDatabase::appSettings());
        Tdm module;
        const int found = NotesReportQuery::open(*module.SQLQuery3, *module.ClientDataSet3,
            { BenchNotes::company, BenchNotes::firstDay, BenchNotes::firstDay.addDays(14),
                QStringLiteral("APROVADA") });
        const QString title = QStringLiteral("Relatório de Notas - Empresa");
        // The moment the report prints in its title is the same in every run, so the runs draw the same.
        Clock::setFixedForTests(QDateTime(QDate(2025, 3, 20), QTime(9, 30)));

        // The floor draws what the report's own layout placed, so one layout is made before the clock starts.
        NotesReport::resetRunState();
        const std::optional<ReportDocument> prepared
            = ReportLayout::run(NotesReport::build(module.DataSource5, title, vendor));
        if (!prepared)
            throw Failure(QStringLiteral("the report was not laid out"));
        const PlainPages plain = plainPages(*prepared);
        std::optional<ReportDocument> last;
        const BenchTable::Medians medians = BenchTable::alternateTimed(
            [&] {
                NotesReport::resetRunState();
                last = ReportLayout::run(NotesReport::build(module.DataSource5, title, vendor));
                if (!last || ReportWriters::pdf(*last, 0, last->pageCount() - 1).isEmpty())
                    throw Failure(QStringLiteral("the report made no PDF"));
            },
            [&] {
                if (plainPdf(plain).isEmpty())
                    throw Failure(QStringLiteral("the floor made no PDF"));
            });

        const QString measure
            = QStringLiteral("notes report as PDF, %1 rows").arg(BenchTable::rowsText(rows));
        const QStringList programDrawn = recorded(last->page.size, last->pageCount(),
            [&](QPainter& painter, int page) { ReportPainter::drawPage(painter, *last, page); });
        const QStringList floorDrawn = recorded(plain.size, int(plain.pages.size()),
            [&](QPainter& painter, int page) { drawPlainPage(painter, plain, size_t(page)); });
        const bool allRows = found == rows && programDrawn.filter(QStringLiteral("APROVADA")).size() == rows;
        const BenchTable::Output output = BenchTable::compared(
            measure, QStringLiteral("drawn texts, boxes and lines"), programDrawn == floorDrawn && allRows);
        std::fprintf(stderr, "(report: %d rows, %d pages, %lld texts, boxes and lines)\n", rows,
            last->pageCount(), qlonglong(programDrawn.size()));
        return BenchTable::ratioRow(measure, medians, 2.0, true, output) ? 0 : 1;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_report: %s\n", failure.what());
        return 1;
    }
}
