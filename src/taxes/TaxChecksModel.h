#pragma once

#include "taxes/MonthTaxes.h"
#include "taxes/TaxListColumn.h"

#include <QAbstractTableModel>
#include <span>

// The checks that failed, one row each for the data grid and the printed list: the note's number and key,
// the item (empty for the note as a whole) and the Portuguese sentence saying what is wrong.
class TaxChecksModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int RawValueRole = Qt::UserRole + 1;

    static std::span<const TaxListColumn> columns();

    explicit TaxChecksModel(QObject* parent = nullptr);

    void setChecks(const QList<TaxCheck>& checks);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TaxCheck> m_checks;
};
