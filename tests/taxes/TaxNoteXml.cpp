/*
 * Builds the text of an authorised NF-e from plain structures, working on money as whole cents so
 * that no sum passes through a double. A test fills Item and Reform, puts them in a Note with a
 * key from keyOf(), and calls xmlOf(), which writes the items in list order and then the totals.
 * The totals are summed from the items' texts, with the note's overrides taking the place of a
 * sum. Tax values are written as given, not computed from base and rate, so a test can make them
 * disagree on purpose.
 */
#include "TaxNoteXml.h"

#include "nfe/AccessKey.h"

namespace TaxNoteXml {

namespace {

// Reads decimal text as whole cents: "12.5" gives 1250 and "7" gives 700. Digits after the second
// are cut, not rounded, so "1.239" gives 123; empty text counts as zero.
qint64 centsOf(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // The sign is set aside first because the part before the point may be zero: "-0.05" would
    // otherwise read as 0 and 5 and lose its minus.
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QString plain = negative ? text.mid(1) : text;
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? plain : plain.left(point);
    // Padding before cutting makes a single digit mean tenths: "5" becomes "500" and then "50".
    const QString cents = point < 0 ? QString() : (plain.mid(point + 1) + QStringLiteral("00")).left(2);
    const qint64 value = whole.toLongLong() * 100 + cents.toLongLong();
    return negative ? -value : value;
}

QString textOf(qint64 cents)
{
    // The sign is written apart because division and remainder of a negative number would spoil
    // both halves: -5 must give "-0.05".
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 plain = cents < 0 ? -cents : cents;
    return sign + QStringLiteral("%1.%2").arg(plain / 100).arg(plain % 100, 2, 10, QLatin1Char('0'));
}

QByteArray element(const char* name, const QString& text)
{
    // Empty text leaves the whole element out, which is how a test drops a field from the note.
    if (text.isEmpty())
        return QByteArray();
    return QByteArray("<") + name + '>' + text.toUtf8() + "</" + name + '>';
}

QByteArray reformXml(const Reform& r)
{
    // Reform has no field for this sum; it is made from the state's and the municipality's values,
    // so "0.10" and "0.00" give "0.10".
    const QString vIBS = sumOf({ r.vIBSUF, r.vIBSMun });
    return "<IBSCBS>" + element("CST", r.cst) + element("cClassTrib", r.cClassTrib) + "<gIBSCBS>"
        + element("vBC", r.vBC) + "<gIBSUF>" + element("pIBSUF", r.pIBSUF) + r.ufGroups
        + element("vIBSUF", r.vIBSUF) + "</gIBSUF><gIBSMun>" + element("pIBSMun", r.pIBSMun) + r.munGroups
        + element("vIBSMun", r.vIBSMun) + "</gIBSMun>" + element("vIBS", vIBS) + "<gCBS>"
        + element("pCBS", r.pCBS) + r.cbsGroups + element("vCBS", r.vCBS) + "</gCBS></gIBSCBS></IBSCBS>";
}

QByteArray itemXml(int number, const Item& item)
{
    // The quantity is fixed at one, so the unit prices can repeat the item's value.
    QByteArray xml = "<det nItem=\"" + QByteArray::number(number) + "\"><prod>"
        + element("cProd", QStringLiteral("P%1").arg(number)) + "<cEAN>SEM GTIN</cEAN>"
        + element("xProd", QStringLiteral("Produto %1").arg(number)) + element("NCM", item.ncm)
        + element("CFOP", item.cfop) + "<uCom>UN</uCom><qCom>1.0000</qCom>" + element("vUnCom", item.vProd)
        + element("vProd", item.vProd) + "<cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000</qTrib>"
        + element("vUnTrib", item.vProd) + element("indTot", item.inTotal ? "1" : "0") + "</prod><imposto>";
    // The CST is also part of the group's name: "00" opens and closes ICMS00. The elements inside
    // are the same whatever the CST.
    xml += "<ICMS><ICMS" + item.cstIcms.toUtf8() + "><orig>0</orig>" + element("CST", item.cstIcms)
        + "<modBC>3</modBC>" + element("vBC", item.vBC) + element("pICMS", item.pICMS)
        + element("vICMS", item.vICMS) + "</ICMS" + item.cstIcms.toUtf8() + "></ICMS>";
    // Without a value the group is not written at all. With one, the base is vProd and the rate is
    // fixed, while the value stays as the test gave it.
    if (!item.vPIS.isEmpty())
        xml += "<PIS><PISAliq><CST>01</CST>" + element("vBC", item.vProd) + "<pPIS>1.65</pPIS>"
            + element("vPIS", item.vPIS) + "</PISAliq></PIS>";
    if (!item.vCOFINS.isEmpty())
        xml += "<COFINS><COFINSAliq><CST>01</CST>" + element("vBC", item.vProd) + "<pCOFINS>7.60</pCOFINS>"
            + element("vCOFINS", item.vCOFINS) + "</COFINSAliq></COFINS>";
    if (item.reform)
        xml += reformXml(*item.reform);
    return xml + "</imposto></det>";
}

// The first override with exactly this element name wins; with none, the sum stands.
QString totalOf(const Note& note, const QString& name, const QString& sum)
{
    for (const auto& [field, text] : note.totalOverrides) {
        if (field == name)
            return text;
    }
    return sum;
}

QByteArray totalsXml(const Note& note)
{
    QStringList vProd, vBC, vICMS, vPIS, vCOFINS, vBCIBSCBS, vIBSUF, vIBSMun, vCBS;
    bool reform = false;
    for (const Item& item : note.items) {
        // An item outside the total loses only its vProd here; its base and taxes still enter
        // their sums.
        if (item.inTotal)
            vProd << item.vProd;
        vBC << item.vBC;
        vICMS << item.vICMS;
        vPIS << item.vPIS;
        vCOFINS << item.vCOFINS;
        if (item.reform) {
            // One item with reform is enough for the note to carry the IBSCBSTot group; items
            // without it add nothing to these lists.
            reform = true;
            vBCIBSCBS << item.reform->vBC;
            vIBSUF << item.reform->vIBSUF;
            vIBSMun << item.reform->vIBSMun;
            vCBS << item.reform->vCBS;
        }
    }
    const auto total = [&note](const char* name, const QStringList& values) {
        return element(name, totalOf(note, QLatin1String(name), sumOf(values)));
    };
    // vNF takes this sum directly, so overriding vProd leaves vNF at the items' own sum.
    const QString products = sumOf(vProd);
    QByteArray xml = "<total><ICMSTot>" + total("vBC", vBC) + total("vICMS", vICMS)
        + "<vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST>"
          "<vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet>"
        + total("vProd", vProd)
        + "<vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI>"
          "<vIPIDevol>0.00</vIPIDevol>"
        + total("vPIS", vPIS) + total("vCOFINS", vCOFINS) + "<vOutro>0.00</vOutro>" + element("vNF", products)
        + "</ICMSTot>";
    if (reform) {
        // Overrides are applied before vIBS is summed, so vIBS follows them: "0.20" put in for
        // vIBSUF beside a "0.00" vIBSMun gives "0.20", unless vIBS has an override of its own.
        const QString ibsUf = totalOf(note, QStringLiteral("vIBSUF"), sumOf(vIBSUF));
        const QString ibsMun = totalOf(note, QStringLiteral("vIBSMun"), sumOf(vIBSMun));
        xml += "<IBSCBSTot>" + total("vBCIBSCBS", vBCIBSCBS) + "<gIBS><gIBSUF><vDif>0.00</vDif>"
            + "<vDevTrib>0.00</vDevTrib>" + element("vIBSUF", ibsUf) + "</gIBSUF><gIBSMun><vDif>0.00</vDif>"
            + "<vDevTrib>0.00</vDevTrib>" + element("vIBSMun", ibsMun) + "</gIBSMun>"
            + element("vIBS", totalOf(note, QStringLiteral("vIBS"), sumOf({ ibsUf, ibsMun })))
            + "<vCredPres>0.00</vCredPres><vCredPresCondSus>0.00</vCredPresCondSus></gIBS><gCBS>"
            + "<vDif>0.00</vDif><vDevTrib>0.00</vDevTrib>" + total("vCBS", vCBS)
            + "<vCredPres>0.00</vCredPres><vCredPresCondSus>0.00</vCredPresCondSus></gCBS></IBSCBSTot>";
    }
    return xml + "</total>";
}

}

// The base is the whole value. The PIS, COFINS and reform fields stay unset, so itemXml() leaves
// those groups out until the test fills them.
Item item(const QString& vProd, const QString& pICMS, const QString& vICMS)
{
    Item made;
    made.vProd = vProd;
    made.vBC = vProd;
    made.pICMS = pICMS;
    made.vICMS = vICMS;
    return made;
}

Reform reform(const QString& vBC, const QString& vIBSUF, const QString& vIBSMun, const QString& vCBS)
{
    Reform made;
    made.vBC = vBC;
    made.pIBSUF = QStringLiteral("0.1000");
    made.vIBSUF = vIBSUF;
    made.pIBSMun = QStringLiteral("0.0000");
    made.vIBSMun = vIBSMun;
    made.pCBS = QStringLiteral("0.9000");
    made.vCBS = vCBS;
    return made;
}

QString sumOf(const QStringList& values)
{
    qint64 cents = 0;
    for (const QString& value : values)
        cents += centsOf(value);
    return textOf(cents);
}

QString keyOf(const QString& cnpj, qint64 number, const QDate& day)
{
    // The parts make 43 digits, 2 + 4 + 14 + 5 + 9 + 9, when the CNPJ is 14 bare digits and the
    // number has at most nine; number 12 becomes "000000012". The check digit is the 44th. The
    // fixed parts agree with the state, model, series and cNF that xmlOf() writes.
    const QString first43 = QStringLiteral("35") + day.toString(QStringLiteral("yyMM")) + cnpj
        + QStringLiteral("55001") + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0'))
        + QStringLiteral("112345678");
    return first43 + QString::number(AccessKey::checkDigitOf(first43));
}

QByteArray xmlOf(const Note& note)
{
    QByteArray items;
    // Items are numbered from 1 in the XML, one more than their place in the list.
    for (int i = 0; i < note.items.size(); ++i)
        items += itemXml(i + 1, note.items.at(i));
    // The same key goes into the Id, the protocol's chNFe and, by its last digit, cDV, so the
    // three agree whatever the test supplies.
    const QByteArray key = note.key.toUtf8();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe"
        + key + "\" versao=\"4.00\"><ide><cUF>35</cUF><cNF>12345678</cNF><natOp>Venda</natOp><mod>55</mod>"
        + "<serie>1</serie>" + element("nNF", note.number)
        + element("dhEmi", note.day.toString(Qt::ISODate) + QStringLiteral("T10:00:00-03:00"))
        + element("tpNF", note.tpNF) + element("idDest", note.idDest)
        + "<cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>" + key.right(1)
        + "</cDV><tpAmb>1</tpAmb>" + element("finNFe", note.finNFe)
        + "<indFinal>0</indFinal><indPres>1</indPres><procEmi>0</procEmi><verProc>1</verProc></ide><emit>"
        + element("CNPJ", note.issuerCnpj) + element("xNome", note.issuerName)
        + "<enderEmit><xLgr>Rua A</xLgr><nro>1</nro><xBairro>Centro</xBairro><cMun>3550308</cMun>"
          "<xMun>São Paulo</xMun><UF>SP</UF><CEP>01001000</CEP></enderEmit><IE>111111111111</IE>"
        + element("CRT", note.crt) + "</emit><dest>" + element("CNPJ", note.recipientCnpj)
        + element("xNome", note.recipientName) + "<indIEDest>9</indIEDest></dest>" + items + totalsXml(note)
        + "<transp><modFrete>9</modFrete></transp><pag><detPag><tPag>01</tPag>" + element("vPag", sumOf({}))
        + "</detPag></pag></infNFe></NFe><protNFe versao=\"4.00\"><infProt>" + "<tpAmb>1</tpAmb><chNFe>" + key
        + "</chNFe><cStat>100</cStat></infProt></protNFe></nfeProc>\n";
}

}
