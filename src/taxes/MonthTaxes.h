#pragma once

#include "components/core/ExactDecimal.h"

#include <QDate>
#include <QList>
#include <QString>

// What the month's taxes analysis found: every item of every note it read, the totals, and the checks that
// failed, each with its note and a Portuguese sentence. Plain values: the window, the export and the print
// show the same numbers.

// One note of the month, as far as the analysis needs it.
struct TaxNote
{
    enum class Side { Issued, Received };
    Side side = Side::Issued;
    QString key;
    QString number; // nNF
    QString series;
    QDate issued; // dhEmi's day, in the issuer's time
    QString finNFe; // "1" normal ... "5" credit note, "6" debit note
    QString tpNFCredito;
    QString tpNFDebito;
    QString tpNF; // "0" entry, "1" exit
    QString idDest; // "1" internal, "2" interstate, "3" abroad
    QString crt; // the issuer's regime
    QString cMunFGIBS;
    QString counterpartCnpj; // the recipient of an issued note, the issuer of a received one
    QString counterpartName;
    // The note's own totals (ICMSTot, IBSCBSTot, ISTot).
    ExactDecimal vNF, vProd, vDesc, vFrete, vSeg, vOutro;
    ExactDecimal vBC, vICMS, vICMSDeson, vFCP, vBCST, vST, vFCPST, vIPI, vPIS, vCOFINS;
    bool hasIbsCbsTotals = false;
    ExactDecimal vBCIBSCBS, vIBSUF, vIBSMun, vIBS, vCBS;
    bool hasIsTotals = false;
    ExactDecimal vIS;
    bool hasReformGroup = false; // some item has IBSCBS
};

// One item (det) of a note.
struct TaxItem
{
    int note = -1; // index into MonthTaxes::notes
    int nItem = 0;
    QString cProd, xProd, NCM, CEST, CFOP, uCom;
    ExactDecimal qCom, vProd, vDesc, vFrete, vSeg, vOutro;
    bool inTotal = true; // indTot 1: vProd counts in the note's ICMSTot/vProd
    // ICMS
    QString orig;
    QString cstIcms; // CST, or CSOSN under the Simples Nacional
    ExactDecimal vBC, pICMS, vICMS, vBCST, vICMSST, vFCP, vFCPST, vICMSDeson;
    // IPI, PIS, COFINS
    QString cstIpi, cstPis, cstCofins;
    ExactDecimal vIPI, vBCPis, pPIS, vPIS, vBCCofins, pCOFINS, vCOFINS;
    // IBS and CBS of the reform
    bool hasIbsCbs = false;
    QString cstIbsCbs, cClassTrib;
    ExactDecimal vBCIbsCbs, pIBSUF, vIBSUF, pIBSMun, vIBSMun, vIBS, pCBS, vCBS;
    ExactDecimal pRedIBSUF, pRedIBSMun, pRedCBS; // gRed/pRedAliq, zero when none
    bool hasRedIBSUF = false, hasRedIBSMun = false, hasRedCBS = false; // gRed present
    ExactDecimal pAliqEfetIBSUF, pAliqEfetIBSMun, pAliqEfetCBS; // gRed/pAliqEfet: the rate applied
    ExactDecimal vDifIBSUF, vDifIBSMun, vDifCBS; // deferred (gDif/vDif)
    ExactDecimal vDevTribIBSUF, vDevTribIBSMun, vDevTribCBS; // returned (gDevTrib/vDevTrib)
    bool monophase = false; // gIBSCBSMono
    ExactDecimal vIBSMono, vCBSMono;
    bool transfer = false; // gTransfCred
    // IS
    bool hasIs = false;
    QString cstIs, cClassTribIs;
    ExactDecimal vBCIS, pIS, vIS;
};

// The sums of a group of items: per CFOP, per CST and cClassTrib, per NCM, or of the month.
struct TaxTotals
{
    QString group; // "5102"; "000 / 000001"; "19059090"; "Mês"; "Notas de crédito"...
    int notes = 0;
    int items = 0;
    ExactDecimal vProd, vBC, vICMS, vICMSST, vFCP, vFCPST, vIPI, vPIS, vCOFINS, vIBSUF, vIBSMun, vIBS, vCBS,
        vIS;
};

struct TaxCheck
{
    enum class Kind {
        NoteTotalsDiffer, // IBSCBSTot or ICMSTot differs from the sum of its items by more than a cent
        TaxNotBaseTimesRate, // an item's tax is not its base times its rate, rounded
        CfopDoesNotFit, // the CFOP does not fit tpNF or idDest
        ReformGroupMissing, // the regime must fill IBSCBS in that month and the note does not
        CancelledLeftOut, // a cancelled note, left out of the sums
        Unreadable, // the XML could not be read; left out
    };
    Kind kind = Kind::NoteTotalsDiffer;
    QString key;
    QString number;
    int nItem = 0; // 0: the note as a whole
    QString sentence; // in Portuguese, with the figures
};

struct MonthTaxes
{
    QDate month; // its first day
    QList<TaxNote> notes; // authorised notes read, in date order
    QList<TaxItem> items;
    QList<TaxTotals> byCfop;
    QList<TaxTotals> byCst; // CST (ICMS) with the IBSCBS CST and cClassTrib
    QList<TaxTotals> byNcm;
    TaxTotals wholeMonth; // every item counted once
    TaxTotals sales; // finNFe 1 to 4
    TaxTotals creditNotes; // finNFe 5
    TaxTotals debitNotes; // finNFe 6
    QList<TaxCheck> checks;
    int cancelledLeftOut = 0;
    bool cancelled = false; // the user stopped the reading; what was read is there
};
