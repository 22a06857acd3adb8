/*
 * Opens a PKCS#12 file with its password and turns the contents into PEM and DER bytes plus the
 * holder's data, so that no OpenSSL object outlives the reading. fromFile only bounds and reads
 * the file; fromPkcs12 does the work: decode, check the password against the seal, parse, then
 * convert. The checks run in that order so that each fault gets its own message. OpenSSL's error
 * queue is kept per thread and outlives a call, so it is emptied after the steps that may fill it.
 * expiryNotice works later, from the stored end date alone.
 */
#include "received/ServiceCertificate.h"

#include "components/core/Failure.h"
#include "nfe/SigningCertificate.h"
#include "received/ServiceConnectionMessages.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <QCryptographicHash>
#include <QFile>

#include <memory>

namespace {

struct Pkcs12Free
{
    void operator()(PKCS12* p) const { PKCS12_free(p); }
};
struct KeyFree
{
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct X509Free
{
    void operator()(X509* c) const { X509_free(c); }
};
// Releases the stack and also every certificate in it; sk_X509_free alone would leave the
// certificates behind.
struct ChainFree
{
    void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};
struct BioFree
{
    void operator()(BIO* b) const { BIO_free(b); }
};

// The password's bytes, wiped when the reading is over.
class PasswordBytes
{
public:
    explicit PasswordBytes(const QString& password)
        : m_bytes(password.toUtf8())
    {
    }
    // OPENSSL_cleanse is used because a plain memset just before the release could be dropped by
    // the optimiser.
    ~PasswordBytes() { OPENSSL_cleanse(m_bytes.data(), size_t(m_bytes.size())); }
    // Not copyable: a copy would share the QByteArray's bytes, and data() in the destructor would
    // then detach and wipe a fresh duplicate instead of them.
    PasswordBytes(const PasswordBytes&) = delete;
    PasswordBytes& operator=(const PasswordBytes&) = delete;
    // Null for an empty password, so callers look at size() first and choose between null and ""
    // themselves.
    const char* data() const { return m_bytes.isEmpty() ? nullptr : m_bytes.constData(); }
    int size() const { return int(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

// Copies the bytes out: the pointer BIO_get_mem_data gives belongs to the BIO and dies with it.
QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, qsizetype(length));
}

QByteArray pemOf(X509* certificate)
{
    const std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), certificate);
    return bioBytes(bio.get());
}

QByteArray derOf(X509* certificate)
{
    // With a null pointer i2d_X509 allocates the buffer itself, and it must be given back with
    // OPENSSL_free. On failure nothing was allocated and the result is empty.
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    if (length <= 0)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return bytes;
}

// An empty password may have sealed the file as "no password" or as the empty string: both are tried, as
// the openssl command does.
bool passwordOpens(PKCS12* pkcs12, const PasswordBytes& password)
{
    // A file without a seal has nothing to check the password against; a wrong one then shows only
    // when parse() fails.
    if (!PKCS12_mac_present(pkcs12))
        return true;
    if (password.size() > 0)
        return PKCS12_verify_mac(pkcs12, password.data(), password.size()) == 1;
    return PKCS12_verify_mac(pkcs12, nullptr, 0) == 1 || PKCS12_verify_mac(pkcs12, "", 0) == 1;
}

// Certificates exported by older Windows tools seal the key with RC2 or 3DES, which OpenSSL 3 keeps in its
// legacy provider: it is loaded (beside the default one) only when a file needs it, and unloaded at the
// process's end.
void loadLegacyAlgorithms()
{
    struct Providers
    {
        OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        // Once a provider is loaded explicitly, OpenSSL no longer loads the default one by itself;
        // without this line the ordinary algorithms could vanish.
        OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
        ~Providers()
        {
            if (legacy)
                OSSL_PROVIDER_unload(legacy);
            if (standard)
                OSSL_PROVIDER_unload(standard);
        }
    };
    // A function-local static: the providers load on the first call, and further calls do nothing.
    static const Providers loaded;
}

bool parse(PKCS12* pkcs12, const PasswordBytes& password, EVP_PKEY** key, X509** certificate,
    STACK_OF(X509) * *chain)
{
    // Tries the empty string first and, only for an empty password, null as well: the two derive
    // different keys in PKCS#12.
    if (PKCS12_parse(pkcs12, password.size() > 0 ? password.data() : "", key, certificate, chain) == 1)
        return true;
    return password.size() == 0 && PKCS12_parse(pkcs12, nullptr, key, certificate, chain) == 1;
}

QString openSslError()
{
    // Takes the newest entry of the queue, then empties it, so it must run before any other
    // clearing.
    const unsigned long code = ERR_peek_last_error();
    char text[256] = {};
    ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return QString::fromLatin1(text);
}

} // namespace

ServiceCertificate ServiceCertificate::fromFile(const QString& file, const QString& password)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        throw Failure(ServiceConnectionMessages::unreadableFile(file, input.errorString()));
    // An A1 file is a few kilobytes; a large one is not a certificate and is not read into memory.
    constexpr qint64 largestFile = 1024 * 1024;
    // The limit itself passes: 1048576 bytes are read, 1048577 are refused.
    if (input.size() > largestFile)
        throw Failure(ServiceConnectionMessages::notPkcs12(file));
    return fromPkcs12(input.readAll(), password, file);
}

ServiceCertificate ServiceCertificate::fromPkcs12(
    const QByteArray& pkcs12, const QString& password, const QString& fileName)
{
    // The BIO reads straight from pkcs12 without copying, so those bytes must stay alive while it
    // is in use.
    const std::unique_ptr<BIO, BioFree> input(BIO_new_mem_buf(pkcs12.constData(), int(pkcs12.size())));
    const std::unique_ptr<PKCS12, Pkcs12Free> parsed(d2i_PKCS12_bio(input.get(), nullptr));
    ERR_clear_error();
    if (!parsed)
        throw Failure(ServiceConnectionMessages::notPkcs12(fileName));
    const PasswordBytes secret(password);
    if (!passwordOpens(parsed.get(), secret))
        throw Failure(ServiceConnectionMessages::wrongPassword(fileName));
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* chain = nullptr;
    bool opened = parse(parsed.get(), secret, &key, &certificate, &chain);
    // Any failed parse leads to one more attempt with the legacy algorithms available; the errors
    // of the first are dropped so that only the second's can be reported.
    if (!opened) {
        ERR_clear_error();
        loadLegacyAlgorithms();
        opened = parse(parsed.get(), secret, &key, &certificate, &chain);
    }
    // Ownership is taken before the first throw below, so whatever the parse handed over is
    // released on every way out. Null pointers are fine here.
    const std::unique_ptr<EVP_PKEY, KeyFree> ownedKey(key);
    const std::unique_ptr<X509, X509Free> ownedCertificate(certificate);
    const std::unique_ptr<STACK_OF(X509), ChainFree> ownedChain(chain);
    // The password opened the file's seal, so what failed is the reading of its contents.
    if (!opened)
        throw Failure(ServiceConnectionMessages::unreadableFile(fileName, openSslError()));
    ERR_clear_error();
    if (!key)
        throw Failure(ServiceConnectionMessages::noKey(fileName));
    if (!certificate)
        throw Failure(ServiceConnectionMessages::noCertificate(fileName));

    ServiceCertificate result;
    const std::unique_ptr<BIO, BioFree> keyOut(BIO_new(BIO_s_mem()));
    // Without a cipher the key is written unencrypted, so later users need no password.
    PEM_write_bio_PrivateKey(keyOut.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    result.m_keyPem = bioBytes(keyOut.get());
    // Kept because QSslKey must be told the algorithm when SoapTransport loads the PEM.
    result.m_rsa = EVP_PKEY_base_id(key) == EVP_PKEY_RSA;
    result.m_certificatePem = pemOf(certificate);
    result.m_certificateDer = derOf(certificate);
    // chain stays null when there is none to hand over, hence the check in the loop's condition.
    for (int i = 0; chain && i < sk_X509_num(chain); ++i)
        result.m_chainPem << pemOf(sk_X509_value(chain, i));
    const SigningCertificate holder(result.m_certificateDer);
    result.m_holderName = holder.commonName();
    result.m_cnpj = holder.cnpj();
    result.m_cpf = holder.cpf();
    result.m_notBefore = holder.notBefore();
    result.m_notAfter = holder.notAfter();
    result.m_fingerprint = QString::fromLatin1(
        QCryptographicHash::hash(result.m_certificateDer, QCryptographicHash::Sha256).toHex());
    return result;
}

QString ServiceCertificate::expiryNotice(const QDateTime& now) const
{
    // The comparisons below use exact instants; this date is only for the text. In a UTC-3 zone,
    // an end at 01:00 UTC on 2 July is shown as 1 July.
    const QDate lastDay = m_notAfter.toLocalTime().date();
    // The end instant itself already counts as expired. With now at noon on 1 June, an end at noon
    // on 1 July is exactly 30 days away and still gives the notice; one second later gives an
    // empty string.
    if (m_notAfter <= now)
        return ServiceConnectionMessages::expired(lastDay);
    if (m_notAfter <= now.addDays(30))
        return ServiceConnectionMessages::expiresSoon(lastDay);
    return {};
}
