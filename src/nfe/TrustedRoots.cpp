/*
 * Builds an OpenSSL certificate store from the files of one folder, counting what was added.
 * fromFolder passes each file's bytes to addCertificatesOf, which tries PEM first and then DER.
 * The count decides whether the result is usable, and the problem text is settled last, from that
 * count.
 */
#include "nfe/TrustedRoots.h"

#include <QDir>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace {

// In bytes, 1,048,576; a file of exactly this size is still read. The limit also keeps the sizes
// well inside the int and long that OpenSSL takes.
constexpr qint64 largestRootFile = 1 << 20;

struct RootBioFree
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};

struct RootCertificateFree
{
    void operator()(X509* certificate) const { X509_free(certificate); }
};

// Adds the certificates one file holds to the store; how many.
int addCertificatesOf(const QByteArray& bytes, X509_STORE* store)
{
    int added = 0;
    // The BIO reads the array in place without copying it, so bytes must outlive it.
    const std::unique_ptr<BIO, RootBioFree> bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    if (!bio)
        return 0;
    for (;;) {
        std::unique_ptr<X509, RootCertificateFree> certificate(
            PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
        if (!certificate)
            break;
        // The store takes a reference of its own, so the unique_ptr still releases ours at the end
        // of each turn.
        if (X509_STORE_add_cert(store, certificate.get()) == 1)
            ++added;
    }
    // DER is tried from the first byte again, and only when PEM yielded nothing, so a file is
    // never counted under both forms.
    if (added == 0) {
        const auto* der = reinterpret_cast<const unsigned char*>(bytes.constData());
        std::unique_ptr<X509, RootCertificateFree> certificate(d2i_X509(nullptr, &der, long(bytes.size())));
        if (certificate && X509_STORE_add_cert(store, certificate.get()) == 1)
            ++added;
    }
    // The reads that found no more certificates leave their errors queued; they are no one's business.
    ERR_clear_error();
    return added;
}

} // namespace

TrustedRoots TrustedRoots::fromFolder(const QString& folder)
{
    TrustedRoots roots;
    roots.m_folder = folder;
    const QDir dir(folder);
    // The empty name needs its own test, since QDir takes it for the current directory, which
    // exists.
    if (folder.isEmpty() || !dir.exists()) {
        roots.m_problem = QStringLiteral("a pasta de raízes confiáveis \"%1\" não existe").arg(folder);
        return roots;
    }
    // X509_STORE_free is given as the deleter, and copies of a TrustedRoots share this one store.
    roots.m_store.reset(X509_STORE_new(), X509_STORE_free);
    if (!roots.m_store) {
        roots.m_problem = QStringLiteral("não houve memória para as raízes confiáveis");
        return roots;
    }
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        if (info.size() > largestRootFile)
            continue;
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            roots.m_count += addCertificatesOf(file.readAll(), roots.m_store.get());
    }
    // The member starts out saying that no folder was read, so success has to clear it explicitly.
    roots.m_problem = roots.m_count > 0
        ? QString()
        : QStringLiteral("a pasta de raízes confiáveis \"%1\" não tem certificados legíveis").arg(folder);
    return roots;
}
