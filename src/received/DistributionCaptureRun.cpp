#include "received/DistributionCaptureRun.h"

#include "components/core/Clock.h"
#include "components/core/Failure.h"
#include "received/DistributionCaptureMessages.h"

#include <algorithm>

namespace {
constexpr int documentsFound = 138;
constexpr int nothingFound = 137;
constexpr int excessiveUse = 656;
}

DistributionCaptureRun::DistributionCaptureRun(DistributionService& service, ReceivedStore& store,
    const DistributionCapture::Recipient& recipient, const std::function<bool()>& cancelRequested,
    const std::function<void(const DistributionCapture::Progress&)>& progress)
    : m_service(service)
    , m_store(store)
    , m_recipient(recipient)
    , m_cancelRequested(cancelRequested)
    , m_progress(progress)
{
}

DistributionCapture::Result DistributionCaptureRun::run()
{
    try {
        m_cursor = m_store.cursor(m_recipient.id(), m_recipient.certificate);
        if (mayAskNow()) {
            while (askNext()) { }
        }
    } catch (const Failure& failure) {
        finish(Outcome::Failed, failure.message());
    }
    m_result.newSummaryKeys.removeIf([this](const QString& key) { return m_wholeKeys.contains(key); });
    return m_result;
}

bool DistributionCaptureRun::mayAskNow()
{
    if (!m_cursor.nextAllowed.isValid() || Clock::now() >= m_cursor.nextAllowed)
        return true;
    m_result.status = m_cursor.lastStatus;
    m_result.reason = m_cursor.lastReason;
    m_result.nextAllowed = m_cursor.nextAllowed;
    finish(Outcome::NotYet,
        DistributionCaptureMessages::aindaNao.arg(m_recipient.id(), timeText(m_cursor.nextAllowed)));
    return false;
}

// One distNSU question from where the cursor stands; true when the next one should follow.
bool DistributionCaptureRun::askNext()
{
    const qint64 from = m_cursor.lastNsu;
    const DistributionAnswer answer = ask(DistributionRequest::Mode::FromLastNsu, from);
    switch (answer.status) {
    case documentsFound:
        return takeDocuments(answer, from);
    case nothingFound:
        m_cursor.lastNsu = std::max(from, answer.lastNsu);
        finishWaiting(Outcome::UpToDate, answer);
        return false;
    case excessiveUse:
        finishWaiting(Outcome::Blocked, answer);
        return false;
    default:
        record(answer, QDateTime());
        m_store.saveCursor(m_cursor);
        finish(
            Outcome::Rejected, DistributionCaptureMessages::recusada.arg(answer.status).arg(answer.reason));
        return false;
    }
}

// The documents and the gaps among them are stored before the cursor moves past them.
bool DistributionCaptureRun::takeDocuments(const DistributionAnswer& answer, qint64 askedFrom)
{
    storeAll(answer.documents);
    if (!fillGaps(answer, askedFrom))
        return false;
    const bool reachedTheEnd = answer.lastNsu >= answer.maxNsu;
    if (reachedTheEnd) {
        m_cursor.lastNsu = std::max(askedFrom, answer.lastNsu);
        finishWaiting(Outcome::UpToDate, answer);
        reportProgress();
        return false;
    }
    if (answer.lastNsu <= askedFrom) {
        record(answer, QDateTime());
        m_store.saveCursor(m_cursor);
        finish(Outcome::Stalled, DistributionCaptureMessages::semAvanco.arg(askedFrom));
        return false;
    }
    m_cursor.lastNsu = answer.lastNsu;
    record(answer, QDateTime());
    m_store.saveCursor(m_cursor);
    reportProgress();
    if (m_cancelRequested && m_cancelRequested()) {
        finish(Outcome::Cancelled, DistributionCaptureMessages::cancelada);
        return false;
    }
    return true;
}

// The NSUs the answer skipped, from the one asked after (or the answer's first, on a first capture, where
// nothing older was ever in reach) to its last document, asked one by one. False when the service blocked.
bool DistributionCaptureRun::fillGaps(const DistributionAnswer& answer, qint64 askedFrom)
{
    QList<qint64> answered;
    for (const ReceivedDocument& document : answer.documents)
        answered.append(document.nsu);
    if (answered.isEmpty())
        return true;
    std::sort(answered.begin(), answered.end());
    const qint64 first = askedFrom > 0 ? askedFrom + 1 : answered.first();
    const qint64 last = answer.lastNsu > 0 ? std::min(answered.last(), answer.lastNsu) : answered.last();
    auto next = answered.cbegin();
    for (qint64 nsu = first; nsu <= last; ++nsu) {
        while (next != answered.cend() && *next < nsu)
            ++next;
        if (next != answered.cend() && *next == nsu)
            continue;
        const DistributionAnswer one = ask(DistributionRequest::Mode::OneNsu, nsu);
        if (one.status == documentsFound) {
            storeAll(one.documents);
        } else if (one.status == excessiveUse) {
            finishWaiting(Outcome::Blocked, one);
            return false;
        }
        // Any other answer says there is nothing at that NSU for this recipient.
    }
    return true;
}

void DistributionCaptureRun::reportProgress()
{
    if (m_progress)
        m_progress({ m_result.answers, m_result.stored });
}

DistributionAnswer DistributionCaptureRun::ask(DistributionRequest::Mode mode, qint64 nsu)
{
    DistributionRequest request;
    request.environment = m_recipient.environment;
    request.authorUf = m_recipient.authorUf;
    request.cnpj = m_recipient.cnpj;
    request.cpf = m_recipient.cnpj.isEmpty() ? m_recipient.cpf : QString();
    request.mode = mode;
    request.nsu = nsu;
    DistributionAnswer answer = m_service.ask(request);
    ++m_result.answers;
    m_result.status = answer.status;
    m_result.reason = answer.reason;
    return answer;
}

void DistributionCaptureRun::storeAll(const QList<ReceivedDocument>& documents)
{
    const QList<bool> stored = m_store.storeDocuments(m_recipient.id(), documents);
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const ReceivedDocument& document = documents[i];
        if (!stored.value(i)) {
            ++m_result.duplicates;
            continue;
        }
        ++m_result.stored;
        if (document.kind == ReceivedDocument::Kind::Unreadable)
            ++m_result.unreadable;
        else if (document.kind == ReceivedDocument::Kind::FullNote)
            m_wholeKeys.insert(document.key);
        else if (document.kind == ReceivedDocument::Kind::NoteSummary && !document.key.isEmpty()
            && !m_summaryKeys.contains(document.key)) {
            m_summaryKeys.insert(document.key);
            m_result.newSummaryKeys.append(document.key);
        }
    }
}

void DistributionCaptureRun::record(const DistributionAnswer& answer, const QDateTime& nextAllowed)
{
    if (answer.maxNsu > 0)
        m_cursor.maxNsu = answer.maxNsu;
    m_cursor.lastQuery = Clock::now().toUTC();
    m_cursor.lastStatus = answer.status;
    m_cursor.lastReason = answer.reason;
    m_cursor.nextAllowed = nextAllowed;
    m_result.nextAllowed = nextAllowed;
}

void DistributionCaptureRun::finish(Outcome outcome, const QString& message)
{
    m_result.outcome = outcome;
    m_result.message = message;
}

// 137, the end reached and 656 all leave the recipient alone for an hour.
void DistributionCaptureRun::finishWaiting(Outcome outcome, const DistributionAnswer& answer)
{
    record(answer, anHourFromNow());
    m_store.saveCursor(m_cursor);
    const QString until = timeText(m_cursor.nextAllowed);
    finish(outcome,
        outcome == Outcome::Blocked ? DistributionCaptureMessages::bloqueada.arg(until, answer.reason)
                                    : DistributionCaptureMessages::emDia.arg(until));
}

QDateTime DistributionCaptureRun::anHourFromNow()
{
    return Clock::now().toUTC().addSecs(3600);
}

QString DistributionCaptureRun::timeText(const QDateTime& moment)
{
    return moment.toLocalTime().toString(DistributionCaptureMessages::formatoHora);
}
