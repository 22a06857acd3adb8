#pragma once

#include "received/OpenedCertificates.h"
#include "received/ReceivedServices.h"

class ReceivedStore;
class SoapTransport;
class QWidget;
struct Settings;

// The program's own services: the national distribution and event services over HTTPS at the settings'
// addresses, each question with the recipient's certificate (its password from the keyring or asked), the
// documents kept in the store as they arrive. With the setting CienciaAutomatica, a capture that brought new
// summaries registers their "Ciência da Operação" at once, so the next capture brings the whole notes.
class StandardReceivedServices : public ReceivedServices
{
public:
    StandardReceivedServices(ReceivedStore& store, const Settings& settings, QWidget* parent = nullptr);

    CertificateInfo certificateInfo(const QString& file) override;
    CaptureResult capture(const Recipient& recipient, const std::function<bool()>& cancelRequested,
        const std::function<void(const QString& step)>& progress) override;
    QList<Manifestation::Answer> manifest(const Recipient& recipient, Manifestation::Type type,
        const QStringList& keys, const QString& justification) override;

private:
    const ServiceCertificate& certificateOf(const Recipient& recipient);
    QString authorUf() const;
    QString registerAwareness(const Recipient& recipient, const QStringList& keys);
    void fetchWholeNotes(
        const Recipient& recipient, SoapTransport& transport, const QList<Manifestation::Answer>& answers);

    ReceivedStore& m_store;
    const Settings& m_settings;
    OpenedCertificates m_certificates;
    qint64 m_nextLot = 0;
};
