#include "received/DistributionXml.h"

#include "components/core/Failure.h"
#include "received/ReceivedDocumentReader.h"
#include "received/ServiceDocument.h"
#include "received/ServiceXmlMessages.h"
#include "received/SoapAnswer.h"

#include <QXmlStreamReader>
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

// retDistDFeInt as read in one pass over the envelope: the first of each field (has* when there was one) and
// every docZip of its lots, texts trimmed, a missing attribute empty.
struct AnswerTexts
{
    struct DocZip
    {
        QString nsu;
        QString schema;
        QString text;
    };
    bool hasStatus = false;
    QString status;
    QString reason;
    QString answeredAt;
    QString lastNsu;
    QString maxNsu;
    QList<DocZip> documents;
};

// The element's own text, its child elements read past; the reader is left on its end tag.
QString ownText(QXmlStreamReader& reader)
{
    QString text;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Characters)
            text += reader.text();
        else if (token == QXmlStreamReader::StartElement)
            reader.skipCurrentElement();
        else if (token == QXmlStreamReader::EndElement)
            break;
    }
    return text.trimmed();
}

// A field's first occurrence counts; a later one is read past.
void takeFirst(QXmlStreamReader& reader, QString& field, bool& taken)
{
    const QString text = ownText(reader);
    if (!taken)
        field = text;
    taken = true;
}

void readLot(QXmlStreamReader& reader, AnswerTexts& texts)
{
    while (reader.readNextStartElement()) {
        if (reader.name() != u"docZip") {
            reader.skipCurrentElement();
            continue;
        }
        AnswerTexts::DocZip document;
        document.nsu = reader.attributes().value(QLatin1String("NSU")).toString().trimmed();
        document.schema = reader.attributes().value(QLatin1String("schema")).toString().trimmed();
        document.text = ownText(reader);
        texts.documents.append(std::move(document));
    }
}

void readRetDistDFeInt(QXmlStreamReader& reader, AnswerTexts& texts)
{
    bool hasReason = false, hasAnsweredAt = false, hasLastNsu = false, hasMaxNsu = false;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"cStat")
            takeFirst(reader, texts.status, texts.hasStatus);
        else if (name == u"xMotivo")
            takeFirst(reader, texts.reason, hasReason);
        else if (name == u"dhResp")
            takeFirst(reader, texts.answeredAt, hasAnsweredAt);
        else if (name == u"ultNSU")
            takeFirst(reader, texts.lastNsu, hasLastNsu);
        else if (name == u"maxNSU")
            takeFirst(reader, texts.maxNsu, hasMaxNsu);
        else if (name == u"loteDistDFeInt")
            readLot(reader, texts);
        else
            reader.skipCurrentElement();
    }
}

qint64 nsuOf(const QString& text, const QString& element)
{
    if (text.isEmpty())
        return 0; // a rejection may leave it out
    bool number = false;
    const qint64 nsu = text.toLongLong(&number);
    if (!number || nsu < 0 || nsu > largestNsu || text.size() > 15)
        throw Failure(ServiceXmlMessages::campoInvalido(element, text));
    return nsu;
}

int statusOf(const AnswerTexts& texts)
{
    if (!texts.hasStatus)
        throw Failure(ServiceXmlMessages::respostaSemElemento(QStringLiteral("cStat")));
    if (!ServiceDocument::isDigits(texts.status, 3))
        throw Failure(ServiceXmlMessages::campoInvalido(QStringLiteral("cStat"), texts.status));
    return texts.status.toInt();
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
    AnswerTexts texts;
    SoapAnswer::read(
        soap, "retDistDFeInt", [&](QXmlStreamReader& reader) { readRetDistDFeInt(reader, texts); });
    DistributionAnswer answer;
    answer.status = statusOf(texts);
    answer.reason = texts.reason;
    answer.answeredAt = QDateTime::fromString(texts.answeredAt, Qt::ISODate);
    answer.lastNsu = nsuOf(texts.lastNsu, QStringLiteral("ultNSU"));
    answer.maxNsu = nsuOf(texts.maxNsu, QStringLiteral("maxNSU"));
    answer.documents.reserve(texts.documents.size());
    for (const AnswerTexts::DocZip& document : std::as_const(texts.documents))
        answer.documents.append(
            documentOf(document.nsu, document.schema, document.text.toUtf8(), askingCnpjOrCpf));
    return answer;
}
