#include "numbering/NumberingListModel.h"

#include "nfe/NoteKeyCheck.h"

namespace {
// Numbers right-aligned, the lists of numbers given the room left.
// Shares of the width (out of 1005) wide enough for each caption beside its filter button.
constexpr NumberingListModel::Column listColumns[] = { { "Modelo", "MODELO", 110 }, { "Série", "SERIE", 70 },
    { "Primeiro", "PRIMEIRO", 95 }, { "Último", "ULTIMO", 90 }, { "Notas", "NOTAS", 80 },
    { "Canceladas", "CANCELADAS", 125 }, { "Faltam", "FALTAM", 90 },
    { "Números faltantes", "FALTANTES", 205 }, { "Repetidos", "REPETIDOS", 140 } };

QStandardItem* listCell(const QString& text, const QVariant& raw, bool number)
{
    auto* cell = new QStandardItem(text);
    cell->setData(raw, NumberingListModel::RawValueRole);
    cell->setEditable(false);
    if (number)
        cell->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    return cell;
}

QStandardItem* numberCell(qint64 value)
{
    return listCell(NoteKeyCheck::number(value), value, true);
}
}

std::span<const NumberingListModel::Column> NumberingListModel::columns()
{
    return listColumns;
}

NumberingListModel::NumberingListModel(QObject* parent)
    : QStandardItemModel(parent)
{
    QStringList fields;
    for (const Column& column : listColumns)
        fields << QLatin1String(column.field);
    setHorizontalHeaderLabels(fields);
}

void NumberingListModel::setReport(const NumberingGaps::Report& report)
{
    removeRows(0, rowCount());
    for (const NumberingGaps::Series& series : report.series) {
        appendRow(
            { listCell(QStringLiteral("%1 (%2)").arg(NoteKeyCheck::modelName(series.model)).arg(series.model),
                  series.model, false),
                numberCell(series.series), numberCell(series.first), numberCell(series.last),
                numberCell(series.notes), numberCell(series.cancelled), numberCell(series.missingCount),
                listCell(NumberingGaps::rangesText(series.missing), NumberingGaps::rangesText(series.missing),
                    false),
                listCell(NumberingGaps::repeatsText(series.repeated),
                    NumberingGaps::repeatsText(series.repeated), false) });
    }
}
