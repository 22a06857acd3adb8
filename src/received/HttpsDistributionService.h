#pragma once

#include "received/DistributionExchange.h"

#include <QUrl>

class SoapTransport;

// The national distribution service over HTTPS: each question written by DistributionXml, posted through
// the transport (which holds the asking certificate) and its answer read back for the asking CNPJ or CPF.
class HttpsDistributionService : public DistributionService
{
public:
    HttpsDistributionService(SoapTransport& transport, QUrl address);
    DistributionAnswer ask(const DistributionRequest& request) override;

private:
    SoapTransport& m_transport;
    QUrl m_address;
};
