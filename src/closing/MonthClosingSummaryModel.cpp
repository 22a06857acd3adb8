/*
 * Serves one closing summary to a view as a flat, read-only table, with a row per company and a
 * column per field name. Cells are answered straight from the stored summary, which is replaced
 * whole.
 */
#include "closing/MonthClosingSummaryModel.h"

MonthClosingSummaryModel::MonthClosingSummaryModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_fieldNames(MonthClosingSummary::fieldNames())
{
}

void MonthClosingSummaryModel::setSummary(MonthClosingSummary summary)
{
    // The number of rows may change with the summary, so the swap happens inside a reset, which
    // makes views drop their old indexes and read again.
    beginResetModel();
    m_summary = std::move(summary);
    endResetModel();
}

int MonthClosingSummaryModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_summary.companies.size());
}

int MonthClosingSummaryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fieldNames.size());
}

QVariant MonthClosingSummaryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_summary.displayText(index.row(), index.column());
    case RawValueRole:
        return m_summary.rawValue(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        // Counts and amounts line up on the right, as in the notes grid.
        const QVariant raw = m_summary.rawValue(index.row(), index.column());
        // An unchecked missing count is an invalid variant, so its blank cell goes left.
        const bool number = raw.typeId() == QMetaType::Int || raw.typeId() == QMetaType::Double
            || raw.typeId() == QMetaType::LongLong;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return QVariant();
    }
}

QVariant MonthClosingSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= m_fieldNames.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_fieldNames.at(section);
}
