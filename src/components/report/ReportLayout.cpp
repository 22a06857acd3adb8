/*
 * Turns a report template and its model into pages of placed items. The Pass constructor resolves
 * fonts, pictures and columns once, then run() walks the rows, asking each band's hook before it
 * places the band. beginPage(), place() and endPage() share m_y, the top of the next band, which
 * moves down until a band would reach into the footer's room. Page counts are filled in at the
 * end, when the number of pages is known.
 */
#include "components/report/ReportLayout.h"

#include "components/core/Clock.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QLocale>

namespace {

// A band of the template with what the pass works out once: its elements' fonts, pictures and columns.
struct PreparedBand
{
    // Null when the template has no such band; the three lists are then empty.
    const ReportBand* band = nullptr;
    // This and the two lists below run parallel to the band's elements, with -1 for an element
    // that has no picture or no column.
    std::vector<int> fonts;
    std::vector<int> pictures;
    std::vector<int> columns;
};

// The state of a single run: run() moves the document out at its end, so a Pass serves once.
class Pass
{
public:
    Pass(const ReportTemplate& report, const ReportLayout::Progress& progress)
        : m_report(report)
        , m_progress(progress)
        , m_area(report.page.printable())
        , m_prepared(Clock::now())
    {
        // The order matters: prepare() looks fields up in m_columns, so the headers must be read
        // before the bands are prepared.
        m_document.page = report.page;
        m_document.title = report.title;
        if (const QAbstractItemModel* model = report.model) {
            // Fields find their column by its header text. When two columns share a header, the
            // later one wins.
            for (int column = 0; column < model->columnCount(); ++column)
                m_columns.insert(model->headerData(column, Qt::Horizontal).toString(), column);
        }
        for (ReportBandType type : { ReportBandType::Title, ReportBandType::ColumnHeader,
                 ReportBandType::Detail, ReportBandType::Summary, ReportBandType::PageFooter }) {
            m_bands[int(type)] = prepare(report.findBand(type));
        }
        const ReportBand* footer = m_bands[int(ReportBandType::PageFooter)].band;
        // QRect::bottom() is the last dot inside, so 1 is added: an area from 50 to 1049 with a
        // footer 40 high puts the footer's top at 1010. That room is kept on every page, even when
        // the hook hides the footer.
        m_footerTop = m_area.bottom() + 1 - (footer ? footer->height : 0);
    }

    std::optional<ReportDocument> run()
    {
        const QAbstractItemModel* model = m_report.model;
        const int rows = model ? model->rowCount() : 0;
        // The first page is begun before any row is looked at, so a report without rows still has
        // one.
        if (!beginPage(0, rows))
            return std::nullopt;
        const PreparedBand& detail = m_bands[int(ReportBandType::Detail)];
        for (int row = 0; row < rows && detail.band; ++row) {
            ReportBandPrint print;
            print.row = row;
            // The hook runs before the fit test, so a hidden row neither takes room nor starts a
            // page. The same print is used after a page break, which keeps it to one call per row.
            if (detail.band->beforePrint)
                detail.band->beforePrint(print);
            if (!print.visible)
                continue;
            if (!fits(detail.band->height)) {
                endPage();
                // Here row counts the rows already dealt with, hidden ones included, as this one
                // is still to be placed.
                if (!beginPage(row, rows))
                    return std::nullopt;
            }
            place(detail, print);
        }
        const PreparedBand& summary = m_bands[int(ReportBandType::Summary)];
        if (summary.band) {
            ReportBandPrint print;
            if (summary.band->beforePrint)
                summary.band->beforePrint(print);
            if (print.visible) {
                if (!fits(summary.band->height)) {
                    endPage();
                    if (!beginPage(rows, rows))
                        return std::nullopt;
                }
                place(summary, print);
            }
        }
        // The last page needs its footer before the counts are resolved, since the footer may hold
        // a page count itself.
        endPage();
        resolvePageCounts();
        return std::move(m_document);
    }

private:
    PreparedBand prepare(const ReportBand* band)
    {
        PreparedBand prepared;
        prepared.band = band;
        if (!band)
            return prepared;
        // Exactly one entry goes into each list for each element, whatever its kind, because
        // place() reads all of them with the element's index.
        for (const ReportElement& element : band->elements) {
            prepared.fonts.push_back(m_document.fontIndex(element.font));
            int picture = -1;
            // A null picture keeps -1, and place() leaves the element out.
            if (element.kind == ReportElement::Kind::Picture && !element.picture.isNull()) {
                m_document.pictures.push_back(element.picture);
                picture = int(m_document.pictures.size()) - 1;
            }
            prepared.pictures.push_back(picture);
            prepared.columns.push_back(
                element.kind == ReportElement::Kind::Field ? m_columns.value(element.fieldName, -1) : -1);
        }
        return prepared;
    }

    // A band that does not fit even an empty page is placed all the same: it would fit no other page.
    bool fits(int height) const { return m_y + height <= m_footerTop || m_y <= m_bodyTop; }

    bool beginPage(int rowsDone, int rowCount)
    {
        // Asked before the page is added, with the number of the page about to begin. False ends
        // the whole run with no document.
        if (m_progress && !m_progress(int(m_document.pages.size()) + 1, rowsDone, rowCount))
            return false;
        m_document.pages.emplace_back();
        m_y = m_area.top();
        const bool first = m_document.pages.size() == 1;
        // The column header's hook runs again on each page, the title's on the first alone.
        for (ReportBandType type : { ReportBandType::Title, ReportBandType::ColumnHeader }) {
            const PreparedBand& prepared = m_bands[int(type)];
            if (!prepared.band || (type == ReportBandType::Title && !first))
                continue;
            ReportBandPrint print;
            if (prepared.band->beforePrint)
                prepared.band->beforePrint(print);
            if (print.visible)
                place(prepared, print);
        }
        // Where the page's body starts; fits() takes m_y at or above it for an empty page. With a
        // body from 120 and a footer at 1010, a band 900 high would end at 1020 and is still
        // placed, so no page is left without a body on its account.
        m_bodyTop = m_y;
        return true;
    }

    void endPage()
    {
        const PreparedBand& footer = m_bands[int(ReportBandType::PageFooter)];
        if (!footer.band)
            return;
        ReportBandPrint print;
        if (footer.band->beforePrint)
            footer.band->beforePrint(print);
        if (!print.visible)
            return;
        // The footer goes to its fixed place however far down the body came. beginPage() sets m_y
        // anew afterwards.
        m_y = m_footerTop;
        place(footer, print);
    }

    void place(const PreparedBand& prepared, const ReportBandPrint& print)
    {
        const ReportBand& band = *prepared.band;
        ReportPlacedBand placed;
        placed.type = band.type;
        placed.row = print.row;
        placed.rect = QRect(m_area.left(), m_y, m_area.width(), band.height);
        placed.items.reserve(band.elements.size());
        const QPoint origin = placed.rect.topLeft();
        for (size_t i = 0; i < band.elements.size(); ++i) {
            const ReportElement& element = band.elements[i];
            ReportItem item;
            // Element rects are relative to their band's top left corner.
            item.rect = element.rect.translated(origin);
            item.font = prepared.fonts[i];
            item.alignment = element.alignment;
            item.pen = element.pen;
            switch (element.kind) {
            case ReportElement::Kind::Text:
                item.text = element.text;
                break;
            case ReportElement::Kind::Field:
                // Hidden by its hook: the item is dropped, so an item's index in the placed band
                // can be lower than its element's index.
                if (!fieldText(element, prepared.columns[i], print.row, item.text))
                    continue;
                break;
            case ReportElement::Kind::System:
                item.text = systemText(element.system);
                // Neither the band nor the item has been added yet, so the present sizes are the
                // indices they will get. Indices stay good while the vectors grow, where pointers
                // would not.
                if (element.system == ReportSystemValue::PageCount)
                    m_pageCountItems.push_back({ m_document.pages.size() - 1,
                        m_document.pages.back().bands.size(), placed.items.size() });
                break;
            case ReportElement::Kind::Rectangle:
                item.kind = ReportItem::Kind::Rectangle;
                item.fill = element.fill;
                item.border = element.border;
                break;
            case ReportElement::Kind::Line:
                item.kind = ReportItem::Kind::Line;
                break;
            case ReportElement::Kind::Picture:
                if (prepared.pictures[i] < 0)
                    continue;
                item.kind = ReportItem::Kind::Picture;
                item.picture = prepared.pictures[i];
                break;
            }
            // A null replacement means none was given, while an empty one that is not null blanks
            // the text. For a page count it has no effect, as resolvePageCounts() writes over it.
            if (!element.name.isEmpty()) {
                const QString replaced = print.replacedText(element.name);
                if (!replaced.isNull())
                    item.text = replaced;
            }
            placed.items.push_back(std::move(item));
        }
        m_document.pages.back().bands.push_back(std::move(placed));
        m_y += band.height;
    }

    bool fieldText(const ReportElement& element, int column, int row, QString& text) const
    {
        ReportFieldPrint field;
        field.row = row;
        // Without a column or a row there is nothing to read, and the text stays empty unless the
        // element's hook sets it.
        if (column >= 0 && row >= 0) {
            const QModelIndex index = m_report.model->index(row, column);
            field.value = index.data(Qt::EditRole);
            field.text = index.data(Qt::DisplayRole).toString();
        }
        if (element.beforePrint)
            element.beforePrint(field);
        // Taken after the hook, so that its changes to the text count. The result tells place()
        // whether to keep the item.
        text = field.text;
        return field.visible;
    }

    QString systemText(ReportSystemValue value) const
    {
        switch (value) {
        case ReportSystemValue::PageNumber:
            // beginPage() has already added the current page, so the size is its number counted
            // from 1.
            return QString::number(m_document.pages.size());
        case ReportSystemValue::PageCount:
            return QString(); // known once every page is placed
        case ReportSystemValue::Date:
            // m_prepared is read from the clock once per pass, so a date or time is the same on
            // every page.
            return QLocale().toString(m_prepared.date(), QLocale::ShortFormat);
        case ReportSystemValue::Time:
            return m_prepared.time().toString(QStringLiteral("HH:mm:ss"));
        }
        return QString();
    }

    void resolvePageCounts()
    {
        const QString count = QString::number(m_document.pages.size());
        for (const auto& [page, band, item] : m_pageCountItems)
            m_document.pages[page].bands[band].items[item].text = count;
    }

    // The place of a text that awaits the page count, as indices into the document's nested
    // vectors.
    struct ItemPlace
    {
        size_t page, band, item;
    };

    // The template and the progress are held by reference and must outlive the pass.
    const ReportTemplate& m_report;
    const ReportLayout::Progress& m_progress;
    const QRect m_area;
    const QDateTime m_prepared;
    ReportDocument m_document;
    QHash<QString, int> m_columns;
    // Indexed by the value of ReportBandType, so a further band type needs a larger array as well
    // as a place in the constructor's list.
    PreparedBand m_bands[5];
    std::vector<ItemPlace> m_pageCountItems;
    int m_footerTop = 0;
    int m_y = 0;
    int m_bodyTop = 0;
};

}

std::optional<ReportDocument> ReportLayout::run(const ReportTemplate& report, const Progress& progress)
{
    return Pass(report, progress).run();
}
