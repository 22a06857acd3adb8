#pragma once

#include "components/core/RawColumnSource.h"

#include <QAbstractTableModel>

class DataSet;

// A read-only table model over a DataSet, for views: one row per record, one column per field, the field's
// display text and alignment; EditRole and RawValueRole give the stored value. A whole column comes at once
// in any of those three roles. It resets whenever the data set opens or closes, and follows its current row.
class DataSource : public QAbstractTableModel, public RawColumnSource
{
    Q_OBJECT

public:
    enum Role { RawValueRole = Qt::UserRole + 1 };

    explicit DataSource(DataSet& dataSet, QObject* parent = nullptr);

    DataSet& dataSet() const { return *m_dataSet; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool rawColumn(int column, int role, std::vector<QVariant>& values) const override;

    int currentRow() const;
    void setCurrentRow(int row);
    // False while the data set's controls are disabled: views should not follow it then.
    bool enabled() const;

signals:
    void currentRowChanged(int row);
    void enabledChanged(bool enabled);

private:
    DataSet* m_dataSet;
    bool m_resetting = false;
};
