/*
 * Answers one question in a single chain: DistributionXml writes the envelope, the transport posts
 * it and DistributionXml reads the reply.
 */
#include "received/HttpsDistributionService.h"

#include "received/DistributionXml.h"
#include "received/SoapTransport.h"

HttpsDistributionService::HttpsDistributionService(SoapTransport& transport, QUrl address)
    : m_transport(transport)
    , m_address(std::move(address))
{
}

DistributionAnswer HttpsDistributionService::ask(const DistributionRequest& request)
{
    // The envelope is built before post() is entered, so a request that requestEnvelope() refuses
    // throws with nothing sent.
    const QByteArray answer = m_transport.post(m_address, QString::fromLatin1(DistributionXml::soapAction),
        DistributionXml::requestEnvelope(request));
    return DistributionXml::readAnswer(answer, request.cnpj.isEmpty() ? request.cpf : request.cnpj);
}
