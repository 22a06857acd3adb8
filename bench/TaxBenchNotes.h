/*
 * Builds NF-e documents as XML text from nothing but whole numbers. noteXml is the entry point: it
 * derives the key, day and hour from the note's number, has itemXml write each item, and lets
 * totalsXml close the note. The items and the totals meet in one Sums, which itemXml adds to and
 * totalsXml reads, so all the items must be written before the totals. Every varied choice comes
 * from scatter, a pure function of two numbers, and no state is kept between notes, so they can be
 * made in any order.
 */
#pragma once

// The notes of the month's taxes benchmark: authorised NF-e of one issuer, written as an issuer's program
// writes them (ide, emit, dest, items with ICMS, IPI, PIS, COFINS and the reform's IBSCBS with its three
// spheres, some reduced (gRed) or deferred (gDif), the totals the exact sums of the items, the protocol),
// every value made from the note's and the item's numbers, so a run makes the same month every time. Money is
// kept in cents and rates in ten-thousandths while writing, so every written figure is exact.

#include "nfe/AccessKey.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace TaxBenchNotes {

// Must be the first day of a month: dayOf adds up to daysInMonth - 1 days to it, and a later start
// would push some notes into the next month while keyOf still wrote this one.
inline const QDate month(2026, 3, 1);

// Writes cents as a decimal with a point and two places: 123456 becomes "1234.56" and -5 becomes
// "-0.05".
inline QByteArray money(qint64 cents)
{
    // The sign is taken off first because -5 / 100 is 0, which would lose it, and -5 % 100 is -5,
    // which would put a minus after the point.
    const QByteArray sign = cents < 0 ? "-" : "";
    const qint64 plain = cents < 0 ? -cents : cents;
    QByteArray fraction = QByteArray::number(plain % 100);
    // 1205 cents leave a remainder of 5; without the zero in front they would read "12.5" instead
    // of "12.05".
    if (fraction.size() < 2)
        fraction.prepend('0');
    return sign + QByteArray::number(plain / 100) + '.' + fraction;
}

// A rate of four places given in ten-thousandths: 180000 is "18.0000".
inline QByteArray rate(qint64 tenThousandths)
{
    // Expects a rate of zero or more, as there is no sign handling here. 16500 splits into 1 and
    // 6500, giving "1.6500"; 1000 splits into 0 and 1000, giving "0.1000".
    QByteArray fraction = QByteArray::number(tenThousandths % 10000);
    while (fraction.size() < 4)
        fraction.prepend('0');
    return QByteArray::number(tenThousandths / 10000) + '.' + fraction;
}

// base x rate / 100, rounded half up to the cent (base in cents, rate in ten-thousandths of a percent).
inline qint64 taxOf(qint64 baseCents, qint64 rateUnits)
{
    // The divisor is 10,000 for the rate's four places times 100 for the percent, and the 500000
    // added is half of it. 50 cents at 5 % (50000) give 2,500,000, then 3,000,000 with the half,
    // so 2.5 cents become 3. The division drops the fraction towards zero, so the rounding holds
    // only for amounts of zero or more.
    return (baseCents * rateUnits + 500000) / 1000000;
}

// Mixes two numbers into 32 bits that look random but are the same on every run. The second
// argument is the item's number in itemXml and a fixed number elsewhere, so one note gets separate
// values for its day, hour, key and recipient. Changing any constant here changes every note made.
inline quint32 scatter(quint32 a, quint32 b)
{
    // The arithmetic is unsigned, so overflow simply wraps. The shifts below fold high bits into
    // the low ones, which matters because callers take remainders and short bit ranges of the
    // result.
    quint32 x = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return x;
}

inline QByteArray element(const char* name, const QByteArray& text)
{
    // The text goes in as it is, with no escaping, so it must not hold characters such as & or <.
    return QByteArray("<") + name + '>' + text + "</" + name + '>';
}

// Running totals of one note, in cents. noteXml starts a fresh one for each note; reusing it would
// carry one note's amounts into the next.
struct Sums
{
    qint64 vProd = 0, vBC = 0, vICMS = 0, vIPI = 0, vPIS = 0, vCOFINS = 0;
    qint64 vBCIbsCbs = 0, vIBSUF = 0, vIBSMun = 0, vCBS = 0, vDifUF = 0, vDifMun = 0, vDifCBS = 0;
};

// One sphere of gIBSCBS: its rate, and when the item asks for it a reduction (gRed) or a deferral (gDif).
inline QByteArray sphere(const char* group, const char* rateName, const char* valueName, qint64 base,
    qint64 rateUnits, int variant, qint64& value, qint64& deferred)
{
    // The full rate is written whatever the variant; only `applied` changes, and the tax is
    // computed from that.
    QByteArray xml = QByteArray("<") + group + '>' + element(rateName, rate(rateUnits));
    qint64 applied = rateUnits;
    deferred = 0;
    if (variant == 1) {
        // A 60 % reduction: the rate applied is 40 % of the full one.
        applied = rateUnits * 40 / 100;
        // The CBS rate of 9000 becomes 3600 here, written as "0.3600". The whole division is exact
        // for the rates used; one that is not a multiple of 5 would lose a fraction.
        xml += "<gRed>" + element("pRedAliq", rate(600000)) + element("pAliqEfet", rate(applied)) + "</gRed>";
        value = taxOf(base, applied);
    } else if (variant == 2) {
        // Half of the tax deferred.
        const qint64 full = taxOf(base, applied);
        // An odd cent goes to the deferred part: of 7 cents, 4 are deferred and 3 remain due.
        deferred = (full + 1) / 2;
        xml += "<gDif>" + element("pDif", rate(500000)) + element("vDif", money(deferred)) + "</gDif>";
        // Taken by subtraction, not by a second rounding, so the two parts always add up to the
        // full tax.
        value = full - deferred;
    } else {
        value = taxOf(base, applied);
    }
    return xml + element(valueName, money(value)) + "</" + group + '>';
}

// Writes one item and adds its amounts to `sums`, so it must be called exactly once for each item
// that goes into the document.
inline QByteArray itemXml(int note, int number, bool interstate, Sums& sums)
{
    static const char* const ncms[] = { "19059090", "22021000", "84713012", "39269090", "61091000",
        "85171231", "30049099", "94036000", "73181500", "48191000", "04021010", "87089990" };
    static const char* const localCfops[] = { "5102", "5101", "5405" };
    static const char* const remoteCfops[] = { "6102", "6108" };
    // One seed feeds every choice below through different shifts, so changing a shift or a
    // remainder changes the month's figures.
    const quint32 seed = scatter(quint32(note), quint32(number));
    // The remainders here and in the next line must match the lengths of the tables: 12 codes, two
    // interstate and three local CFOPs.
    const char* ncm = ncms[seed % 12];
    const char* cfop = interstate ? remoteCfops[(seed >> 4) % 2] : localCfops[(seed >> 4) % 3];
    const qint64 quantity = 1 + (seed >> 8) % 20;
    // Prices run from 1.50 to 401.49. With a whole quantity of 1 to 20, the product below is exact
    // and needs no rounding.
    const qint64 unitCents = 150 + (seed >> 12) % 40000;
    const qint64 vProd = quantity * unitCents;
    const bool exempt = (seed >> 20) % 10 == 0; // ICMS 40
    const qint64 pICMS = interstate ? 120000 : 180000;
    const qint64 vICMS = exempt ? 0 : taxOf(vProd, pICMS);
    const qint64 vIPI = taxOf(vProd, 50000);
    const qint64 vPIS = taxOf(vProd, 16500), vCOFINS = taxOf(vProd, 76000);
    // Of eight equally likely remainders, 0 gives a reduction, 1 a deferral and the other six the
    // plain rate.
    const int variant = (seed >> 24) % 8 == 0 ? 1 : (seed >> 24) % 8 == 1 ? 2 : 0;

    QByteArray xml = "<det nItem=\"" + QByteArray::number(number) + "\"><prod>"
        + element("cProd", "PRD" + QByteArray::number(seed % 5000)) + "<cEAN>SEM GTIN</cEAN>"
        + element(
            "xProd", "MERCADORIA DE REVENDA CODIGO " + QByteArray::number(seed % 5000) + " EMBALAGEM PADRAO")
        + element("NCM", ncm) + element("CFOP", cfop) + "<uCom>UN</uCom>"
        + element("qCom", QByteArray::number(quantity) + ".0000") + element("vUnCom", money(unitCents) + "00")
        + element("vProd", money(vProd)) + "<cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib>"
        + element("qTrib", QByteArray::number(quantity) + ".0000")
        + element("vUnTrib", money(unitCents) + "00") + "<indTot>1</indTot><xPed>PED"
        + QByteArray::number(note) + "</xPed></prod><imposto><vTotTrib>"
        + money(vICMS + vIPI + vPIS + vCOFINS) + "</vTotTrib><ICMS>";
    // An exempt item writes no base and no tax, which is why it adds nothing to sums.vBC further
    // down.
    if (exempt)
        xml += "<ICMS40><orig>0</orig><CST>40</CST></ICMS40>";
    else
        xml += "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC>" + element("vBC", money(vProd))
            + element("pICMS", rate(pICMS)) + element("vICMS", money(vICMS)) + "</ICMS00>";
    xml += "</ICMS><IPI><cEnq>999</cEnq><IPITrib><CST>50</CST>" + element("vBC", money(vProd))
        + element("pIPI", rate(50000)) + element("vIPI", money(vIPI)) + "</IPITrib></IPI>"
        + "<PIS><PISAliq><CST>01</CST>" + element("vBC", money(vProd)) + element("pPIS", rate(16500))
        + element("vPIS", money(vPIS)) + "</PISAliq></PIS><COFINS><COFINSAliq><CST>01</CST>"
        + element("vBC", money(vProd)) + element("pCOFINS", rate(76000)) + element("vCOFINS", money(vCOFINS))
        + "</COFINSAliq></COFINS>";

    qint64 vIBSUF = 0, vIBSMun = 0, vCBS = 0, difUF = 0, difMun = 0, difCBS = 0;
    // For a product of 100.00 the plain state tax at 0.1000 % is 0.10 and the CBS at 0.9000 % is
    // 0.90; deferred, the CBS splits into 0.45 and 0.45. The municipal rate is 0 and its variant
    // fixed at 0, so that sphere never carries a reduction or a deferral.
    const QByteArray uf = sphere("gIBSUF", "pIBSUF", "vIBSUF", vProd, 1000, variant, vIBSUF, difUF);
    const QByteArray mun = sphere("gIBSMun", "pIBSMun", "vIBSMun", vProd, 0, 0, vIBSMun, difMun);
    const QByteArray cbs = sphere("gCBS", "pCBS", "vCBS", vProd, 9000, variant, vCBS, difCBS);
    // Both codes must follow the same variant that was given to the spheres, or the item would
    // announce a treatment its groups do not show.
    xml += "<IBSCBS><CST>"
        + QByteArray(variant == 1 ? "200"
                : variant == 2    ? "510"
                                  : "000")
        + "</CST><cClassTrib>"
        + QByteArray(variant == 1 ? "200034"
                : variant == 2    ? "510001"
                                  : "000001")
        + "</cClassTrib><gIBSCBS>" + element("vBC", money(vProd)) + uf + mun
        + element("vIBS", money(vIBSUF + vIBSMun)) + cbs + "</gIBSCBS></IBSCBS></imposto></det>";

    // The amounts added are the already rounded ones written in the item. Taxing the summed base
    // instead could differ by some cents from the sum of the items.
    sums.vProd += vProd;
    sums.vBC += exempt ? 0 : vProd;
    sums.vICMS += vICMS;
    sums.vIPI += vIPI;
    sums.vPIS += vPIS;
    sums.vCOFINS += vCOFINS;
    sums.vBCIbsCbs += vProd;
    sums.vIBSUF += vIBSUF;
    sums.vIBSMun += vIBSMun;
    sums.vCBS += vCBS;
    sums.vDifUF += difUF;
    sums.vDifMun += difMun;
    sums.vDifCBS += difCBS;
    return xml;
}

inline QByteArray totalsXml(const Sums& s)
{
    // Only IPI is added on top of the products; noteXml writes the same sum as the payment, so the
    // two must change together.
    const qint64 vNF = s.vProd + s.vIPI;
    return "<total><ICMSTot>" + element("vBC", money(s.vBC)) + element("vICMS", money(s.vICMS))
        + "<vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST>"
          "<vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet>"
        + element("vProd", money(s.vProd))
        + "<vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII>"
        + element("vIPI", money(s.vIPI)) + "<vIPIDevol>0.00</vIPIDevol>" + element("vPIS", money(s.vPIS))
        + element("vCOFINS", money(s.vCOFINS)) + "<vOutro>0.00</vOutro>" + element("vNF", money(vNF))
        + element("vTotTrib", money(s.vICMS + s.vIPI + s.vPIS + s.vCOFINS)) + "</ICMSTot><IBSCBSTot>"
        + element("vBCIBSCBS", money(s.vBCIbsCbs)) + "<gIBS><gIBSUF>" + element("vDif", money(s.vDifUF))
        + "<vDevTrib>0.00</vDevTrib>" + element("vIBSUF", money(s.vIBSUF)) + "</gIBSUF><gIBSMun>"
        + element("vDif", money(s.vDifMun)) + "<vDevTrib>0.00</vDevTrib>"
        + element("vIBSMun", money(s.vIBSMun)) + "</gIBSMun>" + element("vIBS", money(s.vIBSUF + s.vIBSMun))
        + "<vCredPres>0.00</vCredPres><vCredPresCondSus>0.00</vCredPresCondSus></gIBS><gCBS>"
        + element("vDif", money(s.vDifCBS)) + "<vDevTrib>0.00</vDevTrib>" + element("vCBS", money(s.vCBS))
        + "<vCredPres>0.00</vCredPres><vCredPresCondSus>0.00</vCredPresCondSus></gCBS></IBSCBSTot></total>";
}

// The access key of the issuer's note of that number in the month.
inline QString keyOf(const QString& issuerDigits, int number)
{
    // The parts have 2, 4, 14, 5, 9, 1 and 8 digits, 43 in all, provided issuerDigits has 14 and
    // the number at most 9. noteXml cuts the eight scattered digits back out at position 35, so a
    // change of layout must be made there too.
    const QString first43 = QStringLiteral("35") + month.toString(QStringLiteral("yyMM")) + issuerDigits
        + QStringLiteral("55001") + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0'))
        + QStringLiteral("1")
        + QStringLiteral("%1").arg(scatter(quint32(number), 7) % 100000000, 8, 10, QLatin1Char('0'));
    return first43 + QString::number(AccessKey::checkDigitOf(first43));
}

// The note's day in the month and its time, scattered.
inline QDate dayOf(int number)
{
    return month.addDays(scatter(quint32(number), 3) % quint32(month.daysInMonth()));
}

inline QString hourOf(int number)
{
    // A second of the day from 0 to 86399; 3725, for example, is written as "01:02:05".
    const quint32 seconds = scatter(quint32(number), 5) % 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The whole nfeProc of note `number` with `items` items; padBytes more of it, when asked, in the signature's
// certificate, which the analysis does not read: the same note, a larger document.
inline QByteArray noteXml(const QString& issuerDigits, int number, int items, int padBytes = 0)
{
    const QByteArray key = keyOf(issuerDigits, number).toLatin1();
    // About one note in four. This one flag sets the CFOPs, the ICMS rate, idDest and the
    // recipient's address, which keeps them consistent.
    const bool interstate = scatter(quint32(number), 11) % 4 == 0;
    const QByteArray day = dayOf(number).toString(Qt::ISODate).toLatin1();
    const QByteArray issued = day + 'T' + hourOf(number).toLatin1() + "-03:00";
    Sums sums;
    QByteArray details;
    // The items are built before the document's text because the totals need the finished sums.
    // With no items the note has no det and its totals are all zero.
    for (int item = 1; item <= items; ++item)
        details += itemXml(number, item, interstate, sums);
    QByteArray xml
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe"
        + key + "\" versao=\"4.00\"><ide><cUF>35</cUF>" + element("cNF", key.mid(35, 8))
        + "<natOp>VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS</natOp><mod>55</mod><serie>1</serie>"
        + element("nNF", QByteArray::number(number)) + element("dhEmi", issued) + element("dhSaiEnt", issued)
        + "<tpNF>1</tpNF>" + element("idDest", interstate ? "2" : "1")
        + "<cMunFG>3550308</cMunFG><cMunFGIBS>3550308</cMunFGIBS><tpImp>1</tpImp><tpEmis>1</tpEmis>"
        + element("cDV", key.right(1))
        + "<tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>1</indPres><procEmi>0</procEmi>"
          "<verProc>Quelbor 1.0</verProc></ide><emit>"
        + element("CNPJ", issuerDigits.toLatin1())
        + "<xNome>DISTRIBUIDORA DE ALIMENTOS E BEBIDAS EXEMPLO LTDA</xNome><xFant>EXEMPLO</xFant><enderEmit>"
          "<xLgr>AVENIDA PAULISTA</xLgr><nro>1000</nro><xCpl>CONJ 101</xCpl><xBairro>BELA VISTA</xBairro>"
          "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01310100</CEP><cPais>1058</cPais>"
          "<xPais>BRASIL</xPais><fone>1133334444</fone></enderEmit><IE>111222333444</IE><CRT>3</CRT></emit>"
          "<dest>"
        + element("CNPJ", QByteArray::number(10000000000000LL + scatter(quint32(number), 13) % 900000) + "0")
        + "<xNome>SUPERMERCADO CLIENTE DE TESTE LTDA</xNome><enderDest><xLgr>RUA DAS FLORES</xLgr>"
        + "<nro>250</nro><xBairro>CENTRO</xBairro>"
        + (interstate ? QByteArray("<cMun>3304557</cMun><xMun>RIO DE JANEIRO</xMun><UF>RJ</UF>")
                      : QByteArray("<cMun>3509502</cMun><xMun>CAMPINAS</xMun><UF>SP</UF>"))
        + "<CEP>13010000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais></enderDest><indIEDest>1</indIEDest>"
          "<IE>222333444555</IE></dest>"
        + details + totalsXml(sums)
        + "<transp><modFrete>0</modFrete><vol><qVol>1</qVol><esp>CAIXA</esp></vol></transp><pag><detPag>"
          "<tPag>01</tPag>"
        + element("vPag", money(sums.vProd + sums.vIPI))
        + "</detPag></pag><infAdic><infCpl>DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO REGIME NORMAL. "
          "PEDIDO "
        + QByteArray::number(number) + "</infCpl></infAdic></infNFe>";
    // The padding stands outside infNFe and touches no figure. With padBytes of zero or less there
    // is no Signature element at all.
    if (padBytes > 0)
        xml += "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignatureValue>"
            + QByteArray(padBytes, 'A') + "</SignatureValue></Signature>";
    // The protocol repeats the key used in the Id, and its number ends in the note's own: note 1
    // gets 135260000000001.
    return xml
        + "</NFe><protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFE_PL_009_V4</verAplic>"
        + element("chNFe", key) + element("dhRecbto", day + "T23:59:00-03:00")
        + element("nProt", "135" + QByteArray::number(260000000000LL + number))
        + "<digVal>bm90IGEgcmVhbCBkaWdlc3QgdmFsdWU=</digVal><cStat>100</cStat>"
          "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>\n";
}

}
