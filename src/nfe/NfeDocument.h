#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What a stored NF-e or NFC-e says, as NfeXmlReader found it: the groups a DANFE prints and the taxes of
// each item a month's analysis sums, nothing more.
//
// Each field carries the name of the element it came from, so that it is found in the layout's manual under
// that name; a group is named for what it is, its element's name beside it. Texts are kept as the document
// holds them, trimmed of surrounding blanks; an element the document leaves out reads empty. Money,
// quantities and rates stay the decimal text the issuer wrote ("1234.50", "2.5000"): a double would print 0.1
// + 0.2 wrongly, and the text prints exactly through NfeFormat. The reader has already checked that every one
// of them is a number. Dates and times are parsed, keeping the offset the issuer wrote (a note issued at
// 14:00 -03:00 prints 14:00).

struct NfeAddress
{
    QString xLgr; // street
    QString nro;
    QString xCpl;
    QString xBairro;
    QString cMun; // IBGE code of the municipality
    QString xMun;
    QString UF;
    QString CEP; // eight digits, no punctuation
    QString cPais;
    QString xPais;
    QString fone;
};

struct NfeIdentification
{
    QString cUF;
    QString cNF;
    QString natOp;
    QString mod; // "55" NF-e, "65" NFC-e
    QString serie;
    QString nNF;
    QDateTime dhEmi;
    QDateTime dhSaiEnt; // invalid when the document has none
    QString tpNF; // "0" entry, "1" exit
    QString idDest;
    QString cMunFG;
    QString tpImp;
    QString tpEmis;
    QString cDV;
    QString tpAmb; // "1" production, "2" test
    QString finNFe; // 1 normal, 2 complementary, 3 adjustment, 4 return, 5 credit note, 6 debit note
    QString tpNFDebito; // the reform's purpose of a debit note (finNFe 6)
    QString tpNFCredito; // and of a credit note (finNFe 5)
    QString cMunFGIBS; // the municipality where the IBS is due, when not cMunFG
    QString indFinal;
    QString indPres;
    QString verProc;
};

struct NfeEmitter
{
    QString CNPJ;
    QString CPF;
    QString xNome;
    QString xFant;
    NfeAddress address; // enderEmit
    QString IE;
    QString IEST;
    QString IM;
    QString CNAE;
    QString CRT;
};

struct NfeRecipient
{
    QString CNPJ;
    QString CPF;
    QString idEstrangeiro;
    QString xNome;
    NfeAddress address; // enderDest
    QString indIEDest;
    QString IE;
    QString ISUF;
    QString IM;
    QString email;
};

// The place goods are picked up at (retirada) or delivered to (entrega), when other than the parties'.
struct NfePlace
{
    QString CNPJ;
    QString CPF;
    QString xNome;
    NfeAddress address; // the layout writes these fields straight inside the group
    QString email;
    QString IE;
};

// Whichever ICMS group the item has (ICMS00, ICMS10, ..., ICMSSN101, ..., ICMSSN900): the fields it holds.
struct NfeItemIcms
{
    QString group; // the element's name, "ICMS00" or "ICMSSN102"; empty when the item has no ICMS
    QString orig;
    QString CST; // regular regime
    QString CSOSN; // Simples Nacional
    QString modBC;
    QString pRedBC;
    QString vBC;
    QString pICMS;
    QString vICMS;
    QString pFCP;
    QString vFCP;
    QString modBCST;
    QString pMVAST;
    QString vBCST;
    QString pICMSST;
    QString vICMSST;
    QString vFCPST;
    QString vICMSDeson;
    QString pCredSN;
    QString vCredICMSSN;
};

// PIS and COFINS: whichever of their groups the item has (PISAliq, PISQtde, PISNT, PISOutr; the same for
// COFINS), the fields it holds.
struct NfeItemContribution
{
    QString group; // the element's name, "PISAliq" or "COFINSOutr"
    QString CST;
    QString vBC;
    QString pAliq; // pPIS or pCOFINS
    QString qBCProd;
    QString vAliqProd;
    QString value; // vPIS or vCOFINS
};

struct NfeItemIpi
{
    QString cEnq;
    QString CST; // from IPITrib or IPINT
    QString vBC; // the fields below only in IPITrib
    QString pIPI;
    QString vIPI;
};

// One sphere of the reform's tax on an item: gIBSUF, gIBSMun or gCBS of gIBSCBS, with its deferral (gDif),
// return of the tax (gDevTrib) and rate reduction (gRed).
struct NfeReformTax
{
    QString rate; // pIBSUF, pIBSMun or pCBS
    QString pDif; // gDif
    QString vDif;
    QString vDevTrib; // gDevTrib
    QString pRedAliq; // gRed
    QString pAliqEfet;
    QString value; // vIBSUF, vIBSMun or vCBS: what is due
};

// gIBSCBSMono: the single-phase taxation of fuels. Its values sit in gMonoPadrao (what is due), gMonoReten
// (subject to retention) and gMonoRet (withheld before), either straight inside gIBSCBSMono or, in the later
// layout, inside one group per tax and way of charging (gIBSMonoAdRem, gIBSMonoAdValorem, gCBSMonoAdRem,
// gCBSMonoAdValorem); both read into these fields.
struct NfeReformMonophase
{
    QString qBCMono; // ad rem: the quantity and the amount per unit
    QString adRemIBS;
    QString adRemCBS;
    QString vIBSMono;
    QString vCBSMono;
    QString vTotIBSMonoItem;
    QString vTotCBSMonoItem;
    QString vBCMono; // ad valorem: the base and the rates
    QString pAliqMonoUF;
    QString vIBSMonoUF;
    QString pAliqMonoMun;
    QString vIBSMonoMun;
    QString pAliqMonoCBS;
    QString vIBSMonoReten; // gMonoReten
    QString vCBSMonoReten;
    QString vIBSMonoRet; // gMonoRet
    QString vCBSMonoRet;
};

// IBSCBS of the tax reform: its CST and cClassTrib, and whichever of its groups the item has.
struct NfeItemIbsCbs
{
    QString CST;
    QString cClassTrib;
    // gIBSCBS
    QString vBC;
    QString pIBSUF; // the three spheres' rates and values, as the DANFE prints them (ibsUf.rate etc.)
    QString vIBSUF;
    QString pIBSMun;
    QString vIBSMun;
    QString vIBS;
    QString pCBS;
    QString vCBS;
    std::optional<NfeReformTax> ibsUf; // gIBSCBS/gIBSUF
    std::optional<NfeReformTax> ibsMun; // gIBSCBS/gIBSMun
    std::optional<NfeReformTax> cbs; // gIBSCBS/gCBS
    std::optional<NfeReformMonophase> monophase; // gIBSCBSMono
    std::optional<QString> transferIbs; // gTransfCred/vIBS: credit transferred, not tax due
    std::optional<QString> transferCbs; // gTransfCred/vCBS
    QString adjustmentPeriod; // gAjusteCompet/competApur (AAAA-MM), when the item adjusts another month
    QString adjustmentIbs; // gAjusteCompet/vIBS
    QString adjustmentCbs; // gAjusteCompet/vCBS
};

// IS, the selective tax of the reform.
struct NfeItemSelectiveTax
{
    QString CSTIS;
    QString cClassTribIS;
    QString vBCIS;
    QString pIS;
    QString pISEspec;
    QString uTrib;
    QString qTrib;
    QString vIS;
};

struct NfeItem
{
    int nItem = 0;
    QString cProd;
    QString cEAN;
    QString xProd;
    QString NCM;
    QString CEST;
    QString CFOP;
    QString uCom;
    QString qCom;
    QString vUnCom;
    QString vProd;
    QString cEANTrib;
    QString uTrib;
    QString qTrib;
    QString vUnTrib;
    QString vFrete;
    QString vSeg;
    QString vDesc;
    QString vOutro;
    QString indTot;
    QString xPed;
    QString vTotTrib; // imposto/vTotTrib
    NfeItemIcms icms;
    std::optional<NfeItemIpi> ipi;
    std::optional<NfeItemContribution> pis; // PIS
    std::optional<NfeItemContribution> cofins; // COFINS
    std::optional<NfeItemIbsCbs> ibsCbs;
    std::optional<NfeItemSelectiveTax> selectiveTax;
    QString infAdProd;
};

struct NfeIcmsTotals
{
    QString vBC;
    QString vICMS;
    QString vICMSDeson;
    QString vFCP;
    QString vBCST;
    QString vST;
    QString vFCPST;
    QString vFCPSTRet;
    QString vProd;
    QString vFrete;
    QString vSeg;
    QString vDesc;
    QString vII;
    QString vIPI;
    QString vIPIDevol;
    QString vPIS;
    QString vCOFINS;
    QString vOutro;
    QString vNF;
    QString vTotTrib;
};

// IBSCBSTot: the fields of gIBS (with its gIBSUF and gIBSMun) and of gCBS.
struct NfeIbsCbsTotals
{
    QString vBCIBSCBS;
    QString vIBSUF;
    QString vIBSMun;
    QString vIBS;
    QString vCredPres; // of gIBS
    QString vCBS;
    QString vDifIBSUF; // gIBS/gIBSUF/vDif
    QString vDevTribIBSUF;
    QString vDifIBSMun;
    QString vDevTribIBSMun;
    QString vDifCBS; // gCBS/vDif
    QString vDevTribCBS;
    QString vCredPresCBS; // gCBS/vCredPres
    QString vIBSMono; // gMono
    QString vCBSMono;
    QString vIBSMonoReten;
    QString vCBSMonoReten;
    QString vIBSMonoRet;
    QString vCBSMonoRet;
};

struct NfeTotals
{
    NfeIcmsTotals icms;
    std::optional<NfeIbsCbsTotals> ibsCbs; // IBSCBSTot, present from the reform on
    std::optional<QString> vIS; // ISTot/vIS
    QString vNFTot; // the note's value with the reform's taxes; empty before them
};

struct NfeCarrier
{
    QString CNPJ;
    QString CPF;
    QString xNome;
    QString IE;
    QString xEnder;
    QString xMun;
    QString UF;
};

struct NfeVehicle
{
    QString placa;
    QString UF;
    QString RNTC;
};

struct NfeVolume
{
    QString qVol;
    QString esp;
    QString marca;
    QString nVol;
    QString pesoL;
    QString pesoB;
};

struct NfeTransport
{
    QString modFrete; // "9" when there is no freight
    std::optional<NfeCarrier> carrier; // transporta
    std::optional<NfeVehicle> vehicle; // veicTransp
    QList<NfeVolume> volumes; // vol
};

struct NfeInvoice
{
    QString nFat;
    QString vOrig;
    QString vDesc;
    QString vLiq;
};

struct NfeInstalment
{
    QString nDup;
    QDate dVenc;
    QString vDup;
};

struct NfeBilling
{
    std::optional<NfeInvoice> invoice; // fat
    QList<NfeInstalment> instalments; // dup
};

struct NfePayment
{
    QString indPag;
    QString tPag;
    QString xPag;
    QString vPag;
    QString cardCNPJ; // card/CNPJ, card/tBand and card/cAut, when paid by card
    QString tBand;
    QString cAut;
};

struct NfePayments
{
    QList<NfePayment> details; // detPag
    QString vTroco;
};

struct NfeAdditionalInfo
{
    QString infAdFisco;
    QString infCpl;
};

// infNFeSupl of an NFC-e: what its QR code holds and where the consumer looks the key up.
struct NfceSupplement
{
    QString qrCode;
    QString urlChave;
};

// protNFe/infProt: the tax authority's answer that authorised the note.
struct NfeProtocol
{
    QString tpAmb;
    QString verAplic;
    QString chNFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    QString cStat;
    QString xMotivo;
};

struct NfeDocument
{
    QString accessKey; // infNFe/@Id without its "NFe"; 44 characters
    QString layoutVersion; // infNFe/@versao
    NfeIdentification identification; // ide
    NfeEmitter emitter; // emit
    std::optional<NfeRecipient> recipient; // dest; an NFC-e may have none
    std::optional<NfePlace> pickup; // retirada
    std::optional<NfePlace> delivery; // entrega
    QList<NfeItem> items; // det, in the document's order
    NfeTotals totals; // total
    NfeTransport transport; // transp
    std::optional<NfeBilling> billing; // cobr
    NfePayments payments; // pag
    NfeAdditionalInfo additionalInfo; // infAdic
    std::optional<NfceSupplement> nfceSupplement; // infNFeSupl
    std::optional<NfeProtocol> protocol; // protNFe/infProt; none for a bare NFe, not (yet) authorised

    bool isNfce() const { return identification.mod == QLatin1String("65"); }
    bool hasProtocol() const { return protocol.has_value(); }
};
