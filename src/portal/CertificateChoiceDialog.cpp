/*
 * Shows a modal list of certificates and turns the answer into an index into the list the caller
 * passed. choose is the way in: it asks the installed handler if there is one, and otherwise
 * builds the dialog, runs it and reads the current row. The handler is shared by the whole process
 * and stays until setHandler replaces it.
 */
#include "portal/CertificateChoiceDialog.h"

#include "portal/PortalMessages.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Returned by reference so that setHandler can assign to it. It starts empty, which choose takes
// as a request for the real dialog.
CertificateChoiceDialog::Handler& handler()
{
    static CertificateChoiceDialog::Handler h;
    return h;
}

// A certificate name may hold an attribute several times or not at all; the first value is used,
// or an empty string.
QString firstOf(const QStringList& values)
{
    return values.isEmpty() ? QString() : values.constFirst();
}
}

CertificateChoiceDialog::CertificateChoiceDialog(
    const QString& host, const QList<QSslCertificate>& certificates, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(PortalMessages::certificadoTitulo);
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(PortalMessages::escolhaCertificado.arg(host), this);
    layout->addWidget(question);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstCertificados"));
    m_list->setAccessibleName(QStringLiteral("Certificados digitais"));
    // Rows are added in the order of certificates and not sorted, which is what lets chosen return
    // a row as an index.
    for (const QSslCertificate& certificate : certificates)
        m_list->addItem(describe(certificate));
    // Preselects the first certificate, so accepting at once gives 0. With no certificates there
    // is no row to select and chosen gives -1.
    m_list->setCurrentRow(0);
    question->setBuddy(m_list);
    layout->addWidget(m_list);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the captions change; the buttons keep their roles, so accepted and rejected are still
    // emitted.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Enviar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(460, 220);
}

int CertificateChoiceDialog::chosen() const
{
    return m_list->currentRow();
}

int CertificateChoiceDialog::choose(
    const QString& host, const QList<QSslCertificate>& certificates, QWidget* parent)
{
    if (handler())
        return handler()(host, certificates);
    CertificateChoiceDialog dialog(host, certificates, parent);
    // A row stays current even when the dialog is cancelled or closed, so the result of exec has
    // to be tested before chosen is believed.
    return dialog.exec() == QDialog::Accepted ? dialog.chosen() : -1;
}

QString CertificateChoiceDialog::describe(const QSslCertificate& certificate)
{
    // One arg call with three strings replaces all the places in a single pass, so a "%2" inside a
    // holder's name is left as text; chained calls would substitute into it.
    return QStringLiteral("%1 (emitido por %2, válido até %3)")
        .arg(firstOf(certificate.subjectInfo(QSslCertificate::CommonName)),
            firstOf(certificate.issuerInfo(QSslCertificate::CommonName)),
            QLocale().toString(certificate.expiryDate().date(), QLocale::ShortFormat));
}

void CertificateChoiceDialog::setHandler(Handler h)
{
    handler() = std::move(h);
}
