/*
 * Presents a DataSet to Qt views without keeping a copy of its rows: counts, cell values, headers
 * and the current row are read from the data set when asked for. The data set's signals drive the
 * model, with aboutToReset beginning a reset and opened or closed ending it. The one piece of
 * state kept here besides the pointer is m_resetting, which pairs those two halves.
 */
#include "database/DataSource.h"

#include "database/DataSet.h"

DataSource::DataSource(DataSet& dataSet, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataSet(&dataSet)
{
    connect(m_dataSet, &DataSet::aboutToReset, this, [this] {
        // Qt expects each beginResetModel to be matched by one endResetModel, so a second
        // aboutToReset arriving before opened or closed must not begin another reset.
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
    });
    // Serves both opened and closed: whichever arrives first ends the reset, and a further one
    // finds m_resetting false and does nothing.
    auto endReset = [this] {
        if (m_resetting) {
            m_resetting = false;
            endResetModel();
        }
    };
    connect(m_dataSet, &DataSet::opened, this, endReset);
    connect(m_dataSet, &DataSet::closed, this, endReset);
    connect(m_dataSet, &DataSet::currentRowChanged, this, &DataSource::currentRowChanged);
    connect(m_dataSet, &DataSet::controlsEnabledChanged, this, &DataSource::enabledChanged);
}

int DataSource::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_dataSet->recordCount();
}

int DataSource::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_dataSet->fieldCount();
}

QVariant DataSource::data(const QModelIndex& index, int role) const
{
    // The upper bounds matter because DataSet::field reads with at(), which throws for a column
    // past the end, as an index kept from a wider result could ask for.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const Field& field = m_dataSet->field(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return Field::displayText(
            m_dataSet->cell(index.row(), index.column()), field.dataType(), field.displayFormat());
    case Qt::EditRole:
    case RawValueRole:
        return m_dataSet->cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(field.alignment() | Qt::AlignVCenter); // as an int, which every Qt delegate reads
    default:
        return QVariant();
    }
}

bool DataSource::rawColumn(int column, int role, std::vector<QVariant>& values) const
{
    const bool display = role == Qt::DisplayRole;
    // Refuses before values is touched, so a caller that gets false still has its vector as it
    // was.
    if ((!display && role != RawValueRole && role != Qt::EditRole) || column < 0 || column >= columnCount())
        return false;
    const int rows = rowCount();
    const Field& field = m_dataSet->field(column);
    values.clear();
    values.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        const QVariant& value = m_dataSet->cell(row, column);
        if (display)
            values.emplace_back(Field::displayText(value, field.dataType(), field.displayFormat()));
        else
            values.push_back(value);
    }
    return true;
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_dataSet->fieldCount()) {
        return m_dataSet->field(section).fieldName();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSource::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int DataSource::currentRow() const
{
    return m_dataSet->recNo();
}

void DataSource::setCurrentRow(int row)
{
    m_dataSet->setRecNo(row);
}

bool DataSource::enabled() const
{
    return !m_dataSet->controlsDisabled();
}
