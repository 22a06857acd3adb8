/*
 * Queries the national services for a recipient's documents and sends manifestations about them,
 * with one certificate and a new transport for each call. A capture runs DistributionCapture into
 * the store and, when the settings ask for it, hands the new summary keys to manifest(), which
 * signs and posts them in lots and then asks for the whole notes. The opened certificates, the
 * settings and the last lot number are shared between calls. Problems leave as Failure, except
 * where a certificate's state, the automatic awareness or the fetch of a single note absorbs them.
 */
#include "received/StandardReceivedServices.h"

#include "components/core/Clock.h"
#include "components/core/Failure.h"
#include "database/Settings.h"
#include "received/DistributionCapture.h"
#include "received/HttpsDistributionService.h"
#include "received/ManifestationXml.h"
#include "received/ReceivedGlueMessages.h"
#include "received/ReceivedStore.h"
#include "received/SoapTransport.h"

#include <QLocale>
#include <QUrl>

namespace {
// A certificate ending less than this many days ahead is ExpiresSoon: with 29 days left it is,
// with 31 it is still Valid.
constexpr int soonDays = 30;

// The length alone decides: 11 characters go out as a CPF, anything else as a CNPJ, an empty text
// included.
bool isCpf(const QString& id)
{
    return id.size() == 11;
}

// Who asks: the company, or for the office's row the office itself, as its certificate names it.
QString askingId(const ReceivedServices::Recipient& recipient, const ServiceCertificate& certificate)
{
    if (!recipient.cnpj.isEmpty())
        return recipient.cnpj;
    // The CNPJ wins over the CPF; a certificate that names neither gives an empty text.
    return certificate.cnpj().isEmpty() ? certificate.cpf() : certificate.cnpj();
}
}

StandardReceivedServices::StandardReceivedServices(
    ReceivedStore& store, const Settings& settings, QWidget* parent)
    : m_store(store)
    , m_settings(settings)
    , m_certificates(parent)
{
}

// Turns a Failure into a state instead of letting it out, so that a list can show one bad file
// beside good ones. An empty file name returns the defaults of CertificateInfo untouched.
ReceivedServices::CertificateInfo StandardReceivedServices::certificateInfo(const QString& file)
{
    CertificateInfo info;
    if (file.isEmpty())
        return info;
    try {
        const ServiceCertificate* certificate = m_certificates.openWithoutAsking(file);
        // Null is reported as Locked, with validity, fingerprint and CNPJ left at their defaults.
        if (!certificate) {
            info.state = CertificateInfo::State::Locked;
            return info;
        }
        info.validUntil = certificate->notAfter();
        info.fingerprint = certificate->fingerprint();
        info.cnpj = certificate->cnpj().isEmpty() ? certificate->cpf() : certificate->cnpj();
        const QDateTime now = Clock::now();
        // Expired has to be tested first, since a date already past is also earlier than now plus
        // soonDays.
        if (certificate->notAfter() < now)
            info.state = CertificateInfo::State::Expired;
        else if (certificate->notAfter() < now.addDays(soonDays))
            info.state = CertificateInfo::State::ExpiresSoon;
        else
            info.state = CertificateInfo::State::Valid;
    } catch (const Failure& failure) {
        info.state = CertificateInfo::State::Unreadable;
        info.problem = failure.message();
    }
    return info;
}

// Gate for whatever is sent: the file must be chosen, opened and not expired, or Failure is
// thrown. The reference comes from m_certificates and is not the caller's to free.
const ServiceCertificate& StandardReceivedServices::certificateOf(const Recipient& recipient)
{
    if (recipient.certificateFile.isEmpty())
        throw Failure(GlueMessages::semCertificado.arg(recipient.name));
    const ServiceCertificate& certificate = m_certificates.open(recipient.certificateFile);
    // The service refuses an expired certificate at the handshake, in words no accountant reads: said here,
    // before anything is sent.
    if (certificate.notAfter() < Clock::now())
        throw Failure(GlueMessages::certificadoVencido.arg(recipient.name,
            QLocale(QLocale::Portuguese, QLocale::Brazil)
                .toString(certificate.notAfter().toLocalTime().date(), QStringLiteral("dd/MM/yyyy"))));
    return certificate;
}

QString StandardReceivedServices::authorUf() const
{
    // Two digits are required, not a state's letters: "35" passes, "SP" or an empty setting
    // throws. The size is tested first so that at(0) and at(1) exist.
    const QString uf = m_settings.receivedAuthorUf;
    if (uf.size() != 2 || !uf.at(0).isDigit() || !uf.at(1).isDigit())
        throw Failure(GlueMessages::semUf);
    return uf;
}

ReceivedServices::CaptureResult StandardReceivedServices::capture(const Recipient& recipient,
    const std::function<bool()>& cancelRequested, const std::function<void(const QString& step)>& progress)
{
    // Checked before the certificate is opened, so a bad setting ends the call before a password
    // could be asked.
    const QString uf = authorUf();
    const ServiceCertificate& certificate = certificateOf(recipient);
    // The transport is declared before the service and the capture that work through it, so it is
    // destroyed after them.
    SoapTransport transport(certificate, SoapTransport::Options::fromSettings(m_settings));
    HttpsDistributionService service(transport, QUrl(m_settings.distributionAddress()));
    DistributionCapture capture(service, m_store);
    capture.setCancelRequested(cancelRequested);
    capture.setProgress([&](const DistributionCapture::Progress& step) {
        // An empty std::function throws when called, so a caller that wants no progress may pass
        // none.
        if (progress)
            progress(QStringLiteral("%1: %2 respostas, %3 documentos novos")
                         .arg(recipient.name)
                         .arg(step.answers)
                         .arg(step.stored));
    });
    const QString id = askingId(recipient, certificate);
    DistributionCapture::Recipient asking;
    (isCpf(id) ? asking.cpf : asking.cnpj) = id;
    // The store's cursor is looked up by recipient and fingerprint together, so the certificate's
    // identity travels with the question.
    asking.certificate = certificate.fingerprint();
    asking.environment = m_settings.receivedEnvironment;
    asking.authorUf = uf;
    const DistributionCapture::Result result = capture.run(asking);

    CaptureResult outcome;
    outcome.line = result.message;
    outcome.cancelled = result.outcome == DistributionCapture::Outcome::Cancelled;
    // Outcomes other than Cancelled still go on with the summaries that did arrive.
    if (m_settings.automaticAwareness && !result.newSummaryKeys.isEmpty() && !outcome.cancelled) {
        Recipient known = recipient;
        // The resolved id is put in the copy because answers and notes are filed under it, also
        // when the recipient came without a CNPJ.
        known.cnpj = id;
        outcome.line += registerAwareness(known, result.newSummaryKeys);
    }
    return outcome;
}

// The automatic "Ciência": every answer kept as a manual one is; a refusal of the whole lot is said in the
// line and the summaries stay as they are, for the user to register later.
QString StandardReceivedServices::registerAwareness(const Recipient& recipient, const QStringList& keys)
{
    int registered = 0;
    try {
        const QList<Manifestation::Answer> answers
            = manifest(recipient, Manifestation::Type::Awareness, keys, QString());
        for (const Manifestation::Answer& answer : answers) {
            m_store.recordManifestation(recipient.cnpj, answer);
            // A refused answer is recorded too but not counted: 3 keys with 2 registered put 2 and
            // 3 in the line.
            registered += answer.registered() ? 1 : 0;
        }
    } catch (const Failure& failure) {
        return QStringLiteral("; Ciência da Operação não registrada: ") + failure.message();
    }
    return GlueMessages::cienciaAutomatica.arg(registered).arg(keys.size());
}

// Returns the answers of all lots as one list and does not record them in the store; that is the
// caller's part, as registerAwareness() shows.
QList<Manifestation::Answer> StandardReceivedServices::manifest(const Recipient& recipient,
    Manifestation::Type type, const QStringList& keys, const QString& justification)
{
    const ServiceCertificate& certificate = certificateOf(recipient);
    Recipient author = recipient;
    author.cnpj = askingId(recipient, certificate);
    SoapTransport transport(certificate, SoapTransport::Options::fromSettings(m_settings));
    const QUrl address(m_settings.eventAddress());
    QList<Manifestation::Answer> answers;
    // Were largestLot 20, 45 keys would go as 20, 20 and 5, since mid() stops at the list's end.
    // An empty list posts nothing.
    for (qsizetype first = 0; first < keys.size(); first += ManifestationXml::largestLot) {
        ManifestationXml::Lot lot;
        // idLote only has to tell the lots of one sender apart: the moment, made unique within the run.
        lot.id = qMax(Clock::now().toMSecsSinceEpoch(), m_nextLot + 1);
        // Kept across calls: a second lot in the same millisecond, or after the clock was set
        // back, gets the previous number plus one.
        m_nextLot = lot.id;
        lot.environment = m_settings.receivedEnvironment;
        (isCpf(author.cnpj) ? lot.cpf : lot.cnpj) = author.cnpj;
        lot.type = type;
        lot.justification = justification;
        lot.keys = keys.mid(first, ManifestationXml::largestLot);
        const ManifestationXml::SignedLot signedLot
            = ManifestationXml::eventEnvelope(lot, certificate.privateKeyPem(), certificate.certificatePem());
        const QByteArray soap
            = transport.post(address, QString::fromLatin1(ManifestationXml::soapAction), signedLot.envelope);
        answers += ManifestationXml::readAnswer(soap, lot, signedLot).answers;
    }
    // Asked only after all lots are answered, and only for these two types.
    if (type == Manifestation::Type::Awareness || type == Manifestation::Type::Confirmation)
        fetchWholeNotes(author, transport, answers);
    return answers;
}

// Each note whose manifestation was registered, asked by its key; what comes is stored as any document of
// the distribution is. A note the service does not give yet is left for the next capture, which brings it.
void StandardReceivedServices::fetchWholeNotes(
    const Recipient& recipient, SoapTransport& transport, const QList<Manifestation::Answer>& answers)
{
    // The lot's own transport: the same certificate, its connection already made.
    HttpsDistributionService service(transport, QUrl(m_settings.distributionAddress()));
    for (const Manifestation::Answer& answer : answers) {
        // Refused manifestations are skipped, and so are notes whose XML the store already holds,
        // which saves a question to the service.
        if (!answer.registered() || !m_store.noteXml(recipient.cnpj, answer.key).isEmpty())
            continue;
        DistributionRequest request;
        request.environment = m_settings.receivedEnvironment;
        request.authorUf = authorUf();
        (isCpf(recipient.cnpj) ? request.cpf : request.cnpj) = recipient.cnpj;
        request.mode = DistributionRequest::Mode::OneKey;
        request.key = answer.key;
        // The try stands inside the loop so that one key's Failure does not keep the following
        // keys from being asked.
        try {
            const DistributionAnswer found = service.ask(request);
            for (const ReceivedDocument& document : found.documents)
                m_store.storeDocument(recipient.cnpj, document);
        } catch (const Failure&) {
            // The next capture brings it.
        }
    }
}
