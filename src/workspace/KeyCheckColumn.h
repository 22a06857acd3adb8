#pragma once

#include "components/core/RawColumnSource.h"

#include <QIdentityProxyModel>

// The notes result as the grid shows it: every field of the result as it is, and one more field at the end,
// KEY_CHECK_FIELD, that flags a note whose access key is not valid or disagrees with the note's company
// (CNPJ) or number (NUMERO). A valid key leaves the field empty (null), so the grid's "(Blanks)" and
// "(NonBlanks)" filters tell the flagged notes apart. Rows are the result's rows, one for one.
class KeyCheckColumn : public QIdentityProxyModel, public RawColumnSource
{
    Q_OBJECT

public:
    static inline const QString fieldName = QStringLiteral("VERIFICACAO_CHAVE");

    explicit KeyCheckColumn(QObject* parent = nullptr);
    using QObject::parent;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The result's own columns come whole from the result, as they would without this column in between.
    bool rawColumn(int column, int role, std::vector<QVariant>& values) const override;

    // The flag of one result row: empty for a valid key, else what is wrong.
    QString flagOfRow(int row) const;

private:
    int checkColumn() const;
    int sourceColumnOf(const QString& field) const;
};
