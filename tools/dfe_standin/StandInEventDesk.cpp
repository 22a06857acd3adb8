/*
 * Takes a lot of signed events, judges each by itself and writes one result per event. The events
 * are cut out of the request as text, so that each signature is checked over what the sender wrote
 * and not over a rewritten copy. An event that passes is registered, and may put the full note
 * into the distribution store, where the recipient's next query can find it. Registered events and
 * released notes are remembered across requests, so sending the same event again gets a different
 * answer.
 */
#include "StandInEventDesk.h"

#include "StandInDistribution.h"
#include "StandInXml.h"

#include "nfe/SignedXml.h"
#include "nfe/SigningCertificate.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

// One evento of a lot: its own text, on which the signature is checked, and the fields read from
// it for the rules and the answer.
struct StandInEventDesk::Event
{
    QByteArray xml; // the evento alone, as a document of its own
    QString author; // CNPJ or CPF
    QString key;
    QString type;
    int sequence = 0;
    int environment = 1;
    QString description;
    QString justification;
};

namespace {

// Tells a signature's elements from the event's own while the request is read.
const QString dsigNamespace = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");

// The evento's start tag gets the default namespace it inherited from the lot (unless it declares its own),
// so that alone it reads, and canonicalises, as it did inside (the signer signs it standing alone).
QByteArray standingAlone(QString text, const QString& namespaceUri, bool declaresNamespace)
{
    // The text begins with the start tag, so the first match is the tag's name, and 6 is the
    // length of evento. A tag <evento versao="1.00"> becomes <evento xmlns="..." versao="1.00">.
    if (!declaresNamespace && !namespaceUri.isEmpty())
        text.insert(
            text.indexOf(QLatin1String("evento")) + 6, QStringLiteral(" xmlns=\"%1\"").arg(namespaceUri));
    return text.toUtf8();
}

} // namespace

// Handles the one element the reader stands on. A known field is read up to its end tag; any other
// element is left alone, so that the caller's loop goes on into its children.
void StandInEventDesk::readField(QXmlStreamReader& in, Event& event)
{
    const QStringView name = in.name();
    if (name == QLatin1String("CNPJ") || name == QLatin1String("CPF"))
        event.author = in.readElementText().trimmed();
    else if (name == QLatin1String("chNFe"))
        event.key = in.readElementText().trimmed();
    else if (name == QLatin1String("tpEvento"))
        event.type = in.readElementText().trimmed();
    else if (name == QLatin1String("nSeqEvento"))
        event.sequence = in.readElementText().toInt();
    else if (name == QLatin1String("tpAmb"))
        event.environment = in.readElementText().toInt();
    else if (name == QLatin1String("descEvento"))
        event.description = in.readElementText().trimmed();
    else if (name == QLatin1String("xJust"))
        event.justification = in.readElementText().trimmed();
}

StandInEventDesk::StandInEventDesk(StandInDistribution& documents, std::function<QDateTime()> clock)
    : m_documents(documents)
    , m_clock(std::move(clock))
{
}

void StandInEventDesk::rejectKey(const QString& key, int status, const QString& reason)
{
    // Stays in force for every later event with this key, unlike the distribution's forced status,
    // which serves once.
    m_rejections.insert(key, { status, reason });
}

void StandInEventDesk::setFullNote(const QString& key, const QByteArray& procNFe)
{
    // Only stored here. It is released when an event is registered, so it has to be set before
    // that event arrives.
    m_fullNotes.insert(key, procNFe);
}

QByteArray StandInEventDesk::answer(const QByteArray& request)
{
    QString lotId;
    const QList<Event> events = eventsOf(request, &lotId);
    QList<Outcome> outcomes;
    // Judged in the order sent, so of two equal events in one lot the second is the duplicate. The
    // outcomes keep the index of their events, which written relies on.
    for (const Event& event : events) {
        outcomes << judge(event);
        if (outcomes.last().status == 135)
            releaseFullNote(event);
    }
    return written(events, outcomes, lotId);
}

// Each evento's text is cut from the request as it came, from its start tag to its end tag.
QList<StandInEventDesk::Event> StandInEventDesk::eventsOf(const QByteArray& request, QString* lotId)
{
    // Decoded first and read from the same string, because the reader's characterOffset is used
    // below as an index into text. Offsets in the raw bytes would drift: an ã is two bytes in
    // UTF-8 but one character here.
    const QString text = QString::fromUtf8(request);
    QXmlStreamReader in(text);
    QList<Event> events;
    // Where the token before the current one ended; start is the index of the open evento, or -1
    // outside one.
    qint64 before = 0;
    qint64 start = -1;
    bool declaresNamespace = false;
    QString namespaceUri;
    Event event;
    while (!in.atEnd()) {
        const QXmlStreamReader::TokenType token = in.readNext();
        if (token == QXmlStreamReader::StartElement && in.name() == QLatin1String("evento")) {
            // The reader already stands past the start tag, so its beginning is found by searching
            // forward from the end of the previous token.
            start = text.indexOf(QLatin1Char('<'), before);
            namespaceUri = in.namespaceUri().toString();
            const QXmlStreamNamespaceDeclarations declared = in.namespaceDeclarations();
            declaresNamespace = std::any_of(declared.begin(), declared.end(),
                [](const QXmlStreamNamespaceDeclaration& d) { return d.prefix().isEmpty(); });
            // Cleared so that a field missing from this event does not keep the value of the one
            // before.
            event = Event();
        } else if (token == QXmlStreamReader::StartElement && in.name() == QLatin1String("idLote")) {
            *lotId = in.readElementText().trimmed();
        } else if (token == QXmlStreamReader::StartElement && start >= 0
            && in.namespaceUri() != dsigNamespace) {
            // Reached only inside an evento and outside the signature's namespace, so elements of
            // the lot itself or of the signature do not overwrite the event's fields.
            readField(in, event);
        } else if (token == QXmlStreamReader::EndElement && in.name() == QLatin1String("evento")
            && start >= 0) {
            // At the end tag the offset lies just past its closing bracket. With start at 120 and
            // the offset at 900, the 780 characters between them are the whole element.
            event.xml = standingAlone(
                text.mid(start, in.characterOffset() - start), namespaceUri, declaresNamespace);
            events << event;
            start = -1;
        }
        // Runs after the branches, because readElementText moves the reader on to the field's end
        // tag.
        before = in.characterOffset();
    }
    // A syntax error ends the loop; events completed before it are still returned.
    return events;
}

// The first check that fails decides the status, and only an event that passes them all is
// registered.
StandInEventDesk::Outcome StandInEventDesk::judge(const Event& event)
{
    // Comes before the signature check, so a test can have an event rejected whatever its content.
    if (const auto forced = m_rejections.constFind(event.key); forced != m_rejections.cend())
        return { forced->first, forced->second, {} };
    SignedXml document(event.xml);
    if (document.problem() != SignedXml::Problem::None)
        return { 215, StandInDistribution::reasonOf(215), {} };
    const SignedXml::Element infEvento = document.root().child("infEvento");
    const SignedXml::Element signature
        = document.root().child("Signature", "http://www.w3.org/2000/09/xmldsig#");
    // The Id is declared before verify is called, as an XML signature's reference names the signed
    // element by its Id. A missing event body or signature gets the same 297 as a wrong signature.
    if (infEvento.isNull() || signature.isNull() || !document.declareId(infEvento, "Id"))
        return { 297, QStringLiteral("Rejeição: Assinatura difere do calculado"), {} };
    const SignedXml::Verification verification = document.verify(signature);
    if (verification.outcome != SignedXml::Verification::Outcome::Valid || !verification.certificate)
        return { 297, QStringLiteral("Rejeição: Assinatura difere do calculado"), {} };
    const SigningCertificate& signer = *verification.certificate;
    // Fourteen characters mean a CNPJ, for which the first 8 are enough, so one establishment may
    // sign for another of the same base. Any other length is compared whole, as a CPF.
    const bool sameAuthor = event.author.size() == 14 ? signer.cnpj().left(8) == event.author.left(8)
                                                      : signer.cpf() == event.author;
    if (!sameAuthor)
        return { 213,
            QStringLiteral("Rejeição: CNPJ-Base do Autor difere do CNPJ-Base do Certificado Digital"), {} };
    // The author is not part of the identity. The same key and type with sequence 1 twice gives
    // 573 the second time, while sequence 2 is a new event.
    const QString identity
        = event.key + QLatin1Char('|') + event.type + QLatin1Char('|') + QString::number(event.sequence);
    if (m_registered.contains(identity))
        return { 573, QStringLiteral("Rejeição: Duplicidade de evento"), {} };
    // Only now, after the last check, so an event rejected above can be corrected and sent again
    // under the same sequence.
    m_registered.insert(identity);
    // The number is 891 and a counter padded to 12 digits, so the first protocol is
    // 891000000000001.
    return { 135, QStringLiteral("Evento registrado e vinculado a NF-e"),
        QStringLiteral("891%1").arg(++m_protocols, 12, 10, QLatin1Char('0')) };
}

void StandInEventDesk::releaseFullNote(const Event& event)
{
    const bool awareness = event.type == QLatin1String("210210") || event.type == QLatin1String("210200");
    // One release per author and key: after a 210210 has released the note, a 210200 for the same
    // key does not add it again.
    const QString released = event.author + QLatin1Char('|') + event.key;
    // The summary must be held under exactly this author; sharing the CNPJ base, which is enough
    // for the signature, is not enough here. When a condition fails nothing is marked, so a later
    // event may still release the note.
    if (!awareness || m_released.contains(released) || !m_fullNotes.contains(event.key)
        || !m_documents.holdsSummary(event.author, event.key)) {
        return;
    }
    m_released.insert(released);
    // Takes a new NSU above all those held, for instance 8 after 7, so a recipient that has
    // already read up to 7 still gets it. The summary stays under its own NSU.
    m_documents.addNext(event.author, QStringLiteral("procNFe_v4.00"), m_fullNotes.value(event.key));
}

// Needs one outcome for each event, at the same index.
QByteArray StandInEventDesk::written(
    const QList<Event>& events, const QList<Outcome>& outcomes, const QString& lotId) const
{
    const QString now = StandInXml::serviceTime(m_clock());
    // The lot has one environment in the answer, that of its first event, while each result below
    // carries its own.
    const int environment = events.isEmpty() ? 1 : events.first().environment;
    QByteArray xml;
    QXmlStreamWriter out(&xml);
    out.writeStartElement(QStringLiteral("retEnvEvento"));
    out.writeDefaultNamespace(StandInXml::nfeNamespace);
    out.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    out.writeTextElement(QStringLiteral("idLote"), lotId);
    out.writeTextElement(QStringLiteral("tpAmb"), QString::number(environment));
    out.writeTextElement(QStringLiteral("verAplic"), StandInXml::applicationVersion);
    out.writeTextElement(QStringLiteral("cOrgao"), QStringLiteral("91"));
    // The lot's status only says whether an event could be read from it: 128 is given even when
    // every event in it was rejected.
    const bool lotRead = !events.isEmpty();
    out.writeTextElement(QStringLiteral("cStat"), lotRead ? QStringLiteral("128") : QStringLiteral("215"));
    out.writeTextElement(QStringLiteral("xMotivo"),
        lotRead ? QStringLiteral("Lote de Evento Processado") : StandInDistribution::reasonOf(215));
    for (qsizetype i = 0; i < events.size(); ++i) {
        const Event& event = events[i];
        const Outcome& outcome = outcomes[i];
        out.writeStartElement(QStringLiteral("retEvento"));
        out.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
        out.writeStartElement(QStringLiteral("infEvento"));
        out.writeTextElement(QStringLiteral("tpAmb"), QString::number(event.environment));
        out.writeTextElement(QStringLiteral("verAplic"), StandInXml::applicationVersion);
        out.writeTextElement(QStringLiteral("cOrgao"), QStringLiteral("91"));
        out.writeTextElement(QStringLiteral("cStat"), QString::number(outcome.status));
        out.writeTextElement(QStringLiteral("xMotivo"), outcome.reason);
        out.writeTextElement(QStringLiteral("chNFe"), event.key);
        out.writeTextElement(QStringLiteral("tpEvento"), event.type);
        out.writeTextElement(QStringLiteral("xEvento"), event.description);
        out.writeTextElement(QStringLiteral("nSeqEvento"), QString::number(event.sequence));
        out.writeTextElement(QStringLiteral("dhRegEvento"), now);
        // Only a registered event has a protocol; for a rejected one the element is left out.
        if (!outcome.protocol.isEmpty())
            out.writeTextElement(QStringLiteral("nProt"), outcome.protocol);
        out.writeEndElement();
        out.writeEndElement();
    }
    out.writeEndElement();
    return xml;
}
