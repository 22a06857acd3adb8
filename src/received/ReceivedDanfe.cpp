/*
 * Hands DanfeBatch two callbacks: one supplies the note at an index, with its XML read from the
 * store only when asked for, and the other reports progress and answers whether to go on. Both
 * capture locals by reference, which holds because the batch runs to its end within the call.
 */
#include "received/ReceivedDanfe.h"

#include "components/core/MessagePump.h"
#include "components/report/ReportProgressDialog.h"
#include "received/ReceivedWindowMessages.h"

DanfeBatch::Result ReceivedDanfe::write(const ReceivedStore& store, const QString& recipientCnpj,
    const QList<ReceivedStore::NoteRow>& notes, const QString& fileName, QWidget* parent)
{
    const int total = int(notes.size());
    ReportProgressDialog progress(parent);
    progress.setWindowTitle(ReceivedWindowMessages::salvarDanfe);
    progress.show();
    const DanfeBatch::Result done = DanfeBatch::write(
        fileName, total,
        [&](int i) {
            const ReceivedStore::NoteRow& note = notes.at(i);
            return DanfeBatch::Note { note.key,
                note.hasFullXml ? store.noteXml(recipientCnpj, note.key) : QByteArray(),
                note.situation == ReceivedDocument::Situation::Cancelled };
        },
        [&](int count) {
            progress.setProgressText(
                ReceivedWindowMessages::montandoDanfe.arg(count).arg(total), count, total);
            // Events are processed before the flag is read, so a click on cancel made during the
            // last note counts now; returning false asks the batch to stop.
            MessagePump::processPending();
            return !progress.cancelled();
        });
    progress.hide();
    return done;
}
