#pragma once

#include "received/ReceivedDocument.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One question to the distribution service (distDFeInt versao 1.01) and its answer (retDistDFeInt), as plain
// values: the XML on either side is built and read by DistributionXml.
struct DistributionRequest
{
    enum class Mode {
        FromLastNsu, // distNSU/ultNSU: what came after nsu
        OneNsu, // consNSU/NSU: that one document
        OneKey, // consChNFe/chNFe: the note of that key
    };
    int environment = 1; // tpAmb: 1 production, 2 the test environment
    QString authorUf; // cUFAutor, two digits ("35")
    QString cnpj; // 14 characters, or empty when cpf is given
    QString cpf;
    Mode mode = Mode::FromLastNsu;
    qint64 nsu = 0; // ultNSU or NSU
    QString key; // chNFe for OneKey
};

struct DistributionAnswer
{
    int status = 0; // cStat: 137 nothing found, 138 documents found, 656 excessive use, 589, 593, 217, 236...
    QString reason; // xMotivo, the service's own words
    QDateTime answeredAt; // dhResp
    qint64 lastNsu = 0; // ultNSU
    qint64 maxNsu = 0; // maxNSU
    // The lot's docZip elements in their order, each decoded and read as far as it could be (never dropped).
    QList<ReceivedDocument> documents;
};

// The service as the capture sees it: one question, one answer. A transport fault (no connection, TLS
// refused, an answer that is not the service's) throws Failure with a Portuguese text.
class DistributionService
{
public:
    virtual ~DistributionService() = default;
    virtual DistributionAnswer ask(const DistributionRequest& request) = 0;
};
