#pragma once

#include <QByteArray>

#include <functional>

class QXmlStreamReader;

// The answer element (retDistDFeInt, retEnvEvento) out of a national service's SOAP answer, as received
// (with the namespaces it inherits declared on it), whatever the operation's wrapper around it in the Body.
//
// Throws Failure with a Portuguese text for a SOAP Fault (with the service's reason), for text that is not a
// SOAP envelope in UTF-8, for a DOCTYPE, and for an envelope without that element in the NF-e namespace.
class SoapAnswer
{
public:
    static constexpr char nfeNamespace[] = "http://www.portalfiscal.inf.br/nfe";
    static constexpr char soap12Namespace[] = "http://www.w3.org/2003/05/soap-envelope";

    static QByteArray payload(const QByteArray& soap, const char* answerElement);
    // The same envelope checks, the answer element read in place by readElement: the reader stands on its
    // start tag and must be left on its end tag. The envelope is parsed once, the answer not cut out and
    // parsed again; its faults, anywhere in the envelope, are found before readElement's caller looks at
    // what it read.
    static void read(const QByteArray& soap, const char* answerElement,
        const std::function<void(QXmlStreamReader&)>& readElement);
};
