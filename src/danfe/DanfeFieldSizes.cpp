/*
 * Cuts the texts of a note to a size per field before a DANFE is laid out. bounded() copies the
 * note and hands the parts of the copy to one helper each; the helpers pass their strings by
 * reference to cutToSize, which rewrites them in place. The NFC-e receipt and the NF-e sheets both
 * draw from such a copy, so the caller's note stays as it was and heights are measured on texts
 * already cut.
 */
#include "danfe/DanfeFieldSizes.h"

#include "danfe/DanfeCanvas.h"
#include "nfe/NfeDocument.h"

namespace {

// The longest decimal the layout writes (a unit value: eleven digits, a point and ten decimals).
constexpr qsizetype numberSize = 22;
// Codes the layout gives a few characters: states, situations, units, CFOP, NCM, documents.
constexpr qsizetype codeSize = 20;
constexpr qsizetype nameSize = 60; // xNome, xFant, xLgr, nro, xCpl, xBairro, xMun, natOp, xEnder, esp...

// Rewrites the text in place. With a most of 15, a text of 15 characters stays whole, and one of
// 16 keeps its first characters and ends in DanfeCanvas::cutMark.
void cutToSize(QString& text, qsizetype most)
{
    text = DanfeCanvas::cut(text, most);
}

void boundAddress(NfeAddress& a)
{
    // The list holds pointers to the members: a list of QString values would cut copies and leave
    // the address as it was.
    for (QString* text : { &a.xLgr, &a.nro, &a.xCpl, &a.xBairro, &a.xMun, &a.xPais })
        cutToSize(*text, nameSize);
    for (QString* text : { &a.cMun, &a.UF, &a.CEP, &a.cPais, &a.fone })
        cutToSize(*text, codeSize);
}

void boundItem(NfeItem& item)
{
    cutToSize(item.cProd, 60);
    cutToSize(item.xProd, 120);
    // The sheets print this text under xProd in the same cell, so the two sizes together decide
    // how tall an item's row can become.
    cutToSize(item.infAdProd, 500);
    for (QString* text : { &item.cEAN, &item.NCM, &item.CEST, &item.CFOP, &item.uCom, &item.cEANTrib,
             &item.uTrib, &item.indTot, &item.icms.orig, &item.icms.CST, &item.icms.CSOSN })
        cutToSize(*text, codeSize);
    cutToSize(item.xPed, 15);
    for (QString* text : { &item.qCom, &item.vUnCom, &item.vProd, &item.qTrib, &item.vUnTrib, &item.vFrete,
             &item.vSeg, &item.vDesc, &item.vOutro, &item.vTotTrib, &item.icms.vBC, &item.icms.vICMS,
             &item.icms.pICMS, &item.icms.vBCST, &item.icms.vICMSST })
        cutToSize(*text, numberSize);
    // The group is optional and must be tested before it is dereferenced; an item without it has
    // nothing to cut here.
    if (item.ipi) {
        for (QString* text : { &item.ipi->vBC, &item.ipi->pIPI, &item.ipi->vIPI })
            cutToSize(*text, numberSize);
    }
}

void boundTotals(NfeTotals& totals)
{
    NfeIcmsTotals& t = totals.icms;
    // vNFTot is a member of totals, not of its ICMS group, and is cut here whether or not the
    // IBS/CBS group is present.
    for (QString* text : { &t.vBC, &t.vICMS, &t.vICMSDeson, &t.vFCP, &t.vBCST, &t.vST, &t.vFCPST,
             &t.vFCPSTRet, &t.vProd, &t.vFrete, &t.vSeg, &t.vDesc, &t.vII, &t.vIPI, &t.vIPIDevol, &t.vPIS,
             &t.vCOFINS, &t.vOutro, &t.vNF, &t.vTotTrib, &totals.vNFTot })
        cutToSize(*text, numberSize);
    if (totals.ibsCbs) {
        NfeIbsCbsTotals& r = *totals.ibsCbs;
        for (QString* text : { &r.vBCIBSCBS, &r.vIBSUF, &r.vIBSMun, &r.vIBS, &r.vCredPres, &r.vCBS })
            cutToSize(*text, numberSize);
    }
    if (totals.vIS)
        cutToSize(*totals.vIS, numberSize);
}

void boundTransport(NfeTransport& transport)
{
    cutToSize(transport.modFrete, codeSize);
    if (transport.carrier) {
        NfeCarrier& c = *transport.carrier;
        for (QString* text : { &c.xNome, &c.xEnder, &c.xMun })
            cutToSize(*text, nameSize);
        for (QString* text : { &c.CNPJ, &c.CPF, &c.IE, &c.UF })
            cutToSize(*text, codeSize);
    }
    if (transport.vehicle) {
        for (QString* text : { &transport.vehicle->placa, &transport.vehicle->UF, &transport.vehicle->RNTC })
            cutToSize(*text, codeSize);
    }
    for (NfeVolume& v : transport.volumes) {
        for (QString* text : { &v.esp, &v.marca, &v.nVol })
            cutToSize(*text, nameSize);
        for (QString* text : { &v.qVol, &v.pesoL, &v.pesoB })
            cutToSize(*text, numberSize);
    }
}

void boundParties(NfeDocument& note)
{
    NfeEmitter& e = note.emitter;
    cutToSize(e.xNome, nameSize);
    cutToSize(e.xFant, nameSize);
    for (QString* text : { &e.CNPJ, &e.CPF, &e.IE, &e.IEST, &e.IM, &e.CNAE, &e.CRT })
        cutToSize(*text, codeSize);
    boundAddress(e.address);
    if (note.recipient) {
        NfeRecipient& r = *note.recipient;
        cutToSize(r.xNome, nameSize);
        cutToSize(r.email, nameSize);
        for (QString* text : { &r.CNPJ, &r.CPF, &r.idEstrangeiro, &r.IE, &r.ISUF, &r.IM })
            cutToSize(*text, codeSize);
        boundAddress(r.address);
    }
}

void boundBillingAndPayments(NfeDocument& note)
{
    if (note.billing) {
        // A billing may hold instalments without an invoice, so the pointer is null in that case
        // and the instalments below are still cut.
        if (NfeInvoice* invoice = note.billing->invoice ? &*note.billing->invoice : nullptr) {
            cutToSize(invoice->nFat, nameSize);
            for (QString* text : { &invoice->vOrig, &invoice->vDesc, &invoice->vLiq })
                cutToSize(*text, numberSize);
        }
        for (NfeInstalment& instalment : note.billing->instalments) {
            cutToSize(instalment.nDup, nameSize);
            cutToSize(instalment.vDup, numberSize);
        }
    }
    for (NfePayment& payment : note.payments.details) {
        cutToSize(payment.tPag, codeSize);
        cutToSize(payment.xPag, nameSize);
        cutToSize(payment.vPag, numberSize);
    }
    cutToSize(note.payments.vTroco, numberSize);
}

}

NfeDocument DanfeFieldSizes::bounded(const NfeDocument& original)
{
    // All cuts happen on this copy. Only the length of texts changes: items, volumes, instalments
    // and payments keep their number and order.
    NfeDocument note = original;
    NfeIdentification& ide = note.identification;
    cutToSize(ide.natOp, nameSize);
    for (QString* text : { &ide.serie, &ide.nNF, &ide.tpNF, &ide.tpAmb })
        cutToSize(*text, codeSize);
    boundParties(note);
    for (NfeItem& item : note.items)
        boundItem(item);
    boundTotals(note.totals);
    boundTransport(note.transport);
    boundBillingAndPayments(note);
    cutToSize(note.additionalInfo.infAdFisco, 2000);
    cutToSize(note.additionalInfo.infCpl, 5000);
    if (note.nfceSupplement) {
        cutToSize(note.nfceSupplement->urlChave, 85);
        // This text is encoded as a symbol, not read as words, so a cut changes what a phone gets
        // from it; the limit has to stay above the longest valid text.
        cutToSize(note.nfceSupplement->qrCode, 600);
    }
    if (note.protocol) {
        cutToSize(note.protocol->nProt, codeSize);
        cutToSize(note.protocol->tpAmb, codeSize);
    }
    return note;
}
