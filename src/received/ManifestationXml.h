#pragma once

#include "received/Manifestation.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The XML of the event service NFeRecepcaoEvento4 for the recipient's manifestation, over SOAP 1.2.
//
// eventEnvelope() writes envEvento versao 1.00 with one evento per note, each signed over its infEvento
// (SignedXml::sign) as a document of its own and so kept for the store; dhEvento is Clock::now() with its
// UTC offset. A lot the service would refuse (no note, more than 20, a key or CNPJ/CPF out of the layout, a
// "Operação não Realizada" whose justification is not 15 to 255 characters once trimmed) throws Failure with
// a Portuguese text, and so does a key or certificate that cannot sign.
//
// readAnswer() reads retEnvEvento and gives every note of the lot one Answer: its retEvento's when the lot
// was processed (cStat 128), the lot's own status and reason when the lot was refused whole (215, 225...).
class ManifestationXml
{
public:
    static constexpr char wsdlNamespace[] = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4";
    // The national environment's operation, for the action parameter of the SOAP 1.2 Content-Type.
    static constexpr char soapAction[]
        = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4/nfeRecepcaoEventoNF";
    static constexpr char contentType[] = "application/soap+xml; charset=utf-8; "
                                          "action=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                          "NFeRecepcaoEvento4/nfeRecepcaoEventoNF\"";
    static constexpr int largestLot = 20;
    static constexpr int processedLot = 128; // cStat of a lot whose events were each answered

    struct Lot
    {
        qint64 id = 1; // idLote, up to 15 digits
        int environment = 1; // tpAmb
        QString cnpj; // the recipient's (author of the event); or cpf
        QString cpf;
        Manifestation::Type type = Manifestation::Type::Awareness;
        QString justification; // xJust, for NotPerformed only
        int sequence = 1; // nSeqEvento
        QStringList keys; // chNFe, one evento each
    };

    struct SignedLot
    {
        QByteArray envelope; // what is sent
        QList<QByteArray> events; // the signed evento of each key, in the lot's order
        QString justification; // as written in xJust (trimmed); empty unless NotPerformed
    };

    struct LotAnswer
    {
        int status = 0; // cStat of retEnvEvento
        QString reason; // xMotivo
        QList<Manifestation::Answer> answers; // one per key of the lot, in its order
    };

    static SignedLot eventEnvelope(
        const Lot& lot, const QByteArray& privateKeyPem, const QByteArray& certificatePem);
    static LotAnswer readAnswer(const QByteArray& soap, const Lot& lot, const SignedLot& sent);
};
