#pragma once

#include <QString>

// One column of a DataGrid: its caption, the model field it shows (matched with the model's horizontal header
// text, case-insensitive) and its design width, the share of the grid's width it gets against the others.
// A group summary format, when set, makes the rows grouped by this column show their row count in it
// (a NumberFormat picture such as "Registros: 0").
class GridColumn
{
public:
    GridColumn(const QString& caption, const QString& fieldName, int designWidth);

    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    const QString& fieldName() const { return m_fieldName; }
    int designWidth() const { return m_designWidth; }

    const QString& groupSummaryFormat() const { return m_groupSummaryFormat; }
    void setGroupSummaryFormat(const QString& format) { m_groupSummaryFormat = format; }

private:
    QString m_caption;
    QString m_fieldName;
    int m_designWidth;
    QString m_groupSummaryFormat;
};
