#include "nfe/NfeXmlReader.h"

#include "nfe/AccessKey.h"
#include "nfe/NfeFormat.h"
#include "nfe/StoredXmlLimit.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace {
// Elements are matched by namespace as well as by name: an element outside this one is skipped
// inside a group, and refused as the root.
constexpr auto nfeNamespace = "http://www.portalfiscal.inf.br/nfe";

// No text of an NF-e comes near this (the longest the layout allows, infCpl, is 5,000 characters), so a
// stretch this long without markup is damage, and refusing it before parsing spares building it in memory.
constexpr qsizetype longestTextBytes = 1 << 20;
// An NF-e nests about ten levels deep; a runaway nesting is refused before the parser's stack grows with it.
constexpr int deepestNesting = 32;
// The layout's own limits on the groups that repeat; they also bound what a hostile document costs.
constexpr qsizetype mostItems = 990;
// The limits on repeated groups are compared before an entry is appended, so exactly this many
// fit: the 5,000th vol is read, and the start of the 5,001st stops the reading.
constexpr qsizetype mostVolumes = 5000;
constexpr qsizetype mostInstalments = 120;
constexpr qsizetype mostPayments = 100;

// Raised wherever reading has to stop; NfeXmlReader::read turns it into the result's failure.
struct Refusal
{
    // Complete text in Portuguese, handed to the caller unchanged, so it has to make sense without
    // any context added later.
    QString message;
};

// Groups the thousands of a count through the same formatter the DANFE uses; with no decimals
// asked for, 1048576 gives "1.048.576".
QString grouped(qint64 value)
{
    return NfeFormat::decimal(QString::number(value), 0, 0);
}

// A value quoted in a message, cut short when it is long: the message must stay readable whatever it quotes.
QString quoted(const QString& value)
{
    // Counted in QString's UTF-16 units: a value of 60 is quoted whole, one of 61 shows its first
    // 60 and an ellipsis.
    constexpr qsizetype shown = 60;
    return QLatin1Char('"') + (value.size() > shown ? value.left(shown) + QStringLiteral("…") : value)
        + QLatin1Char('"');
}

// These four are the white space of XML; other blanks, such as a no-break space, count as content
// here.
bool isXmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The tag a stretch of text follows, as it starts in the document: "<xProd>" or "</prod>".
QString tagAt(const char* lessThan, const char* end)
{
    // Starts past the '<', which the caller guarantees lessThan points at.
    const char* nameEnd = lessThan + 1;
    // The name ends at a blank, a '>' or a '/', but a '/' right after the '<' belongs to an end
    // tag and is kept. So "<xProd a=" gives "<xProd>", "</prod>" stays whole and "<vol/>" gives
    // "<vol>". The 64-byte limit keeps the message short when the tag itself is the damaged part.
    while (nameEnd < end && nameEnd - lessThan < 64 && !isXmlBlank(*nameEnd) && *nameEnd != '>'
        && !(*nameEnd == '/' && nameEnd > lessThan + 1))
        ++nameEnd;
    return QString::fromUtf8(lessThan, nameEnd - lessThan) + QLatin1Char('>');
}

// What the bytes alone show, before any parsing: cheap checks over the whole document that keep the parser
// from ever building a huge text.
QString problemOfBytes(const QByteArray& xml)
{
    if (xml.size() > StoredXmlLimit::largestBytes)
        return StoredXmlLimit::tooLarge(xml.size());
    if (std::all_of(xml.cbegin(), xml.cend(), isXmlBlank))
        return QStringLiteral("O arquivo está vazio");
    if (xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF"))
        return QStringLiteral("O arquivo está em UTF-16; uma NF-e é sempre gravada em UTF-8");
    if (const qsizetype nul = xml.indexOf('\0'); nul >= 0)
        return QStringLiteral("O arquivo tem um byte nulo na posição %1: não é um texto XML")
            .arg(grouped(nul + 1));

    // No stretch is longer than the whole document: a document of that size or less needs no look.
    if (xml.size() <= longestTextBytes)
        return QString();
    const char* const begin = xml.constData();
    const char* const end = begin + xml.size();
    const char* lastTag = nullptr;
    const char* at = begin;
    while (at < end) {
        const char* next = static_cast<const char*>(std::memchr(at, '<', end - at));
        const char* stretchEnd = next ? next : end;
        if (stretchEnd - (lastTag ? lastTag : begin) > longestTextBytes) {
            return QStringLiteral("O XML tem um texto longo demais (mais de %1 bytes) %2")
                .arg(grouped(longestTextBytes),
                    lastTag ? QStringLiteral("depois de ") + tagAt(lastTag, end)
                            : QStringLiteral("no início"));
        }
        if (!next)
            break;
        lastTag = next;
        at = next + 1;
    }
    return QString();
}

// How many bytes the UTF-8 sequence starting at `at` takes, or 0 when the bytes there are no such sequence
// (a stray continuation byte, an overlong form, a surrogate, a code point beyond U+10FFFF, a cut sequence).
qsizetype utf8SequenceAt(const QByteArray& bytes, qsizetype at)
{
    // A position past the end reads as 0, which lies in no continuation range, so a sequence cut
    // off by the end of the data fails without bounds checks of its own.
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : uchar(0); };
    // The default range is that of an ordinary continuation byte; a few lead bytes narrow it for
    // the byte right after them.
    const auto continues
        = [&](qsizetype i, uchar low = 0x80, uchar high = 0xBF) { return byte(i) >= low && byte(i) <= high; };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out because they could only encode code points below 0x80, which take a
    // single byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continues(at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After E0 a second byte below A0 would be an overlong form of something under U+0800;
        // after ED one above 9F would be a surrogate, from U+D800 on.
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        const uchar high = lead == 0xED ? 0x9F : 0xBF;
        return continues(at + 1, low, high) && continues(at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // After F0 a second byte below 90 would encode something under U+10000, and after F4 one
        // above 8F would pass U+10FFFF.
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
        return continues(at + 1, low, high) && continues(at + 2) && continues(at + 3) ? 4 : 0;
    }
    // Reached by the bytes 80 to C1 and F5 to FF, none of which can begin a sequence.
    return 0;
}

// The line and column (in characters, from 1) of the first byte that is not UTF-8; unchanged when all are.
void placeOfFirstNonUtf8Byte(const QByteArray& bytes, qint64& line, qint64& column)
{
    qint64 atLine = 1;
    qint64 atColumn = 1;
    // The loop header has no step: the position moves by the length of each sequence, at the end
    // of the body.
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = utf8SequenceAt(bytes, at);
        // For "São" in Latin-1 the bytes are 53 E3 6F. E3 announces three bytes but 6F is no
        // continuation, so the place reported is column 2, the wrongly encoded letter itself.
        if (length == 0) {
            line = atLine;
            column = atColumn;
            return;
        }
        // A line ends at the line feed alone, so a Windows line ending is counted once: its
        // carriage return is merely one more column on the line it closes.
        if (bytes[at] == '\n') {
            ++atLine;
            atColumn = 1;
        } else {
            ++atColumn;
        }
        // Moving by whole sequences makes a column a character rather than a byte: "é" takes two
        // bytes in UTF-8 and one column.
        at += length;
    }
}

// The parser's own words, in Portuguese; one it has never been seen to say is passed on as it is.
QString syntaxProblemInPortuguese(const QString& qtText)
{
    struct Translation
    {
        // A regular expression anchored at both ends, so that replacing the match replaces the
        // whole message.
        const char* pattern;
        // May hold \1 and \2, which QString::replace fills with what the pattern captured.
        const char* portuguese;
    };
    // The first match wins, so a special case must stand before the general one: "Unexpected ''."
    // also fits the pattern for "Unexpected '(.*)'." and would otherwise be told as an empty
    // character out of place.
    static const Translation translations[] = {
        { R"(^Opening and ending tag mismatch\.$)", "a marca de fim não corresponde ao elemento aberto" },
        { R"(^Extra content at end of document\.$)", "há conteúdo depois do fim do documento" },
        { R"(^Start tag expected\.$)", "o documento não começa por um elemento" },
        { R"(^Attribute '(.*)' redefined\.$)", "o atributo \"\\1\" aparece duas vezes" },
        { R"(^Entity '(.*)' not declared\.$)", "a entidade \"&\\1;\" não existe" },
        { R"(^Unexpected ''\.$)", "caractere proibido em XML" },
        { R"(^Unexpected '(.*)'\.$)", "caractere \"\\1\" fora de lugar" },
        { R"(^Expected (.*), but got '(.*)'\.$)", "esperava-se \\1, mas veio \"\\2\"" },
        { R"(^Namespace prefix '(.*)' not declared$)", "o prefixo \"\\1\" não foi declarado" },
        { R"(^Encoding (.*) is unsupported$)", "a codificação \\1 não é suportada" },
        { R"(^Encountered incorrectly encoded content\.$)",
            "há bytes que não formam texto na codificação declarada" },
        { R"(^Sequence '\]\]>' not allowed in content\.$)",
            "a sequência \"]]>\" não pode aparecer no texto" },
        { R"(^Invalid character reference\.$)", "referência a um caractere que não existe" },
        { R"(^Invalid XML character\.$)", "caractere proibido em XML" },
        { R"(^Unsupported XML version\.$)", "versão de XML não suportada" },
        { R"(^XML declaration not at start of document\.$)", "a declaração <?xml ...?> não está no início" },
        { R"(^Invalid processing instruction name\.$)", "instrução de processamento com nome inválido" },
    };
    for (const Translation& translation : translations) {
        const QRegularExpression pattern(QString::fromUtf8(translation.pattern));
        if (pattern.match(qtText).hasMatch()) {
            // A copy, because replace changes the text it is called on and the original is const.
            QString text = qtText;
            text.replace(pattern, QString::fromUtf8(translation.portuguese));
            // A captured list of expected tokens still joins its alternatives in English, so "'a',
            // or 'b'" becomes "'a' ou 'b'".
            return text.replace(QStringLiteral("' or '"), QStringLiteral("' ou '"))
                .replace(QStringLiteral("', or '"), QStringLiteral("' ou '"));
        }
    }
    return QStringLiteral("erro de sintaxe (%1)").arg(qtText);
}

// One element whose text fills a field of the document. A number is checked to be a decimal text; a moment
// or a day is parsed from its ISO form.
struct Field
{
    // Refers to the characters without owning them; the names come from string literals, which
    // outlive every table.
    QLatin1String name;
    // Points into the document being built and owns nothing, so the object it points at must not
    // move until the group has been read. The type of the pointer decides how the text is
    // converted.
    std::variant<QString*, QDateTime*, QDate*> target;
    // Matters only for a QString target, which may hold either free text or a number.
    bool number = false;
};

Field text(const char* name, QString& target)
{
    return { QLatin1String(name), &target };
}

// The target is still a QString: the number is checked and then kept digit for digit as the
// document wrote it, never turned into a floating-point value.
Field number(const char* name, QString& target)
{
    return { QLatin1String(name), &target, true };
}

Field moment(const char* name, QDateTime& target)
{
    return { QLatin1String(name), &target };
}

Field day(const char* name, QDate& target)
{
    return { QLatin1String(name), &target };
}

// One element read by a function of its own; the function is called at the element's start and reads up to
// its end. An empty name takes any element no other entry takes.
struct Group
{
    // Compared with the element's local name, without any prefix.
    const char* name;
    // Must consume the element through its end tag. Stopping early would make readGroup take the
    // child's end tag for its own; reading further would swallow the siblings.
    std::function<void()> read;
};

// The fields hold pointers into address, so the table is good only while that object stays where
// it is.
std::vector<Field> addressFields(NfeAddress& address)
{
    return { text("xLgr", address.xLgr), text("nro", address.nro), text("xCpl", address.xCpl),
        text("xBairro", address.xBairro), text("cMun", address.cMun), text("xMun", address.xMun),
        text("UF", address.UF), text("CEP", address.CEP), text("cPais", address.cPais),
        text("xPais", address.xPais), text("fone", address.fone) };
}

// PIS and COFINS name their rate, their value and their four situations after themselves.
struct ContributionNames
{
    const char* rate;
    const char* value;
    const char* situations[4];
};

constexpr ContributionNames pisNames { "pPIS", "vPIS", { "PISAliq", "PISQtde", "PISNT", "PISOutr" } };
constexpr ContributionNames cofinsNames { "pCOFINS", "vCOFINS",
    { "COFINSAliq", "COFINSQtde", "COFINSNT", "COFINSOutr" } };

// One pass of QXmlStreamReader over the document. Every group is read by a function that knows its fields and
// its sub-groups; whatever it does not know (the signature, groups no DANFE prints) is skipped whole.
class NfeParse
{
public:
    // Keeps a reference to the bytes besides feeding them to the reader, because an encoding error
    // is located by going over them again; the array must outlive this object.
    explicit NfeParse(const QByteArray& xml)
        : m_bytes(xml)
        , m_xml(xml)
    {
    }

    // Good for one call: it uses up the reader and moves the document out.
    NfeDocument read();

private:
    QXmlStreamReader::TokenType next();
    QString syntaxFailure() const;
    bool isNfe(const char* name) const;
    // The fields and groups a group knows, most often written out where it is read: held where they are
    // written, not copied into a list of their own for every group read.
    void readGroup(std::initializer_list<Field> fields, std::initializer_list<Group> groups = {})
    {
        readGroup(std::span<const Field>(fields.begin(), fields.size()),
            std::span<const Group>(groups.begin(), groups.size()));
    }
    void readGroup(std::span<const Field> fields, std::span<const Group> groups = {});
    void readField(const Field& field);
    void store(const Field& field, const QString& value, qint64 line);
    void skipElement();
    const QString& nameOfOpenElement();

    void readNfe();
    void readInfNfe();
    void readIdentification();
    void readEmitter();
    void readRecipient();
    void readPlace(NfePlace& place);
    void readItem();
    void readProduct(NfeItem& item);
    void readTaxes(NfeItem& item);
    void readIcms(NfeItemIcms& icms);
    void readIpi(NfeItemIpi& ipi);
    void readContribution(NfeItemContribution& contribution, const ContributionNames& names);
    void readIbsCbs(NfeItemIbsCbs& ibsCbs);
    void readReformValues(NfeItemIbsCbs& ibsCbs);
    void readReformSphere(NfeReformTax& tax, const char* rateName, const char* valueName);
    void readMonophase(NfeReformMonophase& monophase);
    void readSelectiveTax(NfeItemSelectiveTax& tax);
    void readTotals();
    void readIbsCbsTotals(NfeIbsCbsTotals& totals);
    void readTransport();
    void readBilling();
    void readPayments();
    void readSupplement();
    void readProtocol();
    void check();

    const QByteArray& m_bytes;
    QXmlStreamReader m_xml;
    NfeDocument m_document;
    // The elements being read, outermost first: a document cut short says inside which one it ended. A
    // field has no elements inside, so the one being read is kept apart, without making a text of its name.
    QStringList m_open;
    QLatin1String m_openField;
    // Each group's name made a text once per document, not once per group read: a note repeats the same
    // few groups in every item.
    std::unordered_map<std::u16string_view, QString> m_names;
    int m_depth = 0;
    bool m_sawInfNfe = false; // where a note has it, in NFe
    int m_infNfeCount = 0; // wherever it is
    bool m_sawProtocol = false;
    // Without a value until an infNFe with an Id attribute has been read; check() does the
    // judging, after the whole document has proved well formed.
    std::optional<QString> m_id;
};

QXmlStreamReader::TokenType NfeParse::next()
{
    const QXmlStreamReader::TokenType token = m_xml.readNext();
    if (m_xml.hasError())
        throw Refusal { syntaxFailure() };
    if (token == QXmlStreamReader::StartElement && ++m_depth > deepestNesting) {
        throw Refusal { QStringLiteral(
            "O XML tem elementos aninhados em mais de %1 níveis, o que nenhuma NF-e tem")
                            .arg(deepestNesting) };
    }
    if (token == QXmlStreamReader::EndElement)
        --m_depth;
    // A second infNFe anywhere, even where the reader skips (inside the signature, an unknown group, another
    // namespace), is how an edited copy is shown while the signed one hides: neither can be taken for the
    // note, and a verifier finds the signature over the one the reader skips.
    if (token == QXmlStreamReader::StartElement && m_xml.name() == QLatin1String("infNFe")
        && ++m_infNfeCount > 1)
        throw Refusal { QStringLiteral("O XML tem mais de um grupo infNFe; uma NF-e tem um só, e não se sabe "
                                       "qual deles foi o autorizado") };
    // Entities declared in a document type could make up texts the document does not show; an NF-e has none.
    if (token == QXmlStreamReader::DTD)
        throw Refusal { QStringLiteral("O XML tem uma declaração DOCTYPE, que nenhuma NF-e tem") };
    return token;
}

QString NfeParse::syntaxFailure() const
{
    if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        if (!m_openField.isEmpty())
            return QStringLiteral("O XML está incompleto: terminou dentro de <%1>").arg(m_openField);
        return m_open.isEmpty()
            ? QStringLiteral("O XML está incompleto: terminou antes do elemento raiz")
            : QStringLiteral("O XML está incompleto: terminou dentro de <%1>").arg(m_open.last());
    }
    qint64 line = m_xml.lineNumber();
    qint64 column = m_xml.columnNumber();
    // The parser finds a wrongly encoded byte while decoding ahead of what it has read, and places it there;
    // a Latin-1 text stored as UTF-8 is common enough to be worth pointing at the byte itself.
    const bool utf8 = m_xml.documentEncoding().isEmpty()
        || m_xml.documentEncoding().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    if (utf8 && m_xml.errorString() == QLatin1String("Encountered incorrectly encoded content."))
        placeOfFirstNonUtf8Byte(m_bytes, line, column);
    return QStringLiteral("O arquivo não é um XML bem formado (linha %1, coluna %2): %3")
        .arg(line)
        .arg(column)
        .arg(syntaxProblemInPortuguese(m_xml.errorString()));
}

// Looks at the local name and the namespace, so the prefix a document chooses makes no difference.
bool NfeParse::isNfe(const char* name) const
{
    return m_xml.namespaceUri() == QLatin1String(nfeNamespace) && m_xml.name() == QLatin1String(name);
}

const QString& NfeParse::nameOfOpenElement()
{
    const QStringView name = m_xml.name();
    const std::u16string_view view(reinterpret_cast<const char16_t*>(name.data()), size_t(name.size()));
    if (const auto known = m_names.find(view); known != m_names.end())
        return known->second;
    const QString made = name.toString();
    // The key looks into the stored text itself, which stays where it is while the map holds it.
    const std::u16string_view key(reinterpret_cast<const char16_t*>(made.constData()), size_t(made.size()));
    return m_names.emplace(key, made).first->second;
}

void NfeParse::readGroup(std::span<const Field> fields, std::span<const Group> groups)
{
    m_open.append(nameOfOpenElement());
    for (;;) {
        const QXmlStreamReader::TokenType token = next();
        if (token == QXmlStreamReader::EndElement)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (m_xml.namespaceUri() != QLatin1String(nfeNamespace)) {
            skipElement();
            continue;
        }
        const QStringView name = m_xml.name();
        // The lengths first: most names a group knows differ from the element's in length already.
        const auto isThis
            = [name](QLatin1String known) { return name.size() == known.size() && name == known; };
        const auto field
            = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return isThis(f.name); });
        if (field != fields.end()) {
            readField(*field);
            continue;
        }
        auto group = std::find_if(
            groups.begin(), groups.end(), [&](const Group& g) { return isThis(QLatin1String(g.name)); });
        if (group == groups.end())
            group
                = std::find_if(groups.begin(), groups.end(), [](const Group& g) { return *g.name == '\0'; });
        if (group != groups.end())
            group->read();
        else
            skipElement();
    }
    m_open.removeLast();
}

void NfeParse::readField(const Field& field)
{
    m_openField = field.name;
    QString value;
    for (;;) {
        const QXmlStreamReader::TokenType token = next();
        // A text usually comes in one piece: made at its size, not grown.
        if (token == QXmlStreamReader::Characters) {
            if (value.isNull())
                value = m_xml.text().toString();
            else
                value += m_xml.text();
        } else if (token == QXmlStreamReader::EndElement)
            break;
        else if (token == QXmlStreamReader::StartElement) {
            throw Refusal { QStringLiteral(
                "O campo <%1> (linha %2) tem outro elemento dentro, <%3>; deveria ter só texto")
                                .arg(field.name)
                                .arg(m_xml.lineNumber())
                                .arg(m_xml.name()) };
        }
    }
    m_openField = QLatin1String();
    store(field, value.trimmed(), m_xml.lineNumber());
}

void NfeParse::store(const Field& field, const QString& value, qint64 line)
{
    if (QString* const* target = std::get_if<QString*>(&field.target)) {
        // A number with a decimal comma, such as "1,50", is refused here rather than printed as
        // something else.
        if (field.number && !NfeFormat::isDecimal(value)) {
            throw Refusal { QStringLiteral("O valor %1 em <%2> (linha %3) não é um número")
                                .arg(quoted(value), field.name)
                                .arg(line) };
        }
        **target = value;
    } else if (QDateTime* const* moment = std::get_if<QDateTime*>(&field.target)) {
        **moment = QDateTime::fromString(value, Qt::ISODate);
        // An element that is present but empty ends here too, as an empty text is no date; an
        // absent one never reaches store() and leaves its target as it was.
        if (!(*moment)->isValid()) {
            throw Refusal { QStringLiteral("A data e hora %1 em <%2> (linha %3) não é válida")
                                .arg(quoted(value), field.name)
                                .arg(line) };
        }
    } else if (QDate* const* date = std::get_if<QDate*>(&field.target)) {
        **date = QDate::fromString(value, Qt::ISODate);
        // A day the calendar lacks, such as 2023-02-30, also parses to an invalid date.
        if (!(*date)->isValid()) {
            throw Refusal { QStringLiteral("A data %1 em <%2> (linha %3) não é válida")
                                .arg(quoted(value), field.name)
                                .arg(line) };
        }
    }
}

void NfeParse::skipElement()
{
    m_open.append(nameOfOpenElement());
    for (int depth = 1; depth > 0;) {
        const QXmlStreamReader::TokenType token = next();
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    m_open.removeLast();
}

NfeDocument NfeParse::read()
{
    for (QXmlStreamReader::TokenType token = next(); token != QXmlStreamReader::StartElement;
         token = next()) {
        if (m_xml.atEnd())
            throw Refusal { QStringLiteral("O XML está incompleto: terminou antes do elemento raiz") };
    }
    if (isNfe("nfeProc")) {
        readGroup({}, { { "NFe", [this] { readNfe(); } }, { "protNFe", [this] { readProtocol(); } } });
    } else if (isNfe("NFe")) {
        readNfe();
    } else {
        throw Refusal { NfeXmlReader::notANote(m_xml.name(), m_xml.namespaceUri()) };
    }
    // Whatever follows the root must still be well formed: a second root is damage, not an extra.
    while (!m_xml.atEnd())
        next();
    check();
    return std::move(m_document);
}

void NfeParse::readNfe()
{
    // infNFeSupl is a sibling of infNFe, not a part of it, which is why it is handled at this
    // level.
    readGroup({}, { { "infNFe", [this] { readInfNfe(); } }, { "infNFeSupl", [this] { readSupplement(); } } });
}

void NfeParse::readInfNfe()
{
    m_sawInfNfe = true;
    const QXmlStreamAttributes attributes = m_xml.attributes();
    if (attributes.hasAttribute(QLatin1String("Id")))
        m_id = attributes.value(QLatin1String("Id")).toString().trimmed();
    m_document.layoutVersion = attributes.value(QLatin1String("versao")).toString().trimmed();
    NfeAdditionalInfo& info = m_document.additionalInfo;
    readGroup({},
        {
            { "ide", [this] { readIdentification(); } },
            { "emit", [this] { readEmitter(); } },
            { "dest", [this] { readRecipient(); } },
            { "retirada", [this] { readPlace(m_document.pickup.emplace()); } },
            { "entrega", [this] { readPlace(m_document.delivery.emplace()); } },
            { "det", [this] { readItem(); } },
            { "total", [this] { readTotals(); } },
            { "transp", [this] { readTransport(); } },
            { "cobr", [this] { readBilling(); } },
            { "pag", [this] { readPayments(); } },
            { "infAdic",
                [this, &info] {
                    readGroup({ text("infAdFisco", info.infAdFisco), text("infCpl", info.infCpl) });
                } },
        });
}

void NfeParse::readIdentification()
{
    NfeIdentification& ide = m_document.identification;
    readGroup({ text("cUF", ide.cUF), text("cNF", ide.cNF), text("natOp", ide.natOp), text("mod", ide.mod),
        text("serie", ide.serie), text("nNF", ide.nNF), moment("dhEmi", ide.dhEmi),
        moment("dhSaiEnt", ide.dhSaiEnt), text("tpNF", ide.tpNF), text("idDest", ide.idDest),
        text("cMunFG", ide.cMunFG), text("tpImp", ide.tpImp), text("tpEmis", ide.tpEmis),
        text("cDV", ide.cDV), text("tpAmb", ide.tpAmb), text("finNFe", ide.finNFe),
        text("tpNFDebito", ide.tpNFDebito), text("tpNFCredito", ide.tpNFCredito),
        text("cMunFGIBS", ide.cMunFGIBS), text("indFinal", ide.indFinal), text("indPres", ide.indPres),
        text("verProc", ide.verProc) });
}

void NfeParse::readEmitter()
{
    NfeEmitter& emitter = m_document.emitter;
    readGroup({ text("CNPJ", emitter.CNPJ), text("CPF", emitter.CPF), text("xNome", emitter.xNome),
                  text("xFant", emitter.xFant), text("IE", emitter.IE), text("IEST", emitter.IEST),
                  text("IM", emitter.IM), text("CNAE", emitter.CNAE), text("CRT", emitter.CRT) },
        { { "enderEmit", [&] { readGroup(addressFields(emitter.address)); } } });
}

void NfeParse::readRecipient()
{
    // The recipient is created as soon as dest appears, so a note without one can be told from a
    // note whose dest is empty.
    NfeRecipient& recipient = m_document.recipient.emplace();
    readGroup({ text("CNPJ", recipient.CNPJ), text("CPF", recipient.CPF),
                  text("idEstrangeiro", recipient.idEstrangeiro), text("xNome", recipient.xNome),
                  text("indIEDest", recipient.indIEDest), text("IE", recipient.IE),
                  text("ISUF", recipient.ISUF), text("IM", recipient.IM), text("email", recipient.email) },
        { { "enderDest", [&] { readGroup(addressFields(recipient.address)); } } });
}

void NfeParse::readPlace(NfePlace& place)
{
    // Unlike enderEmit and enderDest, these groups hold the address fields directly among the
    // others, so both sets go into a single table.
    std::vector<Field> fields = addressFields(place.address);
    fields.insert(fields.end(),
        { text("CNPJ", place.CNPJ), text("CPF", place.CPF), text("xNome", place.xNome),
            text("email", place.email), text("IE", place.IE) });
    readGroup(fields);
}

void NfeParse::readItem()
{
    // Compared before the item is added, so the list never grows past the limit.
    if (m_document.items.size() == mostItems)
        throw Refusal { QStringLiteral("A NF-e tem mais de %1 itens (det)").arg(mostItems) };
    // Copied out at once, together with the line, because both describe the start tag of det.
    const QString itemNumber = m_xml.attributes().value(QLatin1String("nItem")).toString();
    const qint64 line = m_xml.lineNumber();
    // The reference, and the field pointers made from it, hold until the list grows again. That
    // happens at the next det, which cannot begin before this one has been read to its end.
    NfeItem& item = m_document.items.emplaceBack();
    bool isNumber = false;
    item.nItem = itemNumber.toInt(&isNumber);
    // toInt gives 0 for a text that is no number, and the flag makes the refusal explicit. "0",
    // "991" and "1a" are all refused, while "1" to "990" pass.
    if (!isNumber || item.nItem < 1 || item.nItem > mostItems) {
        throw Refusal { QStringLiteral(
            "O item da linha %1 não tem um número válido (atributo nItem de det: %2)")
                            .arg(line)
                            .arg(quoted(itemNumber)) };
    }
    readGroup({ text("infAdProd", item.infAdProd) },
        { { "prod", [&] { readProduct(item); } }, { "imposto", [&] { readTaxes(item); } } });
}

void NfeParse::readProduct(NfeItem& item)
{
    // Quantities and prices keep the decimals they were written with; rounding is left to the
    // formatting, where a qCom of "10.0000" prints as "10".
    readGroup({ text("cProd", item.cProd), text("cEAN", item.cEAN), text("xProd", item.xProd),
        text("NCM", item.NCM), text("CEST", item.CEST), text("CFOP", item.CFOP), text("uCom", item.uCom),
        number("qCom", item.qCom), number("vUnCom", item.vUnCom), number("vProd", item.vProd),
        text("cEANTrib", item.cEANTrib), text("uTrib", item.uTrib), number("qTrib", item.qTrib),
        number("vUnTrib", item.vUnTrib), number("vFrete", item.vFrete), number("vSeg", item.vSeg),
        number("vDesc", item.vDesc), number("vOutro", item.vOutro), text("indTot", item.indTot),
        text("xPed", item.xPed) });
}

void NfeParse::readTaxes(NfeItem& item)
{
    readGroup({ number("vTotTrib", item.vTotTrib) },
        {
            { "ICMS", [&] { readIcms(item.icms); } },
            { "IPI", [&] { readIpi(item.ipi.emplace()); } },
            { "PIS", [&] { readContribution(item.pis.emplace(), pisNames); } },
            { "COFINS", [&] { readContribution(item.cofins.emplace(), cofinsNames); } },
            { "IBSCBS", [&] { readIbsCbs(item.ibsCbs.emplace()); } },
            { "IS", [&] { readSelectiveTax(item.selectiveTax.emplace()); } },
        });
}

void NfeParse::readIcms(NfeItemIcms& icms)
{
    // ICMS holds one group, named for the item's tax situation; they all share these field names.
    const auto readSituation = [&] {
        icms.group = nameOfOpenElement();
        readGroup({ text("orig", icms.orig), text("CST", icms.CST), text("CSOSN", icms.CSOSN),
            text("modBC", icms.modBC), number("pRedBC", icms.pRedBC), number("vBC", icms.vBC),
            number("pICMS", icms.pICMS), number("vICMS", icms.vICMS), number("pFCP", icms.pFCP),
            number("vFCP", icms.vFCP), text("modBCST", icms.modBCST), number("pMVAST", icms.pMVAST),
            number("vBCST", icms.vBCST), number("pICMSST", icms.pICMSST), number("vICMSST", icms.vICMSST),
            number("vFCPST", icms.vFCPST), number("vICMSDeson", icms.vICMSDeson),
            number("pCredSN", icms.pCredSN), number("vCredICMSSN", icms.vCredICMSSN) });
    };
    readGroup({}, { { "", readSituation } });
}

void NfeParse::readIpi(NfeItemIpi& ipi)
{
    // IPITrib and IPINT are alternatives that write the same CST; after IPINT the base, rate and
    // value remain empty.
    readGroup({ text("cEnq", ipi.cEnq) },
        { { "IPITrib",
              [&] {
                  readGroup({ text("CST", ipi.CST), number("vBC", ipi.vBC), number("pIPI", ipi.pIPI),
                      number("vIPI", ipi.vIPI) });
              } },
            { "IPINT", [&] { readGroup({ text("CST", ipi.CST) }); } } });
}

// PIS and COFINS hold one group each, named for how the item is taxed: by rate (PISAliq), by quantity
// (PISQtde), not taxed (PISNT) or otherwise (PISOutr); the rate and value carry the tax's own name.
void NfeParse::readContribution(NfeItemContribution& contribution, const ContributionNames& names)
{
    const auto readSituation = [&] {
        contribution.group = nameOfOpenElement();
        readGroup({ text("CST", contribution.CST), number("vBC", contribution.vBC),
            number(names.rate, contribution.pAliq), number("qBCProd", contribution.qBCProd),
            number("vAliqProd", contribution.vAliqProd), number(names.value, contribution.value) });
    };
    readGroup({},
        { { names.situations[0], readSituation }, { names.situations[1], readSituation },
            { names.situations[2], readSituation }, { names.situations[3], readSituation } });
}

// IBSCBS holds its CST and cClassTrib and at most one of the ways the item is taxed: in full (gIBSCBS),
// single-phase (gIBSCBSMono), a transfer of credit (gTransfCred) or an adjustment of another month
// (gAjusteCompet). Credit reversals and presumed credits are not read.
void NfeParse::readIbsCbs(NfeItemIbsCbs& tax)
{
    const auto readTransfer = [&] {
        readGroup({ number("vIBS", tax.transferIbs.emplace()), number("vCBS", tax.transferCbs.emplace()) });
    };
    const auto readAdjustment = [&] {
        readGroup({ text("competApur", tax.adjustmentPeriod), number("vIBS", tax.adjustmentIbs),
            number("vCBS", tax.adjustmentCbs) });
    };
    readGroup({ text("CST", tax.CST), text("cClassTrib", tax.cClassTrib) },
        { { "gIBSCBS", [&] { readReformValues(tax); } },
            { "gIBSCBSMono", [&] { readMonophase(tax.monophase.emplace()); } },
            { "gTransfCred", readTransfer }, { "gAjusteCompet", readAdjustment } });
}

void NfeParse::readReformValues(NfeItemIbsCbs& tax)
{
    readGroup({ number("vBC", tax.vBC), number("vIBS", tax.vIBS) },
        {
            { "gIBSUF", [&] { readReformSphere(tax.ibsUf.emplace(), "pIBSUF", "vIBSUF"); } },
            { "gIBSMun", [&] { readReformSphere(tax.ibsMun.emplace(), "pIBSMun", "vIBSMun"); } },
            { "gCBS", [&] { readReformSphere(tax.cbs.emplace(), "pCBS", "vCBS"); } },
        });
    // The DANFE prints the spheres' rates and values from these.
    if (tax.ibsUf) {
        tax.pIBSUF = tax.ibsUf->rate;
        tax.vIBSUF = tax.ibsUf->value;
    }
    if (tax.ibsMun) {
        tax.pIBSMun = tax.ibsMun->rate;
        tax.vIBSMun = tax.ibsMun->value;
    }
    if (tax.cbs) {
        tax.pCBS = tax.cbs->rate;
        tax.vCBS = tax.cbs->value;
    }
}

void NfeParse::readReformSphere(NfeReformTax& tax, const char* rateName, const char* valueName)
{
    readGroup({ number(rateName, tax.rate), number(valueName, tax.value) },
        {
            { "gDif",
                [&] {
                    readGroup({ number("pDif", tax.pDif), number("vDif", tax.vDif) });
                } },
            { "gDevTrib", [&] { readGroup({ number("vDevTrib", tax.vDevTrib) }); } },
            { "gRed",
                [&] {
                    readGroup({ number("pRedAliq", tax.pRedAliq), number("pAliqEfet", tax.pAliqEfet) });
                } },
        });
}

// The single-phase groups came in two forms: one gMonoPadrao for both taxes straight inside gIBSCBSMono,
// and later one group per tax and way of charging (gIBSMonoAdRem, gIBSMonoAdValorem, gCBSMonoAdRem,
// gCBSMonoAdValorem), each with its own gMonoPadrao, gMonoReten and gMonoRet. Both are read into the same
// fields, whose names the two forms share.
void NfeParse::readMonophase(NfeReformMonophase& mono)
{
    const auto readStandard = [&] {
        readGroup({ number("qBCMono", mono.qBCMono), number("adRemIBS", mono.adRemIBS),
            number("adRemCBS", mono.adRemCBS), number("vBCMono", mono.vBCMono),
            number("pAliqMonoUF", mono.pAliqMonoUF), number("vIBSMonoUF", mono.vIBSMonoUF),
            number("pAliqMonoMun", mono.pAliqMonoMun), number("vIBSMonoMun", mono.vIBSMonoMun),
            number("pAliqMonoCBS", mono.pAliqMonoCBS), number("vIBSMono", mono.vIBSMono),
            number("vCBSMono", mono.vCBSMono) });
    };
    const auto readRetention = [&] {
        readGroup(
            { number("vIBSMonoReten", mono.vIBSMonoReten), number("vCBSMonoReten", mono.vCBSMonoReten) });
    };
    const auto readWithheld = [&] {
        readGroup({ number("vIBSMonoRet", mono.vIBSMonoRet), number("vCBSMonoRet", mono.vCBSMonoRet) });
    };
    const std::vector<Group> valueGroups
        = { { "gMonoPadrao", readStandard }, { "gMonoReten", readRetention }, { "gMonoRet", readWithheld } };
    const auto readPerTax = [&] { readGroup({}, valueGroups); };
    std::vector<Group> groups = valueGroups;
    for (const char* perTax : { "gIBSMonoAdRem", "gIBSMonoAdValorem", "gCBSMonoAdRem", "gCBSMonoAdValorem" })
        groups.push_back({ perTax, readPerTax });
    const Field itemTotals[] = { number("vTotIBSMonoItem", mono.vTotIBSMonoItem),
        number("vTotCBSMonoItem", mono.vTotCBSMonoItem) };
    readGroup(itemTotals, groups);
}

void NfeParse::readSelectiveTax(NfeItemSelectiveTax& tax)
{
    readGroup({ text("CSTIS", tax.CSTIS), text("cClassTribIS", tax.cClassTribIS), number("vBCIS", tax.vBCIS),
        number("pIS", tax.pIS), number("pISEspec", tax.pISEspec), text("uTrib", tax.uTrib),
        number("qTrib", tax.qTrib), number("vIS", tax.vIS) });
}

void NfeParse::readTotals()
{
    NfeTotals& totals = m_document.totals;
    NfeIcmsTotals& icms = totals.icms;
    const auto readIcmsTotals = [&] {
        readGroup({ number("vBC", icms.vBC), number("vICMS", icms.vICMS),
            number("vICMSDeson", icms.vICMSDeson), number("vFCP", icms.vFCP), number("vBCST", icms.vBCST),
            number("vST", icms.vST), number("vFCPST", icms.vFCPST), number("vFCPSTRet", icms.vFCPSTRet),
            number("vProd", icms.vProd), number("vFrete", icms.vFrete), number("vSeg", icms.vSeg),
            number("vDesc", icms.vDesc), number("vII", icms.vII), number("vIPI", icms.vIPI),
            number("vIPIDevol", icms.vIPIDevol), number("vPIS", icms.vPIS), number("vCOFINS", icms.vCOFINS),
            number("vOutro", icms.vOutro), number("vNF", icms.vNF), number("vTotTrib", icms.vTotTrib) });
    };
    readGroup({ number("vNFTot", totals.vNFTot) },
        { { "ICMSTot", readIcmsTotals }, { "IBSCBSTot", [&] { readIbsCbsTotals(totals.ibsCbs.emplace()); } },
            { "ISTot", [&] { readGroup({ number("vIS", totals.vIS.emplace()) }); } } });
}

// IBSCBSTot: the base, then gIBS (with a gIBSUF and a gIBSMun of their own deferrals and returns), gCBS and
// the single-phase gMono. Credit reversals (gEstornoCred) are not read.
void NfeParse::readIbsCbsTotals(NfeIbsCbsTotals& tax)
{
    const auto readIbs = [&] {
        readGroup({ number("vIBS", tax.vIBS), number("vCredPres", tax.vCredPres) },
            { { "gIBSUF",
                  [&] {
                      readGroup({ number("vDif", tax.vDifIBSUF), number("vDevTrib", tax.vDevTribIBSUF),
                          number("vIBSUF", tax.vIBSUF) });
                  } },
                { "gIBSMun", [&] {
                     readGroup({ number("vDif", tax.vDifIBSMun), number("vDevTrib", tax.vDevTribIBSMun),
                         number("vIBSMun", tax.vIBSMun) });
                 } } });
    };
    const auto readCbs = [&] {
        readGroup({ number("vDif", tax.vDifCBS), number("vDevTrib", tax.vDevTribCBS),
            number("vCBS", tax.vCBS), number("vCredPres", tax.vCredPresCBS) });
    };
    const auto readMono = [&] {
        readGroup({ number("vIBSMono", tax.vIBSMono), number("vCBSMono", tax.vCBSMono),
            number("vIBSMonoReten", tax.vIBSMonoReten), number("vCBSMonoReten", tax.vCBSMonoReten),
            number("vIBSMonoRet", tax.vIBSMonoRet), number("vCBSMonoRet", tax.vCBSMonoRet) });
    };
    readGroup({ number("vBCIBSCBS", tax.vBCIBSCBS) },
        { { "gIBS", readIbs }, { "gCBS", readCbs }, { "gMono", readMono } });
}

void NfeParse::readTransport()
{
    NfeTransport& transport = m_document.transport;
    const auto readCarrier = [&] {
        NfeCarrier& carrier = transport.carrier.emplace();
        readGroup({ text("CNPJ", carrier.CNPJ), text("CPF", carrier.CPF), text("xNome", carrier.xNome),
            text("IE", carrier.IE), text("xEnder", carrier.xEnder), text("xMun", carrier.xMun),
            text("UF", carrier.UF) });
    };
    const auto readVehicle = [&] {
        NfeVehicle& vehicle = transport.vehicle.emplace();
        readGroup({ text("placa", vehicle.placa), text("UF", vehicle.UF), text("RNTC", vehicle.RNTC) });
    };
    const auto readVolume = [&] {
        // Checked on every vol, before the entry is made; the lambda runs once for each such
        // element.
        if (transport.volumes.size() == mostVolumes)
            throw Refusal { QStringLiteral("A NF-e tem mais de %1 volumes (vol)").arg(grouped(mostVolumes)) };
        NfeVolume& volume = transport.volumes.emplaceBack();
        readGroup({ number("qVol", volume.qVol), text("esp", volume.esp), text("marca", volume.marca),
            text("nVol", volume.nVol), number("pesoL", volume.pesoL), number("pesoB", volume.pesoB) });
    };
    // The lambdas capture by reference the locals of this function, which is sound because
    // readGroup calls them before it returns.
    readGroup({ text("modFrete", transport.modFrete) },
        { { "transporta", readCarrier }, { "veicTransp", readVehicle }, { "vol", readVolume } });
}

void NfeParse::readBilling()
{
    NfeBilling& billing = m_document.billing.emplace();
    const auto readInvoice = [&] {
        // fat and dup are independent: a cobr with instalments alone leaves the invoice without a
        // value.
        NfeInvoice& invoice = billing.invoice.emplace();
        readGroup({ text("nFat", invoice.nFat), number("vOrig", invoice.vOrig),
            number("vDesc", invoice.vDesc), number("vLiq", invoice.vLiq) });
    };
    const auto readInstalment = [&] {
        if (billing.instalments.size() == mostInstalments)
            throw Refusal { QStringLiteral("A NF-e tem mais de %1 duplicatas (dup)").arg(mostInstalments) };
        NfeInstalment& instalment = billing.instalments.emplaceBack();
        // An instalment without dVenc keeps a null date, while one with an impossible date stops
        // the reading in store().
        readGroup({ text("nDup", instalment.nDup), day("dVenc", instalment.dVenc),
            number("vDup", instalment.vDup) });
    };
    readGroup({}, { { "fat", readInvoice }, { "dup", readInstalment } });
}

void NfeParse::readPayments()
{
    NfePayments& payments = m_document.payments;
    const auto readPayment = [&] {
        if (payments.details.size() == mostPayments) {
            throw Refusal {
                QStringLiteral("A NF-e tem mais de %1 formas de pagamento (detPag)").arg(mostPayments)
            };
        }
        NfePayment& payment = payments.details.emplaceBack();
        readGroup({ text("indPag", payment.indPag), text("tPag", payment.tPag), text("xPag", payment.xPag),
                      number("vPag", payment.vPag) },
            { { "card", [&] {
                   // The CNPJ inside card goes to a field of its own name, cardCNPJ, so that it is
                   // not taken for that of a party to the note.
                   readGroup({ text("CNPJ", payment.cardCNPJ), text("tBand", payment.tBand),
                       text("cAut", payment.cAut) });
               } } });
    };
    // vTroco belongs to pag as a whole and is read once, beside the repeated detPag entries.
    readGroup({ number("vTroco", payments.vTroco) }, { { "detPag", readPayment } });
}

void NfeParse::readSupplement()
{
    // Its presence records that infNFeSupl was there, whatever the model of the note says.
    NfceSupplement& supplement = m_document.nfceSupplement.emplace();
    readGroup({ text("qrCode", supplement.qrCode), text("urlChave", supplement.urlChave) });
}

void NfeParse::readProtocol()
{
    if (m_sawProtocol)
        throw Refusal { QStringLiteral("O XML tem mais de um protocolo de autorização (protNFe)") };
    m_sawProtocol = true;
    const auto readAnswer = [&] {
        // Created at infProt rather than at protNFe, so an empty envelope does not pass for an
        // authorisation.
        NfeProtocol& protocol = m_document.protocol.emplace();
        readGroup({ text("tpAmb", protocol.tpAmb), text("verAplic", protocol.verAplic),
            text("chNFe", protocol.chNFe), moment("dhRecbto", protocol.dhRecbto),
            text("nProt", protocol.nProt), text("digVal", protocol.digVal), text("cStat", protocol.cStat),
            text("xMotivo", protocol.xMotivo) });
    };
    readGroup({}, { { "infProt", readAnswer } });
}

// What a DANFE cannot be printed without, looked at once the whole document has been read: a document that
// is damaged says so first.
void NfeParse::check()
{
    // Comes first because without infNFe everything tested below would be missing too, and the
    // message would name a symptom.
    if (!m_sawInfNfe)
        throw Refusal { QStringLiteral("A NF-e não tem o grupo infNFe") };
    // A missing attribute and a blank one get the same message; the test also makes the
    // dereferences below valid.
    if (!m_id || m_id->isEmpty())
        throw Refusal { QStringLiteral("A NF-e não tem a chave de acesso (atributo Id de infNFe)") };
    if (!m_id->startsWith(QLatin1String("NFe"))) {
        throw Refusal {
            QStringLiteral("O atributo Id de infNFe (%1) não começa por \"NFe\"").arg(quoted(*m_id))
        };
    }
    // Drops the prefix "NFe": a complete Id has 47 characters, of which the last 44 are the key.
    const QString key = m_id->mid(3);
    if (key.size() != AccessKey::length)
        throw Refusal { QStringLiteral("A chave de acesso %1 não tem 44 dígitos").arg(quoted(key)) };
    // A wrong check digit or an unknown state still prints: the DANFE shows the key as the note has it.
    if (!AccessKey(key).isReadable()) {
        throw Refusal {
            QStringLiteral("A chave de acesso %1 tem caracteres que uma chave não tem").arg(quoted(key))
        };
    }
    // Stored without its prefix, and only after the tests above, so a document that is returned
    // always has a key of the full length.
    m_document.accessKey = key;

    if (m_document.layoutVersion.isEmpty())
        throw Refusal { QStringLiteral("A NF-e não tem a versão do leiaute (atributo versao de infNFe)") };
    // An exact comparison of texts: "4.0" is refused although it is the same number.
    if (m_document.layoutVersion != QLatin1String("4.00")) {
        throw Refusal { QStringLiteral("A NF-e está no leiaute %1; só o leiaute 4.00 é lido")
                            .arg(quoted(m_document.layoutVersion)) };
    }
    const NfeIdentification& ide = m_document.identification;
    if (ide.mod.isEmpty())
        throw Refusal { QStringLiteral("A NF-e não tem o modelo (ide/mod)") };
    // 55 is the model of the NF-e and 65 that of the NFC-e; other fiscal documents have other
    // models.
    if (ide.mod != QLatin1String("55") && ide.mod != QLatin1String("65")) {
        throw Refusal {
            QStringLiteral("O XML não é de uma NF-e nem de uma NFC-e (modelo %1)").arg(quoted(ide.mod))
        };
    }
    // A malformed dhEmi has already been refused by store(), so an invalid one at this point means
    // the element was absent.
    if (!ide.dhEmi.isValid())
        throw Refusal { QStringLiteral("A NF-e não tem a data de emissão (ide/dhEmi)") };
    if (m_document.emitter.xNome.isEmpty())
        throw Refusal { QStringLiteral("A NF-e não tem o emitente (emit/xNome)") };
    if (m_document.items.isEmpty())
        throw Refusal { QStringLiteral("A NF-e não tem itens (det)") };
    // Also catches a missing total or ICMSTot group, since vNF is then still the empty text it
    // started as.
    if (m_document.totals.icms.vNF.isEmpty())
        throw Refusal { QStringLiteral("A NF-e não tem o total (ICMSTot/vNF)") };
    // A protocol of another note would print an authorisation this one never had.
    if (m_document.protocol && !m_document.protocol->chNFe.isEmpty() && m_document.protocol->chNFe != key) {
        throw Refusal { QStringLiteral("O protocolo de autorização é da chave %1, não da chave desta NF-e")
                            .arg(quoted(m_document.protocol->chNFe)) };
    }
}
}

NfeReadResult NfeXmlReader::read(const QByteArray& xml)
{
    // Runs before the parser is even constructed, so a file refused for its bytes costs one scan
    // and no parsing.
    if (const QString problem = problemOfBytes(xml); !problem.isEmpty())
        return { std::nullopt, problem };
    try {
        // Lives only inside this block; it refers to xml, which the caller keeps alive throughout
        // the call.
        NfeParse parse(xml);
        // Exactly one side of the result is filled: a document with an empty message, or a message
        // without a document.
        return { parse.read(), QString() };
    } catch (const Refusal& refusal) {
        // A document half filled when the refusal was thrown is discarded with the parser, so the
        // caller never sees part of a note.
        return { std::nullopt, refusal.message };
    }
}

QString NfeXmlReader::notANote(QStringView rootName, QStringView rootNamespace)
{
    const bool knownName = rootName == QLatin1String("nfeProc") || rootName == QLatin1String("NFe");
    if (knownName && rootNamespace == QLatin1String(nfeNamespace))
        return QString();
    return QStringLiteral("O XML não é de uma NF-e nem de uma NFC-e (elemento raiz \"%1\"%2)")
        .arg(rootName,
            knownName ? QStringLiteral(" fora do espaço de nomes %1").arg(QLatin1String(nfeNamespace))
                      : QString());
}
