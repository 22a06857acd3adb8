#pragma once

#include "components/core/GridViewModel.h"

#include <QFrame>

class QListView;
class QStringListModel;

// The drop-down list of a column's filter button: "(All)", "(Custom...)", "(Blanks)", "(NonBlanks)" (family
// "FilterList", fetched when the list is filled), then the column's distinct values by their display texts.
// Choosing an entry (click, or Enter) reports it and closes the list.
class FilterDropDown : public QFrame
{
    Q_OBJECT

public:
    enum class Entry { All, Custom, Blanks, NonBlanks, Value };

    explicit FilterDropDown(QWidget* parent = nullptr);

    void setValues(const QList<GridViewModel::DistinctValue>& values);
    void popupAt(const QPoint& globalPos, int width);

    QListView* list() const { return m_list; }
    QStringList entryTexts() const;
    // Acts as a click on the entry at the given row.
    void choose(int row);

signals:
    void chosen(FilterDropDown::Entry entry, const QVariant& raw, const QString& text);

private:
    QListView* m_list;
    QStringListModel* m_entries;
    QList<GridViewModel::DistinctValue> m_values;
};
