/*
 * Copies a parsed note into the records the month keeps, turning each figure from text into an
 * exact decimal and passing repeated texts through the shared table. convert() does the note
 * first, then its items, and each item goes through the ICMS, the contributions, the reform group
 * and the selective tax in turn. A bad figure does not stop the work: number() remembers the first
 * one in m_failure and goes on with zero, and convert() hands the failure back at the end. Callers
 * must look at it before using the note or the items.
 */
#include "taxes/TaxNoteConversion.h"

#include "nfe/NfeDocument.h"
#include "taxes/TaxAnalysisMessages.h"
#include "taxes/TaxStrings.h"

namespace {

// One sphere of gIBSCBS, from its group when the reader has it, else from the flat fields beside it.
struct Sphere
{
    // Still the note's texts, so that number() parses them under the field name of the right
    // sphere; one the note lacks stays empty.
    QString rate, value, vDif, vDevTrib, pRedAliq, pAliqEfet;
    bool reduced = false;
};

// The group's rate and value are preferred one by one: a group with a value but no rate still
// takes the rate from the flat field. Deferral, refund and reduction have no flat counterpart
// here, so without a group they stay empty.
Sphere sphereOf(const std::optional<NfeReformTax>& group, const QString& rate, const QString& value)
{
    Sphere sphere;
    if (!group) {
        sphere.rate = rate;
        sphere.value = value;
        return sphere;
    }
    sphere.rate = group->rate.isEmpty() ? rate : group->rate;
    sphere.value = group->value.isEmpty() ? value : group->value;
    sphere.vDif = group->vDif;
    sphere.vDevTrib = group->vDevTrib;
    sphere.pRedAliq = group->pRedAliq;
    sphere.pAliqEfet = group->pAliqEfet;
    // Judged by whether the texts are there, not by their amounts: a reduction written as "0.00"
    // still counts as one.
    sphere.reduced = !group->pRedAliq.isEmpty() || !group->pAliqEfet.isEmpty();
    return sphere;
}

}

// Only a reference is kept, so the table has to outlive the converter; the collector sees to it by
// declaring its table first.
TaxNoteConversion::TaxNoteConversion(TaxStrings& strings)
    : m_strings(strings)
{
}

// Parses one figure. The field name serves the failure sentence only. Fields a note leaves out
// come here as empty text, such as vDif of a sphere without a group, so the conversion counts on
// parseOrZero() accepting that as zero.
ExactDecimal TaxNoteConversion::number(const char* field, const QString& text)
{
    const std::optional<ExactDecimal> value = ExactDecimal::parseOrZero(text);
    if (value)
        return *value;
    // Later failures are dropped, so the sentence names the first bad figure in reading order,
    // with the note's totals ahead of its items.
    if (m_failure.isEmpty())
        m_failure = TaxAnalysisMessages::numeroInvalido.arg(QLatin1String(field), text);
    return ExactDecimal();
}

QString TaxNoteConversion::shared(const QString& text)
{
    return m_strings.shared(text);
}

TaxNoteConversion::Result TaxNoteConversion::convert(
    const NfeDocument& document, TaxNote::Side side, int noteIndex)
{
    // One converter serves many notes; without this, one bad note would make each note after it a
    // failure too.
    m_failure.clear();
    Result result;
    // Set before convertNote(), which chooses the counterpart by it.
    result.note.side = side;
    convertNote(document, result.note);
    result.items.reserve(document.items.size());
    for (const NfeItem& source : document.items) {
        result.items.append(convertItem(source, noteIndex));
        // One item with the group is enough to mark the whole note; the items keep their own flag.
        if (result.items.constLast().hasIbsCbs)
            result.note.hasReformGroup = true;
    }
    // The note and items are returned even on failure, with zero where a figure could not be read.
    result.failure = m_failure;
    return result;
}

void TaxNoteConversion::convertNote(const NfeDocument& document, TaxNote& note)
{
    const NfeIdentification& ide = document.identification;
    note.key = document.accessKey;
    note.number = ide.nNF;
    note.series = shared(ide.serie);
    // The hour is dropped here, so notes of one day compare as equal when the month is sorted.
    note.issued = ide.dhEmi.date();
    note.finNFe = shared(ide.finNFe);
    note.tpNFCredito = shared(ide.tpNFCredito);
    note.tpNFDebito = shared(ide.tpNFDebito);
    note.tpNF = shared(ide.tpNF);
    note.idDest = shared(ide.idDest);
    note.crt = shared(document.emitter.CRT);
    note.cMunFGIBS = shared(ide.cMunFGIBS);
    // The counterpart is the other party: the emitter of a received note, the recipient of an
    // issued one. An issued note without a recipient leaves both fields unset.
    if (note.side == TaxNote::Side::Received) {
        note.counterpartCnpj
            = shared(document.emitter.CNPJ.isEmpty() ? document.emitter.CPF : document.emitter.CNPJ);
        note.counterpartName = shared(document.emitter.xNome);
    } else if (document.recipient) {
        const NfeRecipient& dest = *document.recipient;
        // The first identifier that is filled in, in this order; a foreign recipient's lands in
        // the same field, so counterpartCnpj does not always hold a CNPJ.
        note.counterpartCnpj = shared(!dest.CNPJ.isEmpty() ? dest.CNPJ
                : !dest.CPF.isEmpty()                      ? dest.CPF
                                                           : dest.idEstrangeiro);
        note.counterpartName = shared(dest.xNome);
    }
    const NfeIcmsTotals& icms = document.totals.icms;
    note.vNF = number("vNF", icms.vNF);
    note.vProd = number("vProd", icms.vProd);
    note.vDesc = number("vDesc", icms.vDesc);
    note.vFrete = number("vFrete", icms.vFrete);
    note.vSeg = number("vSeg", icms.vSeg);
    note.vOutro = number("vOutro", icms.vOutro);
    note.vBC = number("vBC", icms.vBC);
    note.vICMS = number("vICMS", icms.vICMS);
    note.vICMSDeson = number("vICMSDeson", icms.vICMSDeson);
    note.vFCP = number("vFCP", icms.vFCP);
    note.vBCST = number("vBCST", icms.vBCST);
    note.vST = number("vST", icms.vST);
    note.vFCPST = number("vFCPST", icms.vFCPST);
    note.vIPI = number("vIPI", icms.vIPI);
    note.vPIS = number("vPIS", icms.vPIS);
    note.vCOFINS = number("vCOFINS", icms.vCOFINS);
    // The flag tells a note without these totals from one whose totals are zero, which the amounts
    // alone could not.
    if (const auto& reform = document.totals.ibsCbs) {
        note.hasIbsCbsTotals = true;
        note.vBCIBSCBS = number("vBCIBSCBS", reform->vBCIBSCBS);
        note.vIBSUF = number("vIBSUF", reform->vIBSUF);
        note.vIBSMun = number("vIBSMun", reform->vIBSMun);
        note.vIBS = number("vIBS", reform->vIBS);
        note.vCBS = number("vCBS", reform->vCBS);
    }
    // As above, a written total of zero still sets the flag.
    if (document.totals.vIS) {
        note.hasIsTotals = true;
        note.vIS = number("vIS", *document.totals.vIS);
    }
}

TaxItem TaxNoteConversion::convertItem(const NfeItem& source, int noteIndex)
{
    TaxItem item;
    // The note's place in the month's list when it is added; the collector rewrites it if the sort
    // moves the note.
    item.note = noteIndex;
    item.nItem = source.nItem;
    item.cProd = shared(source.cProd);
    item.xProd = shared(source.xProd);
    item.NCM = shared(source.NCM);
    item.CEST = shared(source.CEST);
    item.CFOP = shared(source.CFOP);
    item.uCom = shared(source.uCom);
    item.qCom = number("qCom", source.qCom);
    item.vProd = number("vProd", source.vProd);
    item.vDesc = number("vDesc", source.vDesc);
    item.vFrete = number("vFrete", source.vFrete);
    item.vSeg = number("vSeg", source.vSeg);
    item.vOutro = number("vOutro", source.vOutro);
    // indTot 0: the item's value stays out of the note's vProd.
    item.inTotal = source.indTot != QLatin1String("0");
    convertIcms(source, item);
    convertContributions(source, item);
    convertReform(source, item);
    // The presence flag is set even when the values in the group are zero.
    if (const auto& selective = source.selectiveTax) {
        item.hasIs = true;
        item.cstIs = shared(selective->CSTIS);
        item.cClassTribIs = shared(selective->cClassTribIS);
        item.vBCIS = number("vBCIS", selective->vBCIS);
        item.pIS = number("pIS", selective->pIS);
        item.vIS = number("vIS", selective->vIS);
    }
    return item;
}

void TaxNoteConversion::convertIcms(const NfeItem& source, TaxItem& item)
{
    const NfeItemIcms& icms = source.icms;
    item.orig = shared(icms.orig);
    // CST and CSOSN share one field, and CST wins if both are filled in.
    item.cstIcms = shared(icms.CST.isEmpty() ? icms.CSOSN : icms.CST);
    item.vBC = number("vBC", icms.vBC);
    item.pICMS = number("pICMS", icms.pICMS);
    item.vICMS = number("vICMS", icms.vICMS);
    item.vBCST = number("vBCST", icms.vBCST);
    item.vICMSST = number("vICMSST", icms.vICMSST);
    item.vFCP = number("vFCP", icms.vFCP);
    item.vFCPST = number("vFCPST", icms.vFCPST);
    item.vICMSDeson = number("vICMSDeson", icms.vICMSDeson);
}

void TaxNoteConversion::convertContributions(const NfeItem& source, TaxItem& item)
{
    // Only the code and the value are kept for IPI, while PIS and COFINS below also keep base and
    // rate.
    if (const auto& ipi = source.ipi) {
        item.cstIpi = shared(ipi->CST);
        item.vIPI = number("vIPI", ipi->vIPI);
    }
    if (const auto& pis = source.pis) {
        item.cstPis = shared(pis->CST);
        item.vBCPis = number("vBC", pis->vBC);
        item.pPIS = number("pPIS", pis->pAliq);
        item.vPIS = number("vPIS", pis->value);
    }
    if (const auto& cofins = source.cofins) {
        item.cstCofins = shared(cofins->CST);
        item.vBCCofins = number("vBC", cofins->vBC);
        item.pCOFINS = number("pCOFINS", cofins->pAliq);
        item.vCOFINS = number("vCOFINS", cofins->value);
    }
}

void TaxNoteConversion::convertReform(const NfeItem& source, TaxItem& item)
{
    // Returns with hasIbsCbs untouched, and it is this flag that convert() reads to mark the note.
    if (!source.ibsCbs)
        return;
    const NfeItemIbsCbs& reform = *source.ibsCbs;
    item.hasIbsCbs = true;
    item.cstIbsCbs = shared(reform.CST);
    item.cClassTrib = shared(reform.cClassTrib);
    item.vBCIbsCbs = number("vBC", reform.vBC);
    // Empty text counts as zero for the moment; once both spheres are read, their sum replaces it.
    // With vIBSUF 1.00 and vIBSMun 0.50 the item gets 1.50, whereas a written "0.00" is kept as it
    // stands.
    item.vIBS = number("vIBS", reform.vIBS);

    // The state, municipal and CBS parts have the same shape, so each goes through sphereOf() and
    // fills its own set of fields. The "vDif", "vDevTrib", "pRedAliq" and "pAliqEfet" names
    // repeat, so a failure on one of them does not tell which part it was in.
    const Sphere uf = sphereOf(reform.ibsUf, reform.pIBSUF, reform.vIBSUF);
    item.pIBSUF = number("pIBSUF", uf.rate);
    item.vIBSUF = number("vIBSUF", uf.value);
    item.vDifIBSUF = number("vDif", uf.vDif);
    item.vDevTribIBSUF = number("vDevTrib", uf.vDevTrib);
    item.hasRedIBSUF = uf.reduced;
    item.pRedIBSUF = number("pRedAliq", uf.pRedAliq);
    item.pAliqEfetIBSUF = number("pAliqEfet", uf.pAliqEfet);

    const Sphere mun = sphereOf(reform.ibsMun, reform.pIBSMun, reform.vIBSMun);
    item.pIBSMun = number("pIBSMun", mun.rate);
    item.vIBSMun = number("vIBSMun", mun.value);
    item.vDifIBSMun = number("vDif", mun.vDif);
    item.vDevTribIBSMun = number("vDevTrib", mun.vDevTrib);
    item.hasRedIBSMun = mun.reduced;
    item.pRedIBSMun = number("pRedAliq", mun.pRedAliq);
    item.pAliqEfetIBSMun = number("pAliqEfet", mun.pAliqEfet);

    const Sphere cbs = sphereOf(reform.cbs, reform.pCBS, reform.vCBS);
    item.pCBS = number("pCBS", cbs.rate);
    item.vCBS = number("vCBS", cbs.value);
    item.vDifCBS = number("vDif", cbs.vDif);
    item.vDevTribCBS = number("vDevTrib", cbs.vDevTrib);
    item.hasRedCBS = cbs.reduced;
    item.pRedCBS = number("pRedAliq", cbs.pRedAliq);
    item.pAliqEfetCBS = number("pAliqEfet", cbs.pAliqEfet);

    // vIBS is the two spheres together; a note that leaves it out still has them.
    if (reform.vIBS.isEmpty())
        item.vIBS = item.vIBSUF + item.vIBSMun;

    // Kept beside vIBS and vCBS, not added to them.
    if (const auto& mono = reform.monophase) {
        item.monophase = true;
        item.vIBSMono = number("vIBSMono", mono->vIBSMono);
        item.vCBSMono = number("vCBSMono", mono->vCBSMono);
    }
    // Either of the two transfer groups marks the item; their amounts are not kept.
    item.transfer = reform.transferIbs.has_value() || reform.transferCbs.has_value();
}
