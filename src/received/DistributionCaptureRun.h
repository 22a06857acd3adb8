#pragma once

#include "received/DistributionCapture.h"
#include "received/ReceivedStore.h"

#include <QSet>

// One run of DistributionCapture for one recipient: the cursor it moves, what it counted so far. Lives for
// the run only.
class DistributionCaptureRun
{
public:
    DistributionCaptureRun(DistributionService& service, ReceivedStore& store,
        const DistributionCapture::Recipient& recipient, const std::function<bool()>& cancelRequested,
        const std::function<void(const DistributionCapture::Progress&)>& progress);

    DistributionCapture::Result run();

private:
    using Outcome = DistributionCapture::Outcome;

    bool mayAskNow();
    bool askNext();
    bool takeDocuments(const DistributionAnswer& answer, qint64 askedFrom);
    bool fillGaps(const DistributionAnswer& answer, qint64 askedFrom);
    DistributionAnswer ask(DistributionRequest::Mode mode, qint64 nsu);
    void reportProgress();
    void storeAll(const QList<ReceivedDocument>& documents);
    void record(const DistributionAnswer& answer, const QDateTime& nextAllowed);
    void finish(Outcome outcome, const QString& message);
    void finishWaiting(Outcome outcome, const DistributionAnswer& answer);
    static QDateTime anHourFromNow();
    static QString timeText(const QDateTime& moment);

    DistributionService& m_service;
    ReceivedStore& m_store;
    const DistributionCapture::Recipient& m_recipient;
    const std::function<bool()>& m_cancelRequested;
    const std::function<void(const DistributionCapture::Progress&)>& m_progress;
    ReceivedStore::Cursor m_cursor;
    DistributionCapture::Result m_result;
    QSet<QString> m_wholeKeys;
    QSet<QString> m_summaryKeys; // newSummaryKeys as a set: a capture may bring thousands
};
