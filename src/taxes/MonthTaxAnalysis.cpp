/*
 * Reads a company's month from the portal database, the store of received notes, or both, and
 * feeds one collector that builds the result. Issued notes come first, and a cancellation there
 * skips the received ones. Both readers report through the same counter and progress callback, and
 * both watch the same cancel flag. Whatever was gathered before a cancellation is still returned.
 */
#include "taxes/MonthTaxAnalysis.h"

#include "closing/MonthClosingQuery.h"
#include "database/Connection.h"
#include "database/DbError.h"
#include "received/ReceivedStore.h"
#include "taxes/TaxNoteCollector.h"

namespace {

const QString aprovada = QStringLiteral("APROVADA");
const QString cancelada = QStringLiteral("CANCELADA");

}

MonthTaxAnalysis::MonthTaxAnalysis(Connection& portal, ReceivedStore* received)
    : m_portal(portal)
    , m_received(received)
{
}

MonthTaxes MonthTaxAnalysis::run(const QString& companyKey, const QDate& month, Source source)
{
    // Cleared at each start, so a cancel requested before the run has no effect on it.
    m_cancel = false;
    m_notesRead = 0;
    TaxNoteCollector collector(month);
    bool stopped = false;
    if (source != Source::Received)
        stopped = !readIssued(collector, companyKey, month);
    if (!stopped && source != Source::Issued && m_received)
        stopped = !readReceived(collector, companyKey, month);
    return collector.finish(stopped);
}

void MonthTaxAnalysis::noteRead()
{
    ++m_notesRead;
    if (m_progress)
        m_progress(m_notesRead);
}

bool MonthTaxAnalysis::readIssued(TaxNoteCollector& collector, const QString& companyKey, const QDate& month)
{
    MonthClosingQuery query(m_portal);
    bool stopped = false;
    const auto onNote = [&](const MonthClosingQuery::Note& note) {
        if (note.status == cancelada)
            collector.addCancelled(note.key, note.number);
        else if (note.status == aprovada)
            collector.addAuthorised(note.xml, TaxNote::Side::Issued, note.key, note.number);
        // The callback may call cancel() from inside this call, so the flag is read only
        // afterwards. A note with any other status is counted here too, though nothing is
        // collected from it.
        noteRead();
        // The rest of the window is not waited for: the session is cut and opened again next time.
        stopped = m_cancel;
        if (stopped)
            m_portal.abandon();
        return !stopped;
    };
    for (const MonthClosingQuery::Window& window : MonthClosingQuery::windowsOf(month)) {
        try {
            query.read(companyKey, window, onNote);
        } catch (const DbError&) {
            // A session the server dropped stays dropped: the next run starts on a new one.
            m_portal.close();
            throw;
        }
        // Closing here, after the read has returned, also ends the loop over windows, so later
        // ones are not queried.
        if (stopped) {
            m_portal.close();
            return false;
        }
    }
    return true;
}

bool MonthTaxAnalysis::readReceived(
    TaxNoteCollector& collector, const QString& companyKey, const QDate& month)
{
    const QString recipient = ReceivedStore::recipientOf(companyKey);
    const QDate first(month.year(), month.month(), 1);
    // The last day is one day before the next month's first: for February 2024, 1 March less a day
    // gives the 29th.
    const QList<ReceivedStore::NoteRow> rows
        = m_received->notes(recipient, first, first.addMonths(1).addDays(-1));
    for (const ReceivedStore::NoteRow& row : rows) {
        if (m_cancel)
            return false;
        // A cancelled note needs only its key and number. Rows that are neither cancelled nor
        // complete with a full XML are passed over without being counted.
        if (row.situation == ReceivedDocument::Situation::Cancelled)
            collector.addCancelled(row.key, row.number);
        else if (row.situation == ReceivedDocument::Situation::Complete && row.hasFullXml)
            collector.addAuthorised(
                m_received->noteXml(recipient, row.key), TaxNote::Side::Received, row.key, row.number);
        else
            continue;
        noteRead();
    }
    return true;
}
