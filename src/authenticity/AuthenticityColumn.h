#pragma once

#include "components/core/RawColumnSource.h"

#include <QIdentityProxyModel>

#include <vector>

class DataGrid;

// The notes result as the grid shows it, one more field at the end: AUTHENTICITY_FIELD, the verdict of the
// note's stored XML ("Autêntico", "Sem XML", or "Com problemas: " and what is wrong first). A verdict costs a
// signature check, so none is worked out while the column is not shown, whoever asks for its cells (a screen
// reader going through a row, a look at the field's values): they are empty until then. Once shown, a verdict
// is worked out when its cell is asked for and kept for its row until the source's rows change. Rows are the
// source's, one for one; the source's own columns pass through untouched, whole columns included.
class AuthenticityColumn : public QIdentityProxyModel, public RawColumnSource
{
    Q_OBJECT

public:
    static inline const QString fieldName = QStringLiteral("VERIFICACAO_XML");

    explicit AuthenticityColumn(QObject* parent = nullptr);
    using QObject::parent;

    void setSourceModel(QAbstractItemModel* source) override;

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
    bool rawColumn(int column, int role, std::vector<QVariant>& values) const override;

    // Whether the column is shown; false at first.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // Shown while the grid shows its column of fieldName, from now on.
    void followColumnOf(const DataGrid& grid);

    // The column's text for one source row, worked out on first use; empty while the column is not shown.
    QString textOfRow(int row) const;
    // How many rows have a verdict kept: what the column has cost so far.
    int checkedRowCount() const;

private:
    int verdictColumn() const;
    QVariant sourceRaw(int row, const QString& field) const;
    void forget();

    // Per source row; a null text is a row not checked yet.
    mutable std::vector<QString> m_texts;
    mutable int m_checked = 0;
    bool m_shown = false;
};
