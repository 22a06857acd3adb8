#pragma once

#include <QDialog>
#include <QList>
#include <QSslCertificate>
#include <functional>

class QListWidget;

// Offers the loaded client certificates when a site asks for one. "Cancelar" goes on without a certificate.
// Tests install a handler that answers instead of the dialog.
class CertificateChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    CertificateChoiceDialog(const QString& host, const QList<QSslCertificate>& certificates, QWidget* parent);

    // The index of the chosen certificate, or -1 when none is to be sent.
    static int choose(const QString& host, const QList<QSslCertificate>& certificates, QWidget* parent);
    // One line for a certificate: holder, issuer and the last day it is valid.
    static QString describe(const QSslCertificate& certificate);

    using Handler = std::function<int(const QString& host, const QList<QSslCertificate>& certificates)>;
    static void setHandler(Handler handler);

    int chosen() const;

private:
    QListWidget* m_list = nullptr;
};
