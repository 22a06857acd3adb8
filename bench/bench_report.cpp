// The notes report over 10,000 rows, laid out and saved as PDF, against its floor: the same strings drawn on
// the same pages with plain QPainter calls into the same PDF writer. Runs of the two alternate.

#include "BenchTable.h"
#include "components/report/ReportLayout.h"
#include "components/report/ReportWriters.h"
#include "report/NotesReport.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
std::unique_ptr<QStandardItemModel> notes(int rows)
{
    auto model = std::make_unique<QStandardItemModel>(0, 8);
    model->setHorizontalHeaderLabels({ QStringLiteral("CHAVE"), QStringLiteral("VALOR"),
        QStringLiteral("TIPO"), QStringLiteral("DATA"), QStringLiteral("HORA"), QStringLiteral("PROTOCOLO"),
        QStringLiteral("NUMERO"), QStringLiteral("RECIBO") });
    QRandomGenerator random(20260310);
    for (int row = 0; row < rows; ++row) {
        QString key;
        for (int digit = 0; digit < 44; ++digit)
            key += QChar(u'0' + random.bounded(10));
        const QString value = QStringLiteral("%1,%2")
                                  .arg(random.bounded(100000))
                                  .arg(random.bounded(100), 2, 10, QLatin1Char('0'));
        model->appendRow({ new QStandardItem(key), new QStandardItem(value),
            new QStandardItem(QStringLiteral("APROVADA")), new QStandardItem(QStringLiteral("10/03/2026")),
            new QStandardItem(QStringLiteral("14:25:31")),
            new QStandardItem(QStringLiteral("135260000%1").arg(row, 6, 10, QLatin1Char('0'))),
            new QStandardItem(QString::number(4000 + row)),
            new QStandardItem(QStringLiteral("351%1").arg(row, 12, 10, QLatin1Char('0'))) });
    }
    return model;
}

// One drawing call of the baseline, taken from the prepared pages before the clock starts.
struct Call
{
    QRect rect;
    QFont font;
    int flags = 0;
    QString text;
    QColor fill;
};

std::vector<std::vector<Call>> calls(const ReportDocument& document)
{
    std::vector<std::vector<Call>> pages;
    for (const ReportPage& page : document.pages) {
        std::vector<Call>& drawn = pages.emplace_back();
        for (const ReportPlacedBand& band : page.bands) {
            for (const ReportItem& item : band.items) {
                if (item.kind == ReportItem::Kind::Text)
                    drawn.push_back({ item.rect, document.font(item), int(item.alignment | Qt::AlignTop),
                        item.text, {} });
                else if (item.kind == ReportItem::Kind::Rectangle)
                    drawn.push_back({ item.rect, {}, 0, {}, item.fill });
            }
        }
    }
    return pages;
}

QByteArray plainPdf(const std::vector<std::vector<Call>>& pages, const QRect& frame)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(96);
    QPainter painter(&writer);
    for (size_t page = 0; page < pages.size(); ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawRect(frame);
        for (const Call& call : pages[page]) {
            if (call.text.isNull()) {
                if (call.fill.isValid())
                    painter.fillRect(call.rect, call.fill);
                painter.drawRect(call.rect.adjusted(0, 0, -1, -1));
            } else {
                painter.setFont(call.font);
                painter.drawText(call.rect, call.flags, call.text);
            }
        }
    }
    painter.end();
    return bytes;
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const int rows = BenchTable::quick() ? 2000 : 10000;
    const auto model = notes(rows);
    const NotesReport::Vendor vendor { QImage(),
        { QStringLiteral("Quelbor Sistemas"), QStringLiteral("Linha 1"), QStringLiteral("Linha 2"),
            QStringLiteral("Linha 3") } };

    // The floor draws what the report's own layout placed, so one layout is made before the clock starts.
    NotesReport::resetRunState();
    std::optional<ReportDocument> prepared
        = ReportLayout::run(NotesReport::build(model.get(), QStringLiteral("Bench"), vendor));
    const auto pages = calls(*prepared);
    const QRect frame = prepared->page.printable();
    const BenchTable::Medians medians = BenchTable::alternateTimed(
        [&] {
            NotesReport::resetRunState();
            const std::optional<ReportDocument> document
                = ReportLayout::run(NotesReport::build(model.get(), QStringLiteral("Bench"), vendor));
            if (!document || ReportWriters::pdf(*document, 0, document->pageCount() - 1).isEmpty())
                std::exit(1);
        },
        [&] {
            if (plainPdf(pages, frame).isEmpty())
                std::exit(1);
        });
    std::fprintf(stderr, "(report: %d rows, %d pages)\n", rows, prepared->pageCount());
    if (!BenchTable::ratioRow(
            QStringLiteral("notes report as PDF, %1 rows").arg(BenchTable::rowsText(rows)), medians, 2.0))
        return 1;
    return 0;
}
