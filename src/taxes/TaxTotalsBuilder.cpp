/*
 * Puts each item into its groups and into the running sums, then copies the results out. One item
 * passes through addTo five times: for its CFOP, CST and NCM groups, for the month, and for one of
 * sales, credit or debit. Items have to arrive note by note, since a sum remembers only the last
 * note it counted.
 */
#include "taxes/TaxTotalsBuilder.h"

#include "taxes/TaxAnalysisMessages.h"

namespace {

QString orNoCode(const QString& code)
{
    return code.isEmpty() ? TaxAnalysisMessages::semCodigo : code;
}

}

QString TaxTotalsBuilder::cstGroupOf(const TaxItem& item)
{
    // An item without IBS/CBS is grouped by its ICMS code alone, and a missing code gets the "no
    // code" text instead of an empty group name.
    if (!item.hasIbsCbs)
        return orNoCode(item.cstIcms);
    return TaxAnalysisMessages::grupoCst.arg(
        orNoCode(item.cstIcms), orNoCode(item.cstIbsCbs), orNoCode(item.cClassTrib));
}

void TaxTotalsBuilder::addTo(Sum& sum, const TaxItem& item)
{
    TaxTotals& t = sum.totals;
    // Items of notes 0, 0, 1 count two notes; 0, 1, 0 would count three. The start value of -1
    // lets note 0 count.
    if (sum.lastNote != item.note) {
        sum.lastNote = item.note;
        ++t.notes;
    }
    ++t.items;
    t.vProd += item.vProd;
    t.vBC += item.vBC;
    t.vICMS += item.vICMS;
    t.vICMSST += item.vICMSST;
    t.vFCP += item.vFCP;
    t.vFCPST += item.vFCPST;
    t.vIPI += item.vIPI;
    t.vPIS += item.vPIS;
    t.vCOFINS += item.vCOFINS;
    t.vIBSUF += item.vIBSUF;
    t.vIBSMun += item.vIBSMun;
    t.vIBS += item.vIBS;
    t.vCBS += item.vCBS;
    t.vIS += item.vIS;
}

void TaxTotalsBuilder::add(const TaxNote& note, const TaxItem& item)
{
    const auto addToGroup = [&item](QMap<QString, Sum>& groups, const QString& name) {
        // A name met for the first time gets an empty sum here, whose caption is then set once.
        Sum& sum = groups[name];
        if (sum.totals.group.isEmpty())
            sum.totals.group = name;
        addTo(sum, item);
    };
    addToGroup(m_byCfop, orNoCode(item.CFOP));
    addToGroup(m_byCst, cstGroupOf(item));
    addToGroup(m_byNcm, orNoCode(item.NCM));
    addTo(m_month, item);
    if (note.finNFe == QLatin1String("5"))
        addTo(m_credit, item);
    else if (note.finNFe == QLatin1String("6"))
        addTo(m_debit, item);
    else
        addTo(m_sales, item);
}

QList<TaxTotals> TaxTotalsBuilder::listOf(const QMap<QString, Sum>& groups)
{
    QList<TaxTotals> list;
    list.reserve(groups.size());
    for (const Sum& sum : groups)
        list.append(sum.totals);
    return list;
}

void TaxTotalsBuilder::fill(MonthTaxes& taxes) const
{
    taxes.byCfop = listOf(m_byCfop);
    taxes.byCst = listOf(m_byCst);
    taxes.byNcm = listOf(m_byNcm);
    taxes.wholeMonth = m_month.totals;
    taxes.wholeMonth.group = TaxAnalysisMessages::grupoMes;
    taxes.sales = m_sales.totals;
    taxes.sales.group = TaxAnalysisMessages::grupoVendas;
    taxes.creditNotes = m_credit.totals;
    taxes.creditNotes.group = TaxAnalysisMessages::grupoCredito;
    taxes.debitNotes = m_debit.totals;
    taxes.debitNotes.group = TaxAnalysisMessages::grupoDebito;
}
