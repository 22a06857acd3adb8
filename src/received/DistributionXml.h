#pragma once

#include "received/DistributionExchange.h"

#include <QByteArray>
#include <QString>

// The XML of the distribution service NFeDistribuicaoDFe, operation nfeDistDFeInteresse, over SOAP 1.2.
//
// requestEnvelope() writes distDFeInt versao 1.01 inside nfeDadosMsg; a request the service would refuse
// (a CNPJ not of 14 characters, a CPF not of 11 digits, tpAmb other than 1 or 2, cUFAutor not two digits, an
// NSU out of its 15 digits, a key not of 44) throws Failure with a Portuguese text instead of being sent.
// readAnswer() reads retDistDFeInt and every docZip of its lot through ReceivedDocumentReader; whatever is
// not the service's answer, a SOAP Fault among them, throws Failure. No input makes it crash.
class DistributionXml
{
public:
    static constexpr char wsdlNamespace[] = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe";
    // The operation's action, for the action parameter of the SOAP 1.2 Content-Type.
    static constexpr char soapAction[]
        = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse";
    static constexpr char contentType[] = "application/soap+xml; charset=utf-8; "
                                          "action=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                          "NFeDistribuicaoDFe/nfeDistDFeInteresse\"";

    static QByteArray requestEnvelope(const DistributionRequest& request);
    static DistributionAnswer readAnswer(const QByteArray& soap, const QString& askingCnpjOrCpf);
};
