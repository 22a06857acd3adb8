/*
 * Serves a list of sums as a read-only table built on two parallel arrays: one describes the
 * columns, the other points at the amount behind each column from the fourth on. The list comes in
 * whole through setTotals, and data reads it cell by cell, giving the exact text for display and a
 * number for sorting. The leading group, notes and items columns go through countsOf instead.
 */
#include "taxes/TaxTotalsModel.h"

#include "taxes/TaxAmountText.h"

namespace {

// Caption, field name, grid width, printed share, whether it is an amount, and a shorter caption
// for paper where needed. A printed share of 0, as for FCP-ST, keeps the column off the printed
// list.
constexpr TaxListColumn totalsColumns[] = {
    { "Grupo", "GRUPO", 250, 195, false },
    { "Notas", "NOTAS", 60, 40, false },
    { "Itens", "ITENS", 60, 40, false },
    { "Valor dos Produtos", "VPROD", 130, 84, true, "Valor" },
    { "BC ICMS", "BC_ICMS", 110, 80, true },
    { "ICMS", "ICMS", 100, 70, true },
    { "ICMS-ST", "ICMS_ST", 100, 66, true },
    { "FCP", "FCP", 90, 56, true },
    { "FCP-ST", "FCP_ST", 90, 0, true },
    { "IPI", "IPI", 90, 60, true },
    { "PIS", "PIS", 90, 60, true },
    { "COFINS", "COFINS", 100, 64, true },
    { "IBS UF", "IBS_UF", 90, 62, true },
    { "IBS Mun", "IBS_MUN", 90, 62, true },
    { "IBS", "IBS", 90, 60, true },
    { "CBS", "CBS", 90, 62, true },
    { "IS", "IS", 90, 56, true },
};

// In the order of the amount columns: column 5, ICMS, less 3 gives index 2, vICMS. The assertion
// below compares only the lengths, so two swapped entries would still compile and show figures
// under the wrong captions.
constexpr ExactDecimal TaxTotals::*totalsAmounts[]
    = { &TaxTotals::vProd, &TaxTotals::vBC, &TaxTotals::vICMS, &TaxTotals::vICMSST, &TaxTotals::vFCP,
          &TaxTotals::vFCPST, &TaxTotals::vIPI, &TaxTotals::vPIS, &TaxTotals::vCOFINS, &TaxTotals::vIBSUF,
          &TaxTotals::vIBSMun, &TaxTotals::vIBS, &TaxTotals::vCBS, &TaxTotals::vIS };
constexpr int firstAmountColumn = 3;
static_assert(std::size(totalsColumns) == firstAmountColumn + std::size(totalsAmounts));

QVariant countsOf(int column, const TaxTotals& totals)
{
    switch (column) {
    case 0:
        return totals.group;
    case 1:
        return totals.notes;
    default:
        return totals.items;
    }
}

}

std::span<const TaxListColumn> TaxTotalsModel::columns()
{
    return totalsColumns;
}

TaxTotalsModel::TaxTotalsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TaxTotalsModel::setTotals(const QList<TaxTotals>& totals)
{
    // The reset tells attached views to drop their indexes into the old rows.
    beginResetModel();
    m_totals = totals;
    endResetModel();
}

int TaxTotalsModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a cell has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_totals.size());
}

int TaxTotalsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::size(totalsColumns));
}

QVariant TaxTotalsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_totals.size())
        return QVariant();
    const TaxTotals& totals = m_totals.at(index.row());
    const int column = index.column();
    const bool amount = column >= firstAmountColumn;
    switch (role) {
    case Qt::DisplayRole:
        return amount ? QVariant(TaxAmountText::of(totals.*totalsAmounts[column - firstAmountColumn]))
                      : QVariant(countsOf(column, totals).toString());
    case RawValueRole:
        // A double only to sort and filter by: the texts shown are the exact decimals'.
        return amount ? QVariant((totals.*totalsAmounts[column - firstAmountColumn]).toDouble())
                      : countsOf(column, totals);
    case Qt::TextAlignmentRole:
        return int((column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TaxTotalsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= int(std::size(totalsColumns)))
        return QAbstractTableModel::headerData(section, orientation, role);
    // The field name, not the caption: the same name setUpGrid hands to the grid's addColumn.
    return QLatin1String(totalsColumns[section].field);
}
