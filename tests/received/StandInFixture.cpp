/*
 * Issues one server certificate when constructed and starts the service with it; restart() builds
 * a new service from the same files. Certificates therefore outlive a restart, while the port does
 * not, so the URLs must be asked for again. Failures leave their text in m_error, and the URL
 * methods need a service that has started.
 */
#include "StandInFixture.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

StandInFixture::StandInFixture(const QString& folder)
    : m_authority(folder, QStringLiteral("AC Servico Teste"))
{
    m_server = m_authority.issueServer();
    if (m_server.isNull())
        m_error = m_authority.error();
    else
        restart();
}

bool StandInFixture::restart()
{
    // The old service goes first, so after a failed restart isReady() is false instead of pointing
    // at a stale service.
    m_service.reset();
    if (m_server.isNull())
        return false;
    const QSslCertificate certificate(readFile(m_server.certificateFile), QSsl::Pem);
    const QSslKey key(readFile(m_server.keyFile), QSsl::Rsa, QSsl::Pem);
    const QList<QSslCertificate> authorities
        = QSslCertificate::fromData(readFile(m_authority.authorityFile()), QSsl::Pem);
    // Kept local until start() succeeds; m_service never holds a service that failed to start.
    auto service = std::make_unique<DfeStandInService>(certificate, key, authorities);
    if (!service->start()) {
        m_error = service->errorString();
        return false;
    }
    m_service = std::move(service);
    return true;
}

StandInFixture::~StandInFixture() = default;

QUrl StandInFixture::distributionUrl() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2")
                    .arg(m_service->serverPort())
                    .arg(QLatin1String(DfeStandInService::distributionPath)));
}

QUrl StandInFixture::eventUrl() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2")
                    .arg(m_service->serverPort())
                    .arg(QLatin1String(DfeStandInService::eventPath)));
}

StandInFixture::Company StandInFixture::company(const QString& name, const QString& cnpj,
    const QString& password, const QDateTime& from, const QDateTime& until)
{
    Company company;
    company.cnpj = cnpj;
    company.password = password;
    // On failure the company comes back partly filled: check the certificate and pkcs12File before
    // use.
    company.certificate = m_authority.issue(name, cnpj, from, until);
    if (company.certificate.isNull()) {
        m_error = m_authority.error();
        return company;
    }
    company.pkcs12File = m_authority.exportPkcs12(company.certificate, password);
    if (company.pkcs12File.isEmpty())
        m_error = m_authority.error();
    return company;
}
