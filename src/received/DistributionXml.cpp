#include "received/DistributionXml.h"

#include "components/core/Failure.h"
#include "received/ReceivedDocumentReader.h"
#include "received/ServiceDocument.h"
#include "received/ServiceXmlMessages.h"
#include "received/SoapAnswer.h"
#include "received/XmlFields.h"

#include <QXmlStreamWriter>

namespace {

constexpr qint64 largestNsu = 999'999'999'999'999;

QString nsuText(qint64 nsu)
{
    return QStringLiteral("%1").arg(nsu, 15, 10, QLatin1Char('0'));
}

void check(const DistributionRequest& request)
{
    if (request.environment != 1 && request.environment != 2)
        throw Failure(ServiceXmlMessages::ambienteInvalido);
    if (!ServiceDocument::isDigits(request.authorUf, 2))
        throw Failure(ServiceXmlMessages::ufInvalida(request.authorUf));
    if (request.cnpj.isEmpty() ? !ServiceDocument::isCpf(request.cpf)
                               : !ServiceDocument::isCnpj(request.cnpj))
        throw Failure(
            ServiceXmlMessages::documentoInvalido(request.cnpj.isEmpty() ? request.cpf : request.cnpj));
    if (request.mode != DistributionRequest::Mode::OneKey && (request.nsu < 0 || request.nsu > largestNsu))
        throw Failure(ServiceXmlMessages::nsuInvalido(request.nsu));
    if (request.mode == DistributionRequest::Mode::OneKey && !ServiceDocument::isKey(request.key))
        throw Failure(ServiceXmlMessages::chaveInvalida(request.key));
}

void writeQuestion(QXmlStreamWriter& writer, const DistributionRequest& request)
{
    switch (request.mode) {
    case DistributionRequest::Mode::FromLastNsu:
        writer.writeStartElement(QStringLiteral("distNSU"));
        writer.writeTextElement(QStringLiteral("ultNSU"), nsuText(request.nsu));
        break;
    case DistributionRequest::Mode::OneNsu:
        writer.writeStartElement(QStringLiteral("consNSU"));
        writer.writeTextElement(QStringLiteral("NSU"), nsuText(request.nsu));
        break;
    case DistributionRequest::Mode::OneKey:
        writer.writeStartElement(QStringLiteral("consChNFe"));
        writer.writeTextElement(QStringLiteral("chNFe"), request.key);
        break;
    }
    writer.writeEndElement();
}

qint64 nsuOf(const XmlFields& fields, const QString& element)
{
    const QString text = fields.text(element);
    if (text.isEmpty())
        return 0; // a rejection may leave it out
    bool number = false;
    const qint64 nsu = text.toLongLong(&number);
    if (!number || nsu < 0 || nsu > largestNsu || text.size() > 15)
        throw Failure(ServiceXmlMessages::campoInvalido(element, text));
    return nsu;
}

int statusOf(const XmlFields& fields)
{
    const QString text = fields.text(QStringLiteral("cStat"));
    if (!fields.has(QStringLiteral("cStat")))
        throw Failure(ServiceXmlMessages::respostaSemElemento(QStringLiteral("cStat")));
    if (!ServiceDocument::isDigits(text, 3))
        throw Failure(ServiceXmlMessages::campoInvalido(QStringLiteral("cStat"), text));
    return text.toInt();
}

// A docZip whose NSU cannot be read is still kept, unreadable, so that nothing received is lost.
ReceivedDocument documentOf(
    const QString& nsuAttribute, const QString& schema, const QByteArray& text, const QString& asking)
{
    bool number = false;
    const qint64 nsu = nsuAttribute.toLongLong(&number);
    if (number && nsu > 0 && nsu <= largestNsu)
        return ReceivedDocumentReader::read(nsu, schema, text, asking);
    ReceivedDocument document;
    document.schema = schema;
    document.received = text;
    document.problem = ServiceXmlMessages::nsuDoDocumento(nsuAttribute);
    return document;
}

} // namespace

QByteArray DistributionXml::requestEnvelope(const DistributionRequest& request)
{
    check(request);
    QByteArray soap;
    QXmlStreamWriter writer(&soap);
    writer.writeStartDocument();
    writer.writeNamespace(QString::fromLatin1(SoapAnswer::soap12Namespace), QStringLiteral("soap12"));
    writer.writeStartElement(QString::fromLatin1(SoapAnswer::soap12Namespace), QStringLiteral("Envelope"));
    writer.writeStartElement(QString::fromLatin1(SoapAnswer::soap12Namespace), QStringLiteral("Body"));
    writer.writeStartElement(QStringLiteral("nfeDistDFeInteresse"));
    writer.writeDefaultNamespace(QString::fromLatin1(wsdlNamespace));
    writer.writeStartElement(QStringLiteral("nfeDadosMsg"));
    writer.writeStartElement(QStringLiteral("distDFeInt"));
    writer.writeDefaultNamespace(QString::fromLatin1(SoapAnswer::nfeNamespace));
    writer.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.01"));
    writer.writeTextElement(QStringLiteral("tpAmb"), QString::number(request.environment));
    writer.writeTextElement(QStringLiteral("cUFAutor"), request.authorUf);
    if (request.cnpj.isEmpty())
        writer.writeTextElement(QStringLiteral("CPF"), request.cpf);
    else
        writer.writeTextElement(QStringLiteral("CNPJ"), request.cnpj);
    writeQuestion(writer, request);
    writer.writeEndDocument();
    return soap;
}

DistributionAnswer DistributionXml::readAnswer(const QByteArray& soap, const QString& askingCnpjOrCpf)
{
    const QByteArray payload = SoapAnswer::payload(soap, "retDistDFeInt");
    const XmlFields fields(payload,
        { QStringLiteral("cStat"), QStringLiteral("xMotivo"), QStringLiteral("dhResp"),
            QStringLiteral("ultNSU"), QStringLiteral("maxNSU"), QStringLiteral("loteDistDFeInt/docZip"),
            QStringLiteral("loteDistDFeInt/docZip@NSU"), QStringLiteral("loteDistDFeInt/docZip@schema") });
    if (fields.problem() != XmlFields::Problem::None)
        throw Failure(ServiceXmlMessages::respostaIlegivel(fields.problemText()));
    DistributionAnswer answer;
    answer.status = statusOf(fields);
    answer.reason = fields.text(QStringLiteral("xMotivo"));
    answer.answeredAt = QDateTime::fromString(fields.text(QStringLiteral("dhResp")), Qt::ISODate);
    answer.lastNsu = nsuOf(fields, QStringLiteral("ultNSU"));
    answer.maxNsu = nsuOf(fields, QStringLiteral("maxNSU"));
    const QStringList texts = fields.texts(QStringLiteral("loteDistDFeInt/docZip"));
    const QStringList nsus = fields.texts(QStringLiteral("loteDistDFeInt/docZip@NSU"));
    const QStringList schemas = fields.texts(QStringLiteral("loteDistDFeInt/docZip@schema"));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        answer.documents.append(
            documentOf(nsus.value(i), schemas.value(i), texts.at(i).toUtf8(), askingCnpjOrCpf));
    }
    return answer;
}
