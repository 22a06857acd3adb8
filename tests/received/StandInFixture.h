#pragma once

#include "support/SignedNoteFixture.h"

#include "DfeStandInService.h"

#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <memory>

// The stand-in services running in the test's own process on 127.0.0.1, with a test authority that issued
// both its server certificate and the companies' A1 certificates (PKCS#12 files with their passwords).
// The service runs on the test's event loop: a client in the same thread must wait without blocking it.
class StandInFixture
{
public:
    struct Company
    {
        QString cnpj;
        SignedNoteFixture::Certificate certificate; // PEM key and certificate, for signing
        QString pkcs12File;
        QString password;
    };

    explicit StandInFixture(const QString& folder);
    ~StandInFixture();

    // A new service in place of the old one (nothing held, nothing asked), on another free port.
    bool restart();

    bool isReady() const { return m_service != nullptr; }
    const QString& error() const { return m_error; }

    SignedNoteFixture& authority() { return m_authority; }
    DfeStandInService& service() { return *m_service; }
    // The authority's PEM, for AutoridadeServico.
    QString authorityFile() const { return m_authority.authorityFile(); }
    QUrl distributionUrl() const;
    QUrl eventUrl() const;

    // An e-CNPJ of the authority for cnpj, valid from 2020 to 2040 unless told otherwise.
    Company company(const QString& name, const QString& cnpj,
        const QString& password = QStringLiteral("s3nh@"),
        const QDateTime& from = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC),
        const QDateTime& until = QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC));

private:
    SignedNoteFixture m_authority;
    SignedNoteFixture::Certificate m_server;
    std::unique_ptr<DfeStandInService> m_service;
    QString m_error;
};
