// The notes report's rules and template, without a server: the value rule, the summary formats and the run
// state, which every run starts from zero.
#include "components/report/ReportLayout.h"
#include "report/NotesReport.h"

#include <QStandardItemModel>
#include <QtTest>

namespace {

// Builds eight columns whose cells read "c<column>-<row>", so a printed text tells where it came
// from: c4-0 is HORA of the first row. The caller owns the returned model, and the model owns its
// items.
QStandardItemModel* reportRows(const QList<QVariant>& values)
{
    auto* model = new QStandardItemModel(0, 8);
    model->setHorizontalHeaderLabels({ QStringLiteral("CHAVE"), QStringLiteral("VALOR"),
        QStringLiteral("TIPO"), QStringLiteral("DATA"), QStringLiteral("HORA"), QStringLiteral("PROTOCOLO"),
        QStringLiteral("NUMERO"), QStringLiteral("RECIBO") });
    int n = 0;
    for (const QVariant& value : values) {
        QList<QStandardItem*> row;
        for (int column = 0; column < 8; ++column)
            row << new QStandardItem(QStringLiteral("c%1-%2").arg(column).arg(n));
        // Replaces the c1-n text with the value itself, kept as a QVariant, so a null stays a null
        // instead of becoming text.
        row[1]->setData(value, Qt::DisplayRole);
        model->appendRow(row);
        ++n;
    }
    return model;
}

// Returns the first band of the type in page order, or nullptr. The pointer leads into the
// document, which has to outlive it.
const ReportPlacedBand* findBand(const ReportDocument& document, ReportBandType type)
{
    for (const ReportPage& page : document.pages) {
        for (const ReportPlacedBand& band : page.bands) {
            if (band.type == type)
                return &band;
        }
    }
    return nullptr;
}

// The text must match exactly, and pictures are passed over. If two items hold the same text the
// first one wins, so callers narrow the search to a band first.
const ReportItem* findText(const ReportPlacedBand& band, const QString& text)
{
    for (const ReportItem& item : band.items) {
        if (item.kind == ReportItem::Kind::Text && item.text == text)
            return &item;
    }
    return nullptr;
}

}

// The running sum and count are the globals TotalValorNotas and QtdeNotas. The tests set and read
// them directly, which is why they are cleared before every test and data row.
class TestNotesReport : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts have a point for thousands and a comma for decimals, so the default
    // locale is fixed before any row runs, whatever the machine uses.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // Qt Test calls this before every data row too. Without it QtdeNotas would be 2 on the second
    // row of valueRule().
    void init() { NotesReport::resetRunState(); }

    void valueRule_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("printed");
        // The amount added is unrounded and so kept apart from the printed text: "2,675" prints as
        // 2,68 but adds 2.675.
        QTest::addColumn<double>("added");
        QTest::newRow("decimal comma")
            << QVariant(QStringLiteral("1234,56")) << QStringLiteral("1.234,56") << 1234.56;
        // The grouping point appears in printed amounts yet is refused in stored ones, so a
        // printed text fed back in counts as 0.
        QTest::newRow("thousands point does not read")
            << QVariant(QStringLiteral("1.234,56")) << QStringLiteral("0,00") << 0.0;
        QTest::newRow("decimal point does not read")
            << QVariant(QStringLiteral("12.5")) << QStringLiteral("0,00") << 0.0;
        QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << QStringLiteral("0,00") << 0.0;
        QTest::newRow("empty") << QVariant(QStringLiteral("")) << QStringLiteral("0,00") << 0.0;
        QTest::newRow("null") << QVariant() << QStringLiteral("0,00") << 0.0;
        QTest::newRow("negative") << QVariant(QStringLiteral("-15,5")) << QStringLiteral("-15,50") << -15.5;
        QTest::newRow("whole") << QVariant(QStringLiteral("1234567")) << QStringLiteral("1.234.567,00")
                               << 1234567.0;
        // The double nearest to 2.675 lies slightly below it, so rounding its binary value to two
        // places would give 2,67.
        QTest::newRow("rounds half up")
            << QVariant(QStringLiteral("2,675")) << QStringLiteral("2,68") << 2.675;
        // Qt's number parsing accepts "inf". Added once, it would make the total infinite for the
        // rest of the run.
        QTest::newRow("infinity is no amount")
            << QVariant(QStringLiteral("inf")) << QStringLiteral("0,00") << 0.0;
    }

    // Every row counts, whatever its value; only values that read add to the total.
    void valueRule()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, printed);
        QFETCH(double, added);
        ReportFieldPrint field;
        field.value = stored;
        field.text = stored.toString();
        // Starting from 10 tells adding from overwriting: "1234,56" must leave 1244.56, and "abc"
        // must leave 10.
        TotalValorNotas = 10;
        NotesReport::valueRule(field);
        QCOMPARE(field.text, printed);
        // One call counts one row, including the rows whose value does not read.
        QCOMPARE(QtdeNotas, 1);
        QCOMPARE(TotalValorNotas, 10 + added);
    }

    void summaryFormats_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("totalText");
        QTest::addColumn<QString>("countText");
        QTest::newRow("none") << 0.0 << 0 << QStringLiteral("0,00") << QStringLiteral("000");
        // The count is padded with zeros to three digits, 7 as 007, and longer counts print in
        // full, as the next row shows.
        QTest::newRow("seven") << 1234.5 << 7 << QStringLiteral("1.234,50") << QStringLiteral("007");
        QTest::newRow("millions") << 1234567.891 << 1234 << QStringLiteral("1.234.567,89")
                                  << QStringLiteral("1234");
        QTest::newRow("negative") << -50.0 << 12 << QStringLiteral("-50,00") << QStringLiteral("012");
    }

    void summaryFormats()
    {
        QFETCH(double, total);
        QFETCH(int, count);
        TotalValorNotas = total;
        QtdeNotas = count;
        ReportBandPrint band;
        NotesReport::summaryRule(band);
        // replacedText() gives what the rule put in place of the named element. QTEST compares it
        // with the column of the current data row.
        QTEST(band.replacedText(QStringLiteral("total")), "totalText");
        QTEST(band.replacedText(QStringLiteral("count")), "countText");
    }

    // The summary of a laid-out report holds its own rows only: a second report, after the reset every run
    // makes, does not carry the first one's sum.
    void secondRunStartsFromZero()
    {
        // 10,00 and 2,50 add up to 12,50. "abc" adds nothing but is still counted, hence 003.
        std::unique_ptr<QStandardItemModel> model(
            reportRows({ QStringLiteral("10,00"), QStringLiteral("abc"), QStringLiteral("2,50") }));
        // Sums carried over from the first pass would show as 25,00 and 006 in the second.
        for (int run = 0; run < 2; ++run) {
            NotesReport::resetRunState();
            const auto document = ReportLayout::run(NotesReport::build(model.get(), QStringLiteral("T"), {}));
            QVERIFY(document);
            const ReportPlacedBand* summary = findBand(*document, ReportBandType::Summary);
            QVERIFY(summary);
            QVERIFY(findText(*summary, QStringLiteral("12,50")));
            QVERIFY(findText(*summary, QStringLiteral("003")));
        }
    }

    // Places on the page are the band's place plus the element's, from the printable area's corner (5 mm in).
    void templatePlaces_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("text");
        // -1 in left or right means that this edge is not checked. Left-aligned texts state where
        // they start, right-aligned ones where they end.
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("pixels");
        // The table column is a plain int, so the band types are converted here and back again in
        // templatePlaces().
        const int title = int(ReportBandType::Title), header = int(ReportBandType::ColumnHeader),
                  detail = int(ReportBandType::Detail), summary = int(ReportBandType::Summary),
                  footer = int(ReportBandType::PageFooter);
        // 5 mm at 96 dots per inch is 18.9, so 19 pixels. This text starts at 19 + 342 = 361
        // across and 19 + 7 = 26 down.
        QTest::newRow("vendor") << title << QStringLiteral("Quelbor Sistemas") << 19 + 342 << -1 << 19 + 7
                                << true << 11;
        QTest::newRow("heading") << title << QStringLiteral("Relação de Notas Emitidas") << 19 + 453 << -1
                                 << 19 + 27 << true << 11;
        QTest::newRow("Data/Hora") << title << QStringLiteral("Data/Hora:") << 19 + 856 << -1 << 19 + 47
                                   << true << 9;
        QTest::newRow("Chave") << header << QStringLiteral("Chave") << 19 + 24 << -1 << 90 + 5 << true << 11;
        QTest::newRow("Recibo") << header << QStringLiteral("Recibo") << 19 + 940 << -1 << 90 + 5 << true
                                << 11;
        QTest::newRow("value") << detail << QStringLiteral("10,00") << -1 << 19 + 437 << 114 + 2 << false
                               << 11;
        QTest::newRow("HORA") << detail << QStringLiteral("c4-0") << 19 + 640 << -1 << 114 + 2 << false << 11;
        // The summary follows the last detail row: 114 plus one row of 21 is 135. The place
        // therefore holds only for a report of one row, which is what templatePlaces() builds.
        QTest::newRow("total") << summary << QStringLiteral("10,00") << -1 << 19 + 436 << 135 + 5 << true
                               << 11;
        QTest::newRow("count") << summary << QStringLiteral("001") << -1 << 19 + 1052 << 135 + 5 << true
                               << 11;
        QTest::newRow("Página:") << footer << QStringLiteral("Página:") << 19 + 933 << -1 << 727 + 20 << true
                                 << 9;
        QTest::newRow("page number") << footer << QStringLiteral("1") << 19 + 981 << -1 << 727 + 20 << false
                                     << 9;
    }

    void templatePlaces()
    {
        QFETCH(int, band);
        QFETCH(QString, text);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, top);
        QFETCH(bool, bold);
        QFETCH(int, pixels);
        // With a single row its value and the total are both 10,00, so the band decides which of
        // them is found.
        std::unique_ptr<QStandardItemModel> model(reportRows({ QStringLiteral("10,00") }));
        NotesReport::Vendor vendor;
        vendor.lines = QStringList { QStringLiteral("Quelbor Sistemas"), QStringLiteral("l1") };
        const auto document = ReportLayout::run(NotesReport::build(model.get(), QStringLiteral("T"), vendor));
        QVERIFY(document);
        // A4 landscape, 297 by 210 mm, at 96 dots per inch.
        QCOMPARE(document->page.size, QSize(1123, 794));
        QVERIFY(document->page.frame);
        const ReportPlacedBand* placed = findBand(*document, ReportBandType(band));
        QVERIFY(placed);
        const ReportItem* item = findText(*placed, text);
        QVERIFY(item);
        if (left >= 0)
            QCOMPARE(item->rect.left(), left);
        if (right >= 0) {
            // QRect::right() is the last column inside, one less than left plus width. An edge at
            // 456 is thus reported as 455.
            QCOMPARE(item->rect.right() + 1, right);
            QVERIFY(item->alignment & Qt::AlignRight);
        }
        QCOMPARE(item->rect.top(), top);
        QCOMPARE(document->font(*item).bold(), bold);
        // pixelSize() is -1 for a font set in points, so this also requires that the template
        // sizes its fonts in pixels.
        QCOMPARE(document->font(*item).pixelSize(), pixels);
        // family() returns the name asked for, not the font found, so the check holds on machines
        // without Verdana.
        QCOMPARE(document->font(*item).family(), QStringLiteral("Verdana"));
    }

    // The vendor's settings are optional: without them nothing prints in their places.
    void missingVendorPrintsNothing()
    {
        std::unique_ptr<QStandardItemModel> model(reportRows({ QStringLiteral("1,00") }));
        const auto document = ReportLayout::run(NotesReport::build(model.get(), QStringLiteral("T"), {}));
        QVERIFY(document);
        const ReportPlacedBand* title = findBand(*document, ReportBandType::Title);
        for (const ReportItem& item : title->items)
            QVERIFY(item.kind != ReportItem::Kind::Picture);
        const ReportPlacedBand* footer = findBand(*document, ReportBandType::PageFooter);
        // The elements stay in the footer with empty texts instead of being left out, so the
        // blanks are counted.
        int blank = 0;
        for (const ReportItem& item : footer->items)
            blank += item.kind == ReportItem::Kind::Text && item.text.isEmpty();
        QCOMPARE(blank, 3);
    }
};

QTEST_MAIN(TestNotesReport)
#include "tst_notesreport.moc"
