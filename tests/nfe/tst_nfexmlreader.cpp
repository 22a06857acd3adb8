/*
 * Checks what NfeXmlReader::read makes of an XML invoice: the fields it fills, the exact
 * Portuguese message it gives on refusal, and how it copes with size. The first group of tests
 * reads fixture files and compares fields with the stored text. The rest mostly derive their input
 * from one small document in memory, by replacing, cutting or repeating parts of it, and hand it
 * to the same read call. In these tests a result has either a document and an empty failure, or a
 * failure and no document, so ok() is tested before the document is touched.
 */
#include "nfe/NfeXmlReader.h"
#include "nfe/StoredXmlLimit.h"
#include "support/NfeFixture.h"

#include <QtTest>

namespace {
// The smallest document the reader takes: an authorised NF-e with one item, a signature and a protocol. Every
// broken input below is this one with one fault, so each row shows its fault and nothing else. Line numbers
// in the messages count from the declaration, line 1.
const QByteArray minimalNfe = R"(<?xml version="1.0" encoding="UTF-8"?>
<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00">
<NFe xmlns="http://www.portalfiscal.inf.br/nfe">
<infNFe Id="NFe35260348291357000100550010000043211730192843" versao="4.00">
<ide><mod>55</mod><serie>1</serie><nNF>4321</nNF><dhEmi>2026-03-10T14:22:05-03:00</dhEmi></ide>
<emit><CNPJ>48291357000100</CNPJ><xNome>Comercial Três Marias Ltda</xNome></emit>
<det nItem="1"><prod><cProd>1</cProd><xProd>Pão francês</xProd><qCom>1.0000</qCom><vProd>18.90</vProd></prod></det>
<total><ICMSTot><vProd>18.90</vProd><vNF>18.90</vNF></ICMSTot></total>
<transp><modFrete>9</modFrete></transp>
</infNFe>
<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo><Reference URI=""/></SignedInfo></Signature>
</NFe>
<protNFe versao="4.00"><infProt><chNFe>35260348291357000100550010000043211730192843</chNFe><cStat>100</cStat></infProt></protNFe>
</nfeProc>
)";

// The sample holds this key twice, in the Id of infNFe and in chNFe of the protocol. Replacing the
// bare key changes both, so they still agree; a row that wants to change just one adds the text
// next to it, such as the closing quote and versao, or the opening chNFe tag.
const QByteArray minimalKey = "35260348291357000100550010000043211730192843";
// Has to stay byte for byte the det line of the sample, because rows use it as the text to replace
// and a difference would stop the run in minimalWith. It is 117 bytes long, as ã and ê take two
// bytes each in UTF-8; the size decides how many copies largeDocument makes.
const QByteArray minimalItem
    = R"(<det nItem="1"><prod><cProd>1</cProd><xProd>Pão francês</xProd><qCom>1.0000</qCom><vProd>18.90</vProd></prod></det>)";

// The minimal document with every `from` replaced by `to`; a `from` it does not hold is a mistake of the
// test.
QByteArray minimalWith(const QByteArray& from, const QByteArray& to)
{
    // Without this check a mistyped pattern would leave the document whole, and a row expecting a
    // successful read would pass without testing anything. qFatal ends the whole run, not just the
    // row.
    if (!minimalNfe.contains(from))
        qFatal("the minimal NF-e has no \"%s\"", from.constData());
    // The copy is needed because replace changes the array it is called on and the sample is
    // shared by all rows. Every occurrence is replaced, so a pattern that must hit one place has
    // to carry enough text around it to be unique.
    return QByteArray(minimalNfe).replace(from, to);
}

// The minimal document cut right after the first `marker`.
QByteArray minimalCutAfter(const QByteArray& marker)
{
    // Only the first match counts. The closing part versao="4.00"> appears on the root, on infNFe
    // and on protNFe, and cutting after it stops right behind the root's start tag.
    const qsizetype at = minimalNfe.indexOf(marker);
    if (at < 0)
        qFatal("the minimal NF-e has no \"%s\"", marker.constData());
    // The marker itself is kept, so a marker that ends in the middle of a tag or a word leaves
    // exactly that half-written piece at the end of the input.
    return minimalNfe.left(at + marker.size());
}

// Puts the bytes into the first item's name as they are, without escaping. The caller decides
// whether they are plain text, entities, CDATA or markup, and must write &amp; for an ampersand if
// the document is to stay well formed.
QByteArray inItemName(const QByteArray& xProd)
{
    return minimalWith("<xProd>Pão francês</xProd>", "<xProd>" + xProd + "</xProd>");
}

// A size close below the one limit of a stored XML, with room left for what a shape adds around its bulk.
constexpr qsizetype nearTheLimit = StoredXmlLimit::largestBytes - (qsizetype(1) << 20);

// A document of about 15 MiB, below the limit, built to cost as much as it can in one way.
QByteArray largeDocument(const QString& shape)
{
    // Has no markup at all, yet is expected to be refused as empty and not for its long text, so
    // the test for blanks has to come before the 1 MiB limit on a single text.
    if (shape == QLatin1String("blanks"))
        return QByteArray(nearTheLimit, ' ');
    if (shape == QLatin1String("text without markup"))
        return QByteArray(nearTheLimit, 'x');
    // One text of 15 MiB in a document that is otherwise valid. The whole stays below the file
    // limit, so it is the limit on a single text that has to stop it.
    if (shape == QLatin1String("huge item name"))
        return inItemName(QByteArray(nearTheLimit, 'x'));
    // Gives 5,242,880 start tags of three bytes that are never closed. The depth limit has to end
    // the read near the beginning; a reader that kept a record for each open element would grow
    // with the input.
    if (shape == QLatin1String("runaway nesting"))
        return minimalWith("</transp>", "</transp><infAdic>" + QByteArray("<a>").repeated(nearTheLimit / 3));
    // 15,728,640 / 117 gives 134,432 whole items. The division drops 96 bytes, which the rest of
    // the sample more than makes up, so the result still reaches nearTheLimit.
    if (shape == QLatin1String("too many items"))
        return minimalWith(minimalItem, minimalItem.repeated(nearTheLimit / minimalItem.size()));
    // About 280,000 small elements of 56 bytes in a group that the reader passes over. Nothing
    // here breaks a limit, so the document has to be accepted and the cost of skipping is what
    // gets measured.
    if (shape == QLatin1String("many unknown elements")) {
        const QByteArray observation = R"(<obsCont xCampo="Pedido"><xTexto>4521</xTexto></obsCont>)";
        return minimalWith("</transp>",
            "</transp><infAdic>" + observation.repeated(nearTheLimit / observation.size()) + "</infAdic>");
    }
    // The largest accepted shape: the full 990 items, each with a note of 15,887 bytes, far below
    // the 1 MiB limit for one text. With its markup an item takes 16,027 bytes, so all of them
    // come to 15,866,730 bytes, between nearTheLimit and the file limit.
    if (shape == QLatin1String("990 items with long notes")) {
        // Ends with the closing det tag because it takes the place of that tag, which puts
        // infAdProd after prod and inside the item.
        const QByteArray notes = "<infAdProd>" + QByteArray(nearTheLimit / 990, 'n') + "</infAdProd></det>";
        return minimalWith(minimalItem, QByteArray(minimalItem).replace("</det>", notes).repeated(990));
    }
    // Reached when a row of largeDocuments_data names a shape that has no branch above. qFatal
    // does not return, so the function needs no return value here.
    qFatal("no such large document: %s", qPrintable(shape));
}
}

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test of its own: it fills the table for the slot of the same name, which then runs once
// per row. The tests share no state, since each one reads its own input, so they can be run singly
// or moved.
class TestNfeXmlReader : public QObject
{
    Q_OBJECT

private slots:
    // Follows the header groups of the complete fixture: identification, emitter, recipient,
    // pickup and delivery. The other fullNote tests read the same file again for the remaining
    // groups, so a change to that fixture can touch all of them.
    void fullNoteIdentificationAndParties()
    {
        const NfeReadResult result = NfeXmlReader::read(NfeFixture::read(QStringLiteral("nfe-completa.xml")));
        // On failure QVERIFY2 prints the reader's own message and leaves the slot, so the document
        // is not dereferenced below when there is none.
        QVERIFY2(result.ok(), qPrintable(result.failure));
        QVERIFY(result.failure.isEmpty());
        // Refers into result, which therefore has to stay alive for the rest of the test; binding
        // it to the document of a temporary result would leave it dangling.
        const NfeDocument& note = *result.document;

        QCOMPARE(note.accessKey, QStringLiteral("35260348291357000100550010000043211730192843"));
        QCOMPARE(note.layoutVersion, QStringLiteral("4.00"));
        QVERIFY(!note.isNfce());
        const NfeIdentification& ide = note.identification;
        QCOMPARE(ide.natOp, QStringLiteral("Venda de mercadoria adquirida de terceiros"));
        QCOMPARE(ide.mod, QStringLiteral("55"));
        QCOMPARE(ide.serie, QStringLiteral("1"));
        QCOMPARE(ide.nNF, QStringLiteral("4321"));
        QCOMPARE(ide.tpNF, QStringLiteral("1"));
        QCOMPARE(ide.tpAmb, QStringLiteral("1"));
        QCOMPARE(ide.tpEmis, QStringLiteral("1"));
        QCOMPARE(ide.finNFe, QStringLiteral("1"));
        // The moment as the issuer wrote it: 14:22 at -03:00, not converted to this machine's zone.
        QCOMPARE(ide.dhEmi.date(), QDate(2026, 3, 10));
        QCOMPARE(ide.dhEmi.time(), QTime(14, 22, 5));
        // Comparing whole QDateTime values would not show a lost offset, because they are equal
        // when they mean the same instant: 14:22:05-03:00 equals 17:22:05Z. So date, time and
        // offset are compared one by one here.
        QCOMPARE(ide.dhEmi.offsetFromUtc(), -3 * 3600);
        // Here only the instant matters: equality with a UTC value holds whatever offset the field
        // was written with.
        QCOMPARE(ide.dhSaiEnt, QDateTime::fromString(QStringLiteral("2026-03-11T10:30:00Z"), Qt::ISODate));

        const NfeEmitter& emitter = note.emitter;
        QCOMPARE(emitter.CNPJ, QStringLiteral("48291357000100"));
        QCOMPARE(emitter.xNome, QStringLiteral("Comercial Três Marias Ltda"));
        QCOMPARE(emitter.xFant, QStringLiteral("Três Marias Atacado"));
        QCOMPARE(emitter.address.xLgr, QStringLiteral("Avenida Brasil"));
        QCOMPARE(emitter.address.xCpl, QStringLiteral("Galpão 3"));
        QCOMPARE(emitter.address.xMun, QStringLiteral("Campinas"));
        QCOMPARE(emitter.address.CEP, QStringLiteral("13070178"));
        QCOMPARE(emitter.address.fone, QStringLiteral("1932415500"));
        QCOMPARE(emitter.IE, QStringLiteral("244123987110"));
        QCOMPARE(emitter.IEST, QStringLiteral("244999111222"));
        QCOMPARE(emitter.IM, QStringLiteral("4012398"));
        QCOMPARE(emitter.CRT, QStringLiteral("3"));

        QVERIFY(note.recipient.has_value());
        QCOMPARE(note.recipient->CNPJ, QStringLiteral("17654028000145"));
        QCOMPARE(note.recipient->xNome, QStringLiteral("Supermercado Estrela D'Oeste Ltda"));
        QCOMPARE(note.recipient->address.xBairro, QStringLiteral("Centro"));
        QCOMPARE(note.recipient->address.UF, QStringLiteral("SP"));
        QCOMPARE(note.recipient->IE, QStringLiteral("336123456117"));
        QCOMPARE(note.recipient->email, QStringLiteral("compras@estreladoeste.example"));

        // The places write their address straight inside the group.
        QVERIFY(note.pickup.has_value());
        QCOMPARE(note.pickup->xNome, QStringLiteral("Comercial Três Marias Ltda - Depósito"));
        QCOMPARE(note.pickup->address.xLgr, QStringLiteral("Rua Carlos Gomes"));
        QVERIFY(note.delivery.has_value());
        QCOMPARE(note.delivery->CNPJ, QStringLiteral("17654028000307"));
        QCOMPARE(note.delivery->address.xCpl, QStringLiteral("Doca 2"));
        QCOMPARE(note.delivery->address.CEP, QStringLiteral("07071000"));
        QCOMPARE(note.delivery->email, QStringLiteral("loja3@estreladoeste.example"));
        QCOMPARE(note.delivery->IE, QStringLiteral("336123456230"));
    }

    // Three items, each with another ICMS group; taxes of the reform nested as the layout nests them.
    void fullNoteItems()
    {
        // Fields of an item are kept as the text of the document, trailing zeros included:
        // "10.0000" and "289.9000000000" would both fail here if they passed through a number
        // type.
        const NfeReadResult result = NfeXmlReader::read(NfeFixture::read(QStringLiteral("nfe-completa.xml")));
        QVERIFY2(result.ok(), qPrintable(result.failure));
        const QList<NfeItem>& items = result.document->items;
        QCOMPARE(items.size(), 3);

        const NfeItem& coffee = items[0];
        QCOMPARE(coffee.nItem, 1);
        QCOMPARE(coffee.cProd, QStringLiteral("CX-0001"));
        QCOMPARE(coffee.cEAN, QStringLiteral("7891234567895"));
        // The expected name has a plain ampersand, so the entity that well-formed XML needs for it
        // is already decoded in the field.
        QCOMPARE(coffee.xProd, QStringLiteral("Café torrado & moído 500 g caixa c/ 20"));
        QCOMPARE(coffee.NCM, QStringLiteral("09012100"));
        QCOMPARE(coffee.CFOP, QStringLiteral("5102"));
        QCOMPARE(coffee.uCom, QStringLiteral("CX"));
        QCOMPARE(coffee.qCom, QStringLiteral("10.0000"));
        QCOMPARE(coffee.vUnCom, QStringLiteral("289.9000000000"));
        QCOMPARE(coffee.vProd, QStringLiteral("2899.00"));
        QCOMPARE(coffee.xPed, QStringLiteral("PC-2026-0311"));
        QCOMPARE(coffee.vTotTrib, QStringLiteral("580.10"));
        // The name of the element that holds the tax is kept beside its fields, because the items
        // use different ones: ICMS00, ICMS10 and ICMS40 in this note.
        QCOMPARE(coffee.icms.group, QStringLiteral("ICMS00"));
        QCOMPARE(coffee.icms.CST, QStringLiteral("00"));
        QCOMPARE(coffee.icms.vBC, QStringLiteral("2899.00"));
        QCOMPARE(coffee.icms.pICMS, QStringLiteral("18.00"));
        QCOMPARE(coffee.icms.vICMS, QStringLiteral("521.82"));
        QVERIFY(coffee.ipi.has_value());
        QCOMPARE(coffee.ipi->CST, QStringLiteral("50"));
        QCOMPARE(coffee.ipi->pIPI, QStringLiteral("5.00"));
        QCOMPARE(coffee.ipi->vIPI, QStringLiteral("144.95"));
        QVERIFY(coffee.ibsCbs.has_value());
        QCOMPARE(coffee.ibsCbs->CST, QStringLiteral("000"));
        QCOMPARE(coffee.ibsCbs->cClassTrib, QStringLiteral("000001"));
        QCOMPARE(coffee.ibsCbs->vBC, QStringLiteral("2899.00"));
        // gIBSUF holds a deferral group with a vDif of its own before vIBSUF: neither is taken for the other.
        QCOMPARE(coffee.ibsCbs->pIBSUF, QStringLiteral("0.1000"));
        // The amounts follow from the base: 0.1000 % of 2899.00 is 2.899, stored as 2.90, and
        // 0.9000 % is 26.091, stored as 26.09. A value picked up from a neighbouring group would
        // break this.
        QCOMPARE(coffee.ibsCbs->vIBSUF, QStringLiteral("2.90"));
        QCOMPARE(coffee.ibsCbs->pIBSMun, QStringLiteral("0.0000"));
        QCOMPARE(coffee.ibsCbs->vIBSMun, QStringLiteral("0.00"));
        QCOMPARE(coffee.ibsCbs->vIBS, QStringLiteral("2.90"));
        QCOMPARE(coffee.ibsCbs->pCBS, QStringLiteral("0.9000"));
        QCOMPARE(coffee.ibsCbs->vCBS, QStringLiteral("26.09"));
        // An optional group that the item does not have is an empty optional, while a plain text
        // field it lacks, such as infAdProd, is an empty string.
        QVERIFY(!coffee.selectiveTax.has_value());
        QVERIFY(coffee.infAdProd.isEmpty());

        const NfeItem& soda = items[1];
        QCOMPARE(soda.nItem, 2);
        QCOMPARE(soda.CEST, QStringLiteral("0300700"));
        QCOMPARE(soda.vDesc, QStringLiteral("24.00"));
        QCOMPARE(soda.icms.group, QStringLiteral("ICMS10"));
        // The figures belong together: a base of 900.00 raised by the 40.00 % margin gives
        // 1260.00, so a mix-up of the ordinary and the ST fields shows up as a wrong value.
        QCOMPARE(soda.icms.vBCST, QStringLiteral("1260.00"));
        QCOMPARE(soda.icms.pMVAST, QStringLiteral("40.00"));
        QCOMPARE(soda.icms.vICMSST, QStringLiteral("64.80"));
        QVERIFY(soda.ipi.has_value());
        QCOMPARE(soda.ipi->CST, QStringLiteral("53"));
        // The group is there with its CST but has no amount. That differs from the third item,
        // where the whole IPI group is absent, and callers can tell the two apart.
        QVERIFY(soda.ipi->vIPI.isEmpty());
        QVERIFY(soda.selectiveTax.has_value());
        QCOMPARE(soda.selectiveTax->CSTIS, QStringLiteral("000"));
        QCOMPARE(soda.selectiveTax->vBCIS, QStringLiteral("900.00"));
        QCOMPARE(soda.selectiveTax->vIS, QStringLiteral("90.00"));
        QCOMPARE(soda.ibsCbs->vCBS, QStringLiteral("8.10"));
        // The angle brackets are part of the text, so they must come out decoded and must not be
        // taken for an element.
        QCOMPARE(soda.infAdProd, QStringLiteral("Lote 2026/03 - validade 09/2026 <gelado>"));

        const NfeItem& sugar = items[2];
        QCOMPARE(sugar.nItem, 3);
        QCOMPARE(sugar.qCom, QStringLiteral("12.3450"));
        QCOMPARE(sugar.icms.group, QStringLiteral("ICMS40"));
        QCOMPARE(sugar.icms.CST, QStringLiteral("40"));
        // A tax amount that the document does not state stays empty. It is not turned into "0.00",
        // which would claim that the issuer wrote a zero.
        QVERIFY(sugar.icms.vICMS.isEmpty());
        QVERIFY(!sugar.ipi.has_value());
        QCOMPARE(sugar.ibsCbs->vIBSUF, QStringLiteral("0.05"));
    }

    void fullNoteTotals()
    {
        const NfeReadResult result = NfeXmlReader::read(NfeFixture::read(QStringLiteral("nfe-completa.xml")));
        QVERIFY2(result.ok(), qPrintable(result.failure));
        const NfeTotals& totals = result.document->totals;
        // Both lists must keep the same order, as values are compared by position and the list
        // carries no field names. When QCOMPARE fails it reports the index of the first
        // difference, and counting to that place in this list gives the field.
        const QStringList icms { totals.icms.vBC, totals.icms.vICMS, totals.icms.vICMSDeson, totals.icms.vFCP,
            totals.icms.vBCST, totals.icms.vST, totals.icms.vFCPST, totals.icms.vFCPSTRet, totals.icms.vProd,
            totals.icms.vFrete, totals.icms.vSeg, totals.icms.vDesc, totals.icms.vII, totals.icms.vIPI,
            totals.icms.vIPIDevol, totals.icms.vPIS, totals.icms.vCOFINS, totals.icms.vOutro, totals.icms.vNF,
            totals.icms.vTotTrib };
        // The sums agree with each other: 3877.19 for products, less 24.00 discount, plus 64.80 of
        // ST and 144.95 of IPI, is 4062.94, the vNF. Changing one figure in the fixture therefore
        // usually means changing others.
        const QStringList stored { "3799.00", "683.82", "0.00", "0.00", "1260.00", "64.80", "0.00", "0.00",
            "3877.19", "0.00", "0.00", "24.00", "0.00", "144.95", "0.00", "47.83", "220.32", "0.00",
            "4062.94", "812.40" };
        QCOMPARE(icms, stored);

        QVERIFY(totals.ibsCbs.has_value());
        // The base is products less discount, 3877.19 - 24.00 = 3853.19.
        QCOMPARE(totals.ibsCbs->vBCIBSCBS, QStringLiteral("3853.19"));
        QCOMPARE(totals.ibsCbs->vIBSUF, QStringLiteral("3.85"));
        QCOMPARE(totals.ibsCbs->vIBSMun, QStringLiteral("0.00"));
        QCOMPARE(totals.ibsCbs->vIBS, QStringLiteral("3.85"));
        QCOMPARE(totals.ibsCbs->vCredPres, QStringLiteral("0.00"));
        QCOMPARE(totals.ibsCbs->vCBS, QStringLiteral("34.68"));
        // vIS is an optional around a string, so the expected value is wrapped as well. This fails
        // both for an absent group and for a wrong amount, and no separate has_value check is
        // needed.
        QCOMPARE(totals.vIS, std::optional<QString>(QStringLiteral("90.00")));
        // vNF plus the taxes of the reform: 4062.94 + 3.85 + 34.68 + 90.00 = 4191.47.
        QCOMPARE(totals.vNFTot, QStringLiteral("4191.47"));
    }

    void fullNoteTransportBillingPaymentsAndProtocol()
    {
        const NfeReadResult result = NfeXmlReader::read(NfeFixture::read(QStringLiteral("nfe-completa.xml")));
        QVERIFY2(result.ok(), qPrintable(result.failure));
        const NfeDocument& note = *result.document;

        const NfeTransport& transport = note.transport;
        QCOMPARE(transport.modFrete, QStringLiteral("0"));
        QVERIFY(transport.carrier.has_value());
        QCOMPARE(transport.carrier->CNPJ, QStringLiteral("26501873000171"));
        QCOMPARE(transport.carrier->xNome, QStringLiteral("Transportes Nóbrega & Filhos Ltda"));
        QCOMPARE(transport.carrier->IE, QStringLiteral("795112348119"));
        QCOMPARE(transport.carrier->xEnder, QStringLiteral("Rodovia Anhanguera, km 104"));
        QCOMPARE(transport.carrier->xMun, QStringLiteral("Sumaré"));
        QCOMPARE(transport.carrier->UF, QStringLiteral("SP"));
        QVERIFY(transport.vehicle.has_value());
        QCOMPARE(transport.vehicle->placa, QStringLiteral("BRA2E19"));
        QCOMPARE(transport.vehicle->UF, QStringLiteral("SP"));
        QCOMPARE(transport.vehicle->RNTC, QStringLiteral("12345678"));
        // Repeated groups keep the order of the document, which the index checks below rely on;
        // here, and again for instalments and payments, the size is checked first because QList
        // asserts on an index out of range in debug builds.
        QCOMPARE(transport.volumes.size(), 2);
        QCOMPARE(transport.volumes[0].qVol, QStringLiteral("34"));
        QCOMPARE(transport.volumes[0].esp, QStringLiteral("CAIXA"));
        QCOMPARE(transport.volumes[0].marca, QStringLiteral("TRÊS MARIAS"));
        QCOMPARE(transport.volumes[0].nVol, QStringLiteral("1/2"));
        QCOMPARE(transport.volumes[0].pesoL, QStringLiteral("412.500"));
        QCOMPARE(transport.volumes[0].pesoB, QStringLiteral("430.250"));
        QCOMPARE(transport.volumes[1].esp, QStringLiteral("PALETE"));
        QCOMPARE(transport.volumes[1].pesoB, QStringLiteral("60.000"));

        QVERIFY(note.billing.has_value());
        QVERIFY(note.billing->invoice.has_value());
        QCOMPARE(note.billing->invoice->nFat, QStringLiteral("4321"));
        // The invoice covers what is left of the 4062.94 total after the first payment of 1000.00.
        // The remaining 3062.94 is split into three instalments of 1020.98.
        QCOMPARE(note.billing->invoice->vOrig, QStringLiteral("3062.94"));
        QCOMPARE(note.billing->invoice->vLiq, QStringLiteral("3062.94"));
        const QList<NfeInstalment>& instalments = note.billing->instalments;
        QCOMPARE(instalments.size(), 3);
        QCOMPARE(instalments[0].nDup, QStringLiteral("001"));
        // Due dates are QDate values and no longer text, which is why a date that does not exist
        // has to be refused while reading; see the row for 30 February.
        QCOMPARE(instalments[0].dVenc, QDate(2026, 4, 9));
        QCOMPARE(instalments[2].nDup, QStringLiteral("003"));
        QCOMPARE(instalments[2].dVenc, QDate(2026, 6, 8));
        QCOMPARE(instalments[2].vDup, QStringLiteral("1020.98"));

        QCOMPARE(note.payments.details.size(), 2);
        QCOMPARE(note.payments.details[0].indPag, QStringLiteral("0"));
        QCOMPARE(note.payments.details[0].tPag, QStringLiteral("17"));
        QCOMPARE(note.payments.details[0].vPag, QStringLiteral("1000.00"));
        QCOMPARE(note.payments.details[1].tPag, QStringLiteral("15"));
        QCOMPARE(note.payments.details[1].vPag, QStringLiteral("3062.94"));
        // No change was given, so the field is empty text.
        QVERIFY(note.payments.vTroco.isEmpty());

        QCOMPARE(note.additionalInfo.infAdFisco,
            QStringLiteral("ICMS retido por substituição tributária conforme RICMS/SP"));
        QCOMPARE(note.additionalInfo.infCpl,
            QStringLiteral("Pedido PC-2026-0311. Entrega agendada; conferir lacres."));
        QVERIFY(!note.nfceSupplement.has_value());

        // The protocol is optional, and this check guards the dereference that follows.
        QVERIFY(note.hasProtocol());
        const NfeProtocol& protocol = *note.protocol;
        QCOMPARE(protocol.tpAmb, QStringLiteral("1"));
        QCOMPARE(protocol.verAplic, QStringLiteral("SP_NFE_PL009_V4"));
        // The key appears in two places, the Id attribute of infNFe with the prefix NFe and chNFe
        // without it. They are equal here because the reader takes the prefix off accessKey.
        QCOMPARE(protocol.chNFe, note.accessKey);
        QCOMPARE(
            protocol.dhRecbto, QDateTime::fromString(QStringLiteral("2026-03-10T17:22:09Z"), Qt::ISODate));
        QCOMPARE(protocol.nProt, QStringLiteral("135260001234567"));
        QCOMPARE(protocol.digVal, QStringLiteral("q1Zb3vP0kF7cYwW2m9dTt8xE4aA="));
        QCOMPARE(protocol.cStat, QStringLiteral("100"));
        QCOMPARE(protocol.xMotivo, QStringLiteral("Autorizado o uso da NF-e"));
    }

    // Model 65 without a recipient, paid by card and in cash with change, its QR code text in a CDATA
    // section; issued before the reform, so none of its groups.
    void consumerNote()
    {
        // The consumer fixture mostly tests absence: groups that a model 65 note may leave out
        // have to come back as empty optionals, empty lists or empty strings, and must not make
        // the read fail.
        const NfeReadResult result = NfeXmlReader::read(NfeFixture::read(QStringLiteral("nfce.xml")));
        QVERIFY2(result.ok(), qPrintable(result.failure));
        const NfeDocument& note = *result.document;

        QVERIFY(note.isNfce());
        QCOMPARE(note.accessKey, QStringLiteral("31251159302716000196650050000888121402955179"));
        QCOMPARE(note.identification.serie, QStringLiteral("5"));
        QCOMPARE(note.identification.tpImp, QStringLiteral("4"));
        // A date the note lacks is an invalid QDateTime, not an empty optional, so isValid() is
        // the question to ask.
        QVERIFY(!note.identification.dhSaiEnt.isValid());
        QVERIFY(!note.recipient.has_value());
        QCOMPARE(note.emitter.xNome, QStringLiteral("Padaria e Confeitaria Pão Dourado Ltda"));
        QCOMPARE(note.items.size(), 2);
        QCOMPARE(note.items[0].qCom, QStringLiteral("0.7350"));
        // Notes under Simples Nacional carry CSOSN in place of CST. Both fields exist in the
        // structure and just one is filled, so code that shows the tax situation has to look at
        // both.
        QCOMPARE(note.items[0].icms.group, QStringLiteral("ICMSSN102"));
        QCOMPARE(note.items[0].icms.CSOSN, QStringLiteral("102"));
        QVERIFY(note.items[0].icms.CST.isEmpty());
        QVERIFY(!note.items[1].ibsCbs.has_value());

        QVERIFY(!note.totals.ibsCbs.has_value());
        QVERIFY(!note.totals.vIS.has_value());
        QVERIFY(note.totals.vNFTot.isEmpty());
        QCOMPARE(note.totals.icms.vNF, QStringLiteral("75.90"));

        QCOMPARE(note.transport.modFrete, QStringLiteral("9"));
        QVERIFY(!note.transport.carrier.has_value());
        QVERIFY(note.transport.volumes.isEmpty());
        QVERIFY(!note.billing.has_value());

        QCOMPARE(note.payments.details.size(), 2);
        const NfePayment& card = note.payments.details[0];
        QCOMPARE(card.tPag, QStringLiteral("03"));
        QCOMPARE(card.vPag, QStringLiteral("29.00"));
        // The card data lie in a group nested in the payment but are read into flat fields of it.
        // For the cash payment below the same fields stay empty.
        QCOMPARE(card.cardCNPJ, QStringLiteral("01425787000104"));
        QCOMPARE(card.tBand, QStringLiteral("02"));
        QCOMPARE(card.cAut, QStringLiteral("A1B2C3"));
        QCOMPARE(note.payments.details[1].tPag, QStringLiteral("01"));
        QVERIFY(note.payments.details[1].cardCNPJ.isEmpty());
        QCOMPARE(note.payments.vTroco, QStringLiteral("3.10"));

        QVERIFY(note.nfceSupplement.has_value());
        // The text has to come out whole, with its pipes and its question mark; the literal is
        // split only for width and the pieces join without a gap.
        QCOMPARE(note.nfceSupplement->qrCode,
            QStringLiteral("https://portalsped.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml?p="
                           "31251159302716000196650050000888121402955179|2|1|1|"
                           "9A3F6C0E2B7D41A8C5E0F1D2B3A4958671C2D3E4"));
        QCOMPARE(
            note.nfceSupplement->urlChave, QStringLiteral("https://portalsped.fazenda.mg.gov.br/portalnfce"));
        QVERIFY(note.hasProtocol());
        QCOMPARE(note.protocol->nProt, QStringLiteral("131250098765432"));
    }

    // A bare NFe, as an issuer keeps it before (or without) the authorisation.
    void noteWithoutProtocol()
    {
        // The root of this fixture is NFe itself, with no nfeProc around it, so both forms have to
        // lead to the same fields. A missing protocol is not a failure; hasProtocol() tells the
        // two cases apart.
        const NfeReadResult result
            = NfeXmlReader::read(NfeFixture::read(QStringLiteral("nfe-sem-protocolo.xml")));
        QVERIFY2(result.ok(), qPrintable(result.failure));
        const NfeDocument& note = *result.document;

        QVERIFY(!note.hasProtocol());
        QCOMPARE(note.accessKey, QStringLiteral("42260561420539000194550030000000151628401734"));
        QCOMPARE(note.identification.tpNF, QStringLiteral("0"));
        QCOMPARE(note.identification.tpAmb, QStringLiteral("2"));
        QCOMPARE(note.identification.natOp, QStringLiteral("Devolução de mercadoria"));
        QVERIFY(note.recipient.has_value());
        // A recipient may be a person, with CPF filled and CNPJ empty.
        QCOMPARE(note.recipient->CPF, QStringLiteral("38610452735"));
        QVERIFY(note.recipient->CNPJ.isEmpty());
        QCOMPARE(note.recipient->xNome, QStringLiteral("Cecília Nóbrega Aragão"));
        QCOMPARE(note.items.size(), 1);
        QCOMPARE(note.items[0].icms.group, QStringLiteral("ICMSSN101"));
        QCOMPARE(note.items[0].icms.pCredSN, QStringLiteral("2.5600"));
        // 2.5600 % of the note's 39.90 is 1.0214, stored as 1.02.
        QCOMPARE(note.items[0].icms.vCredICMSSN, QStringLiteral("1.02"));
        QCOMPARE(note.totals.icms.vNF, QStringLiteral("39.90"));
        QVERIFY(note.totals.icms.vTotTrib.isEmpty());
        QVERIFY(!note.pickup.has_value());
        QVERIFY(!note.delivery.has_value());
        QVERIFY(!note.nfceSupplement.has_value());
    }

    // Written by db/demo_data.py (seed 1972, 3,000 notes, reference day 2026-02-15): notes 1667 and 1588.
    void demoGeneratorNotes_data()
    {
        // The columns have to be declared before the first row, and each row must then give its
        // values in this order and with these types. A plain literal is stored as QString, while a
        // column of another type needs a value of exactly that type.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("nfce");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("vNF");
        QTest::addColumn<QString>("vIBS");
        QTest::addColumn<QString>("vCBS");
        QTest::addColumn<QString>("carrier");
        QTest::addColumn<int>("volumes");
        QTest::addColumn<QStringList>("instalments");
        QTest::addColumn<QString>("vTroco");
        QTest::addColumn<QString>("urlChave");

        // The three instalments add up to the total: 12665.43 + 2 x 12665.42 = 37996.27. The odd
        // cent sits in the first one, so their order is tested too.
        QTest::newRow("NF-e by carrier, in instalments")
            << "demo-nfe.xml"
            << "52260102741995000177550020001207291352549608" << false << 6 << "37996.27"
            << "38.00"
            << "341.97"
            << "Transportes Irmãos Guimarães ME" << 2 << QStringList { "12665.43", "12665.42", "12665.42" }
            << ""
            << "";
        // Totals are compared as stored, not worked out again: 0.9000 % of 559.89 would round to
        // 5.04, while the note says 5.03. Empty entries stand for groups this note does not have.
        QTest::newRow("NFC-e paid in cash")
            << "demo-nfce.xml"
            << "35260107526557000100650020000182951417246450" << true << 4 << "559.89"
            << "0.56"
            << "5.03"
            << "" << 0 << QStringList() << "0.11"
            << "https://www.nfce.fazenda.sp.gov.br/consulta";
    }

    void demoGeneratorNotes()
    {
        QFETCH(QString, file);
        const NfeReadResult result = NfeXmlReader::read(NfeFixture::read(file));
        QVERIFY2(result.ok(), qPrintable(result.failure));
        const NfeDocument& note = *result.document;

        QTEST(note.accessKey, "key");
        QTEST(note.isNfce(), "nfce");
        // QTEST looks up the column with the type of its first argument. The column is an int and
        // size() returns qsizetype, so without the cast the types would not match.
        QTEST(int(note.items.size()), "items");
        QTEST(note.totals.icms.vNF, "vNF");
        QVERIFY(note.totals.ibsCbs.has_value());
        QTEST(note.totals.ibsCbs->vIBS, "vIBS");
        QTEST(note.totals.ibsCbs->vCBS, "vCBS");
        QCOMPARE(note.totals.vIS, std::optional<QString>(QStringLiteral("0.00")));
        for (const NfeItem& item : note.items) {
            QVERIFY(item.ibsCbs.has_value());
            QCOMPARE(item.ibsCbs->pCBS, QStringLiteral("0.9000"));
            QCOMPARE(item.ibsCbs->pIBSUF, QStringLiteral("0.1000"));
        }
        // A missing carrier is folded into an empty string so that one column serves both notes. A
        // null QString equals an empty one, so the "" in the table matches.
        QTEST(note.transport.carrier ? note.transport.carrier->xNome : QString(), "carrier");
        QTEST(int(note.transport.volumes.size()), "volumes");
        QStringList instalments;
        // A note without billing leaves the list empty, which equals the empty list in its row.
        if (note.billing) {
            for (const NfeInstalment& instalment : note.billing->instalments)
                instalments << instalment.vDup;
        }
        QTEST(instalments, "instalments");
        QTEST(note.payments.vTroco, "vTroco");
        QTEST(note.nfceSupplement ? note.nfceSupplement->urlChave : QString(), "urlChave");
        // The supplement has to be present for an NFC-e and absent for an NF-e; comparing the two
        // booleans checks both directions.
        QVERIFY(note.nfceSupplement.has_value() == note.isNfce());
        // Ties the QR code to the key of the same note. The pipe after the key makes sure that the
        // key ends there and is not just the start of a longer string.
        if (note.nfceSupplement)
            QVERIFY(note.nfceSupplement->qrCode.contains(
                QStringLiteral("?p=") + note.accessKey + QLatin1Char('|')));
        QCOMPARE(note.protocol->chNFe, note.accessKey);
    }

    void refusesBrokenInput_data()
    {
        // The input column is a QByteArray, so even a literal has to be wrapped in one; a bare
        // literal would be stored as a QString and not fit the column. The messages are compared
        // whole, so any change of wording in the reader has to be made here as well.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("failure");

        // Not an XML text at all.
        QTest::newRow("empty") << QByteArray() << "O arquivo está vazio";
        QTest::newRow("only blanks") << QByteArray(" \r\n\t ") << "O arquivo está vazio";
        // Short text without a tag is a fault of form, reported at its first character. Text
        // without markup that passes 1 MiB gets the message about long text, as largeDocuments
        // shows.
        QTest::newRow("plain text") << QByteArray("Nota fiscal 4321")
                                    << "O arquivo não é um XML bem formado (linha 1, coluna 1): "
                                       "o documento não começa por um elemento";
        // The length is given because the constructor would otherwise stop at the NUL: 5 bytes,
        // the NUL and 6 more make 12. The position in the message counts from 1, so the byte at
        // index 5 is reported as 6.
        QTest::newRow("NUL byte") << QByteArray("<NFe>\0</NFe>", 12)
                                  << "O arquivo tem um byte nulo na posição 6: não é um texto XML";
        // A byte order mark of 2 bytes and six characters of 2 bytes each, 14 in all. It is full
        // of zero bytes, so the encoding has to be recognised before the search for a NUL byte, or
        // the message would be the one above.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE<\0N\0F\0e\0/\0>\0", 14)
                                << "O arquivo está em UTF-16; uma NF-e é sempre gravada em UTF-8";

        // XML, but damaged.
        QTest::newRow("tags crossed") << minimalWith(
            "<xNome>Comercial Três Marias Ltda</xNome>", "<xNome>Comercial Três Marias Ltda</xFant>")
                                      << "O arquivo não é um XML bem formado (linha 6, coluna 74): "
                                         "a marca de fim não corresponde ao elemento aberto";
        // Columns count characters, not bytes, from 1. There are 52 characters before the entity
        // and it is 7 long, so 59 is the place of its semicolon.
        QTest::newRow("undeclared entity")
            << minimalWith("Três Marias", "Tr&ecirc;s Marias")
            << "O arquivo não é um XML bem formado (linha 6, coluna 59): a entidade \"&ecirc;\" não existe";
        // The byte EA is ê in Latin-1, but in UTF-8 it starts a sequence of three bytes and the s
        // after it cannot continue one. The reader must not quietly put a substitute character
        // into the name.
        QTest::newRow("Latin-1 byte in UTF-8") << minimalWith("Três", "Tr\xEAs")
                                               << "O arquivo não é um XML bem formado (linha 6, coluna 53): "
                                                  "há bytes que não formam texto na codificação declarada";
        QTest::newRow("control character") << minimalWith("Três", "Tr\x01s")
                                           << "O arquivo não é um XML bem formado (linha 6, coluna 53): "
                                              "caractere proibido em XML";
        // The text up to and including the equals sign is 11 characters long, so the digit where a
        // quote was due is in column 12.
        QTest::newRow("unquoted attribute")
            << minimalWith("nItem=\"1\"", "nItem=1")
            << "O arquivo não é um XML bem formado (linha 7, coluna 12): esperava-se ''' ou '\"', mas veio "
               "\"[0-9]\"";
        QTest::newRow("second root") << minimalNfe + "<nfeProc/>"
                                     << "O arquivo não é um XML bem formado (linha 15, coluna 10): "
                                        "há conteúdo depois do fim do documento";
        // Declares an entity that is not used anywhere, which shows that the declaration alone is
        // enough for a refusal.
        QTest::newRow("document type")
            << minimalWith("<nfeProc ", "<!DOCTYPE nfeProc [<!ENTITY e \"x\">]><nfeProc ")
            << "O XML tem uma declaração DOCTYPE, que nenhuma NF-e tem";

        // Cut short: the message names the innermost element the reader was in.
        QTest::newRow("cut in the declaration")
            << minimalCutAfter("<?xml version=") << "O XML está incompleto: terminou antes do elemento raiz";
        QTest::newRow("cut after the root's start")
            << minimalCutAfter("versao=\"4.00\">") << "O XML está incompleto: terminou dentro de <nfeProc>";
        QTest::newRow("cut after an item's start")
            << minimalCutAfter("<det nItem=\"1\">") << "O XML está incompleto: terminou dentro de <det>";
        QTest::newRow("cut inside an item's name")
            << minimalCutAfter("<xProd>Pão fr") << "O XML está incompleto: terminou dentro de <xProd>";
        // The marker includes the start of the vNF tag because the same vProd also stands in the
        // item, earlier in the document. The unfinished tag does not count as opened, so ICMSTot
        // is named.
        QTest::newRow("cut inside a tag") << minimalCutAfter("<vProd>18.90</vProd><vN")
                                          << "O XML está incompleto: terminou dentro de <ICMSTot>";
        // SignedInfo is open at this point, yet the message names Signature: the reader skips that
        // group as a whole and reports the group it was skipping.
        QTest::newRow("cut inside the signature")
            << minimalCutAfter("<SignedInfo><Ref") << "O XML está incompleto: terminou dentro de <Signature>";
        QTest::newRow("cut inside the protocol")
            << minimalCutAfter("<cStat>100</cStat>") << "O XML está incompleto: terminou dentro de <infProt>";
        // Written without minimalCutAfter because the cut has to fall before the closing tag, and
        // that function keeps its marker.
        QTest::newRow("root never closed") << minimalNfe.left(minimalNfe.indexOf("</nfeProc>"))
                                           << "O XML está incompleto: terminou dentro de <nfeProc>";

        // Well formed, but not an NF-e.
        QTest::newRow("another document")
            << QByteArray(
                   "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe/></cteProc>")
            << "O XML não é de uma NF-e nem de uma NFC-e (elemento raiz \"cteProc\")";
        QTest::newRow("a web page") << QByteArray("<html><body><p>Nota</p></body></html>")
                                    << "O XML não é de uma NF-e nem de uma NFC-e (elemento raiz \"html\")";
        // The replacement hits both nfeProc and NFe. The root has the right name here, so the
        // message adds the namespace; for a root such as html the name alone explains the refusal.
        QTest::newRow("another namespace")
            << QByteArray(minimalNfe).replace("http://www.portalfiscal.inf.br/nfe", "http://example.com/nfe")
            << "O XML não é de uma NF-e nem de uma NFC-e (elemento raiz \"nfeProc\" fora do espaço de nomes "
               "http://www.portalfiscal.inf.br/nfe)";
        QTest::newRow("no namespace")
            << QByteArray(minimalNfe).replace(" xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "")
            << "O XML não é de uma NF-e nem de uma NFC-e (elemento raiz \"nfeProc\" fora do espaço de nomes "
               "http://www.portalfiscal.inf.br/nfe)";
        // Root, namespace and infNFe are all in order, so only the value of mod can tell that this
        // is another kind of document. A missing mod has a message of its own further down.
        QTest::newRow("model 57") << minimalWith("<mod>55</mod>", "<mod>57</mod>")
                                  << "O XML não é de uma NF-e nem de uma NFC-e (modelo \"57\")";

        // An NF-e without what its DANFE needs.
        QTest::newRow("no infNFe") << QByteArray("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"></NFe>")
                                   << "A NF-e não tem o grupo infNFe";
        // The namespace declared on infNFe also applies to the elements inside it. A lone infNFe
        // from a foreign namespace is thus not taken for the note's own group.
        QTest::newRow("infNFe in another namespace") << minimalWith("<infNFe ",
            "<infNFe xmlns=\"http://example.com/\" ") << "A NF-e não tem o grupo infNFe";
        QTest::newRow("no key") << minimalWith("Id=\"NFe" + minimalKey + "\" ", "")
                                << "A NF-e não tem a chave de acesso (atributo Id de infNFe)";
        QTest::newRow("empty key") << minimalWith("Id=\"NFe" + minimalKey + "\"", "Id=\"\"")
                                   << "A NF-e não tem a chave de acesso (atributo Id de infNFe)";
        QTest::newRow("key without its prefix")
            << minimalWith("Id=\"NFe", "Id=\"")
            << "O atributo Id de infNFe (\"35260348291357000100550010000043211730192843\") não começa por "
               "\"NFe\"";
        // The closing quote and versao in the pattern limit the change to the Id attribute. The
        // protocol keeps its 44 digits, and the message has to be about the length, not about two
        // keys that differ.
        QTest::newRow("key of 43 digits")
            << minimalWith(minimalKey + "\" versao", minimalKey.left(43) + "\" versao")
            << "A chave de acesso \"3526034829135700010055001000004321173019284\" "
               "não tem 44 dígitos";
        QTest::newRow("key grouped by fours") << minimalWith(
            minimalKey + "\" versao", "3526 0348 2913 5700 0100 5500 1000 0043 2117 3019 2843\" versao")
                                              << "A chave de acesso \"3526 0348 2913 5700 0100 5500 1000 "
                                                 "0043 2117 3019 2843\" não tem 44 dígitos";
        QTest::newRow("letter in the key's number")
            << minimalWith(minimalKey + "\" versao", "352603482913570001005500100000432A1730192843\" versao")
            << "A chave de acesso \"352603482913570001005500100000432A1730192843\" tem caracteres que uma "
               "chave "
               "não tem";
        // The pattern reaches into the next line to ide, because versao="4.00" also stands on
        // nfeProc and protNFe. Here the root still says 4.00, so it is the attribute of infNFe
        // that decides.
        QTest::newRow("older layout")
            << minimalWith("\" versao=\"4.00\">\n<ide>", "\" versao=\"3.10\">\n<ide>")
            << "A NF-e está no leiaute \"3.10\"; só o leiaute 4.00 é lido";
        // A missing version is not assumed to be 4.00.
        QTest::newRow("no layout") << minimalWith("\" versao=\"4.00\">\n<ide>", "\">\n<ide>")
                                   << "A NF-e não tem a versão do leiaute (atributo versao de infNFe)";
        QTest::newRow("no model") << minimalWith("<mod>55</mod>", "") << "A NF-e não tem o modelo (ide/mod)";
        QTest::newRow("no emission date") << minimalWith("<dhEmi>2026-03-10T14:22:05-03:00</dhEmi>", "")
                                          << "A NF-e não tem a data de emissão (ide/dhEmi)";
        QTest::newRow("emission date written the Brazilian way") << minimalWith("2026-03-10T14:22:05-03:00",
            "10/03/2026 14:22") << "A data e hora \"10/03/2026 14:22\" em <dhEmi> (linha 5) não é válida";
        QTest::newRow("instalment due on 30 February")
            << minimalWith("</transp>",
                   "</transp>\n<cobr><dup><nDup>001</nDup><dVenc>2026-02-30</dVenc></dup></cobr>")
            << "A data \"2026-02-30\" em <dVenc> (linha 10) não é válida";
        QTest::newRow("no emitter") << minimalWith(
            "<emit><CNPJ>48291357000100</CNPJ><xNome>Comercial Três Marias Ltda</xNome></emit>", "")
                                    << "A NF-e não tem o emitente (emit/xNome)";
        // Same message as for a missing group, since what is asked for is the name: an emit with
        // only a CNPJ is not enough.
        QTest::newRow("emitter without a name") << minimalWith("<xNome>Comercial Três Marias Ltda</xNome>",
            "") << "A NF-e não tem o emitente (emit/xNome)";
        QTest::newRow("no items") << minimalWith(minimalItem, "") << "A NF-e não tem itens (det)";
        QTest::newRow("item without a number") << minimalWith(
            " nItem=\"1\"", "") << "O item da linha 7 não tem um número válido (atributo nItem de det: \"\")";
        // Zero parses as a number but is refused all the same, so item numbers start at 1. An
        // absent attribute, in the row above, is shown as empty quotes.
        QTest::newRow("item numbered zero") << minimalWith("nItem=\"1\"",
            "nItem=\"0\"") << "O item da linha 7 não tem um número válido (atributo nItem de det: \"0\")";
        QTest::newRow("no total") << minimalWith("<vNF>18.90</vNF>", "")
                                  << "A NF-e não tem o total (ICMSTot/vNF)";
        // Amounts remain text in the result, but they are checked to be numbers with a decimal
        // point while reading, so code that formats them later need not expect the Brazilian
        // notation.
        QTest::newRow("total with a decimal comma") << minimalWith("<vNF>18.90</vNF>",
            "<vNF>1.234,56</vNF>") << "O valor \"1.234,56\" em <vNF> (linha 8) não é um número";
        QTest::newRow("quantity in words") << minimalWith("<qCom>1.0000</qCom>", "<qCom>um</qCom>")
                                           << "O valor \"um\" em <qCom> (linha 7) não é um número";
        // Dropping the tags or the text inside them would print a name the issuer did not write,
        // so the note is refused. The same characters are accepted when escaped or in a CDATA
        // section; see readsDespite_data.
        QTest::newRow("markup inside a name")
            << inItemName("Arroz <b>tipo 1</b>")
            << "O campo <xProd> (linha 7) tem outro elemento dentro, <b>; deveria ter só texto";

        // Two of what a note has one of. A second infNFe is refused wherever it is: an edited copy where the
        // reader reads and the signed one hidden where it skips (the signature, a group it does not know,
        // another namespace) would print what was never signed.
        const QString twoInfNfe
            = QStringLiteral("O XML tem mais de um grupo infNFe; uma NF-e tem um só, e não se sabe qual "
                             "deles foi o autorizado");
        const QByteArray hidden = "<infNFe Id=\"NFe" + minimalKey + "\" versao=\"4.00\"><ide/></infNFe>";
        // The copy has to declare the NF-e namespace again, as it would otherwise inherit that of
        // the signature around it. The sample's own signature still follows, so the reader skips
        // two of them and has to look inside the first while skipping.
        QTest::newRow("signed infNFe inside the signature") << minimalWith("</infNFe>",
            "</infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><Object>"
                + QByteArray(hidden).replace(
                    "<infNFe ", "<infNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" ")
                + "</Object></Signature>") << twoInfNfe;
        QTest::newRow("signed infNFe in a group the reader skips")
            << minimalWith("</transp>", "</transp><infAdic><obsCont>" + hidden + "</obsCont></infAdic>")
            << twoInfNfe;
        // The replacement puts the prefix on both the start and the end tag and leaves the Id
        // alone, which holds NFe but not infNFe. For counting, the local name is enough, whatever
        // the namespace; this is stricter than the test for which infNFe is read.
        QTest::newRow("signed infNFe in another namespace") << minimalWith("</infNFe>",
            "</infNFe><x:a xmlns:x=\"urn:x\">" + QByteArray(hidden).replace("infNFe", "x:infNFe") + "</x:a>")
                                                            << twoInfNfe;
        // The second group carries the same key as the first, so equal keys are no excuse.
        QTest::newRow("two infNFe in one NFe") << minimalWith(
            "</infNFe>", "</infNFe>\n<infNFe Id=\"NFe" + minimalKey + "\" versao=\"4.00\"></infNFe>")
                                               << twoInfNfe;
        // Copies the sample from the start of NFe up to the protocol and inserts it before the
        // protocol, which gives two identical notes. The space after the tag name in the search
        // keeps nfeProc and infNFe from matching.
        QTest::newRow("two NFe in one nfeProc") << minimalWith("<protNFe ",
            minimalNfe.mid(
                minimalNfe.indexOf("<NFe "), minimalNfe.indexOf("<protNFe ") - minimalNfe.indexOf("<NFe "))
                + "<protNFe ") << twoInfNfe;
        // The second protocol is empty and is refused for being there, not for what it says.
        QTest::newRow("two protocols") << minimalWith("</nfeProc>", "<protNFe/></nfeProc>")
                                       << "O XML tem mais de um protocolo de autorização (protNFe)";
        // Only the key in chNFe is changed. It has the right form but belongs to number 4322,
        // while the note is number 4321.
        QTest::newRow("protocol of another note")
            << minimalWith("<chNFe>" + minimalKey, "<chNFe>35260348291357000100550010000043221730192840")
            << "O protocolo de autorização é da chave \"35260348291357000100550010000043221730192840\", não "
               "da "
               "chave desta NF-e";

        // What costs a careless reader its memory.
        QTest::newRow("several megabytes in a name")
            << inItemName(QByteArray(6 << 20, 'x'))
            << "O XML tem um texto longo demais (mais de 1.048.576 bytes) depois de <xProd>";
        // Blanks between elements count as text too. The message names the last tag before them,
        // which here is an end tag, so it is written with its slash.
        QTest::newRow("several megabytes after a closing tag")
            << minimalWith("</emit>", "</emit>" + QByteArray(3 << 20, ' '))
            << "O XML tem um texto longo demais (mais de 1.048.576 bytes) depois de </emit>";
        // nfeProc, NFe, infNFe and infAdic take four levels, so the 29th of the 40 tags is the one
        // at level 33. The tags are never closed, and the depth has to be reported before the
        // mismatch with the end of infNFe is met.
        QTest::newRow("nesting 33 levels deep")
            << minimalWith("</transp>", "</transp><infAdic>" + QByteArray("<a>").repeated(40))
            << "O XML tem elementos aninhados em mais de 32 níveis, o que nenhuma NF-e tem";
        // One above the limit; the row with 990 items in readsDespite_data is the other side of
        // the same boundary. All the copies have nItem 1, and the message is about their count.
        QTest::newRow("991 items") << minimalWith(minimalItem, minimalItem.repeated(991))
                                   << "A NF-e tem mais de 990 itens (det)";
        QTest::newRow("121 instalments") << minimalWith("</transp>",
            "</transp><cobr>" + QByteArray("<dup><vDup>1.00</vDup></dup>").repeated(121) + "</cobr>")
                                         << "A NF-e tem mais de 120 duplicatas (dup)";
    }

    void refusesBrokenInput()
    {
        // The row's failure text is compared in full, after ok() has shown that no document came
        // back.
        QFETCH(QByteArray, xml);
        const NfeReadResult result = NfeXmlReader::read(xml);
        QVERIFY(!result.ok());
        QTEST(result.failure, "failure");
    }

    // What the layout allows or a careful reader must take as it is: read, with the field as expected.
    void readsDespite_data()
    {
        // Each row gives the name of the first item and the key as they must come out. Faults that
        // the reader accepts on purpose are listed here, so a new check in the reader that turns
        // one of these rows into a refusal changes what users can open.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("xProd");
        QTest::addColumn<QString>("accessKey");

        const QString key = QString::fromLatin1(minimalKey);
        // The sample unchanged. If this row fails, the rows built from it say nothing, since their
        // refusals may have another cause.
        QTest::newRow("the minimal note") << minimalNfe << "Pão francês" << key;
        QTest::newRow("escaped markup")
            << inItemName("&lt;script&gt;alert(1)&lt;/script&gt;") << "<script>alert(1)</script>" << key;
        QTest::newRow("ampersand and quotes")
            << inItemName("Arroz &amp; Feij&#227;o &quot;tipo 1&quot; D&apos;Oeste")
            << "Arroz & Feijão \"tipo 1\" D'Oeste" << key;
        // Covers hexadecimal and decimal references. The last one lies above U+FFFF and takes two
        // QChar in a QString, so it would be damaged by code that handles a reference as one unit;
        // the expected value spells out its four UTF-8 bytes.
        QTest::newRow("character references") << inItemName("Caf&#xE9; &#9749; &#x1F600;")
                                              << QString::fromUtf8("Café ☕ \xF0\x9F\x98\x80") << key;
        QTest::newRow("CDATA section") << inItemName("<![CDATA[<b>Arroz</b> & <i>Feijão</i>]]>")
                                       << "<b>Arroz</b> & <i>Feijão</i>" << key;
        // The three bytes stand before the XML declaration, which otherwise has to be the very
        // first thing in the document.
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + minimalNfe << "Pão francês" << key;
        // Only the item name is turned into Latin-1 bytes. The emitter's name keeps its UTF-8
        // bytes and is read as "TrÃªs", which does not matter here because the row looks at xProd
        // and the key alone.
        QTest::newRow("Latin-1 document") << QByteArray(minimalNfe)
                                                 .replace("UTF-8", "ISO-8859-1")
                                                 .replace("Pão francês", "P\xE3o franc\xEAs")
                                          << "Pão francês" << key;
        // A comment splits the text into two pieces for a stream parser. Both have to be joined,
        // or the name would be cut to "Pão" or "zinho".
        QTest::newRow("comment inside the text")
            << inItemName("Pão<!-- conferir -->zinho") << "Pãozinho" << key;
        // Blanks at both ends are removed; the one between the two words stays.
        QTest::newRow("blanks around the text") << inItemName("\n   Pão francês\t\n") << "Pão francês" << key;
        // The inner xProd has no prefix and so belongs to the NF-e namespace like the proper one.
        // It must be skipped together with the foreign element around it, or "outro" would take
        // the place of the name.
        QTest::newRow("element of another namespace")
            << minimalWith("</xProd>", "</xProd><x:extra xmlns:x=\"urn:x\"><xProd>outro</xProd></x:extra>")
            << "Pão francês" << key;
        QTest::newRow("groups no DANFE prints")
            << minimalWith("</transp>", "</transp><exporta><UFSaidaPais>SP</UFSaidaPais></exporta>")
            << "Pão francês" << key;
        // The key is the note's own words; NoteKeyCheck tells the accountant what is wrong with it.
        QTest::newRow("wrong check digit")
            << QByteArray(minimalNfe).replace(minimalKey, minimalKey.left(43) + "9") << "Pão francês"
            << key.left(43) + QLatin1Char('9');
        // The comparison of the two keys is made only when the protocol states one.
        QTest::newRow("no protocol key to compare")
            << minimalWith("<chNFe>" + minimalKey + "</chNFe>", "") << "Pão francês" << key;
        // Exactly at the limit. The items all have the number 1, so the reader does not refuse a
        // number that repeats.
        QTest::newRow("990 items") << minimalWith(minimalItem, minimalItem.repeated(990)) << "Pão francês"
                                   << key;
    }

    void readsDespite()
    {
        QFETCH(QByteArray, xml);
        const NfeReadResult result = NfeXmlReader::read(xml);
        QVERIFY2(result.ok(), qPrintable(result.failure));
        QVERIFY(result.failure.isEmpty());
        QTEST(result.document->items.first().xProd, "xProd");
        QTEST(result.document->accessKey, "accessKey");
    }

    // Documents just under the size limit, each built to cost as much as it can in one way: each is read or
    // refused in one pass. A reader that went back over what it had read would take minutes here, far past
    // the bound.
    void largeDocuments_data()
    {
        // The table holds only the name of a shape; the document of some 15 MiB is built when its
        // row runs, so the big arrays are not all in memory at once.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("failure"); // empty: read

        QTest::newRow("blanks") << "blanks"
                                << "O arquivo está vazio";
        QTest::newRow("text without markup")
            << "text without markup"
            << "O XML tem um texto longo demais (mais de 1.048.576 bytes) no início";
        QTest::newRow("huge item name")
            << "huge item name"
            << "O XML tem um texto longo demais (mais de 1.048.576 bytes) depois de <xProd>";
        QTest::newRow("runaway nesting")
            << "runaway nesting"
            << "O XML tem elementos aninhados em mais de 32 níveis, o que nenhuma NF-e tem";
        QTest::newRow("too many items") << "too many items"
                                        << "A NF-e tem mais de 990 itens (det)";
        QTest::newRow("many unknown elements") << "many unknown elements"
                                               << "";
        QTest::newRow("990 items with long notes") << "990 items with long notes"
                                                   << "";
    }

    void largeDocuments()
    {
        QFETCH(QString, shape);
        QFETCH(QString, failure);
        const QByteArray xml = largeDocument(shape);
        // Guards the table itself: a shape that came out too small would prove nothing about cost,
        // and one over the limit would be refused before it was parsed.
        QVERIFY(xml.size() >= nearTheLimit && xml.size() <= StoredXmlLimit::largestBytes);

        // Started after the document has been built, so only the read is measured.
        QElapsedTimer timer;
        timer.start();
        const NfeReadResult result = NfeXmlReader::read(xml);
        const qint64 elapsed = timer.elapsed();

        QCOMPARE(result.failure, failure);
        // A failure text and a document exclude each other, for accepted and refused shapes alike.
        QCOMPARE(result.ok(), failure.isEmpty());
        if (result.ok())
            QCOMPARE(result.document->items.first().xProd, QStringLiteral("Pão francês"));
        // The bound is wide so that a slow or busy machine does not fail it. It is meant to catch
        // cost that grows with the square of the input, not small losses of speed.
        QVERIFY2(elapsed < 60000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    }

    // The limit every reader of a stored XML shares: a document at it is read (and found wanting for what it
    // is), one a byte over is refused unread with the message naming the limit, the authenticity check's.
    void sizeLimit_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<QString>("failure");
        // Both rows are computed from the constant, but the second message spells out 16.777.216
        // bytes and 16 MiB, so a change of the limit needs a change of that text.
        const qsizetype limit = StoredXmlLimit::largestBytes;
        QTest::newRow("at the limit") << limit
                                      << "O XML tem um texto longo demais (mais de 1.048.576 bytes) "
                                         "depois de <xProd>";
        QTest::newRow("a byte over") << limit + 1
                                     << "O XML tem 16.777.217 bytes, acima do limite de 16.777.216 bytes (16 "
                                        "MiB); nenhuma NF-e chega perto disso e ele não foi lido";
    }

    void sizeLimit()
    {
        QFETCH(qsizetype, size);
        // The document with an empty name gives the size of everything around it, and the filler
        // supplies the rest, so the total comes out at the exact byte wanted.
        const QByteArray shell = inItemName(QByteArray());
        const QByteArray xml = inItemName(QByteArray(size - shell.size(), 'x'));
        QCOMPARE(xml.size(), size);
        // At the limit the complaint is about the long name, which proves that the content was
        // parsed. One byte more and the message is about the size alone.
        QTEST(NfeXmlReader::read(xml).failure, "failure");
    }
};

// The reader needs no window system, so the tests run with a QCoreApplication. The moc file has to
// be included after the class because a class with Q_OBJECT declared in a .cpp file gets its
// generated code that way.
QTEST_GUILESS_MAIN(TestNfeXmlReader)
#include "tst_nfexmlreader.moc"
