/*
 * Appends one computed column to a table model and forwards the rest to the source through
 * QIdentityProxyModel. No flag is kept: data has flagOfRow read the row's key, company and number
 * from the source and run NoteKeyCheck on each request. Since the source knows nothing of the
 * added column, the methods that take a column or an index test for it first.
 */
#include "workspace/KeyCheckColumn.h"

#include "nfe/AccessKey.h"
#include "nfe/NoteKeyCheck.h"

namespace {
// The result's own raw-value role, which the grid sorts and filters by.
constexpr int rawValueRole = Qt::UserRole + 1;
}

KeyCheckColumn::KeyCheckColumn(QObject* parent)
    : QIdentityProxyModel(parent)
{
}

int KeyCheckColumn::checkColumn() const
{
    // The source's column count is also the index of the added column: with 8 source columns it is
    // column 8 and columnCount gives 9.
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

int KeyCheckColumn::sourceColumnOf(const QString& field) const
{
    const QAbstractItemModel* source = sourceModel();
    for (int column = 0; source && column < source->columnCount(); ++column) {
        if (source->headerData(column, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0)
            return column;
    }
    // Callers test for -1 before building an index, so a result without the field is handled as
    // having no value.
    return -1;
}

int KeyCheckColumn::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : QIdentityProxyModel::rowCount();
}

bool KeyCheckColumn::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && rowCount() > 0;
}

int KeyCheckColumn::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : checkColumn() + 1;
}

QModelIndex KeyCheckColumn::index(int row, int column, const QModelIndex& parent) const
{
    // Only rows that exist get an index here; other cells go to the base class, which finds them
    // in the source.
    if (!parent.isValid() && column == checkColumn() && row >= 0 && row < rowCount())
        return createIndex(row, column);
    return QIdentityProxyModel::index(row, column, parent);
}

QModelIndex KeyCheckColumn::parent(const QModelIndex& child) const
{
    // A table: no row has children, so no index has a parent.
    Q_UNUSED(child);
    return QModelIndex();
}

QModelIndex KeyCheckColumn::sibling(int row, int column, const QModelIndex& index) const
{
    return index.isValid() ? this->index(row, column) : QModelIndex();
}

QModelIndex KeyCheckColumn::mapToSource(const QModelIndex& proxyIndex) const
{
    // The added cell exists only in this model, so it maps to an invalid index.
    if (proxyIndex.isValid() && proxyIndex.column() == checkColumn())
        return QModelIndex();
    return QIdentityProxyModel::mapToSource(proxyIndex);
}

QString KeyCheckColumn::flagOfRow(int row) const
{
    const QAbstractItemModel* source = sourceModel();
    const int key = sourceColumnOf(QStringLiteral("CHAVE"));
    // Without a CHAVE column there is nothing to check, and the row is left unflagged rather than
    // reported as having a bad key. A missing CNPJ or NUMERO column does not stop the check.
    if (!source || key < 0 || row < 0 || row >= source->rowCount())
        return QString();
    auto raw = [&](const QString& field) {
        const int column = sourceColumnOf(field);
        return column < 0 ? QVariant() : source->index(row, column).data(rawValueRole);
    };
    const QVariant number = raw(QStringLiteral("NUMERO"));
    // A null number must stay absent, because toLongLong would turn it into 0 and the key would be
    // compared with a note number 0. A missing NUMERO column takes the same path, as raw then
    // returns an invalid QVariant.
    const std::optional<qint64> noteNumber
        = number.isNull() ? std::nullopt : std::optional<qint64>(number.toLongLong());
    return NoteKeyCheck::flag(NoteKeyCheck::check(AccessKey(raw(QStringLiteral("CHAVE")).toString()),
        raw(QStringLiteral("CNPJ")).toString(), noteNumber));
}

QVariant KeyCheckColumn::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != checkColumn())
        return QIdentityProxyModel::data(index, role);
    switch (role) {
    case Qt::DisplayRole:
        return flagOfRow(index.row());
    case Qt::EditRole:
    // An empty flag becomes a null value here, unlike in the display role, which gives an empty
    // text; the blank filters depend on this null.
    case rawValueRole: {
        const QString flag = flagOfRow(index.row());
        return flag.isEmpty() ? QVariant() : QVariant(flag);
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant KeyCheckColumn::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The field name is given for the display role only; other roles on this section get an empty
    // value instead of going to the source.
    if (orientation == Qt::Horizontal && section == checkColumn() && sourceModel())
        return role == Qt::DisplayRole ? QVariant(fieldName) : QVariant();
    return QIdentityProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags KeyCheckColumn::flags(const QModelIndex& index) const
{
    if (index.isValid() && index.column() == checkColumn())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QIdentityProxyModel::flags(index);
}

bool KeyCheckColumn::rawColumn(int column, int role, std::vector<QVariant>& values) const
{
    const auto* whole = dynamic_cast<const RawColumnSource*>(sourceModel());
    // False for the added column, for one out of range and for a source that cannot deliver whole
    // columns.
    return whole && column >= 0 && column < checkColumn() && whole->rawColumn(column, role, values);
}
