#include "nfe/TrustedRoots.h"

#include "nfe/ZipReader.h"

#include <QDir>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <vector>

namespace {

constexpr qint64 largestCertificateFile = 1 << 20;
// ICP-Brasil's ZIP of its whole chain holds a few hundred certificates in well under this.
constexpr qint64 largestZipFile = 64 << 20;
constexpr int mostZipMembers = 10000;

struct RootBioFree
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};

struct RootCertificateFree
{
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using OwnedCertificate = std::unique_ptr<X509, RootCertificateFree>;

// The certificates one file holds: PEM, one or several, or else a single DER.
std::vector<OwnedCertificate> certificatesOf(const QByteArray& bytes)
{
    std::vector<OwnedCertificate> found;
    const std::unique_ptr<BIO, RootBioFree> bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    while (bio) {
        OwnedCertificate certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
        if (!certificate)
            break;
        found.push_back(std::move(certificate));
    }
    if (found.empty()) {
        const auto* der = reinterpret_cast<const unsigned char*>(bytes.constData());
        if (OwnedCertificate certificate(d2i_X509(nullptr, &der, long(bytes.size()))); certificate)
            found.push_back(std::move(certificate));
    }
    // The reads that found no more certificates leave their errors queued; they are no one's business.
    ERR_clear_error();
    return found;
}

// A root ends a chain: it signed itself (its signature checked, not only its names compared) and is an
// authority.
bool isRoot(X509* certificate)
{
    return X509_self_signed(certificate, 1) == 1 && (X509_get_extension_flags(certificate) & EXFLAG_CA);
}

bool isZip(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

} // namespace

void TrustedRoots::add(const QByteArray& bytes)
{
    for (OwnedCertificate& certificate : certificatesOf(bytes)) {
        if (isRoot(certificate.get())) {
            if (X509_STORE_add_cert(m_store.get(), certificate.get()) == 1)
                ++m_rootCount;
        } else if (sk_X509_push(m_intermediates.get(), certificate.get()) > 0) {
            certificate.release(); // the stack owns it now
            ++m_intermediateCount;
        }
    }
    ERR_clear_error(); // a certificate given twice is refused by the store, and that is no fault
}

void TrustedRoots::addZip(const QString& path)
{
    const ZipReader zip(path);
    for (int member = 0; member < zip.count() && member < mostZipMembers; ++member) {
        const QByteArray bytes = zip.read(member, largestCertificateFile);
        if (!bytes.isEmpty())
            add(bytes);
    }
}

TrustedRoots TrustedRoots::fromFolder(const QString& folder)
{
    TrustedRoots roots;
    roots.m_folder = folder;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        roots.m_problem = QStringLiteral("a pasta de raízes confiáveis \"%1\" não existe").arg(folder);
        return roots;
    }
    roots.m_store.reset(X509_STORE_new(), X509_STORE_free);
    roots.m_intermediates.reset(
        sk_X509_new_null(), [](STACK_OF(X509) * stack) { sk_X509_pop_free(stack, X509_free); });
    if (!roots.m_store || !roots.m_intermediates) {
        roots.m_problem = QStringLiteral("não houve memória para as raízes confiáveis");
        return roots;
    }
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        if (info.size() <= largestZipFile && isZip(info.filePath())) {
            roots.addZip(info.filePath());
        } else if (info.size() <= largestCertificateFile) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly))
                roots.add(file.readAll());
        }
    }
    if (roots.m_rootCount > 0)
        roots.m_problem.clear();
    else if (roots.m_intermediateCount > 0)
        roots.m_problem
            = QStringLiteral("a pasta de raízes confiáveis \"%1\" só tem certificados intermediários, "
                             "nenhuma raiz (autoassinada)")
                  .arg(folder);
    else
        roots.m_problem
            = QStringLiteral("a pasta de raízes confiáveis \"%1\" não tem certificados legíveis").arg(folder);
    return roots;
}
