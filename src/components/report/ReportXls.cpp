/*
 * Flattens the placed pages of a report into one sheet of text cells. xls() walks the bands of the
 * chosen pages in order and hands those it keeps to Sheet::addRow(), which finds a column for each
 * text by its horizontal place. The column starts are fixed when the Sheet is constructed, before
 * a row is added, and bytes() uses them again at the end for the widths.
 */
#include "components/core/XlsWriter.h"
#include "components/report/ReportDocument.h"
#include "components/report/ReportWriters.h"

#include <algorithm>

namespace {

// A field may start a little before the caption it stands under.
constexpr int captionSlack = 8;

// Returns the band's texts from left to right; texts with equal anchors keep their order in the
// band. The pointers lead into band.items, so they hold only while the band is alive and
// unchanged.
std::vector<const ReportItem*> texts(const ReportPlacedBand& band)
{
    std::vector<const ReportItem*> found;
    for (const ReportItem& item : band.items) {
        if (item.kind == ReportItem::Kind::Text)
            found.push_back(&item);
    }
    std::stable_sort(found.begin(), found.end(),
        [](const ReportItem* a, const ReportItem* b) { return a->anchor() < b->anchor(); });
    return found;
}

class Sheet
{
public:
    // The columns are the captions of the first column header; without one, each band's texts take the
    // columns in order.
    explicit Sheet(const ReportDocument& document)
    {
        // All pages are searched, not just those being saved, so the columns do not depend on the
        // chosen range.
        for (const ReportPage& page : document.pages) {
            for (const ReportPlacedBand& band : page.bands) {
                if (band.type != ReportBandType::ColumnHeader)
                    continue;
                for (const ReportItem* item : texts(band))
                    m_starts.push_back(item->rect.left());
                return;
            }
        }
    }

    void addRow(const ReportPlacedBand& band)
    {
        int previous = -1;
        std::map<int, QString> cells;
        for (const ReportItem* item : texts(band)) {
            int column = columnOf(*item);
            // Without column starts the texts simply take columns 0, 1, 2 and so on.
            if (column < 0)
                column = previous + 1;
            previous = column;
            QString& cell = cells[column];
            // Texts that fall in the same column share its cell, joined by a space: "Total" and
            // "12" become "Total 12".
            cell = cell.isEmpty() ? item->text : cell + QLatin1Char(' ') + item->text;
        }
        for (const auto& [column, text] : cells)
            m_writer.setCell(m_row, column, text);
        ++m_row;
    }

    QByteArray bytes()
    {
        for (size_t i = 0; i < m_starts.size(); ++i) {
            // The last column has no right neighbour and counts as 120 dots wide, which gives 120
            // / 7 = 17. Columns 40 dots apart would give 5 and are raised to 8.
            const int next = i + 1 < m_starts.size() ? m_starts[i + 1] : m_starts[i] + 120;
            m_writer.setColumnWidth(int(i), qBound(8, (next - m_starts[i]) / 7, 255));
        }
        return m_writer.toBytes();
    }

private:
    int columnOf(const ReportItem& item) const
    {
        if (m_starts.empty())
            return -1;
        // The last start at or before x wins, which relies on ascending starts. With starts 10,
        // 100 and 200, an anchor of 95 gives x = 103 and so column 1; a text left of all the
        // starts falls in column 0.
        const int x = item.anchor() + captionSlack;
        int column = 0;
        for (size_t i = 0; i < m_starts.size(); ++i) {
            if (m_starts[i] <= x)
                column = int(i);
        }
        return column;
    }

    XlsWriter m_writer;
    std::vector<int> m_starts;
    int m_row = 0;
};

}

QByteArray ReportWriters::xls(const ReportDocument& document, int first, int last)
{
    // The clamped range keeps the index into document.pages valid; an empty range gives a sheet
    // without rows.
    first = qMax(0, first);
    last = qMin(last, document.pageCount() - 1);
    Sheet sheet(document);
    bool headerDone = false;
    for (int page = first; page <= last; ++page) {
        for (const ReportPlacedBand& band : document.pages[size_t(page)].bands) {
            switch (band.type) {
            case ReportBandType::ColumnHeader:
                // The header can recur on later pages, but only the first one in the range becomes
                // a row. This break leaves the switch, not the loop.
                if (headerDone)
                    break;
                headerDone = true;
                sheet.addRow(band);
                break;
            case ReportBandType::Detail:
            case ReportBandType::Summary:
                sheet.addRow(band);
                break;
            case ReportBandType::Title:
            case ReportBandType::PageFooter:
                break;
            }
        }
    }
    return sheet.bytes();
}
