#pragma once

#include "closing/MonthClosingSummary.h"

#include <QAbstractTableModel>

// The month closing's summary as a table for the data grid: the summary's field names as the horizontal
// header texts, its display texts, and its raw values under the grid's raw value role.
class MonthClosingSummaryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int RawValueRole = Qt::UserRole + 1;

    explicit MonthClosingSummaryModel(QObject* parent = nullptr);

    void setSummary(MonthClosingSummary summary);
    const MonthClosingSummary& summary() const { return m_summary; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    MonthClosingSummary m_summary;
    QStringList m_fieldNames;
};
