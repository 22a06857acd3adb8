/*
 * Adds one computed column after those of a source model, holding the authenticity text of each
 * row's stored XML. Requests for the source's own columns go to the base class, while those for
 * the last column are answered here, because the source has no cell that matches it. data() leads
 * to textOfRow(), which finds the row's fields by their header names, has NoteAuthenticity check
 * them and keeps the text. The kept texts go by row number, so changes in the source's rows clear
 * them through forget().
 */
#include "authenticity/AuthenticityColumn.h"

#include "authenticity/NoteAuthenticity.h"
#include "components/grid/DataGrid.h"

namespace {
// The source's raw-value role, which the grid sorts and filters by.
constexpr int authenticityRawRole = Qt::UserRole + 1;
}

AuthenticityColumn::AuthenticityColumn(QObject* parent)
    : QIdentityProxyModel(parent)
{
}

void AuthenticityColumn::setSourceModel(QAbstractItemModel* source)
{
    // Cut first, so that the old source's later changes cannot clear verdicts kept for the new
    // one, and setting the same source twice does not connect it twice.
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    forget();
    QIdentityProxyModel::setSourceModel(source);
    if (!source)
        return;
    // Whatever changes the rows leaves the kept verdicts about other notes.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &AuthenticityColumn::forget);
    connect(source, &QAbstractItemModel::layoutChanged, this, &AuthenticityColumn::forget);
    connect(source, &QAbstractItemModel::rowsInserted, this, &AuthenticityColumn::forget);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &AuthenticityColumn::forget);
    connect(source, &QAbstractItemModel::rowsMoved, this, &AuthenticityColumn::forget);
    // The source's signal names only its own columns, yet the verdict depends on them, so the
    // verdict cells of the same rows are announced as changed too.
    connect(source, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            forget();
            const int column = verdictColumn();
            emit dataChanged(index(topLeft.row(), column), index(bottomRight.row(), column));
        });
}

void AuthenticityColumn::forget()
{
    m_texts.clear();
    m_checked = 0;
}

// The number of source columns is also the verdict's index: with ten source columns, 0 to 9, the
// verdict is column 10 and columnCount() gives 11.
int AuthenticityColumn::verdictColumn() const
{
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

// Fields are matched by header text without regard to case, and the first match wins. A field the
// source lacks gives an invalid QVariant.
QVariant AuthenticityColumn::sourceRaw(int row, const QString& field) const
{
    const QAbstractItemModel* source = sourceModel();
    for (int column = 0; source && column < source->columnCount(); ++column) {
        if (source->headerData(column, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0)
            return source->index(row, column).data(authenticityRawRole);
    }
    return QVariant();
}

// Answered here for valid parents: a verdict cell maps to an invalid source index, which the
// source would take for its root and answer with all its rows.
int AuthenticityColumn::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : QIdentityProxyModel::rowCount();
}

bool AuthenticityColumn::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && rowCount() > 0;
}

int AuthenticityColumn::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : verdictColumn() + 1;
}

// The base class builds an index from the source's, which does not exist for this column, so it is
// created here after the same range checks.
QModelIndex AuthenticityColumn::index(int row, int column, const QModelIndex& parent) const
{
    if (!parent.isValid() && column == verdictColumn() && row >= 0 && row < rowCount())
        return createIndex(row, column);
    return QIdentityProxyModel::index(row, column, parent);
}

QModelIndex AuthenticityColumn::parent(const QModelIndex& child) const
{
    // A table: no row has children, so no index has a parent.
    Q_UNUSED(child);
    return QModelIndex();
}

QModelIndex AuthenticityColumn::sibling(int row, int column, const QModelIndex& index) const
{
    return index.isValid() ? this->index(row, column) : QModelIndex();
}

// An invalid index is the only honest answer for a verdict cell; code that maps an index must
// expect it.
QModelIndex AuthenticityColumn::mapToSource(const QModelIndex& proxyIndex) const
{
    if (proxyIndex.isValid() && proxyIndex.column() == verdictColumn())
        return QModelIndex();
    return QIdentityProxyModel::mapToSource(proxyIndex);
}

// Hiding does not clear the kept texts: textOfRow() answers empty before it looks at them, so
// showing the column again reuses them.
void AuthenticityColumn::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // What was asked for while hidden was told empty: the cells change now.
    if (rowCount() > 0)
        emit dataChanged(index(0, verdictColumn()), index(rowCount() - 1, verdictColumn()));
}

void AuthenticityColumn::followColumnOf(const DataGrid& grid)
{
    // The grid is captured by reference; the connection ends with the grid or with this model, so
    // the lambda is not called on a grid already destroyed.
    const auto follow = [this, &grid] { setShown(grid.isColumnVisible(grid.columnOfField(fieldName))); };
    connect(&grid, &DataGrid::columnsChanged, this, follow);
    follow();
}

QString AuthenticityColumn::textOfRow(int row) const
{
    if (!m_shown || !sourceModel() || row < 0 || row >= sourceModel()->rowCount())
        return QString();
    // Room for all rows is made at the first request; a size that differs from the source's row
    // count means the texts belong to other rows.
    if (m_texts.size() != size_t(sourceModel()->rowCount()))
        m_texts.assign(size_t(sourceModel()->rowCount()), QString());
    QString& text = m_texts[size_t(row)];
    if (text.isNull()) {
        const auto raw = [&](const QString& field) { return sourceRaw(row, field); };
        text = NoteAuthenticity::columnText(NoteAuthenticity::check(
            raw(QStringLiteral("XML")).toByteArray(), NoteAuthenticity::storedNote(raw)));
        ++m_checked;
    }
    return text;
}

int AuthenticityColumn::checkedRowCount() const
{
    return m_checked;
}

QVariant AuthenticityColumn::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != verdictColumn())
        return QIdentityProxyModel::data(index, role);
    // Display, edit and raw value are the same text, so reading any of these roles for every row
    // checks every note while the column is shown.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case authenticityRawRole:
        return textOfRow(index.row());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

// The header is the field name, as in the source's columns, so the column can be found by its
// field.
QVariant AuthenticityColumn::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == verdictColumn() && sourceModel())
        return role == Qt::DisplayRole ? QVariant(fieldName) : QVariant();
    return QIdentityProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags AuthenticityColumn::flags(const QModelIndex& index) const
{
    if (index.isValid() && index.column() == verdictColumn())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QIdentityProxyModel::flags(index);
}

// Whole columns come from the source alone; the result is false for the verdict column and for a
// source that does not offer them.
bool AuthenticityColumn::rawColumn(int column, int role, std::vector<QVariant>& values) const
{
    const auto* whole = dynamic_cast<const RawColumnSource*>(sourceModel());
    return whole && column >= 0 && column < verdictColumn() && whole->rawColumn(column, role, values);
}
