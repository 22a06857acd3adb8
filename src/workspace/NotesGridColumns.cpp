#include "workspace/NotesGridColumns.h"

#include "authenticity/AuthenticityColumn.h"
#include "components/grid/DataGrid.h"
#include "workspace/KeyCheckColumn.h"

void NotesGridColumns::addTo(DataGrid& grid)
{
    grid.addColumn(QStringLiteral("Chave NFE"), QStringLiteral("CHAVE"), 333);
    grid.addColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 75);
    grid.addColumn(QStringLiteral("Data"), QStringLiteral("DATA"), 79)
        .setGroupSummaryFormat(QStringLiteral("Registros: 0"));
    grid.addColumn(QStringLiteral("Hora"), QStringLiteral("HORA"), 76);
    grid.addColumn(QStringLiteral("Protocolo"), QStringLiteral("PROTOCOLO"), 116);
    // Drawn 49 wide for Windows; its caption needs 59 to fit beside the header's filter button once the
    // vertical scroll bar has taken its share of the columns' width.
    grid.addColumn(QStringLiteral("Numero"), QStringLiteral("NUMERO"), 59);
    grid.addColumn(QStringLiteral("Recibo"), QStringLiteral("RECIBO"), 116);
    // Offered in the column customisation for the accountant who wants to see which keys are wrong.
    grid.addColumn(QStringLiteral("Verificação da Chave"), KeyCheckColumn::fieldName, 200);
    grid.setColumnVisible(grid.columnOfField(KeyCheckColumn::fieldName), false);
    // The same for the verdict of each note's stored XML; hidden, no note is checked.
    grid.addColumn(QStringLiteral("Autenticidade do XML"), AuthenticityColumn::fieldName, 300);
    grid.setColumnVisible(grid.columnOfField(AuthenticityColumn::fieldName), false);
}
