/*
 * Checks notes one at a time and gathers the verdicts into a batch with one row per note and three
 * counters. For each note the stored XML is fetched, its protocol number is pulled out by
 * protocolOf(), and both go to NoteAuthenticity::check() with what the store says of the note.
 * Pending events are processed before each note, which lets the progress window repaint and take a
 * cancellation.
 */
#include "received/ReceivedAuthenticity.h"

#include "components/core/MessagePump.h"
#include "components/report/ReportProgressDialog.h"
#include "received/ReceivedWindowMessages.h"

#include <QXmlStreamReader>

QString ReceivedAuthenticity::protocolOf(const QByteArray& xml)
{
    // Streams only as far as the first nProt after infProt opens; an nProt met earlier is passed
    // over. Empty or malformed XML ends the loop through atEnd() and gives an empty string.
    QXmlStreamReader reader(xml);
    bool inProtocol = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("infProt"))
            inProtocol = true;
        else if (inProtocol && reader.name() == QLatin1String("nProt"))
            return reader.readElementText();
    }
    return QString();
}

NoteAuthenticity::Batch ReceivedAuthenticity::check(const ReceivedStore& store, const QString& recipientCnpj,
    const QList<ReceivedStore::NoteRow>& notes, QWidget* parent)
{
    ReportProgressDialog progress(parent);
    progress.setWindowTitle(QStringLiteral("Autenticidade dos XML"));
    progress.show();
    NoteAuthenticity::Batch batch;
    const int total = int(notes.size());
    for (int i = 0; i < total; ++i) {
        // The text counts from one and the progress from zero: for the first of 3 notes it says 1
        // of 3 with 0 done.
        progress.setProgressText(ReceivedWindowMessages::verificando.arg(i + 1).arg(total), i, total);
        MessagePump::processPending();
        if (progress.cancelled()) {
            // The rows and counters gathered so far stay in the batch; the current note is not
            // checked.
            batch.cancelled = true;
            break;
        }
        const ReceivedStore::NoteRow& note = notes.at(i);
        const QByteArray xml = note.hasFullXml ? store.noteXml(recipientCnpj, note.key) : QByteArray();
        NoteAuthenticity::Row row;
        row.key = note.key;
        // An empty number or value becomes a null QVariant, so a missing value is not taken for
        // zero.
        row.number = note.number.isEmpty() ? QVariant() : QVariant(note.number);
        row.date = note.issuedAt.date();
        row.value = note.value.isEmpty() ? QVariant() : QVariant(note.value.toDouble());
        row.verdict = NoteAuthenticity::check(xml,
            NfeStoredNote { note.issuerCnpj, note.key, protocolOf(xml), note.value, note.issuedAt.date() });
        switch (row.verdict.state) {
        case NfeAuthenticityVerdict::State::Authentic:
            ++batch.authentic;
            break;
        case NfeAuthenticityVerdict::State::Problems:
            ++batch.problems;
            break;
        default:
            ++batch.noXml;
            break;
        }
        batch.rows.append(row);
    }
    progress.hide();
    return batch;
}
