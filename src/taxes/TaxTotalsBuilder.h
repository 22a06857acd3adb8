#pragma once

#include "taxes/MonthTaxes.h"

#include <QMap>
#include <QString>

// The sums of the month's items, added one item at a time in the order of their notes: per CFOP, per CST
// (ICMS CST or CSOSN with the IBS/CBS CST and cClassTrib), per NCM, the month, and the notes by purpose
// (finNFe 1 to 4 apart from the credit notes, 5, and the debit notes, 6). Each group counts the notes it
// has items of once. Every sum is exact.
class TaxTotalsBuilder
{
public:
    void add(const TaxNote& note, const TaxItem& item);
    // The groups in the order of their names, into the month's result.
    void fill(MonthTaxes& taxes) const;

    static QString cstGroupOf(const TaxItem& item);

private:
    struct Sum
    {
        TaxTotals totals;
        int lastNote = -1; // the items come note by note: a new note is one not seen last
    };
    static void addTo(Sum& sum, const TaxItem& item);
    static QList<TaxTotals> listOf(const QMap<QString, Sum>& groups);

    QMap<QString, Sum> m_byCfop;
    QMap<QString, Sum> m_byCst;
    QMap<QString, Sum> m_byNcm;
    Sum m_month;
    Sum m_sales;
    Sum m_credit;
    Sum m_debit;
};
