/*
 * Keeps documents per recipient in NSU order and answers queries over them as a retDistDFeInt. A
 * request is parsed into a Question, passes a fixed series of refusals, goes to one of three
 * lookups that fill a Reply, and is written out as XML. Two pieces of state carry over between
 * requests: a forced status, used up by one answer, and the time of the last empty answer, which
 * blocks further distNSU queries for an hour. Time comes from the clock given at construction.
 */
#include "StandInDistribution.h"

#include "StandInXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// What a request asks, as parsed. The mode stays None when none of the three query elements is
// present, and such a request is refused with 215.
struct StandInDistribution::Question
{
    bool readable = false;
    QString version;
    int environment = 1;
    QString cnpj;
    QString cpf;
    enum class Mode { None, FromLastNsu, OneNsu, OneKey } mode = Mode::None;
    qint64 nsu = 0;
    QString key;
    QString recipient() const { return cnpj.isEmpty() ? cpf : cnpj; }
};

// A result before it is written. The documents are pointers into m_documents, so a Reply must be
// written before that map changes.
struct StandInDistribution::Reply
{
    int status = 0;
    qint64 lastNsu = 0;
    qint64 maxNsu = 0;
    QList<std::pair<qint64, const Held*>> documents;
};

namespace {

constexpr int largestLot = 50;

} // namespace

StandInDistribution::StandInDistribution(std::function<QDateTime()> clock)
    : m_clock(std::move(clock))
{
}

void StandInDistribution::add(const QString& cnpj, qint64 nsu, const QString& schema, const QByteArray& xml)
{
    // An NSU already held is overwritten in place, and its hidden flag stays as it was.
    Held& held = m_documents[cnpj][nsu];
    held.schema = schema;
    held.docZip = StandInXml::gzip(xml).toBase64();
    // The key is taken out now, while the plain XML is at hand, so that lookups by key need not
    // unpack the docZip.
    held.key = StandInXml::firstText(xml, QStringLiteral("chNFe"));
}

void StandInDistribution::addRaw(
    const QString& cnpj, qint64 nsu, const QString& schema, const QByteArray& docZipText)
{
    Held& held = m_documents[cnpj][nsu];
    held.schema = schema;
    held.docZip = docZipText;
    // The text may not be a readable document, so it has no key: it can be reached by its NSU but
    // not by an access key.
    held.key.clear();
}

qint64 StandInDistribution::addNext(const QString& cnpj, const QString& schema, const QByteArray& xml)
{
    // Starts at 1 for a recipient with nothing held. Hidden documents count, so a new one never
    // takes a hidden one's NSU.
    const qint64 nsu = maxNsu(cnpj) + 1;
    add(cnpj, nsu, schema, xml);
    return nsu;
}

void StandInDistribution::hideFromDistribution(const QString& cnpj, qint64 nsu)
{
    // Uses find, not operator[], so that hiding an unknown recipient's document does not create an
    // entry; an NSU that is not held is ignored.
    auto documents = m_documents.find(cnpj);
    if (documents != m_documents.end() && documents->contains(nsu))
        (*documents)[nsu].hidden = true;
}

void StandInDistribution::forceNextStatus(const QString& cnpj, int status)
{
    // One status waits per recipient; a second call before the next answer replaces the first.
    m_forced.insert(cnpj, status);
}

bool StandInDistribution::holdsSummary(const QString& cnpj, const QString& key) const
{
    for (const Held& held : m_documents.value(cnpj)) {
        // Compares only the schema's prefix, so a summary of any version counts, and a hidden one
        // too.
        if (held.key == key && held.schema.startsWith(QLatin1String("resNFe")))
            return true;
    }
    return false;
}

qint64 StandInDistribution::maxNsu(const QString& cnpj) const
{
    const auto documents = m_documents.constFind(cnpj);
    // QMap keeps its keys sorted, so the last one is the largest NSU.
    return documents == m_documents.cend() || documents->isEmpty() ? 0 : documents->lastKey();
}

QByteArray StandInDistribution::answer(const QByteArray& request, const QString& certificateHolder)
{
    return refuseOrAnswer(readQuestion(request), certificateHolder);
}

// The order of the checks matters: the earliest that fails decides the status. Refusals carry the
// true maxNSU, while their ultNSU stays 0.
QByteArray StandInDistribution::refuseOrAnswer(const Question& question, const QString& certificateHolder)
{
    const QString recipient = question.recipient();
    Reply refusal;
    refusal.maxNsu = maxNsu(recipient);
    if (!question.readable || question.mode == Question::Mode::None || recipient.isEmpty()) {
        refusal.status = 215;
        return written(refusal, question.environment);
    }
    if (question.version != QLatin1String("1.01")) {
        refusal.status = 239;
        return written(refusal, question.environment);
    }
    // The certificate's holder may ask for its own CNPJ base only (a CPF for itself only).
    const bool sameHolder = question.cnpj.isEmpty() ? question.cpf == certificateHolder
                                                    : question.cnpj.left(8) == certificateHolder.left(8);
    // For example, a certificate of 12345678000195 may ask for 12345678000276, as both begin with
    // 12345678.
    if (!sameHolder) {
        refusal.status = 593;
        return written(refusal, question.environment);
    }
    // Comes after the checks of form and holder, so a request refused there does not use up the
    // forced status. It comes before the hour rule and the lookups, so a forced 137 does not start
    // the waiting hour.
    if (const auto forced = m_forced.constFind(recipient); forced != m_forced.cend()) {
        refusal.status = *forced;
        m_forced.erase(forced);
        return written(refusal, question.environment);
    }
    // Asking for what came after, again within the hour after "nothing found", is the excessive use; the
    // gaps asked one by one are not.
    const QDateTime nothingFoundAt = m_nothingFoundAt.value(recipient);
    // After a 137 at 10:00:00, distNSU gets 656 up to 10:59:59 and is answered again from
    // 11:00:00. The 656 does not restart the hour, and a document added meanwhile does not shorten
    // it. A recipient that never had a 137 has an invalid time here.
    if (question.mode == Question::Mode::FromLastNsu && nothingFoundAt.isValid()
        && m_clock() < nothingFoundAt.addSecs(3600)) {
        refusal.status = 656;
        return written(refusal, question.environment);
    }
    switch (question.mode) {
    case Question::Mode::FromLastNsu:
        return written(fromLastNsu(question), question.environment);
    case Question::Mode::OneNsu:
        return written(oneNsu(question), question.environment);
    // Mode None was refused above, so only OneKey arrives here.
    default:
        return written(oneKey(question), question.environment);
    }
}

// Not const, unlike the other two lookups: an empty result records the time that the hour rule
// reads.
StandInDistribution::Reply StandInDistribution::fromLastNsu(const Question& question)
{
    const QString recipient = question.recipient();
    Reply reply;
    reply.maxNsu = maxNsu(recipient);
    if (question.nsu > reply.maxNsu) {
        reply.status = 589;
        return reply;
    }
    // A reference and not a copy, because the reply keeps pointers to these entries after the
    // method returns.
    const QMap<qint64, Held>& documents = m_documents[recipient];
    // upperBound starts strictly after the given NSU. With 1 to 120 held and none hidden, asking
    // from 0 gives 1 to 50, from 50 gives 51 to 100, and from 100 gives 101 to 120. Hidden
    // documents are passed over without counting towards the lot.
    for (auto held = documents.upperBound(question.nsu);
         held != documents.end() && reply.documents.size() < largestLot; ++held) {
        if (!held->hidden)
            reply.documents.append({ held.key(), &held.value() });
    }
    if (reply.documents.isEmpty()) {
        reply.status = 137;
        // Moves the caller past hidden documents at the end. With 5 visible and 6 hidden, asking
        // from 4 gives document 5 with ultNSU 5 and maxNSU 6; asking from 5 then gives 137 with
        // ultNSU 6.
        reply.lastNsu = reply.maxNsu;
        m_nothingFoundAt.insert(recipient, m_clock());
        return reply;
    }
    reply.status = 138;
    reply.lastNsu = reply.documents.last().first;
    return reply;
}

// Does not look at the hidden flag, so a caller that notices a gap can fetch the missing document
// here. An empty result does not start the waiting hour.
StandInDistribution::Reply StandInDistribution::oneNsu(const Question& question) const
{
    const QString recipient = question.recipient();
    Reply reply;
    reply.maxNsu = maxNsu(recipient);
    reply.lastNsu = question.nsu;
    const auto documents = m_documents.constFind(recipient);
    // An NSU above the largest is an error, 589; one below it that is not held is just a gap, 137.
    if (question.nsu > reply.maxNsu) {
        reply.status = 589;
    } else if (documents != m_documents.cend() && documents->contains(question.nsu)) {
        reply.status = 138;
        reply.documents.append({ question.nsu, &documents->find(question.nsu).value() });
    } else {
        reply.status = 137;
    }
    return reply;
}

StandInDistribution::Reply StandInDistribution::oneKey(const Question& question) const
{
    const QString recipient = question.recipient();
    Reply reply;
    reply.maxNsu = maxNsu(recipient);
    reply.lastNsu = reply.maxNsu;
    if (!StandInXml::isAccessKey(question.key)) {
        reply.status = 236;
        return reply;
    }
    // The whole note when it is held, else its summary.
    std::pair<qint64, const Held*> best { 0, nullptr };
    const QMap<qint64, Held> documents = m_documents.value(recipient);
    for (auto held = documents.begin(); held != documents.end(); ++held) {
        const bool whole = held->schema.startsWith(QLatin1String("procNFe"));
        const bool note = whole || held->schema.startsWith(QLatin1String("resNFe"));
        // A summary is taken only while nothing is chosen, a whole note always. With a summary at
        // 3, the note at 9 and another summary at 12, the choice goes from 3 to 9 and stays there.
        // The pointer is looked up in m_documents because the local map is gone once the method
        // returns.
        if (held->key == question.key && note && (!best.second || whole))
            best = { held.key(), &m_documents.constFind(recipient)->constFind(held.key()).value() };
    }
    reply.status = best.second ? 138 : 217;
    if (best.second)
        reply.documents.append(best);
    return reply;
}

QByteArray StandInDistribution::written(const Reply& reply, int environment) const
{
    QByteArray xml;
    QXmlStreamWriter out(&xml);
    out.writeStartElement(QStringLiteral("retDistDFeInt"));
    // Declared on the root only; the elements inside are written by bare name and inherit it.
    out.writeDefaultNamespace(StandInXml::nfeNamespace);
    out.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.01"));
    out.writeTextElement(QStringLiteral("tpAmb"), QString::number(environment));
    out.writeTextElement(QStringLiteral("verAplic"), StandInXml::applicationVersion);
    out.writeTextElement(QStringLiteral("cStat"), QString::number(reply.status));
    out.writeTextElement(QStringLiteral("xMotivo"), reasonOf(reply.status));
    out.writeTextElement(QStringLiteral("dhResp"), StandInXml::serviceTime(m_clock()));
    out.writeTextElement(QStringLiteral("ultNSU"), StandInXml::nsuText(reply.lastNsu));
    out.writeTextElement(QStringLiteral("maxNSU"), StandInXml::nsuText(reply.maxNsu));
    // With no documents the lot element is left out altogether, not written empty.
    if (!reply.documents.isEmpty()) {
        out.writeStartElement(QStringLiteral("loteDistDFeInt"));
        for (const auto& [nsu, held] : reply.documents) {
            out.writeStartElement(QStringLiteral("docZip"));
            out.writeAttribute(QStringLiteral("NSU"), StandInXml::nsuText(nsu));
            out.writeAttribute(QStringLiteral("schema"), held->schema);
            out.writeCharacters(QString::fromUtf8(held->docZip));
            out.writeEndElement();
        }
        out.writeEndElement();
    }
    out.writeEndElement();
    return xml;
}

// Also used by the event desk for its 215. A forced status not listed here still gets a text, such
// as Rejeição: Status 999.
QString StandInDistribution::reasonOf(int status)
{
    switch (status) {
    case 137:
        return QStringLiteral("Nenhum documento localizado para o Destinatário");
    case 138:
        return QStringLiteral("Documento localizado para o Destinatário");
    case 215:
        return QStringLiteral("Rejeição: Falha no schema XML");
    case 217:
        return QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ");
    case 236:
        return QStringLiteral("Rejeição: Chave de Acesso com dígito verificador inválido");
    case 239:
        return QStringLiteral("Rejeição: Versão do arquivo XML não suportada");
    case 589:
        return QStringLiteral("Rejeição: Número do NSU informado superior ao maior NSU da base de dados");
    case 593:
        return QStringLiteral("Rejeição: CNPJ-Base consultado difere do CNPJ-Base do Certificado Digital");
    case 656:
        return QStringLiteral("Rejeição: Consumo Indevido (aguarde 1 hora para nova consulta)");
    default:
        return QStringLiteral("Rejeição: Status %1").arg(status);
    }
}

// Elements are matched by local name and ignored until distDFeInt opens, so the same code reads a
// SOAP envelope and a bare element.
StandInDistribution::Question StandInDistribution::readQuestion(const QByteArray& request)
{
    StandInDistribution::Question question;
    QXmlStreamReader in(request);
    bool inside = false;
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = in.name();
        if (name == QLatin1String("distDFeInt")) {
            inside = true;
            question.version = in.attributes().value(QLatin1String("versao")).toString();
        } else if (!inside) {
            continue;
        } else if (name == QLatin1String("tpAmb")) {
            question.environment = in.readElementText().toInt();
        } else if (name == QLatin1String("CNPJ")) {
            question.cnpj = in.readElementText().trimmed();
        } else if (name == QLatin1String("CPF")) {
            question.cpf = in.readElementText().trimmed();
        } else if (name == QLatin1String("distNSU")) {
            // The query element only sets the mode; its value comes from the child element read on
            // a later turn of the loop.
            question.mode = Question::Mode::FromLastNsu;
        } else if (name == QLatin1String("consNSU")) {
            question.mode = Question::Mode::OneNsu;
        } else if (name == QLatin1String("consChNFe")) {
            question.mode = Question::Mode::OneKey;
        } else if (name == QLatin1String("ultNSU") || name == QLatin1String("NSU")) {
            // Leading zeros do no harm: 000000000000050 reads as 50.
            question.nsu = in.readElementText().toLongLong();
        } else if (name == QLatin1String("chNFe")) {
            question.key = in.readElementText().trimmed();
        }
    }
    // The input must be well formed to its very end, envelope included. A child element inside a
    // text field also counts as an error, since readElementText raises one.
    question.readable = inside && !in.hasError();
    return question;
}
