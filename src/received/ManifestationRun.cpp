/*
 * Sends one manifestation for a set of keys, then records each answer under the recipient's CNPJ
 * while counting the registered ones and building the detail text. The services are called before
 * the store is touched, so a Failure from them leaves nothing recorded.
 */
#include "received/ManifestationRun.h"

#include "received/ReceivedStore.h"
#include "received/ReceivedWindowMessages.h"

ManifestationRun::ManifestationRun(ReceivedServices& services, ReceivedStore& store)
    : m_services(services)
    , m_store(store)
{
}

ManifestationRun::Outcome ManifestationRun::run(const ReceivedServices::Recipient& recipient,
    Manifestation::Type type, const QStringList& keys, const QString& justification)
{
    QStringList unique = keys;
    unique.removeDuplicates();
    Outcome outcome;
    outcome.answers = m_services.manifest(recipient, type, unique, justification.trimmed());
    QStringList lines;
    for (const Manifestation::Answer& answer : outcome.answers) {
        m_store.recordManifestation(recipient.cnpj, answer);
        outcome.registered += answer.registered() ? 1 : 0;
        lines << answer.key + QStringLiteral(" — ") + QString::number(answer.status) + QLatin1Char(' ')
                + answer.reason;
    }
    // Counts against the keys sent, not those passed in: three keys with one repeated and both
    // answers registered give 2 of 2.
    outcome.text = ReceivedWindowMessages::manifestacaoFeita.arg(Manifestation::caption(type))
                       .arg(outcome.registered)
                       .arg(unique.size());
    outcome.detail = lines.join(QLatin1Char('\r'));
    return outcome;
}
