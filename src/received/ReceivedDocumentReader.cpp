/*
 * Turns one received docZip into a ReceivedDocument: decode, choose the root element from the
 * schema name, check the XML's outline, then let the reader of that kind fill the fields. The
 * helpers report a fault by throwing the local Unreadable, which read() catches and turns into a
 * document of that kind, so these faults do not reach the caller as exceptions. Each kind has a
 * set of field paths that is given to XmlFields before its reader asks for them, so set and reader
 * must change together.
 */
#include "received/ReceivedDocumentReader.h"

#include "nfe/AccessKey.h"
#include "received/DocZip.h"
#include "received/ServiceXmlMessages.h"
#include "received/SoapAnswer.h"
#include "received/XmlFields.h"

#include <QSet>

namespace {

using Kind = ReceivedDocument::Kind;
using Situation = ReceivedDocument::Situation;

// Why a read stops: the document is kept as Unreadable with this problem.
struct Unreadable
{
    // Portuguese text that ends up in ReceivedDocument::problem.
    QString problem;
};

// The schema attribute is "<name>_v<version>"; the root element the name stands for.
QString rootOfSchema(const QString& schema)
{
    // Cuts at the first "_v": "resNFe_v1.01" gives "resNFe". The version is not looked at, so a
    // new version of a known schema is still read.
    const QString name = schema.section(QStringLiteral("_v"), 0, 0);
    if (name == u"resNFe" || name == u"resEvento" || name == u"procEventoNFe")
        return name;
    // The one schema whose name differs from its root element. Names not handled here give an
    // empty string, which readDocument() reports as an unknown schema.
    if (name == u"procNFe")
        return QStringLiteral("nfeProc");
    return QString();
}

QString validKey(const QString& text)
{
    // The key ties a document to its note, so without a readable one the whole document becomes
    // Unreadable.
    if (!AccessKey(text).isReadable())
        throw Unreadable { ServiceXmlMessages::semChave };
    return text;
}

// Reads a required ISO date and time; a missing or malformed one stops the read, and element is
// the name shown in the problem text.
QDateTime moment(const XmlFields& fields, const QString& path, const char* element)
{
    const QDateTime read = QDateTime::fromString(fields.text(path), Qt::ISODate);
    if (!read.isValid())
        throw Unreadable { ServiceXmlMessages::campoDoDocumento(QString::fromLatin1(element)) };
    return read;
}

// A moment the layout has but a reader can live without.
QDateTime optionalMoment(const XmlFields& fields, const QString& path)
{
    return QDateTime::fromString(fields.text(path), Qt::ISODate);
}

// For pairs such as CNPJ and CPF, where a party has one or the other. When both are empty the
// result is empty and no fault is raised.
QString either(const XmlFields& fields, const QString& first, const QString& second)
{
    const QString text = fields.text(first);
    return text.isEmpty() ? fields.text(second) : text;
}

// The same paths readNoteSummary() asks for; a field added there belongs here too.
const QSet<QString> noteSummaryFields { QStringLiteral("chNFe"), QStringLiteral("CNPJ"),
    QStringLiteral("CPF"), QStringLiteral("xNome"), QStringLiteral("vNF"), QStringLiteral("dhEmi"),
    QStringLiteral("dhRecbto"), QStringLiteral("cSitNFe") };

void readNoteSummary(const XmlFields& fields, ReceivedDocument& document)
{
    document.key = validKey(fields.text(QStringLiteral("chNFe")));
    document.issuerCnpj = either(fields, QStringLiteral("CNPJ"), QStringLiteral("CPF"));
    document.issuerName = fields.text(QStringLiteral("xNome"));
    // The number comes out without leading zeros, so 000001234 in the key is kept as "1234".
    document.number = QString::number(AccessKey(document.key).number());
    document.value = fields.text(QStringLiteral("vNF"));
    document.issuedAt = moment(fields, QStringLiteral("dhEmi"), "dhEmi");
    document.authorizedAt = optionalMoment(fields, QStringLiteral("dhRecbto"));
    // 1 is Summary, 2 is Denied and 3 is Cancelled. Any other code, or none, makes the document
    // Unreadable instead of giving the note a guessed state.
    const QString situation = fields.text(QStringLiteral("cSitNFe"));
    if (situation == u"1")
        document.situation = Situation::Summary;
    else if (situation == u"2")
        document.situation = Situation::Denied;
    else if (situation == u"3")
        document.situation = Situation::Cancelled;
    else
        throw Unreadable { ServiceXmlMessages::situacaoDesconhecida(situation) };
    document.kind = Kind::NoteSummary;
}

// Maps the protocol's cStat to the note's state: "100" gives Complete, "302" gives Denied, and a
// status in neither set stops the read. Cancelled is not a result here.
Situation situationOfProtocol(const QString& status)
{
    static const QSet<QString> authorized { QStringLiteral("100"), QStringLiteral("150") };
    static const QSet<QString> denied { QStringLiteral("110"), QStringLiteral("301"), QStringLiteral("302"),
        QStringLiteral("303") };
    if (authorized.contains(status))
        return Situation::Complete;
    if (denied.contains(status))
        return Situation::Denied;
    throw Unreadable { ServiceXmlMessages::protocoloNaoAutoriza(status) };
}

// The asking CNPJ/CPF gets the whole note when it is the recipient or one the issuer allowed in autXML.
void checkAddressedTo(const XmlFields& fields, const QString& asking)
{
    // The comparison is of exact text, so the asking number must be written as in the XML, without
    // punctuation. A note that names nobody in dest or autXML is refused.
    QStringList allowed = fields.texts(QStringLiteral("NFe/infNFe/dest/CNPJ"))
        + fields.texts(QStringLiteral("NFe/infNFe/dest/CPF"))
        + fields.texts(QStringLiteral("NFe/infNFe/autXML/CNPJ"))
        + fields.texts(QStringLiteral("NFe/infNFe/autXML/CPF"));
    if (!allowed.contains(asking))
        throw Unreadable { ServiceXmlMessages::destinadoAOutro(asking) };
}

// Must stay above fullNoteFields: objects at namespace scope are initialised in the order they are
// defined within a file, and the set is built from this prefix.
const QString note = QStringLiteral("NFe/infNFe/");
const QSet<QString> fullNoteFields { note + QStringLiteral("@Id"), note + QStringLiteral("emit/CNPJ"),
    note + QStringLiteral("emit/CPF"), note + QStringLiteral("emit/xNome"), note + QStringLiteral("ide/nNF"),
    note + QStringLiteral("ide/dhEmi"), note + QStringLiteral("ide/dEmi"),
    note + QStringLiteral("total/ICMSTot/vNF"), note + QStringLiteral("dest/CNPJ"),
    note + QStringLiteral("dest/CPF"), note + QStringLiteral("autXML/CNPJ"),
    note + QStringLiteral("autXML/CPF"), QStringLiteral("protNFe/infProt/chNFe"),
    QStringLiteral("protNFe/infProt/cStat"), QStringLiteral("protNFe/infProt/dhRecbto") };

void readFullNote(const XmlFields& fields, const QString& asking, ReceivedDocument& document)
{
    QString key = fields.text(note + QStringLiteral("@Id"));
    // The Id attribute is the key behind the letters "NFe", so three characters are dropped. An Id
    // without that prefix is ignored and the protocol's chNFe is used instead.
    key = key.startsWith(u"NFe") ? key.mid(3) : fields.text(QStringLiteral("protNFe/infProt/chNFe"));
    document.key = validKey(key);
    document.issuerCnpj
        = either(fields, note + QStringLiteral("emit/CNPJ"), note + QStringLiteral("emit/CPF"));
    document.issuerName = fields.text(note + QStringLiteral("emit/xNome"));
    document.number = fields.text(note + QStringLiteral("ide/nNF"));
    document.value = fields.text(note + QStringLiteral("total/ICMSTot/vNF"));
    // Notes of layouts before 3.10 carry the date of issue alone.
    document.issuedAt = fields.has(note + QStringLiteral("ide/dhEmi"))
        ? moment(fields, note + QStringLiteral("ide/dhEmi"), "dhEmi")
        : moment(fields, note + QStringLiteral("ide/dEmi"), "dEmi");
    document.authorizedAt = optionalMoment(fields, QStringLiteral("protNFe/infProt/dhRecbto"));
    document.situation = situationOfProtocol(fields.text(QStringLiteral("protNFe/infProt/cStat")));
    // Comes after the key is set, so that a note addressed to somebody else is still kept with its
    // key.
    checkAddressedTo(fields, asking);
    document.kind = Kind::FullNote;
}

// Empty text and text that is not a number fail the conversion, and 0 is refused too, since
// sequences start at 1.
int sequenceOf(const QString& text)
{
    bool number = false;
    const int sequence = text.toInt(&number);
    if (!number || sequence < 1)
        throw Unreadable { ServiceXmlMessages::campoDoDocumento(QStringLiteral("nSeqEvento")) };
    return sequence;
}

// Kept as text after checking for exactly six digits: "110111" passes, "11011" does not.
QString eventTypeOf(const QString& text)
{
    if (text.size() != 6 || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
        throw Unreadable { ServiceXmlMessages::campoDoDocumento(QStringLiteral("tpEvento")) };
    return text;
}

const QSet<QString> eventSummaryFields { QStringLiteral("chNFe"), QStringLiteral("tpEvento"),
    QStringLiteral("nSeqEvento"), QStringLiteral("xEvento"), QStringLiteral("dhRecbto") };

void readEventSummary(const XmlFields& fields, ReceivedDocument& document)
{
    document.key = validKey(fields.text(QStringLiteral("chNFe")));
    document.eventType = eventTypeOf(fields.text(QStringLiteral("tpEvento")));
    document.eventSequence = sequenceOf(fields.text(QStringLiteral("nSeqEvento")));
    document.eventDescription = fields.text(QStringLiteral("xEvento"));
    document.authorizedAt = optionalMoment(fields, QStringLiteral("dhRecbto"));
    document.kind = Kind::EventSummary;
}

// Defined before fullEventFields for the same reason as the note prefix: the set's initialiser
// uses it.
const QString event = QStringLiteral("evento/infEvento/");
const QSet<QString> fullEventFields { event + QStringLiteral("chNFe"), event + QStringLiteral("tpEvento"),
    event + QStringLiteral("nSeqEvento"), event + QStringLiteral("detEvento/descEvento"),
    QStringLiteral("retEvento/infEvento/dhRegEvento") };

void readFullEvent(const XmlFields& fields, ReceivedDocument& document)
{
    document.key = validKey(fields.text(event + QStringLiteral("chNFe")));
    document.eventType = eventTypeOf(fields.text(event + QStringLiteral("tpEvento")));
    document.eventSequence = sequenceOf(fields.text(event + QStringLiteral("nSeqEvento")));
    document.eventDescription = fields.text(event + QStringLiteral("detEvento/descEvento"));
    // The moment comes from the service's answer in retEvento, not from the event as sent; if it
    // is absent the event is still accepted.
    document.authorizedAt = optionalMoment(fields, QStringLiteral("retEvento/infEvento/dhRegEvento"));
    document.kind = Kind::FullEvent;
}

const QSet<QString>& fieldsOf(const QString& root)
{
    if (root == u"resNFe")
        return noteSummaryFields;
    if (root == u"nfeProc")
        return fullNoteFields;
    if (root == u"resEvento")
        return eventSummaryFields;
    // Only procEventoNFe is left here, because readDocument() has already turned away an empty
    // root. A new root added to rootOfSchema() needs its own branch here and in readDocument().
    return fullEventFields;
}

// Parsing problems are reported first, since the root's name and namespace mean little when the
// text was not read through. Only then must the root match the one the schema promised, in the
// NF-e namespace.
void checkOutline(const XmlFields& fields, const QString& root, const QString& schema)
{
    switch (fields.problem()) {
    case XmlFields::Problem::None:
        break;
    case XmlFields::Problem::Doctype:
        throw Unreadable { ServiceXmlMessages::documentoComDoctype };
    case XmlFields::Problem::NotUtf8:
        throw Unreadable { ServiceXmlMessages::naoXml(QStringLiteral("não está em UTF-8")) };
    case XmlFields::Problem::NotXml:
        throw Unreadable { ServiceXmlMessages::naoXml(fields.problemText()) };
    }
    if (fields.rootName() != root)
        throw Unreadable { ServiceXmlMessages::raizDiferente(fields.rootName(), schema) };
    if (fields.rootNamespace() != QLatin1String(SoapAnswer::nfeNamespace))
        throw Unreadable { ServiceXmlMessages::foraDoNamespace(root) };
}

// The root element the schema names, in the NF-e namespace, read by its kind's reader.
void readDocument(ReceivedDocument& document, const QString& asking)
{
    const QString root = rootOfSchema(document.schema);
    if (root.isEmpty())
        throw Unreadable { ServiceXmlMessages::esquemaDesconhecido(document.schema) };
    // The paths must be known before parsing, which is why the root is taken from the schema and
    // only afterwards compared with the XML's own.
    const XmlFields fields(document.xml, fieldsOf(root));
    checkOutline(fields, root, document.schema);
    if (root == u"resNFe")
        readNoteSummary(fields, document);
    else if (root == u"nfeProc")
        readFullNote(fields, asking, document);
    else if (root == u"resEvento")
        readEventSummary(fields, document);
    else
        readFullEvent(fields, document);
}

} // namespace

ReceivedDocument ReceivedDocumentReader::read(
    qint64 nsu, const QString& schema, const QByteArray& received, const QString& askingCnpjOrCpf)
{
    ReceivedDocument document;
    document.nsu = nsu;
    document.schema = schema;
    document.received = received;
    const DocZip::Decoded decoded = DocZip::decode(received);
    // Returns with the default kind, Unreadable, and empty xml; the received text is already in
    // place, so the document can still be stored.
    if (!decoded.ok()) {
        document.problem = decoded.problem;
        return document;
    }
    document.xml = decoded.xml;
    try {
        readDocument(document, askingCnpjOrCpf);
    } catch (const Unreadable& unreadable) {
        // What was read before the fault says nothing sure: only the key, if read, helps find the note.
        const QString key = document.key;
        // Starting from a fresh document clears half-read fields such as issuer or value, so an
        // Unreadable one cannot pass them on as facts. The key was assigned only after validKey()
        // accepted it, so it is either readable or empty.
        document = ReceivedDocument();
        document.nsu = nsu;
        document.schema = schema;
        document.key = key;
        document.received = received;
        document.xml = decoded.xml;
        document.problem = unreadable.problem;
    }
    return document;
}
