/*
 * Writes every note whose full XML is stored to a month folder under the chosen one and tallies
 * the others in the Result. The XML is fetched from the store inside the loop, one note at a time,
 * just before it is written.
 */
#include "received/ReceivedXmlFolder.h"

#include "components/core/Failure.h"
#include "nfe/NoteFiles.h"

#include <QDir>

ReceivedXmlFolder::Result ReceivedXmlFolder::save(const ReceivedStore& store, const QString& recipientCnpj,
    const QList<ReceivedStore::NoteRow>& notes, const QString& folder)
{
    Result result;
    const QDir target(folder);
    for (const ReceivedStore::NoteRow& note : notes) {
        if (!note.hasFullXml) {
            ++result.summaries;
            continue;
        }
        // The key comes from a document someone else issued: it never chooses a folder.
        const QString fileName = note.key + QStringLiteral(".xml");
        // The month folder is derived from the issue date, so a note without a valid date is
        // refused like one with a bad name.
        if (!NoteFiles::isPlainFileName(fileName) || !note.issuedAt.isValid()) {
            result.refusedKeys << note.key;
            continue;
        }
        const QString month = NoteFiles::monthFolderName(note.issuedAt.date());
        // mkpath also succeeds when the folder already exists, so later notes of the same month
        // pass.
        if (!target.mkpath(month))
            throw Failure(QStringLiteral("Não foi possível criar a pasta %1.")
                              .arg(QDir::toNativeSeparators(target.filePath(month))));
        NoteFiles::writeReplacing(
            target.filePath(month + QLatin1Char('/') + fileName), store.noteXml(recipientCnpj, note.key));
        ++result.written;
    }
    return result;
}
