#pragma once

#include "taxes/MonthTaxes.h"
#include "taxes/TaxListColumn.h"

#include <QAbstractTableModel>
#include <span>

// Every item of the month's notes, one row each, for the data grid and the printed list: the note (number,
// key, date, purpose, issued or received), the item's codes (CFOP, NCM, CST/CSOSN, the reform's CST and
// cClassTrib), its values and each tax. Amounts show as TaxAmountText writes them; the raw value role holds
// what the grid sorts, groups and filters by (numbers, dates, texts).
class TaxItemsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int RawValueRole = Qt::UserRole + 1;

    static std::span<const TaxListColumn> columns();

    explicit TaxItemsModel(QObject* parent = nullptr);

    void setTaxes(const MonthTaxes& taxes);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TaxNote> m_notes;
    QList<TaxItem> m_items;
};
