#include "received/DistributionCapture.h"

#include "received/DistributionCaptureRun.h"

DistributionCapture::DistributionCapture(DistributionService& service, ReceivedStore& store)
    : m_service(service)
    , m_store(store)
{
}

void DistributionCapture::setCancelRequested(std::function<bool()> cancelRequested)
{
    m_cancelRequested = std::move(cancelRequested);
}

void DistributionCapture::setProgress(std::function<void(const Progress&)> progress)
{
    m_progress = std::move(progress);
}

DistributionCapture::Result DistributionCapture::run(const Recipient& recipient)
{
    return DistributionCaptureRun(m_service, m_store, recipient, m_cancelRequested, m_progress).run();
}
