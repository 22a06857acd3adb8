#pragma once

// The notes list as the grid and the exports see it, held in plain vectors: what a result's model costs and
// no more. Like a result's model, it hands a whole column of raw values to the grid at once. The floors of
// the grid and export measures read the same vectors directly.

#include "components/core/RawColumnSource.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QRandomGenerator>
#include <QString>

#include <vector>

class BenchRows : public QAbstractTableModel, public RawColumnSource
{
public:
    static constexpr int rawRole = Qt::UserRole + 1;
    static constexpr int columns = 5;

    explicit BenchRows(int rows)
    {
        QRandomGenerator random(20250301);
        const QDate first(2025, 1, 1);
        keys.reserve(rows);
        values.reserve(rows);
        dates.reserve(rows);
        kinds.reserve(rows);
        names.reserve(rows);
        valueTexts.reserve(rows);
        dateTexts.reserve(rows);
        const QString approved = QStringLiteral("APROVADA");
        const QString cancelled = QStringLiteral("CANCELADA");
        for (int row = 0; row < rows; ++row) {
            QString key(44, Qt::Uninitialized);
            for (QChar& digit : key)
                digit = QChar(u'0' + random.bounded(10));
            keys.push_back(key);
            values.push_back(random.bounded(1000000) / 100.0);
            dates.push_back(first.addDays(random.bounded(60)));
            kinds.push_back(random.bounded(10) == 0 ? cancelled : approved);
            QString name(10, Qt::Uninitialized);
            for (int letter = 0; letter < 10; ++letter)
                name[letter] = QChar((letter == 0 ? u'A' : u'a') + random.bounded(26));
            // Accented names, so the collation has more to do than the plain order of the characters.
            if (row % 7 == 0)
                name[1] = QChar(u'é');
            names.push_back(name + QStringLiteral(" Ltda"));
            valueTexts.push_back(valueText(values.back()));
            dateTexts.push_back(dateText(dates.back()));
        }
    }

    static QString valueText(double value) { return QString::number(value, 'f', 2); }
    static QString dateText(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(keys.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : columns;
    }
    // Calls use with the vector of a column's raw values.
    template <typename Use> auto withRawColumn(int column, Use use) const
    {
        switch (column) {
        case 0:
            return use(keys);
        case 1:
            return use(values);
        case 2:
            return use(dates);
        case 3:
            return use(kinds);
        default:
            return use(names);
        }
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const size_t row = size_t(index.row());
        if (role == rawRole)
            return withRawColumn(index.column(), [row](const auto& cells) { return QVariant(cells[row]); });
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return keys[row];
        case 1:
            return valueTexts[row];
        case 2:
            return dateTexts[row];
        case 3:
            return kinds[row];
        default:
            return names[row];
        }
    }
    bool rawColumn(int column, int role, std::vector<QVariant>& cells) const override
    {
        if (role != rawRole || column < 0 || column >= columns)
            return false;
        cells.clear();
        cells.reserve(keys.size());
        withRawColumn(column, [&cells](const auto& columnValues) {
            for (const auto& value : columnValues)
                cells.emplace_back(value);
        });
        return true;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* fields[] = { "CHAVE", "VALOR", "DATA", "TIPO", "NOME" };
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns)
            return QString::fromLatin1(fields[section]);
        return {};
    }

    std::vector<QString> keys;
    std::vector<double> values;
    std::vector<QDate> dates;
    std::vector<QString> kinds;
    std::vector<QString> names;
    // A result's model keeps its display texts; formatting them is not the grid's work.
    std::vector<QString> valueTexts;
    std::vector<QString> dateTexts;
};
