#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The small pieces of XML and encoding the stand-in's answers are made of, written here from the service's
// layout (the client's own XML classes are not used, so a fault in them cannot hide behind a matching one).
namespace StandInXml {

inline const QString nfeNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
inline const QString soapNamespace = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
inline const QString applicationVersion = QStringLiteral("QUELBOR_STANDIN_1.0");

// gzip's own format (header and CRC), as docZip carries it.
QByteArray gzip(const QByteArray& bytes);
// The text of the first element of that local name anywhere in xml; empty when none.
QString firstText(const QByteArray& xml, const QString& localName);
// 44 digits whose last is the modulo-11 check digit of the others.
bool isAccessKey(const QString& key);
// "2027-01-04T13:15:00-03:00": Brasília's time, as the service writes it.
QString serviceTime(const QDateTime& moment);
QString nsuText(qint64 nsu); // 15 digits
// Well-formed XML whose root is a SOAP 1.2 Envelope.
bool isSoapEnvelope(const QByteArray& xml);
// The SOAP 1.2 fault an .asmx service answers (HTTP 500) to a request it cannot read as SOAP.
QByteArray senderFault(const QString& reason);
// The SOAP 1.2 envelope whose body holds payload inside <resultElement xmlns="resultNamespace">, itself
// inside <responseElement> when that is not empty.
QByteArray envelope(const QString& resultNamespace, const QString& responseElement,
    const QString& resultElement, const QByteArray& payload);

}
