#include "StandInXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

namespace StandInXml {

QByteArray gzip(const QByteArray& bytes)
{
    z_stream stream {};
    // 15 window bits plus 16: the gzip wrapper instead of zlib's.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // The bound is asked after deflateInit2 because it depends on the stream's settings. The
    // single deflate call below has to fit its whole output in this buffer.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    // Any other status means the stream was not finished, so a truncated result is dropped for an
    // empty one.
    return status == Z_STREAM_END ? out : QByteArray();
}

// Namespaces are ignored, and reading stops at the first match, so malformed XML after it goes
// unnoticed. An empty element and an absent one give the same result.
QString firstText(const QByteArray& xml, const QString& localName)
{
    QXmlStreamReader in(xml);
    while (!in.atEnd()) {
        if (in.readNext() == QXmlStreamReader::StartElement && in.name() == localName)
            return in.readElementText().trimmed();
    }
    return {};
}

bool isAccessKey(const QString& key)
{
    if (key.size() != 44)
        return false;
    int sum = 0;
    int weight = 2;
    // Weights run 2 to 9 from right to left and start over: index 42 gets 2, index 35 gets 9,
    // index 34 gets 2 again.
    for (int i = 42; i >= 0; --i) {
        if (!key[i].isDigit())
            return false;
        sum += key[i].digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    // A remainder of 3 gives digit 8; 0 and 1 both give 0, since 11 and 10 are not single digits.
    const int digit = rest < 2 ? 0 : 11 - rest;
    return key[43].isDigit() && key[43].digitValue() == digit;
}

bool isSoapEnvelope(const QByteArray& xml)
{
    QXmlStreamReader in(xml);
    bool rootSeen = false;
    while (!in.atEnd()) {
        if (in.readNext() == QXmlStreamReader::StartElement && !rootSeen) {
            if (in.name() != QLatin1String("Envelope") || in.namespaceUri() != soapNamespace)
                return false;
            rootSeen = true;
        }
    }
    // The loop goes on past the root so that an error later in the document also refuses it.
    return rootSeen && !in.hasError();
}

QByteArray senderFault(const QString& reason)
{
    QByteArray xml;
    QXmlStreamWriter out(&xml);
    out.writeStartDocument();
    // Declared ahead of Envelope so that the prefix is bound there; the text "soap:Sender" below
    // relies on that exact prefix.
    out.writeNamespace(soapNamespace, QStringLiteral("soap"));
    out.writeStartElement(soapNamespace, QStringLiteral("Envelope"));
    out.writeStartElement(soapNamespace, QStringLiteral("Body"));
    out.writeStartElement(soapNamespace, QStringLiteral("Fault"));
    out.writeStartElement(soapNamespace, QStringLiteral("Code"));
    out.writeTextElement(soapNamespace, QStringLiteral("Value"), QStringLiteral("soap:Sender"));
    out.writeEndElement();
    out.writeStartElement(soapNamespace, QStringLiteral("Reason"));
    out.writeStartElement(soapNamespace, QStringLiteral("Text"));
    out.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("pt-BR"));
    out.writeCharacters(reason);
    // Closes every element still open, from Text out to Envelope.
    out.writeEndDocument();
    return xml;
}

QString serviceTime(const QDateTime& moment)
{
    // A fixed offset without daylight saving: 16:15 UTC is written as 13:15:00-03:00.
    return moment.toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate);
}

QString nsuText(qint64 nsu)
{
    // 42 becomes 000000000000042.
    return QStringLiteral("%1").arg(nsu, 15, 10, QLatin1Char('0'));
}

QByteArray envelope(const QString& resultNamespace, const QString& responseElement,
    const QString& resultElement, const QByteArray& payload)
{
    QByteArray open = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\""
        + soapNamespace.toUtf8() + "\"><soap:Body>";
    // Closing tags are prepended, so the element opened last is closed first.
    QByteArray close = "</soap:Body></soap:Envelope>";
    const QByteArray ns = " xmlns=\"" + resultNamespace.toUtf8() + "\"";
    // Only the outermost of the two elements declares the namespace; the inner one inherits it as
    // the default.
    if (!responseElement.isEmpty()) {
        open += "<" + responseElement.toUtf8() + ns + ">";
        close.prepend("</" + responseElement.toUtf8() + ">");
        open += "<" + resultElement.toUtf8() + ">";
    } else {
        open += "<" + resultElement.toUtf8() + ns + ">";
    }
    close.prepend("</" + resultElement.toUtf8() + ">");
    // The payload starts with its own element: an XML declaration written by the writer is left out.
    QByteArray body = payload;
    // A declaration is allowed only at the very start of a document, so one left here would make
    // the envelope malformed.
    if (body.startsWith("<?xml"))
        body = body.mid(body.indexOf("?>") + 2);
    return open + body + close;
}

}
