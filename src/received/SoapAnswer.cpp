/*
 * Finds one answer element in a SOAP envelope and hands it over either as standalone XML or
 * through a live reader. walk() does all the checking for both: it decodes the bytes, follows the
 * depth and the namespaces in scope, and calls back at the first matching element in the Body.
 * payload() cuts that element out of the decoded text, while read() lets the caller parse it in
 * place. Afterwards the walk goes on to the envelope's end, so a fault behind the answer still
 * throws and nothing is returned.
 */
#include "received/SoapAnswer.h"

#include "components/core/Failure.h"
#include "received/NamespaceScope.h"
#include "received/ServiceXmlMessages.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

constexpr char soap11Namespace[] = "http://schemas.xmlsoap.org/soap/envelope/";

// Either SOAP version is accepted for Envelope, Body and Fault, as a server may answer in the
// older one.
bool isSoapNamespace(QStringView uri)
{
    return uri == QLatin1String(SoapAnswer::soap12Namespace) || uri == QLatin1String(soap11Namespace);
}

// The reason of a Fault: SOAP 1.2's Reason/Text, SOAP 1.1's faultstring. The reader stands on the Fault.
QString faultReason(QXmlStreamReader& reader)
{
    QString reason;
    // 1 stands for the Fault itself, so the loop ends at its end tag. The first reason that is not
    // empty wins, which matters when a Fault repeats its Text in several languages. If the XML
    // breaks off, what was found so far is returned.
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Read whole, end tag included: the depth stays.
            if (reason.isEmpty() && (reader.name() == u"Text" || reader.name() == u"faultstring"))
                reason = reader.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
            else
                ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return reason;
}

[[noreturn]] void unreadable(const QXmlStreamReader& reader)
{
    throw Failure(ServiceXmlMessages::respostaIlegivel(QStringLiteral("linha %1, coluna %2: %3")
                                                           .arg(reader.lineNumber())
                                                           .arg(reader.columnNumber())
                                                           .arg(reader.errorString())));
}

} // namespace

namespace {

// Walks the whole envelope; onAnswer is called on the first answer element's start tag, with the start of
// that tag in text, and leaves the reader on its end tag.
using OnAnswer = std::function<void(QXmlStreamReader&, const QString& text, qint64 start, NamespaceScope&)>;

void walk(const QByteArray& soap, const char* answerElement, const OnAnswer& onAnswer)
{
    // Stateless makes a character cut off at the end of the bytes an error; otherwise the decoder
    // would wait for more.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(soap);
    // decode() converts only when its result becomes the QString, so the error can be asked about
    // only after that line.
    if (utf8.hasError())
        throw Failure(ServiceXmlMessages::respostaNaoUtf8);
    // Reading the QString, not the bytes, makes characterOffset() an index into text, which
    // payload() relies on for its cut.
    QXmlStreamReader reader(text);
    bool found = false;
    NamespaceScope scope;
    int depth = 0;
    bool inBody = false;
    // Where the next token begins, that is, where the last one ended. The reader's offset after a
    // start tag is already past it: in <a><b>, the offset 3 noted after <a> is where <b> starts.
    qint64 tokenStart = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        // Stops before anything the DOCTYPE declares could be used.
        if (token == QXmlStreamReader::DTD)
            throw Failure(ServiceXmlMessages::respostaComDoctype);
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            scope.leave();
        }
        if (token != QXmlStreamReader::StartElement) {
            tokenStart = reader.characterOffset();
            continue;
        }
        // Envelope is 1, its Header and Body are 2, and the answer is at 3, or deeper inside a
        // wrapper.
        ++depth;
        scope.enter(reader.namespaceDeclarations());
        const bool soapElement = isSoapNamespace(reader.namespaceUri());
        if (depth == 1 && !(soapElement && reader.name() == u"Envelope"))
            throw Failure(ServiceXmlMessages::respostaSemElemento(QStringLiteral("Envelope")));
        // Decided anew at each child of the Envelope, so an element of the same name in the Header
        // is not taken for the answer.
        if (depth == 2)
            inBody = soapElement && reader.name() == u"Body";
        if (inBody && depth == 3 && soapElement && reader.name() == u"Fault")
            throw Failure(ServiceXmlMessages::falhaSoap(faultReason(reader)));
        if (!found && inBody && depth > 2 && reader.name() == QLatin1String(answerElement)
            && reader.namespaceUri() == QLatin1String(SoapAnswer::nfeNamespace)) {
            found = true;
            onAnswer(reader, text, tokenStart, scope);
            // onAnswer has consumed the answer's end tag, which this loop therefore will not see:
            // its depth and namespace scope are closed by hand. Without this, later elements would
            // be counted one level too deep.
            --depth;
            scope.leave();
        }
        tokenStart = reader.characterOffset();
    }
    // Read to its end all the same: an envelope cut after the answer is a line that broke.
    if (reader.hasError())
        unreadable(reader);
    if (!found)
        throw Failure(ServiceXmlMessages::respostaSemElemento(QString::fromLatin1(answerElement)));
}

} // namespace

QByteArray SoapAnswer::payload(const QByteArray& soap, const char* answerElement)
{
    QByteArray payload;
    walk(soap, answerElement,
        [&](QXmlStreamReader& reader, const QString& text, qint64 start, NamespaceScope& scope) {
            // Copied first: qualifiedName() is a view into the reader, no longer valid once it
            // moves on.
            const QString name = reader.qualifiedName().toString();
            reader.skipCurrentElement();
            // The reader is now just past the end tag, so the difference is the whole element.
            // This must happen inside the callback, while scope still holds the declarations in
            // force at the answer.
            payload = scope.standalone(QStringView(text).mid(start, reader.characterOffset() - start), name)
                          .toUtf8();
        });
    return payload;
}

void SoapAnswer::read(const QByteArray& soap, const char* answerElement,
    const std::function<void(QXmlStreamReader&)>& readElement)
{
    // A parse error met in readElement needs no handling there: it ends the walk's loop, and the
    // walk throws.
    walk(soap, answerElement,
        [&](QXmlStreamReader& reader, const QString&, qint64, NamespaceScope&) { readElement(reader); });
}
