// The month's taxes: one company's authorised notes of a month (10 items each, every item with ICMS, IPI,
// PIS, COFINS and the reform's IBSCBS) read by the program's analysis from a session already open, against a
// plain loop doing the same reading: the closing's statement over the same windows through the same
// Statement, every field the analysis keeps read with QXmlStreamReader and parsed as exact decimals, summed
// per CFOP, per CST and per NCM and for the month, nothing kept of a note once it is summed. The month's
// totals (every field) and the CFOP groups must be the same. The memory the analysis holds, in a process of
// its own, must grow with the items it keeps, not with the size of the documents it read.
// Needs the private server (scripts/bench starts it).

#include "BenchTable.h"
#include "TaxBenchNotes.h"
#include "closing/MonthClosingQuery.h"
#include "components/core/Failure.h"
#include "database/Connection.h"
#include "database/DbError.h"
#include "database/ParamParser.h"
#include "database/Params.h"
#include "database/Statement.h"
#include "support/TestDatabase.h"
#include "taxes/MonthTaxAnalysis.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

#include <cstdio>
#include <map>
#include <string_view>
#include <sys/resource.h>
#include <unordered_map>

namespace {

// A company's CNPJ in its two spellings. The punctuated key is what rows are stored and queried
// by, and the bare digits go into the note's XML and access key. Number 1 gives 22001444000184 and
// 22.001.444/0001-84.
struct Company
{
    QString key; // as DETALHE_NOTA keeps it
    QString digits;
};

// A CNPJ digit of the 12 or 13 digits before it (modulo 11, weights 2 to 9 from the right).
QChar cnpjDigitOf(const QString& digits)
{
    // For 220014440001 the weighted sum is 113, the rest by 11 is 3 and the digit is 11 - 3 = 8.
    // With that 8 appended, the sum is 139, the rest 7 and the second digit 4.
    int sum = 0, weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += digits.at(i).digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    // A rest of 0 or 1 would give 11 or 10, which is no single digit, so both become 0.
    const int rest = sum % 11;
    return QLatin1Char(char('0' + (rest < 2 ? 0 : 11 - rest)));
}

Company companyOf(int number)
{
    // The number is padded to three digits, so 0 to 999 keeps the base at twelve digits. A longer
    // number would shift the slices that the punctuated key is cut from.
    QString digits = QStringLiteral("22") + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'))
        + QStringLiteral("4440001");
    // The digits are appended one at a time because the second is computed over the first as well.
    digits += cnpjDigitOf(digits);
    digits += cnpjDigitOf(digits);
    return { QStringLiteral("%1.%2.%3/%4-%5")
                 .arg(digits.left(2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4), digits.right(2)),
        digits };
}

// The company's notes 1 to count, made here and stored through the administrator's session, a hundred rows
// a statement.
void loadNotes(const Company& company, int count, int items, int padBytes = 0)
{
    // The last statement takes what is left: 250 notes go out as 100, 100 and 50 rows.
    constexpr int perStatement = 100;
    for (int first = 1; first <= count; first += perStatement) {
        QStringList rows;
        for (int number = first; number < first + perStatement && number <= count; ++number) {
            const QByteArray xml = TaxBenchNotes::noteXml(company.digits, number, items, padBytes);
            // Each arg call fills the lowest markers still open, so the calls must follow the
            // markers' order. %7 stands twice, which gives NUMERO and RECIBO the same number. The
            // XML goes last, so its long text is not searched again for markers.
            rows << QStringLiteral("('%1', '%2', '%3,00', 'APROVADA', '%4', '%5', '%6', '%7', '%7', %8)")
                        .arg(company.key, TaxBenchNotes::keyOf(company.digits, number))
                        .arg(number)
                        .arg(
                            TaxBenchNotes::dayOf(number).toString(Qt::ISODate), TaxBenchNotes::hourOf(number))
                        .arg(135260000000000LL + number)
                        .arg(number)
                        .arg(TestDatabase::hexLiteral(xml));
        }
        TestDatabase::exec(QStringLiteral("insert into quelbor.DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, "
                                          "HORA, PROTOCOLO, NUMERO, RECIBO, XML) values ")
            + rows.join(QStringLiteral(",\n")));
    }
}

// Run before each set of notes is loaded, because the average XML size that timeRows prints is
// taken over the whole table.
void clearNotes()
{
    TestDatabase::exec(QStringLiteral("truncate table quelbor.DETALHE_NOTA"));
    TestDatabase::resetPortal();
}

// A new analysis is made for each run while the session stays open, so a timed run includes
// building the analysis but not connecting.
MonthTaxes programRun(Connection& session, const Company& company)
{
    MonthTaxAnalysis analysis(session, nullptr);
    return analysis.run(company.key, TaxBenchNotes::month, MonthTaxAnalysis::Source::Issued);
}

// ---- The floor: the same statement and windows, QXmlStreamReader and exact decimals, plain sums.

struct FloorSum
{
    int notes = 0;
    int items = 0;
    // The index of the note last added here. A note's items arrive one after another, so comparing
    // with this is enough to count the note once, with no set of keys. Indexes start at 0, so -1
    // matches no note.
    int lastNote = -1;
    ExactDecimal vProd, vBC, vICMS, vICMSST, vFCP, vFCPST, vIPI, vPIS, vCOFINS, vIBSUF, vIBSMun, vIBS, vCBS,
        vIS;
};

// What the analysis keeps of a note and of an item, as the floor reads them: texts and exact decimals.
struct FloorNote
{
    // These header fields and the totals below are read for the sake of the work alone: the sums
    // are built from the items, and the note is dropped when readNote returns.
    QString key, number, series, issued, finNFe, tpNFCredito, tpNFDebito, tpNF, idDest, crt, cMunFGIBS,
        counterpart, counterpartName;
    ExactDecimal vNF, vProd, vDesc, vFrete, vSeg, vOutro, vBC, vICMS, vICMSDeson, vFCP, vBCST, vST, vFCPST,
        vIPI, vPIS, vCOFINS, vBCIBSCBS, vIBSUF, vIBSMun, vIBS, vCBS, vIS;
};

// One shape for the three parts of the reform's tax on an item: the state's, the city's and the
// CBS. Only value goes into the sums.
struct FloorSphere
{
    ExactDecimal rate, value, vDif, vDevTrib, pRedAliq, pAliqEfet;
};

struct FloorItem
{
    QString nItem, cProd, xProd, NCM, CEST, CFOP, uCom, indTot, orig, cstIcms, cstIpi, cstPis, cstCofins,
        cstIbsCbs, cClassTrib;
    ExactDecimal qCom, vProd, vDesc, vFrete, vSeg, vOutro, vBC, pICMS, vICMS, vBCST, vICMSST, vFCP, vFCPST,
        vICMSDeson, vIPI, vBCPis, pPIS, vPIS, vBCCofins, pCOFINS, vCOFINS, vBCIbsCbs, vIBS, vIBSMono,
        vCBSMono;
    FloorSphere uf, mun, cbs;
};

// The elements the floor reads, by name.
enum class Tag {
    // Stands for every element not named here. It still takes a place on the path, so that parent
    // and grandparent stay right.
    Other,
    InfNFe,
    Ide,
    Emit,
    Dest,
    Det,
    Prod,
    Icms,
    Ipi,
    Pis,
    Cofins,
    IbsCbs,
    GIbsCbs,
    GIbsUf,
    GIbsMun,
    GCbs,
    GDif,
    GDevTrib,
    GRed,
    Mono,
    Total,
    IcmsTot,
    IbsCbsTot,
    GIbs,
    IsTot,
};

// Finds the tag without copying the name. The view is not zero-terminated, so its length is passed
// along. The match is exact, case included, and the table is built on the first call only.
Tag tagOf(QStringView name)
{
    static const std::unordered_map<std::u16string_view, Tag> tags = { { u"infNFe", Tag::InfNFe },
        { u"ide", Tag::Ide }, { u"emit", Tag::Emit }, { u"dest", Tag::Dest }, { u"det", Tag::Det },
        { u"prod", Tag::Prod }, { u"ICMS", Tag::Icms }, { u"IPI", Tag::Ipi }, { u"PIS", Tag::Pis },
        { u"COFINS", Tag::Cofins }, { u"IBSCBS", Tag::IbsCbs }, { u"gIBSCBS", Tag::GIbsCbs },
        { u"gIBSUF", Tag::GIbsUf }, { u"gIBSMun", Tag::GIbsMun }, { u"gCBS", Tag::GCbs },
        { u"gDif", Tag::GDif }, { u"gDevTrib", Tag::GDevTrib }, { u"gRed", Tag::GRed },
        { u"gIBSCBSMono", Tag::Mono }, { u"total", Tag::Total }, { u"ICMSTot", Tag::IcmsTot },
        { u"IBSCBSTot", Tag::IbsCbsTot }, { u"gIBS", Tag::GIbs }, { u"ISTot", Tag::IsTot } };
    const auto found = tags.find(
        std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size())));
    return found == tags.end() ? Tag::Other : found->second;
}

// The plain reader that the program is measured against. The statement is parsed once, in the
// constructor, and run may then be called again and again. Each approved row goes through
// readNote, which follows the XML with a stack of tags, lets leaf fill the current item and hands
// the item to addItem when its det element closes. The session is held by reference and must
// outlive this object.
class FloorTaxes
{
public:
    explicit FloorTaxes(Connection& session)
        : m_session(session)
    {
        const ParsedSql parsed = ParamParser::parse(MonthClosingQuery::statement());
        m_sql = parsed.sql;
        m_markers = parsed.names;
        m_params.rebuild(parsed.names);
    }

    void run(const Company& company)
    {
        // Each run starts from empty sums, since the same object is run many times. The note
        // counter and the sums must be reset together: a lastNote left from the run before could
        // equal a new index and leave that note uncounted.
        m_byCfop.clear();
        m_byCst.clear();
        m_byNcm.clear();
        m_month = {};
        m_notes = 0;
        Statement statement(m_session.handle(), m_sql);
        m_params.paramByName(QStringLiteral("CNPJ")).setAsString(company.key);
        // One pointer for each marker, in the order of the names the parser returned. They point
        // at the parameters themselves, so setting new dates in the loop below changes what the
        // next execute sends without building this list again.
        std::vector<const Param*> values;
        for (const QString& marker : std::as_const(m_markers))
            values.push_back(&m_params.paramByName(marker));
        // The columns to fetch, by their position in the result. A row holds them in this list's
        // order, so row[3] below is column 5, the XML, and row[2] is the status.
        static const std::vector<Statement::Target> targets = { { 0, FieldType::String },
            { 1, FieldType::String }, { 2, FieldType::String }, { 5, FieldType::Blob } };
        for (const MonthClosingQuery::Window& window : MonthClosingQuery::windowsOf(TaxBenchNotes::month)) {
            m_params.paramByName(QStringLiteral("DATAI")).setAsDate(window.first);
            m_params.paramByName(QStringLiteral("DATAF")).setAsDate(window.last);
            statement.execute(values);
            statement.fetchEach(targets, [this](std::vector<QVariant>& row) {
                // Rows of any other status are passed over before their XML is parsed, so they
                // enter neither the sums nor the note count.
                if (row[2].toString() == QLatin1String("APROVADA"))
                    readNote(row[3].toByteArray());
                return true;
            });
        }
    }

    const std::map<QString, FloorSum>& byCfop() const { return m_byCfop; }
    const FloorSum& month() const { return m_month; }

private:
    // A text that does not parse ends the benchmark through the handler in main, because a value
    // skipped here would only show later as totals that differ.
    static ExactDecimal number(const QString& text)
    {
        const std::optional<ExactDecimal> value = ExactDecimal::parseOrZero(text);
        if (!value)
            throw Failure(QStringLiteral("floor: not a number: ") + text);
        return *value;
    }

    // Walks one document with a stack of the open elements' tags. For det, prod, vProd the stack
    // holds Det and Prod when vProd starts, so leaf knows it is the item's value and not the vProd
    // of the month note's ICMSTot.
    void readNote(const QByteArray& xml)
    {
        QXmlStreamReader reader(xml);
        FloorNote note;
        FloorItem item;
        Tag path[64];
        int depth = 0;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const Tag tag = tagOf(reader.name());
                // Elements with a tag of their own are groups and go straight onto the path. Of
                // the others, the root has no parent to judge it by and is pushed too.
                if (tag == Tag::Other && depth > 0) {
                    // When leaf takes the element it has read up to and including its end tag, so
                    // no EndElement will come for it and it must not be pushed. Pushing it would
                    // leave every later parent one level off.
                    if (!leaf(reader, path, depth, note, item))
                        path[depth++] = Tag::Other;
                    continue;
                }
                // The Id attribute is the letters NFe followed by the access key, so its first
                // three characters are dropped.
                if (tag == Tag::InfNFe)
                    note.key = reader.attributes().value(QLatin1String("Id")).mid(3).toString();
                else if (tag == Tag::Det) {
                    // A fresh item for each det, so that a field this item lacks does not keep the
                    // value of the item before it.
                    item = FloorItem();
                    item.nItem = reader.attributes().value(QLatin1String("nItem")).toString();
                }
                path[depth++] = tag;
            } else if (token == QXmlStreamReader::EndElement) {
                // Every end tag takes one entry off the path. When that entry is the det, all
                // fields of the item have been read and it can be summed.
                if (depth > 0 && path[--depth] == Tag::Det)
                    addItem(item);
            }
        }
        // The reader reports its end on malformed XML too, so the loop above stops quietly and the
        // error has to be looked for here.
        if (reader.hasError())
            throw Failure(QStringLiteral("floor: ") + reader.errorString());
        // Counted after the items are summed, so while a note is read this is its index, 0 for the
        // first, and after the run it is the number of notes read.
        ++m_notes;
    }

    // A leaf element of a group the analysis reads: its text, into its field. False for any other element,
    // which is walked into as a group.
    static bool leaf(QXmlStreamReader& reader, const Tag* path, int depth, FloorNote& note, FloorItem& item)
    {
        // The caller makes sure that at least one element is open, so the parent is there. The
        // grandparent may not be, and then counts as Other.
        const Tag parent = path[depth - 1];
        const Tag grand = depth > 1 ? path[depth - 2] : Tag::Other;
        const QStringView name = reader.name();
        const auto is = [&name](const char* wanted) { return name == QLatin1String(wanted); };
        switch (parent) {
        case Tag::Ide:
            return ideField(reader, name, note);
        case Tag::Dest:
            if (is("CNPJ") || is("CPF") || is("idEstrangeiro"))
                note.counterpart = reader.readElementText();
            else if (is("xNome"))
                note.counterpartName = reader.readElementText();
            else
                return false;
            return true;
        case Tag::Emit:
            if (!is("CRT"))
                return false;
            note.crt = reader.readElementText();
            return true;
        case Tag::Prod:
            return prodField(reader, name, item);
        case Tag::Icms:
            return false; // ICMS00, ICMS40...: the fields are one level down
        case Tag::IcmsTot:
            return icmsTotalField(reader, name, note);
        case Tag::IbsCbs:
            if (is("CST"))
                item.cstIbsCbs = reader.readElementText();
            else if (is("cClassTrib"))
                item.cClassTrib = reader.readElementText();
            else
                return false;
            return true;
        case Tag::GIbsCbs:
            if (is("vBC"))
                item.vBCIbsCbs = number(reader.readElementText());
            else if (is("vIBS"))
                item.vIBS = number(reader.readElementText());
            else
                return false;
            return true;
        case Tag::GIbsUf:
        case Tag::GIbsMun:
        case Tag::GCbs:
            // The same three names occur in an item, under gIBSCBS, and in the note's totals,
            // where gIBSUF and gIBSMun sit under gIBS and gCBS directly under IBSCBSTot. The
            // grandparent tells which of the two is being read.
            if (grand == Tag::GIbs || grand == Tag::IbsCbsTot)
                return reformTotalField(reader, name, parent, note);
            return sphereField(reader, name, sphereOf(parent, item));
        case Tag::GDif:
        case Tag::GDevTrib:
        case Tag::GRed:
            // These groups are read only inside one of the three spheres. The grandparent then
            // says which sphere the value belongs to.
            if (grand != Tag::GIbsUf && grand != Tag::GIbsMun && grand != Tag::GCbs)
                return false;
            // One level further up shows whether that sphere belongs to the note's totals. Without
            // this test a total would overwrite a field of the last item read.
            if (depth > 2 && (path[depth - 3] == Tag::GIbs || path[depth - 3] == Tag::IbsCbsTot))
                return false;
            return sphereField(reader, name, sphereOf(grand, item));
        case Tag::IbsCbsTot:
            if (!is("vBCIBSCBS"))
                return false;
            note.vBCIBSCBS = number(reader.readElementText());
            return true;
        case Tag::GIbs:
            if (!is("vIBS"))
                return false;
            note.vIBS = number(reader.readElementText());
            return true;
        case Tag::Mono:
            if (is("vIBSMono"))
                item.vIBSMono = number(reader.readElementText());
            else if (is("vCBSMono"))
                item.vCBSMono = number(reader.readElementText());
            else
                return false;
            return true;
        case Tag::IsTot:
            if (!is("vIS"))
                return false;
            note.vIS = number(reader.readElementText());
            return true;
        default:
            break;
        }
        // Here the parent is a variant group such as ICMS00 or PISAliq, which has no tag, and the
        // grandparent names the tax. An element directly under IPI, PIS or COFINS does not match
        // and is walked into as a group.
        if (grand == Tag::Icms)
            return icmsField(reader, name, item);
        if (grand == Tag::Ipi)
            return ipiField(reader, name, item);
        if (grand == Tag::Pis || grand == Tag::Cofins)
            return contributionField(reader, name, grand == Tag::Pis, item);
        return false;
    }

    // Any tag other than the first two gives the CBS, so callers must pass one of the three sphere
    // tags.
    static FloorSphere& sphereOf(Tag tag, FloorItem& item)
    {
        return tag == Tag::GIbsUf ? item.uf : tag == Tag::GIbsMun ? item.mun : item.cbs;
    }

    static bool ideField(QXmlStreamReader& reader, QStringView name, FloorNote& note)
    {
        // Whole names are compared, so tpNF does not catch tpNFDebito. A null pointer means the
        // field is not kept, and nothing has been consumed from the reader yet.
        QString* field = name == QLatin1String("nNF") ? &note.number
            : name == QLatin1String("serie")          ? &note.series
            : name == QLatin1String("dhEmi")          ? &note.issued
            : name == QLatin1String("finNFe")         ? &note.finNFe
            : name == QLatin1String("tpNFCredito")    ? &note.tpNFCredito
            : name == QLatin1String("tpNFDebito")     ? &note.tpNFDebito
            : name == QLatin1String("tpNF")           ? &note.tpNF
            : name == QLatin1String("idDest")         ? &note.idDest
            : name == QLatin1String("cMunFGIBS")      ? &note.cMunFGIBS
                                                      : nullptr;
        if (!field)
            return false;
        *field = reader.readElementText();
        return true;
    }

    static bool prodField(QXmlStreamReader& reader, QStringView name, FloorItem& item)
    {
        static const std::pair<const char*, QString FloorItem::*> texts[] = { { "cProd", &FloorItem::cProd },
            { "xProd", &FloorItem::xProd }, { "NCM", &FloorItem::NCM }, { "CEST", &FloorItem::CEST },
            { "CFOP", &FloorItem::CFOP }, { "uCom", &FloorItem::uCom }, { "indTot", &FloorItem::indTot } };
        static const std::pair<const char*, ExactDecimal FloorItem::*> numbers[]
            = { { "qCom", &FloorItem::qCom }, { "vProd", &FloorItem::vProd }, { "vDesc", &FloorItem::vDesc },
                  { "vFrete", &FloorItem::vFrete }, { "vSeg", &FloorItem::vSeg },
                  { "vOutro", &FloorItem::vOutro } };
        return readInto(reader, name, item, texts, numbers);
    }

    static bool icmsField(QXmlStreamReader& reader, QStringView name, FloorItem& item)
    {
        // CST and CSOSN share one field, because an item carries one or the other depending on the
        // issuer's tax regime. The per-CST groups therefore hold both kinds of code.
        static const std::pair<const char*, QString FloorItem::*> texts[] = { { "orig", &FloorItem::orig },
            { "CST", &FloorItem::cstIcms }, { "CSOSN", &FloorItem::cstIcms } };
        static const std::pair<const char*, ExactDecimal FloorItem::*> numbers[]
            = { { "vBC", &FloorItem::vBC }, { "pICMS", &FloorItem::pICMS }, { "vICMS", &FloorItem::vICMS },
                  { "vBCST", &FloorItem::vBCST }, { "vICMSST", &FloorItem::vICMSST },
                  { "vFCP", &FloorItem::vFCP }, { "vFCPST", &FloorItem::vFCPST },
                  { "vICMSDeson", &FloorItem::vICMSDeson } };
        return readInto(reader, name, item, texts, numbers);
    }

    static bool ipiField(QXmlStreamReader& reader, QStringView name, FloorItem& item)
    {
        static const std::pair<const char*, QString FloorItem::*> texts[] = { { "CST", &FloorItem::cstIpi } };
        static const std::pair<const char*, ExactDecimal FloorItem::*> numbers[]
            = { { "vIPI", &FloorItem::vIPI } };
        return readInto(reader, name, item, texts, numbers);
    }

    static bool contributionField(QXmlStreamReader& reader, QStringView name, bool pis, FloorItem& item)
    {
        // PIS and COFINS have the same layout apart from the names of rate and value, so one
        // method serves both and the flag picks the names and the fields.
        if (name == QLatin1String("CST")) {
            (pis ? item.cstPis : item.cstCofins) = reader.readElementText();
            return true;
        }
        ExactDecimal* field = name == QLatin1String("vBC")    ? (pis ? &item.vBCPis : &item.vBCCofins)
            : name == QLatin1String(pis ? "pPIS" : "pCOFINS") ? (pis ? &item.pPIS : &item.pCOFINS)
            : name == QLatin1String(pis ? "vPIS" : "vCOFINS") ? (pis ? &item.vPIS : &item.vCOFINS)
                                                              : nullptr;
        if (!field)
            return false;
        *field = number(reader.readElementText());
        return true;
    }

    static bool sphereField(QXmlStreamReader& reader, QStringView name, FloorSphere& sphere)
    {
        // The order of the tests matters. Any p name but the three excluded ones is the rate, as
        // pIBSUF or pCBS. vDif and vDevTrib are tested before the general v, which would otherwise
        // store them as the tax value. pDif falls through to null and is not kept.
        ExactDecimal* field = name.startsWith(QLatin1Char('p')) && name != QLatin1String("pRedAliq")
                && name != QLatin1String("pAliqEfet") && name != QLatin1String("pDif")
            ? &sphere.rate
            : name == QLatin1String("pRedAliq")  ? &sphere.pRedAliq
            : name == QLatin1String("pAliqEfet") ? &sphere.pAliqEfet
            : name == QLatin1String("vDif")      ? &sphere.vDif
            : name == QLatin1String("vDevTrib")  ? &sphere.vDevTrib
            : name.startsWith(QLatin1Char('v'))  ? &sphere.value
                                                 : nullptr;
        if (!field)
            return false;
        *field = number(reader.readElementText());
        return true;
    }

    static bool icmsTotalField(QXmlStreamReader& reader, QStringView name, FloorNote& note)
    {
        static const std::pair<const char*, ExactDecimal FloorNote::*> numbers[]
            = { { "vNF", &FloorNote::vNF }, { "vProd", &FloorNote::vProd }, { "vDesc", &FloorNote::vDesc },
                  { "vFrete", &FloorNote::vFrete }, { "vSeg", &FloorNote::vSeg },
                  { "vOutro", &FloorNote::vOutro }, { "vBC", &FloorNote::vBC },
                  { "vICMS", &FloorNote::vICMS }, { "vICMSDeson", &FloorNote::vICMSDeson },
                  { "vFCP", &FloorNote::vFCP }, { "vBCST", &FloorNote::vBCST }, { "vST", &FloorNote::vST },
                  { "vFCPST", &FloorNote::vFCPST }, { "vIPI", &FloorNote::vIPI },
                  { "vPIS", &FloorNote::vPIS }, { "vCOFINS", &FloorNote::vCOFINS } };
        // An array cannot be empty in C++, so the missing texts are one entry with a null member,
        // which readInto skips.
        static const std::pair<const char*, QString FloorNote::*> noTexts[] = { { "", nullptr } };
        return readInto(reader, name, note, noTexts, numbers);
    }

    static bool reformTotalField(QXmlStreamReader& reader, QStringView name, Tag sphere, FloorNote& note)
    {
        // In the totals each sphere has a single field to keep. Its name follows from the group it
        // stands in, and any other element there is walked into.
        const char* wanted = sphere == Tag::GIbsUf ? "vIBSUF" : sphere == Tag::GIbsMun ? "vIBSMun" : "vCBS";
        if (name != QLatin1String(wanted))
            return false;
        ExactDecimal& field = sphere == Tag::GIbsUf ? note.vIBSUF
            : sphere == Tag::GIbsMun                ? note.vIBSMun
                                                    : note.vCBS;
        field = number(reader.readElementText());
        return true;
    }

    // Looks the element up in the two tables and stores it through the member pointer, texts as
    // they are and numbers parsed. The table sizes are deduced from the arguments. On false the
    // reader has not moved, so the caller can still treat the element as a group.
    template <typename Record, size_t T, size_t N>
    static bool readInto(QXmlStreamReader& reader, QStringView name, Record& record,
        const std::pair<const char*, QString Record::*> (&texts)[T],
        const std::pair<const char*, ExactDecimal Record::*> (&numbers)[N])
    {
        for (const auto& [field, member] : texts) {
            if (member && name == QLatin1String(field)) {
                record.*member = reader.readElementText();
                return true;
            }
        }
        for (const auto& [field, member] : numbers) {
            if (name == QLatin1String(field)) {
                record.*member = number(reader.readElementText());
                return true;
            }
        }
        return false;
    }

    static void addTo(FloorSum& sum, int note, const FloorItem& item, const ExactDecimal& vIBS)
    {
        // A note counts once in each sum it touches. With two items of CFOP 5102 and one of 6102
        // it adds one note to each of those groups and one to the month, so the groups' note
        // counts can add up to more than the month's.
        if (sum.lastNote != note) {
            sum.lastNote = note;
            ++sum.notes;
        }
        ++sum.items;
        sum.vProd += item.vProd;
        sum.vBC += item.vBC;
        sum.vICMS += item.vICMS;
        sum.vICMSST += item.vICMSST;
        sum.vFCP += item.vFCP;
        sum.vFCPST += item.vFCPST;
        sum.vIPI += item.vIPI;
        sum.vPIS += item.vPIS;
        sum.vCOFINS += item.vCOFINS;
        sum.vIBSUF += item.uf.value;
        sum.vIBSMun += item.mun.value;
        // Passed in instead of taken from the item, because addItem may have had to work it out
        // from the two spheres.
        sum.vIBS += vIBS;
        sum.vCBS += item.cbs.value;
    }

    void addItem(const FloorItem& item)
    {
        // An item without a vIBS of its own, or with a zero one, gets the state's and the city's
        // parts added: 0.10 and 0.05 count as 0.15.
        const ExactDecimal vIBS = item.vIBS.isZero() ? item.uf.value + item.mun.value : item.vIBS;
        // The maps create a group on its first item, with lastNote at -1, so the first note is
        // counted there like any other.
        addTo(m_byCfop[item.CFOP], m_notes, item, vIBS);
        // The three codes together make one group, so items that share an ICMS code but differ in
        // the reform's classification are summed apart.
        addTo(m_byCst[item.cstIcms + QLatin1Char('/') + item.cstIbsCbs + QLatin1Char('/') + item.cClassTrib],
            m_notes, item, vIBS);
        addTo(m_byNcm[item.NCM], m_notes, item, vIBS);
        addTo(m_month, m_notes, item, vIBS);
    }

    Connection& m_session;
    QString m_sql;
    QStringList m_markers;
    Params m_params;
    // Ordered maps, because sameTotals walks the CFOP groups side by side with the program's list.
    std::map<QString, FloorSum> m_byCfop, m_byCst, m_byNcm;
    FloorSum m_month;
    int m_notes = 0;
};

// ---- Comparing the two.

bool sameSums(const TaxTotals& program, const FloorSum& floor)
{
    // Compares counts and amounts but not the group's name, which the caller checks. The amounts
    // are exact decimals, so equality needs no tolerance.
    return program.notes == floor.notes && program.items == floor.items && program.vProd == floor.vProd
        && program.vBC == floor.vBC && program.vICMS == floor.vICMS && program.vICMSST == floor.vICMSST
        && program.vFCP == floor.vFCP && program.vFCPST == floor.vFCPST && program.vIPI == floor.vIPI
        && program.vPIS == floor.vPIS && program.vCOFINS == floor.vCOFINS && program.vIBSUF == floor.vIBSUF
        && program.vIBSMun == floor.vIBSMun && program.vIBS == floor.vIBS && program.vCBS == floor.vCBS
        && program.vIS == floor.vIS;
}

// Checks the note counts first, since a wrong count explains most other differences, then the
// month, then each CFOP group. The CST and NCM groups are summed by the floor but not compared.
bool sameTotals(const MonthTaxes& program, const FloorTaxes& floor, int expectedNotes)
{
    if (program.notes.size() != expectedNotes || floor.month().notes != expectedNotes) {
        std::fprintf(stderr, "bench_taxes: %lld notes read by the program, %d by the floor, %d stored\n",
            qlonglong(program.notes.size()), floor.month().notes, expectedNotes);
        return false;
    }
    if (!sameSums(program.wholeMonth, floor.month()))
        return false;
    // With equal sizes the iterator below cannot run past the floor's last group.
    if (size_t(program.byCfop.size()) != floor.byCfop().size())
        return false;
    // The groups are paired by position, so the program's list must be in ascending CFOP order, as
    // the map is. Another order would fail here even with the right sums.
    auto floorGroup = floor.byCfop().begin();
    for (const TaxTotals& group : program.byCfop) {
        if (group.group != floorGroup->first || !sameSums(group, floorGroup->second))
            return false;
        ++floorGroup;
    }
    return true;
}

// The month's totals as text: what a run in another process found, for comparing the two sizes.
QString totalsText(const MonthTaxes& taxes)
{
    // Joined with commas and no spaces, because heldOf splits the child's line at spaces and
    // expects this text to be a single word.
    QStringList words;
    const auto add = [&words](const TaxTotals& t) {
        words << t.group << QString::number(t.notes) << QString::number(t.items);
        for (const ExactDecimal* value : { &t.vProd, &t.vBC, &t.vICMS, &t.vICMSST, &t.vFCP, &t.vFCPST,
                 &t.vIPI, &t.vPIS, &t.vCOFINS, &t.vIBSUF, &t.vIBSMun, &t.vIBS, &t.vCBS, &t.vIS })
            words << value->toString();
    };
    add(taxes.wholeMonth);
    for (const TaxTotals& group : taxes.byCfop)
        add(group);
    return words.join(QLatin1Char(','));
}

// Reads a field of the process's status, given with its colon. The file states kB, so a VmRSS: of
// 204800 kB gives 200. A file that does not open or a field that is not there gives 0.
double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return 0;
}

// Returns the elapsed time alone, which is what the rows compare. The processor time goes to
// stderr and covers all threads of this process but not the server, so a large gap between the two
// points to waiting.
double timedRun(const char* who, const std::function<void()>& work)
{
    rusage before, after;
    ::getrusage(RUSAGE_SELF, &before);
    const double ms = BenchTable::elapsedMs(work);
    ::getrusage(RUSAGE_SELF, &after);
    const auto msOf = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    std::fprintf(stderr, "(%s: %.0f ms, processor %.0f ms user + %.0f ms system)\n", who, ms,
        msOf(after.ru_utime) - msOf(before.ru_utime), msOf(after.ru_stime) - msOf(before.ru_stime));
    return ms;
}

// ---- The memory: this program again, analysing one company's month in a process of its own.

struct Held
{
    double mib = 0; // the peak less what the process held before the run
    // Stays -1 when the child failed or its line could not be read. No expected count equals that,
    // so the row's comparison fails.
    qlonglong items = -1;
    QString totals;
};

// The child's side of the memory rows: one line with MiB, item count and totals, read back by
// heldOf.
int childHeld(int companyNumber)
{
    Connection session;
    session.setParams(TestDatabase::appParams());
    session.open();
    // Taken once the session is open, so the connection's own memory is not charged to the
    // analysis.
    const double before = statusMiB("VmRSS:");
    const MonthTaxes taxes = programRun(session, companyOf(companyNumber));
    // The peak is that of the whole life of the process and does not go down again. A second
    // analysis here would inherit the first one's peak, hence one process for each measurement. It
    // includes buffers already freed, not just the result.
    const double peak = statusMiB("VmHWM:");
    std::printf(
        "%.3f %lld %s\n", peak - before, qlonglong(taxes.items.size()), qPrintable(totalsText(taxes)));
    return 0;
}

Held heldOf(const char* self, int companyNumber)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(self), { QStringLiteral("--held"), QString::number(companyNumber) });
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        std::fprintf(stderr, "bench_taxes: the run of company %d failed\n", companyNumber);
        return {};
    }
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    // Anything but figure, count and totals gives the empty result, the same as a failed run.
    if (words.size() != 3)
        return {};
    return { words.at(0).toDouble(), words.at(1).toLongLong(), QString::fromUtf8(words.at(2)) };
}

// 50 MiB over 100,000 items gives about 524 bytes. No items gives 0, which the callers test before
// dividing.
double bytesPerItem(const Held& held)
{
    return held.items > 0 ? held.mib * 1024 * 1024 / double(held.items) : 0;
}

constexpr int itemsPerNote = 10;

// Loads every size first and then measures them one by one. The figures of all sizes are printed,
// and judged names the size whose ratio counts.
bool timeRows(const std::vector<int>& sizes, int judged)
{
    bool allOk = true;
    clearNotes();
    // The largest size is stored under company 2 and the other under company 1, so a run reads
    // only its own notes. This holds for two different sizes; a third would share company 1 with
    // the first.
    for (const int notes : sizes)
        loadNotes(companyOf(notes == sizes.back() ? 2 : 1), notes, itemsPerNote);
    std::fprintf(stderr, "(bench_taxes: %s bytes of XML a note)\n",
        qPrintable(TestDatabase::scalar(QStringLiteral("select avg(length(XML)) from quelbor.DETALHE_NOTA"))
                       .toString()));
    // Program and floor each have a session of their own, opened before any timing.
    Connection programSession, floorSession;
    programSession.setParams(TestDatabase::appParams());
    floorSession.setParams(TestDatabase::appParams());
    programSession.open();
    floorSession.open();
    FloorTaxes floor(floorSession);
    for (const int notes : sizes) {
        const Company company = companyOf(notes == sizes.back() ? 2 : 1);
        // Once each untimed: the first statements of a session pay for what later runs find ready.
        MonthTaxes taxes = programRun(programSession, company);
        floor.run(company);
        // Both closures leave their last result behind, in taxes and in floor, and the comparison
        // below looks at those.
        const BenchTable::Medians medians = BenchTable::alternate(
            [&] { return timedRun("program", [&] { taxes = programRun(programSession, company); }); },
            [&] { return timedRun("floor", [&] { floor.run(company); }); });
        const QString measure
            = QStringLiteral("month's taxes, %1 notes x %2 items (IBS/CBS) vs a plain reader")
                  .arg(BenchTable::rowsText(notes))
                  .arg(itemsPerNote);
        std::fprintf(stderr, "(%s: %lld checks%s%s)\n", qPrintable(measure), qlonglong(taxes.checks.size()),
            taxes.checks.isEmpty() ? "" : ", the first: ",
            taxes.checks.isEmpty() ? "" : qPrintable(taxes.checks.constFirst().sentence));
        const BenchTable::Output output = BenchTable::compared(
            measure, QStringLiteral("month and CFOP totals"), sameTotals(taxes, floor, notes));
        // The row comes before allOk in the condition so that it is still printed when an earlier
        // size has failed.
        allOk = BenchTable::ratioRow(measure, medians, 1.5, notes == judged, output) && allOk;
    }
    return allOk;
}

// Two comparisons of memory per item: ten times the notes, and the same notes with much larger
// documents. Companies 3 to 6 keep the four sets apart, and each set is analysed in its own
// process.
bool memoryRows(const char* self, int fewNotes, int mostNotes, int sizeNotes)
{
    bool allOk = true;
    clearNotes();
    loadNotes(companyOf(3), fewNotes, itemsPerNote);
    loadNotes(companyOf(4), mostNotes, itemsPerNote);
    const Held few = heldOf(self, 3), most = heldOf(self, 4);
    const QString growth = QStringLiteral("memory held per item, %1 notes against %2 (10 items each)")
                               .arg(BenchTable::rowsText(mostNotes), BenchTable::rowsText(fewNotes));
    std::fprintf(stderr, "(%s: %.1f and %.1f MiB held, %.0f and %.0f bytes an item)\n", qPrintable(growth),
        few.mib, most.mib, bytesPerItem(few), bytesPerItem(most));
    // The ratio means something only if both runs kept every item: for 1,000 notes, 10,000 items.
    const bool counted = few.items == qlonglong(fewNotes) * itemsPerNote
        && most.items == qlonglong(mostNotes) * itemsPerNote;
    // Memory per item is compared, not the total: 10 MiB for 10,000 items and 100 MiB for 100,000
    // give a ratio of 1. It is 0 when the smaller run has no figure to divide by.
    const double growthRatio = bytesPerItem(few) > 0 ? bytesPerItem(most) / bytesPerItem(few) : 0;
    allOk
        = BenchTable::printRow(growth, most.mib, few.mib, "MiB", growthRatio, QStringLiteral("<= 1.1x"),
              false, growthRatio <= 1.1, BenchTable::compared(growth, QStringLiteral("item counts"), counted))
        && allOk;

    // The same one-item notes, once as written (about 4 KB) and once with 36 KB more in their signatures.
    clearNotes();
    loadNotes(companyOf(5), sizeNotes, 1);
    loadNotes(companyOf(6), sizeNotes, 1, 36 * 1024);
    // The sizes are measured from the stored rows, so the row's label states what was really read.
    const double smallBytes = TestDatabase::scalar(
        QStringLiteral("select avg(length(XML)) from quelbor.DETALHE_NOTA where CNPJ = '%1'")
            .arg(companyOf(5).key))
                                  .toDouble();
    const double largeBytes = TestDatabase::scalar(
        QStringLiteral("select avg(length(XML)) from quelbor.DETALHE_NOTA where CNPJ = '%1'")
            .arg(companyOf(6).key))
                                  .toDouble();
    const Held small = heldOf(self, 5), large = heldOf(self, 6);
    const QString sized = QStringLiteral("memory held per item, %1 notes, %2 KB XML against %3 KB")
                              .arg(BenchTable::rowsText(sizeNotes))
                              .arg(qRound(largeBytes / 1024))
                              .arg(qRound(smallBytes / 1024));
    std::fprintf(stderr, "(%s: %.1f and %.1f MiB held, %.0f and %.0f bytes an item)\n", qPrintable(sized),
        small.mib, large.mib, bytesPerItem(small), bytesPerItem(large));
    // The padding must not change any figure, so the two totals have to be the same text. Two
    // failed runs would both leave it empty and look equal, so empty text is refused.
    const bool same = small.items == sizeNotes && large.items == sizeNotes && !small.totals.isEmpty()
        && small.totals == large.totals;
    const double sizeRatio = bytesPerItem(small) > 0 ? bytesPerItem(large) / bytesPerItem(small) : 0;
    allOk = BenchTable::printRow(sized, large.mib, small.mib, "MiB", sizeRatio, QStringLiteral("<= 1.1x"),
                true, sizeRatio <= 1.1, BenchTable::compared(sized, QStringLiteral("items and totals"), same))
        && allOk;
    return allOk;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::fprintf(stderr, "bench_taxes: needs the private server; run scripts/bench\n");
        return 1;
    }
    try {
        // The child's call has to return before the rows below, which clear the table: it reads
        // the notes its parent has just stored.
        if (argc == 3 && qstrcmp(argv[1], "--held") == 0)
            return childHeld(std::atoi(argv[2]));
        const bool quick = BenchTable::quick();
        // The quick run times 100 and 1,000 notes, the full one 1,000 and 10,000. Only the larger
        // of the two is judged.
        const int most = quick ? 1000 : 10000;
        bool allOk = timeRows({ most / 10, most }, most);
        // The documents' sizes are set against each other at 10,000 notes in the quick run too: with a
        // thousand one-item notes, the buffers that one 40 KB document needs while it is read (its bytes,
        // their UTF-16 text, the parser's) are a tenth of what the month holds, and the row would weigh them
        // instead of what grows with the month.
        allOk = memoryRows(argv[0], most / 10, most, 10000) && allOk;
        clearNotes();
        // The exit status is 0 only if every row passed; an exception, from the database or from
        // the floor's parsing, ends in 1 as well.
        return allOk ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_taxes: %s\n", failure.what());
        return 1;
    }
}
