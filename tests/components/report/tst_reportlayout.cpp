// The layout pass: pages, the bands on them and the hooks, for known numbers of rows.
#include "components/report/ReportEngine.h"
#include "components/report/ReportFixture.h"
#include "components/report/ReportLayout.h"
#include "components/report/ReportPreview.h"
#include "components/report/ReportProgressDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

// Tests that lay out rows make their own fixture, so the counters start at 0, and their expected
// numbers follow from its 29 and 32 rows a page. They call ReportLayout directly, except the last,
// which goes through ReportEngine to get the progress window.
class TestReportLayout : public QObject
{
    Q_OBJECT

private:
    // The pointers lead into page.bands and keep its order, so the page has to outlive the result.
    static std::vector<const ReportPlacedBand*> bandsOf(const ReportPage& page, ReportBandType type)
    {
        std::vector<const ReportPlacedBand*> found;
        for (const ReportPlacedBand& band : page.bands) {
            if (band.type == type)
                found.push_back(&band);
        }
        return found;
    }

private slots:
    // A band taken first stays the one that is laid out, however many bands are created after it.
    void bandsStayWhereTheyWereTaken()
    {
        ReportTemplate report;
        ReportBand& title = report.band(ReportBandType::Title);
        for (ReportBandType type : { ReportBandType::ColumnHeader, ReportBandType::Detail,
                 ReportBandType::Summary, ReportBandType::PageFooter })
            report.band(type).height = 10;
        // The reference dates from before the other four bands were made. If making them moved the
        // title, it would dangle, and so would the references that ReportFixture::build() fills
        // its bands through.
        title.height = 33;
        QCOMPARE(&report.band(ReportBandType::Title), &title);
        QCOMPARE(report.findBand(ReportBandType::Title)->height, 33);
    }

    void pagination_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("summaryAlone");
        QTest::newRow("no rows") << 0 << 1 << false;
        QTest::newRow("one row") << 1 << 1 << false;
        // 28 rows leave room under them for the summary, 24 high. The 29th row takes that room,
        // and the summary moves to a page of its own.
        QTest::newRow("first page all but full") << 28 << 1 << false;
        QTest::newRow("first page full") << 29 << 2 << true;
        QTest::newRow("one row over") << 30 << 2 << false;
        // 29 + 32 = 61 fills two pages, so again the summary goes over alone.
        QTest::newRow("second page full") << 61 << 3 << true;
        // 29 + 32 + 32 = 93, which leaves 7 rows for page 4.
        QTest::newRow("several pages") << 100 << 4 << false;
    }

    // Every row exactly once and in order, never cut by the footer; the title on the first page only; the
    // column header opening every page; the footer numbering every page; the summary last.
    void pagination()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        QFETCH(bool, summaryAlone);
        ReportFixture fixture;
        fixture.fill(rows);
        const ReportTemplate report = fixture.build();
        const std::optional<ReportDocument> document = ReportLayout::run(report);
        QVERIFY(document);
        QCOMPARE(document->pageCount(), pages);

        const QRect area = report.page.printable();
        // QRect::bottom() is the last line inside the rectangle, hence the + 1. The 48 is the
        // footer's height in the fixture and has to follow it.
        const int footerTop = area.bottom() + 1 - 48;
        int nextRow = 0;
        for (int p = 0; p < pages; ++p) {
            const ReportPage& page = document->pages[size_t(p)];
            QVERIFY(!page.bands.empty());
            const int first = p == 0 ? 1 : 0;
            if (p == 0) {
                QCOMPARE(page.bands[0].type, ReportBandType::Title);
                QCOMPARE(page.bands[0].rect.top(), area.top());
            }
            QCOMPARE(bandsOf(page, ReportBandType::Title).size(), size_t(p == 0 ? 1 : 0));
            QCOMPARE(page.bands[size_t(first)].type, ReportBandType::ColumnHeader);
            QCOMPARE(bandsOf(page, ReportBandType::ColumnHeader).size(), size_t(1));

            const auto footers = bandsOf(page, ReportBandType::PageFooter);
            QCOMPARE(footers.size(), size_t(1));
            QCOMPARE(footers[0]->rect.top(), footerTop);
            QCOMPARE(footers[0]->items[2].text, QString::number(p + 1));
            QCOMPARE(footers[0]->items[3].text, QString::number(pages));

            for (const ReportPlacedBand* detail : bandsOf(page, ReportBandType::Detail)) {
                QCOMPARE(detail->row, nextRow);
                QCOMPARE(detail->items[0].text, ReportFixture::key(nextRow));
                QCOMPARE(detail->items[1].text, QStringLiteral("v") + QString::number(nextRow));
                // bottom() is inclusive, so the band may touch the footer but not share a line
                // with it.
                QVERIFY(detail->rect.bottom() < footerTop);
                ++nextRow;
            }
            QCOMPARE(bandsOf(page, ReportBandType::Summary).size(), size_t(p == pages - 1 ? 1 : 0));
        }
        QCOMPARE(nextRow, rows);
        const ReportPage& lastPage = document->pages.back();
        // Without rows the last page has no detail either, though the summary did not spill over,
        // so the flag says nothing there.
        if (rows > 0)
            QCOMPARE(bandsOf(lastPage, ReportBandType::Detail).empty(), summaryAlone);
        const auto summary = bandsOf(lastPage, ReportBandType::Summary);
        QVERIFY(summary[0]->rect.bottom() < footerTop);
        // The fixture's hook writes the number of value fields printed so far, which equals rows
        // only if it ran after the last of them.
        QCOMPARE(summary[0]->items[1].text, QString::number(rows));
        if (pages > 1) {
            QCOMPARE(bandsOf(document->pages[0], ReportBandType::Detail).size(),
                size_t(qMin(rows, ReportFixture::rowsOnFirstPage)));
        }
    }

    // The hooks run once per band printed, whatever the number of pages, so a rule that sums in them sums
    // each row once.
    void hooksRunOncePerBand()
    {
        ReportFixture fixture;
        fixture.fill(100);
        const std::optional<ReportDocument> document = ReportLayout::run(fixture.build());
        QVERIFY(document);
        QCOMPARE(fixture.detailHooks, 100);
        QCOMPARE(fixture.fieldHooks, 100);
        QCOMPARE(fixture.summaryHooks, 1);
    }

    // A band hook may leave its band out, and a field hook its field.
    void hooksHideBandsAndFields()
    {
        ReportFixture fixture;
        fixture.fill(10);
        ReportTemplate report = fixture.build();
        // Takes the place of the fixture's counting hook. The hook on VALUE stays, which is why
        // the text checked below is v4 and not 4.
        report.band(ReportBandType::Detail).beforePrint
            = [](ReportBandPrint& band) { band.visible = band.row % 2 == 0; };
        report.band(ReportBandType::Detail).elements[0].beforePrint
            = [](ReportFieldPrint& field) { field.visible = field.row != 4; };
        const std::optional<ReportDocument> document = ReportLayout::run(report);
        QVERIFY(document);
        const auto details = bandsOf(document->pages[0], ReportBandType::Detail);
        QCOMPARE(details.size(), size_t(5));
        // Rows 0, 2, 4, 6 and 8 remain, so index 2 is model row 4. NAME is hidden there, which
        // leaves VALUE as the only item, at index 0.
        QCOMPARE(details[2]->row, 4);
        QCOMPARE(details[2]->items.size(), size_t(1));
        QCOMPARE(details[2]->items[0].text, QStringLiteral("v4"));
    }

    void progressCancels()
    {
        ReportFixture fixture;
        fixture.fill(100);
        QList<int> pagesSeen;
        // Returning false ends the layout without a document. Pages count from 1 here, and nothing
        // may be reported after the refusal at page 3. A wrong row count would refuse the first
        // call already and leave the list at 1.
        const auto document = ReportLayout::run(fixture.build(), [&](int page, int, int rowCount) {
            pagesSeen << page;
            return rowCount == 100 && page < 3;
        });
        QVERIFY(!document);
        QCOMPARE(pagesSeen, QList<int>({ 1, 2, 3 }));
    }

    // The progress window's Cancel, pressed while the pages are prepared, ends the preparation and no preview
    // opens; untouched, the preview gets the pages.
    void progressWindowCancel()
    {
        ReportFixture fixture;
        fixture.fill(100);
        ReportTemplate report = fixture.build();
        // Row 40 is on page 2, rows 29 to 60, so Cancel is pressed from inside a hook with the
        // layout half done.
        report.band(ReportBandType::Detail).beforePrint = [](ReportBandPrint& band) {
            if (band.row != 40)
                return;
            auto* progress = qApp->findChild<ReportProgressDialog*>();
            // A window without a parent is no child of the application object, so the top-level
            // widgets are searched too.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<ReportProgressDialog*>(top))
                    progress = dialog;
            }
            QVERIFY(progress && progress->isVisible());
            progress->cancelButton()->click();
        };
        int previews = 0;
        ReportEngine::setPreviewHandler([&](ReportPreview&) { ++previews; });
        QVERIFY(!ReportEngine::preview(report));
        QCOMPARE(previews, 0);

        fixture.detailHooks = 0;
        int pages = 0;
        ReportEngine::setPreviewHandler([&](ReportPreview& preview) { pages = preview.pageCount(); });
        // build() sets fresh hooks, so nothing presses Cancel this time.
        QVERIFY(ReportEngine::preview(fixture.build()));
        QCOMPARE(pages, 4);
        // The handler outlasts this test but refers to its locals, so it is removed before they
        // go.
        ReportEngine::setPreviewHandler({});
    }
};

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
