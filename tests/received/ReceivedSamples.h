/*
 * Fills string templates from the inside out: a key from accessKey() goes into a summary, a whole
 * note or a manifestation, and the query builders hand their question to distributionRequest(),
 * which wraps it with soapEnvelope(). An event has to be signed and lose its XML declaration
 * before eventLot() takes it. Nothing is escaped or checked on the way, so callers can also pass
 * wrong values on purpose.
 */
#pragma once

#include "nfe/AccessKey.h"

#include <QByteArray>
#include <QString>

// Small documents of the national layout for the received notes' tests: access keys with their check digit,
// summaries, whole notes, manifestation events and the SOAP requests that carry them.
namespace ReceivedSamples {

// A 44-digit key of an NF-e issued by issuerCnpj (SP, December 2026) with that number.
inline QString accessKey(const QString& issuerCnpj, int number)
{
    // The body has 6 + 14 + 5 + 9 + 1 + 8 = 43 digits, so issuerCnpj must have 14 digits and
    // number at most nine. Number 5 gives 000000005 and, times 7, 00000035. The same arguments
    // always give the same key.
    const QString body = QStringLiteral("352612") + issuerCnpj + QStringLiteral("55001")
        + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0')) + QStringLiteral("1")
        + QStringLiteral("%1").arg(number * 7 % 100000000, 8, 10, QLatin1Char('0'));
    return body + QString::number(AccessKey::checkDigitOf(body));
}

inline QByteArray noteSummary(
    const QString& key, const QString& issuerCnpj = QStringLiteral("11222333000181"))
{
    // The issuer is not taken from the key: a key made for another CNPJ still gets the default one
    // in the CNPJ element.
    return QStringLiteral(
        "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>%1</chNFe>"
        "<CNPJ>%2</CNPJ><xNome>Fornecedor Teste Ltda</xNome><IE>110042490114</IE>"
        "<dhEmi>2026-12-10T10:00:00-03:00</dhEmi><tpNF>1</tpNF><vNF>1234.56</vNF>"
        "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><dhRecbto>2026-12-10T10:00:05-03:00"
        "</dhRecbto><nProt>135260000000001</nProt><cSitNFe>1</cSitNFe></resNFe>")
        .arg(key, issuerCnpj)
        .toUtf8();
}

inline QByteArray wholeNote(const QString& key)
{
    // One arg() fills both %1 marks, so the Id and chNFe carry the same key.
    return QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe>"
                          "<infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><nNF>1</nNF></ide></infNFe></NFe>"
                          "<protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe><cStat>100</cStat></infProt>"
                          "</protNFe></nfeProc>")
        .arg(key)
        .toUtf8();
}

// The event before its signature (the signer adds it after infEvento).
inline QByteArray manifestation(const QString& authorCnpj, const QString& key,
    const QString& type = QStringLiteral("210210"), int sequence = 1,
    const QString& description = QStringLiteral("Ciencia da Operacao"))
{
    // The first arg() fills %1 to %4 in one pass, then %5 and %6 follow. Sequence 1 of type 210210
    // gives an Id of ID210210, the key and 01, while nSeqEvento stays a plain 1.
    return QStringLiteral("<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                          "<infEvento Id=\"ID%3%2%4\"><cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>%1</CNPJ>"
                          "<chNFe>%2</chNFe><dhEvento>2027-01-04T10:00:00-03:00</dhEvento><tpEvento>%3"
                          "</tpEvento><nSeqEvento>%5</nSeqEvento><verEvento>1.00</verEvento>"
                          "<detEvento versao=\"1.00\"><descEvento>%6</descEvento></detEvento></infEvento>"
                          "</evento>")
        .arg(authorCnpj, key, type, QStringLiteral("%1").arg(sequence, 2, 10, QLatin1Char('0')))
        .arg(sequence)
        .arg(description)
        .toUtf8();
}

inline QByteArray withoutDeclaration(QByteArray xml)
{
    // XML allows a declaration only at the very start of a document, so it must go before the
    // event is put inside another. The trim touches only whitespace outside the root element.
    if (xml.startsWith("<?xml"))
        xml = xml.mid(xml.indexOf("?>") + 2).trimmed();
    return xml;
}

inline QByteArray soapEnvelope(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
        + body + "</soap12:Body></soap12:Envelope>";
}

inline QByteArray distributionRequest(const QString& cnpj, const QByteArray& question)
{
    return soapEnvelope(
        "<nfeDistDFeInteresse xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe\">"
        "<nfeDadosMsg><distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\">"
        "<tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CNPJ>"
        + cnpj.toLatin1() + "</CNPJ>" + question + "</distDFeInt></nfeDadosMsg></nfeDistDFeInteresse>");
}

inline QByteArray fromLastNsu(const QString& cnpj, qint64 nsu)
{
    // Zero-padded to 15 digits: 50 becomes 000000000000050.
    return distributionRequest(
        cnpj, "<distNSU><ultNSU>" + QByteArray::number(nsu).rightJustified(15, '0') + "</ultNSU></distNSU>");
}

inline QByteArray oneNsu(const QString& cnpj, qint64 nsu)
{
    return distributionRequest(
        cnpj, "<consNSU><NSU>" + QByteArray::number(nsu).rightJustified(15, '0') + "</NSU></consNSU>");
}

inline QByteArray oneKey(const QString& cnpj, const QString& key)
{
    // The key goes in unchecked, so a test can ask with a wrong check digit.
    return distributionRequest(cnpj, "<consChNFe><chNFe>" + key.toLatin1() + "</chNFe></consChNFe>");
}

// signedEvents: each evento with its Signature, declarations left out.
inline QByteArray eventLot(const QByteArray& signedEvents)
{
    // envEvento declares the default namespace, so an evento inside it may leave out its own.
    return soapEnvelope("<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\">"
                        "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1"
                        "</idLote>"
        + signedEvents + "</envEvento></nfeDadosMsg>");
}

}
