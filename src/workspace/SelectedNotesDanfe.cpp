/*
 * Feeds the DANFE batch through two callbacks, one handing over each picked note from the result
 * in memory, the other showing progress and passing on a cancel.
 */
#include "workspace/SelectedNotesDanfe.h"

#include "components/core/MessagePump.h"
#include "components/report/ReportProgressDialog.h"
#include "database/DataSet.h"
#include "database/Field.h"
#include "workspace/WorkspaceMessages.h"

DanfeBatch::Result SelectedNotesDanfe::write(
    const DataSet& result, const QList<int>& rows, const QString& fileName, QWidget* parent)
{
    const int key = result.findField(QStringLiteral("CHAVE"))->index();
    const int xml = result.findField(QStringLiteral("XML"))->index();
    const int kind = result.findField(QStringLiteral("TIPO"))->index();
    const int total = int(rows.size());
    ReportProgressDialog progress(parent);
    progress.setWindowTitle(WorkspaceMessages::danfeSelecionadas);
    progress.show();
    const DanfeBatch::Result done = DanfeBatch::write(
        fileName, total,
        [&](int i) {
            // i counts the picked notes, not the result's rows: with rows {7, 2}, i = 1 reads row
            // 2.
            const int row = rows[i];
            return DanfeBatch::Note { result.cell(row, key).toString(), result.cell(row, xml).toByteArray(),
                result.cell(row, kind).toString() == QLatin1String("CANCELADA") };
        },
        [&](int count) {
            progress.setProgressText(WorkspaceMessages::montandoDanfe.arg(count).arg(total), count, total);
            // Lets a click on cancel arrive before cancelled() is read below.
            MessagePump::processPending();
            return !progress.cancelled();
        });
    // When the batch throws, this is skipped and the local dialog's destruction removes it.
    progress.hide();
    return done;
}
