#include "received/ReceivedServices.h"

#include "components/core/Failure.h"

namespace {

const QString notAvailable = QStringLiteral(
    "Os serviços nacionais das notas recebidas ainda não estão disponíveis nesta versão do programa.");

// Stands where the distribution and event service clients will be glued in: it refuses every call with a
// clear message, and says what it can of a certificate (nothing) without failing, so the window opens.
class ServicesNotYetGlued : public ReceivedServices
{
public:
    CertificateInfo certificateInfo(const QString& file) override
    {
        CertificateInfo info;
        info.state = file.isEmpty() ? CertificateInfo::State::Missing : CertificateInfo::State::Unreadable;
        info.problem = notAvailable;
        return info;
    }
    CaptureResult capture(
        const Recipient&, const std::function<bool()>&, const std::function<void(const QString&)>&) override
    {
        throw Failure(notAvailable);
    }
    QList<Manifestation::Answer> manifest(
        const Recipient&, Manifestation::Type, const QStringList&, const QString&) override
    {
        throw Failure(notAvailable);
    }
};

}

std::unique_ptr<ReceivedServices> ReceivedServices::standard()
{
    return std::make_unique<ServicesNotYetGlued>();
}
