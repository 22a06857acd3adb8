/*
 * A flat, in-memory table that serves each cell in two forms: the stored variant under RawRole and
 * a Brazilian-formatted text under Qt::DisplayRole. Both are derived on request from the same
 * stored rows, so they can't drift apart. Readers go cell by cell through data() or, once
 * setHandsOverColumns(true) is called, may take a whole raw column through rawColumn(). Changes go
 * through setRows() and setValue(), which notify attached views.
 */
#pragma once

// A small table model for the grid tests: texts, numbers, dates and nulls, with the raw value under
// Qt::UserRole + 1 and display texts as a data set would show them.

#include "components/core/RawColumnSource.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QVariant>

class FixtureModel : public QAbstractTableModel, public RawColumnSource
{
public:
    static constexpr int RawRole = Qt::UserRole + 1;

    FixtureModel(const QStringList& fields, const QList<QVariantList>& rows, QObject* parent = nullptr)
        : QAbstractTableModel(parent)
        , m_fields(fields)
        , m_rows(rows)
    {
    }

    // The notes-like table most tests use: NOME, VALOR, DATA, RECIBO, CODIGO.
    static QList<QVariantList> standardRows()
    {
        const QVariant null;
        // The rows mix edge cases: names differing only in case, repeated numbers and dates, and a
        // null in VALOR, DATA and RECIBO. CODIGO holds digits as text, so plain text order gives
        // 1, 10, 100, 2, 20, 9 rather than numeric order. RECIBO has both a null and an empty
        // string, which display alike but differ under RawRole, where only the null is an invalid
        // variant.
        return {
            { QStringLiteral("banana"), 10.5, QDate(2025, 3, 2), QStringLiteral("R1"), QStringLiteral("10") },
            { QStringLiteral("Abacate"), 2.0, QDate(2025, 1, 15), null, QStringLiteral("9") },
            { QStringLiteral("cereja"), 100.0, QDate(2025, 3, 2), QStringLiteral("-"),
                QStringLiteral("100") },
            { QStringLiteral("abacaxi"), null, QDate(2024, 12, 31), QStringLiteral("R4"),
                QStringLiteral("2") },
            { QStringLiteral("Banana"), 10.5, QDate(2025, 1, 15), QString(""), QStringLiteral("1") },
            { QStringLiteral("ameixa"), -3.0, null, QStringLiteral("R6"), QStringLiteral("20") },
        };
    }
    static QStringList standardFields()
    {
        return { QStringLiteral("NOME"), QStringLiteral("VALOR"), QStringLiteral("DATA"),
            QStringLiteral("RECIBO"), QStringLiteral("CODIGO") };
    }

    static QString displayOf(const QVariant& value)
    {
        if (!value.isValid())
            return {};
        // The stored type picks the format, not the column: 10.5 becomes "10,50", while an int
        // would fall through to toString() without decimals.
        if (value.metaType().id() == QMetaType::Double)
            return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value.toDouble(), 'f', 2);
        if (value.metaType().id() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        return value.toString();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_fields.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // value() yields an invalid variant when a row is shorter than the field list, but the row
        // number itself must be in range.
        const QVariant value = m_rows[index.row()].value(index.column());
        switch (role) {
        case Qt::DisplayRole:
            return displayOf(value);
        case RawRole:
            return value;
        case Qt::TextAlignmentRole:
            return value.metaType().id() == QMetaType::Double ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                              : int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_fields.value(section);
        return {};
    }
    // Off by default: the grid then reads every cell through data(), as from any model.
    bool rawColumn(int column, int role, std::vector<QVariant>& values) const override
    {
        // On refusal the caller's vector is left untouched.
        if (!m_handsOverColumns || role != RawRole || column < 0 || column >= m_fields.size())
            return false;
        values.clear();
        // One entry per row, nulls included, keeps positions equal to row numbers.
        for (const QVariantList& row : m_rows)
            values.push_back(row.value(column));
        return true;
    }
    void setHandsOverColumns(bool handsOver) { m_handsOverColumns = handsOver; }

    void setRows(const QList<QVariantList>& rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    void setValue(int row, int column, const QVariant& value)
    {
        // The row and column must already exist; nothing is appended.
        m_rows[row][column] = value;
        emit dataChanged(index(row, column), index(row, column));
    }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    bool m_handsOverColumns = false;
};
