// The notes report over 10,000 notes as the report window makes it, all of it timed: its query reads them
// from the private server into the data module, then the report is laid out and saved as PDF. The floor runs
// the same statement with the C library on a connection already open (its rows read as they arrive into plain
// strings) and draws the same pages with plain QPainter calls into the same PDF writer: the same texts with
// the same text flags, the same boxes (filled and bordered as placed), lines and pictures, the font and pen
// set only when they change. Both are also drawn, untimed, onto a device that records every text, box and
// line; the two records must be the same, and both reads must have found every note. Runs of the two
// alternate.

#include "BenchNotes.h"
#include "BenchTable.h"
#include "PlainReportPages.h"
#include "components/core/Clock.h"
#include "components/report/ReportLayout.h"
#include "components/report/ReportPainter.h"
#include "components/report/ReportWriters.h"
#include "report/NotesReport.h"
#include "report/NotesReportQuery.h"

#include <QApplication>

#include <cstdio>

using namespace PlainReportPages;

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
        const NotesReportQuery::Input input { BenchNotes::company, BenchNotes::firstDay,
            BenchNotes::firstDay.addDays(14), QStringLiteral("APROVADA") };
        int found = NotesReportQuery::open(*module.SQLQuery3, *module.ClientDataSet3, input);
        const QByteArray plainSql = BenchNotes::withLiterals(module.SQLQuery3->commandText(),
            { { QStringLiteral("CNPJ"), input.cnpj },
                { QStringLiteral("DATAI"), input.firstDay.toString(Qt::ISODate) },
                { QStringLiteral("DATAF"), input.lastDay.toString(Qt::ISODate) },
                { QStringLiteral("TIPO"), input.status } });
        BenchNotes::PlainConnection connection;
        BenchNotes::PlainResult plainRows;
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
                found = NotesReportQuery::open(*module.SQLQuery3, *module.ClientDataSet3, input);
                NotesReport::resetRunState();
                last = ReportLayout::run(NotesReport::build(module.DataSource5, title, vendor));
                if (!last || ReportWriters::pdf(*last, 0, last->pageCount() - 1).isEmpty())
                    throw Failure(QStringLiteral("the report made no PDF"));
            },
            [&] {
                BenchNotes::plainRead(connection.handle, plainSql, plainRows);
                if (plainPdf(plain).isEmpty())
                    throw Failure(QStringLiteral("the floor made no PDF"));
            });

        const QString measure
            = QStringLiteral("notes report as PDF, %1 rows").arg(BenchTable::rowsText(rows));
        const QStringList programDrawn = recorded(last->page.size, last->pageCount(),
            [&](QPainter& painter, int page) { ReportPainter::drawPage(painter, *last, page); });
        const QStringList floorDrawn = recorded(plain.size, int(plain.pages.size()),
            [&](QPainter& painter, int page) { drawPlainPage(painter, plain, size_t(page)); });
        const bool allRows = found == rows && plainRows.rows() == size_t(rows)
            && programDrawn.filter(QStringLiteral("APROVADA")).size() == rows;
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
