/*
 * Lays the month's items out as a flat table, joining each item to its note through the index the
 * item holds. The first twelve columns are codes, read by codeOf(); the rest are money, reached
 * through a table of member pointers. data() picks between the two by column number and gives
 * either display text or a raw value. The column table, codeOf() and the pointer table therefore
 * have to keep the same order, and setTaxes() has to replace notes and items together.
 */
#include "taxes/TaxItemsModel.h"

#include "taxes/TaxAmountText.h"
#include "taxes/TaxPurpose.h"

namespace {

// The position is the column number used by codeOf() and itemAmounts. A printed share of 0 keeps a
// column on screen only; the others add up to 978 of the line's 1000, so widening one on paper has
// little room left.
constexpr TaxListColumn itemColumns[] = {
    { "Número", "NUMERO", 70, 50, false },
    { "Chave", "CHAVE", 320, 0, false },
    { "Data", "DATA", 80, 62, false },
    { "Finalidade", "FINALIDADE", 90, 0, false },
    { "Origem", "ORIGEM", 80, 0, false },
    { "Item", "ITEM", 44, 28, false },
    { "CFOP", "CFOP", 50, 36, false },
    { "NCM", "NCM", 76, 52, false },
    { "CST/CSOSN", "CST", 82, 32, false, "CST" },
    { "CST IBS/CBS", "CST_IBSCBS", 90, 0, false },
    { "cClassTrib", "CCLASSTRIB", 84, 62, false },
    { "Produto", "PRODUTO", 200, 0, false },
    { "Valor dos Produtos", "VPROD", 130, 82, true, "Valor" },
    { "Desconto", "VDESC", 90, 0, true },
    { "BC ICMS", "BC_ICMS", 100, 0, true },
    { "ICMS", "ICMS", 100, 70, true },
    { "ICMS-ST", "ICMS_ST", 100, 70, true },
    { "FCP", "FCP", 90, 0, true },
    { "IPI", "IPI", 90, 62, true },
    { "PIS", "PIS", 90, 62, true },
    { "COFINS", "COFINS", 90, 66, true },
    { "BC IBS/CBS", "BC_IBSCBS", 100, 0, true },
    { "IBS UF", "IBS_UF", 90, 62, true },
    { "IBS Mun", "IBS_MUN", 90, 62, true },
    { "CBS", "CBS", 90, 62, true },
    { "IS", "IS", 90, 58, true },
};

// The item's amount under each money column, in the table's order from "Valor dos Produtos" on.
constexpr ExactDecimal TaxItem::*itemAmounts[] = { &TaxItem::vProd, &TaxItem::vDesc, &TaxItem::vBC,
    &TaxItem::vICMS, &TaxItem::vICMSST, &TaxItem::vFCP, &TaxItem::vIPI, &TaxItem::vPIS, &TaxItem::vCOFINS,
    &TaxItem::vBCIbsCbs, &TaxItem::vIBSUF, &TaxItem::vIBSMun, &TaxItem::vCBS, &TaxItem::vIS };
// Columns 0 to 11 are codes. Column 15, "ICMS", reads itemAmounts[15 - 12], the fourth entry,
// which is vICMS.
constexpr int firstAmountColumn = 12;
// Catches a money column added to one table and not the other. It compares counts only, so two
// entries in swapped order still compile.
static_assert(std::size(itemColumns) == firstAmountColumn + std::size(itemAmounts));

// An integer where the text is one, so that the grid puts 9 before 10; any other text is kept as
// text.
QVariant noteNumber(const QString& nNF)
{
    bool number = false;
    const qlonglong value = nNF.toLongLong(&number);
    return number ? QVariant(value) : QVariant(nNF);
}

// The raw value of a column before the amounts: what the grid sorts, groups and filters the column by.
QVariant codeOf(int column, const TaxNote& note, const TaxItem& item)
{
    switch (column) {
    case 0:
        return noteNumber(note.number);
    case 1:
        return note.key;
    case 2:
        return note.issued;
    case 3:
        return TaxPurpose::words(note.finNFe);
    case 4:
        return note.side == TaxNote::Side::Issued ? QStringLiteral("Emitida") : QStringLiteral("Recebida");
    case 5:
        return item.nItem;
    case 6:
        return item.CFOP;
    case 7:
        return item.NCM;
    case 8:
        return item.cstIcms;
    case 9:
        return item.cstIbsCbs;
    case 10:
        return item.cClassTrib;
    case 11:
        return item.xProd;
    default:
        return QVariant();
    }
}

}

std::span<const TaxListColumn> TaxItemsModel::columns()
{
    return itemColumns;
}

TaxItemsModel::TaxItemsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TaxItemsModel::setTaxes(const MonthTaxes& taxes)
{
    beginResetModel();
    // Both lists change inside one reset because item.note is an index into m_notes: new items
    // over old notes would show another note's key and date.
    m_notes = taxes.notes;
    m_items = taxes.items;
    endResetModel();
}

int TaxItemsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int TaxItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::size(itemColumns));
}

QVariant TaxItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const TaxItem& item = m_items.at(index.row());
    // Stands in for the note of an item whose index is out of range, so its row shows blank or
    // default note cells instead of reading past the list. It is static because the reference
    // below may be bound to it.
    static const TaxNote noNote;
    const TaxNote& note = item.note >= 0 && item.note < m_notes.size() ? m_notes.at(item.note) : noNote;
    const int column = index.column();
    const bool amount = column >= firstAmountColumn;
    switch (role) {
    case Qt::DisplayRole: {
        if (amount)
            return TaxAmountText::of(item.*itemAmounts[column - firstAmountColumn]);
        const QVariant raw = codeOf(column, note, item);
        // Only the date needs its own format on screen; the raw role keeps it a QDate, so it sorts
        // by day and not by the text "dd/MM/yyyy".
        return raw.typeId() == QMetaType::QDate ? raw.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                : raw.toString();
    }
    case RawValueRole:
        // A double only to sort and filter by: the texts shown are the exact decimals'.
        return amount ? QVariant((item.*itemAmounts[column - firstAmountColumn]).toDouble())
                      : codeOf(column, note, item);
    case Qt::TextAlignmentRole:
        return int(
            (amount || column == 0 || column == 5 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TaxItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The header is the field name, not the caption, since the grid and the printed list look
    // columns up by it.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= int(std::size(itemColumns)))
        return QAbstractTableModel::headerData(section, orientation, role);
    return QLatin1String(itemColumns[section].field);
}
