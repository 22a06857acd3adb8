#pragma once

#include "received/DistributionExchange.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class ReceivedStore;

// The distribution service's rules for one recipient, over the service, the store and Clock::now():
// - no question before the stored cursor's nextAllowed;
// - distNSU from the stored last NSU (never 0 once one is stored), answer after answer while ultNSU < maxNSU;
// - every document of an answer stored, and the NSUs missing inside the answered range asked one by one
//   (consNSU), before the cursor takes the answer's ultNSU: a crash in between asks for them again, and the
//   store ignores the duplicates;
// - 137, or ultNSU reaching maxNSU: the next question one hour later; 656 blocks for one hour;
// - another cStat stops with the service's xMotivo; a Failure (of the service or the store) ends the run
//   with its text;
// - cancelRequested is asked after each answer's documents are stored and counted.
class DistributionCapture
{
public:
    struct Recipient
    {
        QString cnpj; // or cpf
        QString cpf;
        QString certificate; // the SHA-256 fingerprint (hex) of the certificate that asks
        int environment = 1; // tpAmb
        QString authorUf; // cUFAutor
        const QString& id() const { return cnpj.isEmpty() ? cpf : cnpj; }
    };

    struct Progress
    {
        int answers = 0; // every answer received, consNSU's included
        int stored = 0; // new documents stored
    };

    enum class Outcome {
        UpToDate, // 137 or maxNSU reached: nextAllowed one hour on
        NotYet, // asked before nextAllowed: nothing was sent
        Blocked, // 656: nextAllowed one hour on
        Rejected, // another cStat: see status and reason
        Stalled, // 138 with an ultNSU that did not move: stopped rather than ask the same forever
        Cancelled,
        Failed, // message is the failure's text
    };

    struct Result
    {
        Outcome outcome = Outcome::UpToDate;
        int answers = 0;
        int stored = 0; // new documents, the unreadable among them
        int duplicates = 0; // documents the store had already
        int unreadable = 0; // new documents kept as received, with their reason
        QStringList newSummaryKeys; // notes that came as a new summary and not whole in this run
        int status = 0; // the last answer's cStat and xMotivo
        QString reason;
        QDateTime nextAllowed; // UTC; invalid when the next question may go at once
        QString message; // what the window says of the run
    };

    DistributionCapture(DistributionService& service, ReceivedStore& store);

    void setCancelRequested(std::function<bool()> cancelRequested);
    void setProgress(std::function<void(const Progress&)> progress);

    Result run(const Recipient& recipient);

private:
    DistributionService& m_service;
    ReceivedStore& m_store;
    std::function<bool()> m_cancelRequested;
    std::function<void(const Progress&)> m_progress;
};
