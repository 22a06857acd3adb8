#pragma once

#include "received/ReceivedStore.h"

#include <QAbstractTableModel>
#include <QList>

// The received notes of one company and period as the window's grid shows them: key, issuer's CNPJ and name,
// number, value as money, day of issue, situation and the last registered manifestation. Each header is the
// field name the grid, the saved list and the printed list address the column by; RawValueRole gives the
// value the grid sorts and filters by. A row that is only the summary says so in its tooltip.
class ReceivedNotesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int RawValueRole = Qt::UserRole + 1;
    enum Column {
        Key,
        IssuerCnpj,
        IssuerName,
        Number,
        Value,
        IssuedAt,
        Situation,
        Manifestation,
        ColumnCount
    };

    explicit ReceivedNotesModel(QObject* parent = nullptr);

    void setRows(const QList<ReceivedStore::NoteRow>& rows);
    const QList<ReceivedStore::NoteRow>& rows() const { return m_rows; }
    const ReceivedStore::NoteRow& row(int index) const { return m_rows.at(index); }
    // The row's manifestation column after an answer registered it.
    void setManifestation(const QString& key, const QString& caption);

    static QString fieldName(Column column);
    static QString situationText(ReceivedDocument::Situation situation);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariant displayed(const ReceivedStore::NoteRow& row, int column) const;
    QVariant raw(const ReceivedStore::NoteRow& row, int column) const;

    QList<ReceivedStore::NoteRow> m_rows;
};
