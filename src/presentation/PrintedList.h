#pragma once

#include "components/report/ReportTemplate.h"

#include <QList>

class QAbstractItemModel;

// A list printed through the report preview as the program's lists print: a framed title band with the
// heading centred on top, the window's own lines below it and the day and hour at its right; the columns'
// captions on a grey band; one line per row of the model; a closing line after the last row; the page number
// at the foot of each page.
class PrintedList
{
public:
    struct Column
    {
        QString caption;
        QString field; // the model's header text
        int share; // of the printable width, out of the list's total share
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    // The title names the document; the heading, unless set apart, is the title.
    PrintedList(const QString& title, const QAbstractItemModel* model);

    // The printable width, for the title lines' places.
    int width() const;
    void setHeading(const QString& heading) { m_heading = heading; }
    // A line of the title band below the heading, in the band's own coordinates.
    void addTitleLine(
        const QString& text, const QRect& rect, const QFont& font, Qt::Alignment alignment = Qt::AlignLeft);
    // The columns side by side from the left margin, each `gap` dots narrower than its share for the space
    // before the next one.
    void setColumns(const QList<Column>& columns, int totalShare, int gap);
    void setClosingLine(const QString& text) { m_closingLine = text; }

    ReportTemplate build() const;

private:
    struct TitleLine
    {
        QString text;
        QRect rect;
        QFont font;
        Qt::Alignment alignment;
    };

    void addTitle(ReportTemplate& report) const;
    void addColumns(ReportTemplate& report) const;
    void addClosingAndFooter(ReportTemplate& report) const;

    QString m_title;
    QString m_heading;
    const QAbstractItemModel* m_model;
    QList<TitleLine> m_titleLines;
    QList<Column> m_columns;
    int m_totalShare = 1000;
    int m_gap = 4;
    QString m_closingLine;
};
