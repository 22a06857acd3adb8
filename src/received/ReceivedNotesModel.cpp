/*
 * Turns the store's note rows into table cells, each in two forms: data() sends the display role
 * to displayed(), which formats for reading, and RawValueRole to raw(), which keeps types that
 * sort properly. Columns without a special format fall through from the first to the second. Rows
 * are replaced whole by setRows(), and setManifestation() alone changes one in place.
 */
#include "received/ReceivedNotesModel.h"

#include "components/core/NumberFormat.h"
#include "nfe/NfeFormat.h"
#include "received/ReceivedWindowMessages.h"

#include <QLocale>

ReceivedNotesModel::ReceivedNotesModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ReceivedNotesModel::setRows(const QList<ReceivedStore::NoteRow>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// Goes through all the rows without stopping at a match; a key not listed changes nothing and
// signals nothing.
void ReceivedNotesModel::setManifestation(const QString& key, const QString& caption)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].key != key)
            continue;
        m_rows[i].manifestation = caption;
        emit dataChanged(index(i, Manifestation), index(i, Manifestation));
    }
}

QString ReceivedNotesModel::fieldName(Column column)
{
    // The names stand in the order of the Column enum, so a column added or moved there must be
    // added or moved here too. ColumnCount itself is not a valid argument: it would read past the
    // end.
    static const char* const names[ColumnCount]
        = { "CHAVE", "CNPJ_EMITENTE", "EMITENTE", "NUMERO", "VALOR", "EMISSAO", "SITUACAO", "MANIFESTACAO" };
    return QLatin1String(names[column]);
}

QString ReceivedNotesModel::situationText(ReceivedDocument::Situation situation)
{
    switch (situation) {
    case ReceivedDocument::Situation::Complete:
        return QStringLiteral("Completa");
    case ReceivedDocument::Situation::Cancelled:
        return QStringLiteral("Cancelada");
    case ReceivedDocument::Situation::Denied:
        return QStringLiteral("Denegada");
    // A note known only from an event has situation None and is shown as a summary too.
    case ReceivedDocument::Situation::Summary:
    case ReceivedDocument::Situation::None:
        break;
    }
    return QStringLiteral("Resumo");
}

int ReceivedNotesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReceivedNotesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReceivedNotesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ReceivedStore::NoteRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return displayed(row, index.column());
    case RawValueRole:
        return raw(row, index.column());
    case Qt::ToolTipRole:
        return row.hasFullXml ? QVariant() : QVariant(ReceivedWindowMessages::soResumo);
    case Qt::TextAlignmentRole:
        return int((index.column() == Number || index.column() == Value ? Qt::AlignRight : Qt::AlignLeft)
            | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ReceivedNotesModel::displayed(const ReceivedStore::NoteRow& row, int column) const
{
    switch (column) {
    case Value: {
        bool ok = false;
        const double value = row.value.toDouble(&ok); // vNF is written with a point, whatever the locale
        // A value that is no number is shown as it was stored, while raw() gives an empty one for
        // it.
        return ok ? NumberFormat::format(value, QStringLiteral("#,###,##0.00")) : row.value;
    }
    case IssuedAt:
        return row.issuedAt.isValid() ? QLocale().toString(row.issuedAt.date(), QLocale::ShortFormat)
                                      : QString();
    case IssuerCnpj:
        return NfeFormat::document(row.issuerCnpj);
    default:
        return raw(row, column);
    }
}

QVariant ReceivedNotesModel::raw(const ReceivedStore::NoteRow& row, int column) const
{
    switch (column) {
    case Key:
        return row.key;
    case IssuerCnpj:
        return row.issuerCnpj;
    case IssuerName:
        return row.issuerName;
    case Number: {
        bool ok = false;
        const qint64 number = row.number.toLongLong(&ok);
        // As a number, 9 sorts before 10, which text would reverse; what does not parse stays
        // text.
        return ok ? QVariant(number) : QVariant(row.number);
    }
    case Value: {
        bool ok = false;
        const double value = row.value.toDouble(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    case IssuedAt:
        // The time is dropped, so notes of the same day compare equal.
        return row.issuedAt.isValid() ? QVariant(row.issuedAt.date()) : QVariant();
    case Situation:
        return situationText(row.situation);
    case Manifestation:
        return row.manifestation;
    default:
        return {};
    }
}

QVariant ReceivedNotesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The range check keeps fieldName() inside its array.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return fieldName(Column(section));
}
