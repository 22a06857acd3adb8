/*
 * Builds the signed event lot for a manifestation and reads the service's reply to it.
 * eventEnvelope() checks the lot, settles the justification, then writes and signs one evento per
 * key before joining them in the SOAP envelope. readAnswer() needs the same Lot and the SignedLot
 * that came from it, because it pairs keys and signed events by position and copies the
 * justification that was sent. Anything out of range on the way out, or unreadable on the way
 * back, ends in a Failure.
 */
#include "received/ManifestationXml.h"

#include "components/core/Clock.h"
#include "components/core/Failure.h"
#include "nfe/SignedXml.h"
#include "received/ServiceDocument.h"
#include "received/ServiceXmlMessages.h"
#include "received/SoapAnswer.h"
#include "received/XmlFields.h"

#include <QXmlStreamWriter>

namespace {

constexpr qint64 largestLotId = 999'999'999'999'999;
constexpr char nationalOrgan[] = "91"; // cOrgao of the national environment, where manifestations go

// "2027-01-04T13:11:12-03:00": the layout wants the offset, never "Z".
QString momentWithOffset(const QDateTime& moment)
{
    // The sign is taken apart from the size, so the divisions work on a positive number. An offset
    // of -10800 seconds gives 180 minutes and "-03:00"; 19800 gives 330 and "+05:30".
    const int offset = moment.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        + QStringLiteral("%1%2:%3")
              .arg(QChar(offset < 0 ? u'-' : u'+'))
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Line breaks and tabs typed in a justification become spaces; any other control character is refused.
QString justificationOf(const ManifestationXml::Lot& lot)
{
    // For the other types a justification left in the lot is ignored, and the empty result keeps
    // xJust out of the event.
    if (lot.type != Manifestation::Type::NotPerformed)
        return QString();
    QString text = lot.justification;
    // Breaks and tabs are control characters too, so they have to be replaced before the category
    // test, which would otherwise refuse them.
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
        else if (c.category() == QChar::Other_Control)
            throw Failure(ServiceXmlMessages::justificativaControle);
    }
    // Trimming comes after the replacement and before the count: 14 letters followed by a line
    // break measure 14 and are refused.
    text = text.trimmed();
    if (text.size() < 15 || text.size() > 255)
        throw Failure(ServiceXmlMessages::justificativaTamanho(int(text.size())));
    return text;
}

// Runs before anything is signed and throws at the first rule broken, so one bad key stops the
// whole lot.
void check(const ManifestationXml::Lot& lot)
{
    if (lot.keys.isEmpty())
        throw Failure(ServiceXmlMessages::loteVazio);
    if (lot.keys.size() > ManifestationXml::largestLot)
        throw Failure(
            ServiceXmlMessages::loteGrandeDemais(int(lot.keys.size()), ManifestationXml::largestLot));
    if (lot.id < 1 || lot.id > largestLotId)
        throw Failure(ServiceXmlMessages::loteInvalido(lot.id));
    if (lot.environment != 1 && lot.environment != 2)
        throw Failure(ServiceXmlMessages::ambienteInvalido);
    // A CNPJ, when present, is the one checked, and the CPF is then not looked at. unsignedEvent()
    // makes the same choice when it writes the author.
    if (lot.cnpj.isEmpty() ? !ServiceDocument::isCpf(lot.cpf) : !ServiceDocument::isCnpj(lot.cnpj))
        throw Failure(ServiceXmlMessages::documentoInvalido(lot.cnpj.isEmpty() ? lot.cpf : lot.cnpj));
    // The sequence takes two digits in the event's Id, hence the ceiling of 99.
    if (lot.sequence < 1 || lot.sequence > 99)
        throw Failure(ServiceXmlMessages::sequenciaInvalida(lot.sequence));
    for (const QString& key : lot.keys) {
        if (!ServiceDocument::isKey(key))
            throw Failure(ServiceXmlMessages::chaveInvalida(key));
    }
}

// The evento of one note, before it is signed.
QByteArray unsignedEvent(
    const ManifestationXml::Lot& lot, const QString& key, const QString& justification, const QString& moment)
{
    const QString type = Manifestation::code(lot.type);
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    // The evento ends up inside the envelope, where an XML declaration is not allowed, so the
    // writer starts at the element and not with writeStartDocument().
    writer.writeStartElement(QStringLiteral("evento"));
    writer.writeDefaultNamespace(QString::fromLatin1(SoapAnswer::nfeNamespace));
    writer.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    writer.writeStartElement(QStringLiteral("infEvento"));
    // The Id joins "ID", the six-digit code, the key and the sequence padded to two digits: type
    // Awareness with sequence 1 gives "ID210210", the key, then "01". nSeqEvento below carries the
    // same sequence without padding, as "1".
    writer.writeAttribute(QStringLiteral("Id"),
        QStringLiteral("ID") + type + key + QStringLiteral("%1").arg(lot.sequence, 2, 10, QLatin1Char('0')));
    writer.writeTextElement(QStringLiteral("cOrgao"), QString::fromLatin1(nationalOrgan));
    writer.writeTextElement(QStringLiteral("tpAmb"), QString::number(lot.environment));
    if (lot.cnpj.isEmpty())
        writer.writeTextElement(QStringLiteral("CPF"), lot.cpf);
    else
        writer.writeTextElement(QStringLiteral("CNPJ"), lot.cnpj);
    writer.writeTextElement(QStringLiteral("chNFe"), key);
    writer.writeTextElement(QStringLiteral("dhEvento"), moment);
    writer.writeTextElement(QStringLiteral("tpEvento"), type);
    writer.writeTextElement(QStringLiteral("nSeqEvento"), QString::number(lot.sequence));
    writer.writeTextElement(QStringLiteral("verEvento"), QStringLiteral("1.00"));
    writer.writeStartElement(QStringLiteral("detEvento"));
    writer.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    writer.writeTextElement(QStringLiteral("descEvento"), Manifestation::description(lot.type));
    if (!justification.isEmpty())
        writer.writeTextElement(QStringLiteral("xJust"), justification);
    // Closes detEvento, infEvento and evento, which are all still open here.
    writer.writeEndDocument();
    return xml;
}

// The signature covers infEvento, the child of the root, and the text is taken from the root after
// signing. Nothing may alter these bytes afterwards.
QByteArray signedEvent(
    const QByteArray& xml, const QByteArray& privateKeyPem, const QByteArray& certificatePem)
{
    SignedXml document(xml);
    if (document.problem() != SignedXml::Problem::None)
        throw Failure(document.problemText());
    document.sign(document.root().child("infEvento"), privateKeyPem, certificatePem);
    return document.xmlOf(document.root());
}

// Starts the answer with what is known from the sending side; status, reason and answerXml are
// left for readAnswer() to fill. The index must be valid in lot.keys, while an event absent from
// sent simply leaves eventXml empty.
Manifestation::Answer answerFor(
    const ManifestationXml::Lot& lot, const ManifestationXml::SignedLot& sent, qsizetype index)
{
    Manifestation::Answer answer;
    answer.key = lot.keys.at(index);
    answer.type = lot.type;
    answer.justification = sent.justification;
    answer.eventXml = sent.events.value(index);
    return answer;
}

// The retEvento of each key in the answer, by key.
QHash<QString, QByteArray> eventAnswersByKey(const QByteArray& payload)
{
    const XmlFields fields(payload, {}, { QStringLiteral("retEvento") });
    QHash<QString, QByteArray> byKey;
    // Each retEvento is parsed again on its own, so the path to chNFe starts at that element. If a
    // key comes twice, the later retEvento replaces the earlier one.
    for (const QByteArray& retEvento : fields.wholes(QStringLiteral("retEvento"))) {
        const XmlFields event(retEvento, { QStringLiteral("infEvento/chNFe") });
        byKey.insert(event.text(QStringLiteral("infEvento/chNFe")), retEvento);
    }
    return byKey;
}

// Throws when cStat is not a three-digit number, and that abandons the reading of the whole lot,
// not just this note.
void fillFromEventAnswer(Manifestation::Answer& answer, const QByteArray& retEvento)
{
    const XmlFields event(retEvento,
        { QStringLiteral("infEvento/cStat"), QStringLiteral("infEvento/xMotivo"),
            QStringLiteral("infEvento/nProt"), QStringLiteral("infEvento/dhRegEvento") });
    const QString status = event.text(QStringLiteral("infEvento/cStat"));
    // Checked before toInt(), which would turn an unreadable text into 0, the status of a note
    // that got no answer.
    if (!ServiceDocument::isDigits(status, 3))
        throw Failure(ServiceXmlMessages::campoInvalido(QStringLiteral("cStat"), status));
    answer.status = status.toInt();
    answer.reason = event.text(QStringLiteral("infEvento/xMotivo"));
    answer.protocol = event.text(QStringLiteral("infEvento/nProt"));
    // A date that can't be parsed leaves registeredAt invalid and raises no error.
    answer.registeredAt
        = QDateTime::fromString(event.text(QStringLiteral("infEvento/dhRegEvento")), Qt::ISODate);
    answer.answerXml = retEvento;
}

} // namespace

ManifestationXml::SignedLot ManifestationXml::eventEnvelope(
    const Lot& lot, const QByteArray& privateKeyPem, const QByteArray& certificatePem)
{
    check(lot);
    SignedLot result;
    result.justification = justificationOf(lot);
    // Read once, so all events of the lot carry the same dhEvento.
    const QString moment = momentWithOffset(Clock::now());
    QByteArray events;
    for (const QString& key : lot.keys) {
        // Kept in the order of lot.keys, because answerFor() later finds each event by its index.
        result.events.append(signedEvent(
            unsignedEvent(lot, key, result.justification, moment), privateKeyPem, certificatePem));
        events += result.events.last();
    }
    // Each evento was signed as a document of its own and goes in as those very bytes: re-writing it would
    // risk the digest.
    result.envelope = QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>)")
        + R"(<soap12:Envelope xmlns:soap12=")" + SoapAnswer::soap12Namespace + R"("><soap12:Body>)"
        + R"(<nfeDadosMsg xmlns=")" + wsdlNamespace + R"(">)" + R"(<envEvento xmlns=")"
        + SoapAnswer::nfeNamespace + R"(" versao="1.00"><idLote>)" + QByteArray::number(lot.id) + "</idLote>"
        + events + "</envEvento></nfeDadosMsg></soap12:Body></soap12:Envelope>";
    return result;
}

// Gives one answer per key in the lot's order, whatever order the service used. Suppose two keys
// were sent. With lot status 215, both answers get 215 and the lot's reason. With 128 and a
// retEvento for the first key only, the first takes its own status and the second keeps status 0
// with a text saying the note had no return, so registered() is false for it.
ManifestationXml::LotAnswer ManifestationXml::readAnswer(
    const QByteArray& soap, const Lot& lot, const SignedLot& sent)
{
    const QByteArray payload = SoapAnswer::payload(soap, "retEnvEvento");
    const XmlFields fields(payload, { QStringLiteral("cStat"), QStringLiteral("xMotivo") });
    if (fields.problem() != XmlFields::Problem::None)
        throw Failure(ServiceXmlMessages::respostaIlegivel(fields.problemText()));
    const QString status = fields.text(QStringLiteral("cStat"));
    if (!ServiceDocument::isDigits(status, 3))
        throw Failure(ServiceXmlMessages::campoInvalido(QStringLiteral("cStat"), status));
    LotAnswer result;
    result.status = status.toInt();
    result.reason = fields.text(QStringLiteral("xMotivo"));
    // Events are looked up only in a processed lot; for any other status the map stays empty and
    // the loop uses the lot's own status.
    const QHash<QString, QByteArray> byKey
        = result.status == processedLot ? eventAnswersByKey(payload) : QHash<QString, QByteArray>();
    for (qsizetype i = 0; i < lot.keys.size(); ++i) {
        Manifestation::Answer answer = answerFor(lot, sent, i);
        if (result.status != processedLot) {
            answer.status = result.status;
            answer.reason = result.reason;
            // With no retEvento of its own, the note keeps the whole retEnvEvento as its record.
            answer.answerXml = payload;
        } else if (const auto found = byKey.constFind(answer.key); found != byKey.cend()) {
            fillFromEventAnswer(answer, *found);
        } else {
            answer.reason = ServiceXmlMessages::semRetornoDaNota;
            answer.answerXml = payload;
        }
        result.answers.append(answer);
    }
    return result;
}
