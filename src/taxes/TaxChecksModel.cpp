/*
 * Serves the failed checks to a grid as a flat table. setChecks() swaps in a whole new list, and
 * data() reads each cell through rawOf(), so the shown text and the raw value have one source. The
 * column table gives the column count and the header texts, while rawOf() and the alignment go by
 * column number.
 */
#include "taxes/TaxChecksModel.h"

namespace {

// The order is the one rawOf() switches on, so moving a row here means moving its case there; the
// printed shares add up to 1000.
constexpr TaxListColumn checkColumns[] = {
    { "Número", "NUMERO", 70, 70, false },
    { "Chave", "CHAVE", 320, 300, false },
    { "Item", "ITEM", 44, 40, false },
    { "Verificação", "VERIFICACAO", 560, 590, false },
};

QVariant rawOf(int column, const TaxCheck& check)
{
    switch (column) {
    // A numeric text becomes an integer so that 9 sorts before 10; other text stays as it is.
    case 0: {
        bool number = false;
        const qlonglong value = check.number.toLongLong(&number);
        return number ? QVariant(value) : QVariant(check.number);
    }
    case 1:
        return check.key;
    case 2:
        // The note as a whole has no item: the cell stays blank, and the grid's "(Blanks)" finds it.
        return check.nItem > 0 ? QVariant(check.nItem) : QVariant();
    default:
        return check.sentence;
    }
}

}

std::span<const TaxListColumn> TaxChecksModel::columns()
{
    return checkColumns;
}

TaxChecksModel::TaxChecksModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TaxChecksModel::setChecks(const QList<TaxCheck>& checks)
{
    beginResetModel();
    m_checks = checks;
    endResetModel();
}

int TaxChecksModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children here.
    return parent.isValid() ? 0 : int(m_checks.size());
}

int TaxChecksModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::size(checkColumns));
}

QVariant TaxChecksModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_checks.size())
        return QVariant();
    const QVariant raw = rawOf(index.column(), m_checks.at(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return raw.isValid() ? raw.toString() : QString();
    case RawValueRole:
        return raw;
    case Qt::TextAlignmentRole:
        return int(
            (index.column() == 0 || index.column() == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TaxChecksModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= int(std::size(checkColumns)))
        return QAbstractTableModel::headerData(section, orientation, role);
    return QLatin1String(checkColumns[section].field);
}
