#pragma once

#include "taxes/MonthTaxes.h"

#include <QDate>
#include <QString>

#include <atomic>
#include <functional>

class Connection;
class ReceivedStore;
class TaxNoteCollector;

// The month's taxes of one company from its notes' items: the authorised notes of the month as the month
// closing reads them (windows of at most 15 days, the company's key compared exactly, streamed one at a
// time: the XML is read and dropped, only what the analysis needs stays), and with a store of received notes
// the month's complete received notes too. Every number stays an exact decimal.
class MonthTaxAnalysis
{
public:
    enum class Source { Issued, Received, Both };

    // received may be null: only the issued notes are read then.
    MonthTaxAnalysis(Connection& portal, ReceivedStore* received);

    // After every note read, on the caller's thread; the window lets itself breathe here.
    void setProgress(std::function<void(int notesRead)> progress) { m_progress = std::move(progress); }
    // From any thread: the reading stops after the current note; the result holds what was read.
    void cancel() { m_cancel = true; }

    // A failing statement throws its failure (DbError); an unreadable XML is a check, not a failure.
    MonthTaxes run(const QString& companyKey, const QDate& month, Source source);

private:
    // Each false when cancelled.
    bool readIssued(TaxNoteCollector& collector, const QString& companyKey, const QDate& month);
    bool readReceived(TaxNoteCollector& collector, const QString& companyKey, const QDate& month);
    void noteRead();

    Connection& m_portal;
    ReceivedStore* m_received;
    std::function<void(int)> m_progress;
    std::atomic<bool> m_cancel { false };
    int m_notesRead = 0;
};
