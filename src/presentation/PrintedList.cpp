#include "presentation/PrintedList.h"

#include "presentation/FontFaces.h"

using FontFaces::verdana;

PrintedList::PrintedList(const QString& title, const QAbstractItemModel* model)
    : m_title(title)
    , m_heading(title)
    , m_model(model)
{
}

int PrintedList::width() const
{
    return ReportPageSetup().printable().width();
}

void PrintedList::addTitleLine(
    const QString& text, const QRect& rect, const QFont& font, Qt::Alignment alignment)
{
    m_titleLines.append({ text, rect, font, alignment });
}

void PrintedList::setColumns(const QList<Column>& columns, int totalShare, int gap)
{
    m_columns = columns;
    m_totalShare = totalShare;
    m_gap = gap;
}

ReportTemplate PrintedList::build() const
{
    ReportTemplate report;
    report.title = m_title;
    report.model = m_model;
    addTitle(report);
    addColumns(report);
    addClosingAndFooter(report);
    return report;
}

void PrintedList::addTitle(ReportTemplate& report) const
{
    const int width = report.page.printable().width();
    ReportBand& title = report.band(ReportBandType::Title);
    title.height = 66;
    title.add(ReportElement::makeRectangle(QRect(0, 2, width, 60)));
    title.add(
        ReportElement::makeText(m_heading, QRect(8, 6, width - 16, 18), verdana(13, true), Qt::AlignHCenter));
    for (const TitleLine& line : m_titleLines)
        title.add(ReportElement::makeText(line.text, line.rect, line.font, line.alignment));
    title.add(ReportElement::makeSystem(ReportSystemValue::Date, QRect(width - 160, 42, 80, 16), verdana(9)));
    title.add(ReportElement::makeSystem(ReportSystemValue::Time, QRect(width - 80, 42, 72, 16), verdana(9)));
}

void PrintedList::addColumns(ReportTemplate& report) const
{
    const int width = report.page.printable().width();
    ReportBand& header = report.band(ReportBandType::ColumnHeader);
    header.height = 22;
    header.add(ReportElement::makeRectangle(QRect(0, 2, width, 18), QColor(234, 234, 234)));
    ReportBand& detail = report.band(ReportBandType::Detail);
    detail.height = 18;
    int left = 4;
    for (const Column& column : m_columns) {
        const int columnWidth = column.share * (width - 8) / m_totalShare;
        header.add(ReportElement::makeText(
            column.caption, QRect(left, 4, columnWidth - m_gap, 16), verdana(10, true), column.alignment));
        detail.add(ReportElement::makeField(
            column.field, QRect(left, 2, columnWidth - m_gap, 16), verdana(10), column.alignment));
        left += columnWidth;
    }
}

void PrintedList::addClosingAndFooter(ReportTemplate& report) const
{
    const int width = report.page.printable().width();
    ReportBand& closing = report.band(ReportBandType::Summary);
    closing.height = 24;
    closing.add(ReportElement::makeLine(QPoint(0, 2), width));
    closing.add(ReportElement::makeText(m_closingLine, QRect(4, 6, width - 8, 16), verdana(10, true)));

    ReportBand& footer = report.band(ReportBandType::PageFooter);
    footer.height = 22;
    footer.add(ReportElement::makeLine(QPoint(0, 0), width));
    footer.add(
        ReportElement::makeText(QStringLiteral("Página:"), QRect(width - 130, 4, 50, 16), verdana(9, true)));
    footer.add(
        ReportElement::makeSystem(ReportSystemValue::PageNumber, QRect(width - 78, 4, 70, 16), verdana(9)));
}
