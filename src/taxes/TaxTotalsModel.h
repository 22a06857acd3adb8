#pragma once

#include "taxes/MonthTaxes.h"
#include "taxes/TaxListColumn.h"

#include <QAbstractTableModel>
#include <span>

// One list of the month's sums for the data grid and the printed list: a row per group (a CFOP, a CST with
// its cClassTrib, an NCM, or one of the month's lines), with its notes, items, the products' value and each
// tax. The first column is captioned as the list groups ("CFOP", "NCM"...). Amounts show as TaxAmountText
// writes them; the raw value role holds what the grid sorts and filters by.
class TaxTotalsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int RawValueRole = Qt::UserRole + 1;

    // The columns; the first one's caption is the list's own.
    static std::span<const TaxListColumn> columns();

    explicit TaxTotalsModel(QObject* parent = nullptr);

    void setTotals(const QList<TaxTotals>& totals);
    const QList<TaxTotals>& totals() const { return m_totals; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TaxTotals> m_totals;
};
