/*
 * Reads an X.509 certificate through OpenSSL, takes from it a holder name, validity dates and a
 * CNPJ or CPF, and judges whether its chain reaches one of the given roots. Both ways of building
 * the object, from DER bytes or by sharing an already parsed certificate, end in the same field
 * reading, which runs only once a certificate is held. The chain check gathers faults through a
 * callback that writes Portuguese sentences into a list owned by the caller's stack. The leaf's
 * own dates stay out of that verdict and are answered by a separate validity question.
 */
#include "nfe/SigningCertificate.h"

#include "nfe/TrustedRoots.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

// ICP-Brasil's otherName fields: the company's CNPJ, and the holder's birth date followed by the CPF.
constexpr auto icpBrasilCnpjField = "2.16.76.1.3.3";
constexpr auto icpBrasilCpfField = "2.16.76.1.3.1";

// Checks the shape only: 14 characters, the first twelve digits or capital letters, the last two
// digits. "12ABC34501DE35" passes; a letter at index 12 or 13, or any lowercase letter, fails.
// Check digits are not calculated.
bool isCnpjText(QStringView text)
{
    if (text.size() != 14)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool capital = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        if (!(digit || (capital && i < 12)))
            return false;
    }
    return true;
}

bool isCpfText(QStringView text)
{
    // The explicit range admits ASCII digits only; QChar::isDigit would also accept digits of
    // other scripts.
    return text.size() == 11 && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

QString asn1Text(const ASN1_STRING* text)
{
    if (!text)
        return QString();
    // The length is passed because an ASN.1 string may hold zero bytes and need not end in one.
    return QString::fromUtf8(
        reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)), ASN1_STRING_length(text));
}

QString commonNameOf(X509* certificate)
{
    X509_NAME* subject = X509_get_subject_name(certificate);
    // Starting from -1 searches from the first entry, so a subject with several common names gives
    // the first. A missing one comes back negative.
    const int index = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
    if (index < 0)
        return QString();
    unsigned char* utf8 = nullptr;
    const int length
        = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    if (length < 0)
        return QString();
    QString name = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    // ASN1_STRING_to_UTF8 allocated this buffer, so it goes back through OpenSSL's own free once
    // the QString has its copy.
    OPENSSL_free(utf8);
    return name;
}

struct GeneralNamesFree
{
    void operator()(GENERAL_NAMES* names) const { GENERAL_NAMES_free(names); }
};

// The value of the subject alternative name's otherName of that OID, when it is a string of some kind.
QString otherNameOf(X509* certificate, const char* oid)
{
    // The decoded extension is a fresh structure owned here; it is null when the certificate has
    // no such extension, and the loop then never runs.
    const std::unique_ptr<GENERAL_NAMES, GeneralNamesFree> names(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr)));
    for (int i = 0; names && i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
        if (name->type != GEN_OTHERNAME || !name->d.otherName || !name->d.otherName->value)
            continue;
        char text[80];
        // The final 1 asks for the dotted number even when OpenSSL knows a name for the OID, since
        // the comparison is with dotted text. An OID too long for the buffer is cut short and
        // cannot match the short ones sought here.
        if (OBJ_obj2txt(text, sizeof text, name->d.otherName->type_id, 1) <= 0 || std::strcmp(text, oid) != 0)
            continue;
        const ASN1_TYPE* value = name->d.otherName->value;
        switch (value->type) {
        case V_ASN1_OCTET_STRING:
        case V_ASN1_PRINTABLESTRING:
        case V_ASN1_UTF8STRING:
        case V_ASN1_IA5STRING:
        case V_ASN1_VISIBLESTRING:
            return asn1Text(value->value.asn1_string);
        default:
            // A matching OID with a value of another type does not end the search; a later entry
            // may still supply a string.
            break;
        }
    }
    return QString();
}

QDateTime utcOf(const ASN1_TIME* time)
{
    tm parts {};
    // The null test must come first: ASN1_TIME_to_tm takes a null time to mean the current moment.
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return QDateTime();
    // In tm, years count from 1900 and months from zero: March 2024 arrives as 124 and 2, and
    // becomes 2024 and 3.
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
        QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
}

struct ChainContextFree
{
    void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};

struct CertificateStackFree
{
    // Frees the stack and drops one reference on each certificate in it, so whatever is pushed
    // must bring a reference of its own.
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};

// A certificate of the chain as a sentence names it: the signing certificate itself, or an authority's by
// its common name.
QString chainMember(X509* certificate, int depth)
{
    if (depth == 0 || !certificate)
        return QStringLiteral("o certificado da assinatura");
    const QString name = commonNameOf(certificate);
    return QStringLiteral("o certificado da autoridade \"%1\"")
        .arg(name.isEmpty() ? QStringLiteral("sem nome") : name);
}

// OpenSSL's reasons speak English; the accountant reads what the chain lacks in Portuguese.
QString chainFaultText(int error, X509* certificate, int depth)
{
    const QString member = chainMember(certificate, depth);
    switch (error) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        return QStringLiteral("falta na pasta a autoridade que emitiu %1").arg(member);
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return QStringLiteral("%1 é uma raiz que não está entre as confiáveis").arg(member);
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return QStringLiteral("%1 foi assinado por ele mesmo e não é uma raiz confiável").arg(member);
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QStringLiteral("%1 ainda não era válido na emissão").arg(member);
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QStringLiteral("%1 já tinha vencido na emissão").arg(member);
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
        return QStringLiteral("a assinatura da autoridade em %1 não confere").arg(member);
    case X509_V_ERR_INVALID_CA:
        return QStringLiteral("%1 não é de uma autoridade certificadora").arg(member);
    case X509_V_ERR_KEYUSAGE_NO_CERTSIGN:
        return QStringLiteral("%1 não pode emitir certificados").arg(member);
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
        return QStringLiteral("a cadeia é mais longa do que %1 permite").arg(member);
    case X509_V_ERR_INVALID_PURPOSE:
        return QStringLiteral("%1 não serve para assinar").arg(member);
    default:
        break;
    }
    // Codes without a sentence of their own still reach the reader, with OpenSSL's number to look
    // them up by.
    return QStringLiteral("%1 não passou na conferência da cadeia (erro %2 do OpenSSL)")
        .arg(member)
        .arg(error);
}

// Called by OpenSSL at each fault of the chain: every fault is kept (once) and the walk goes on, so all of
// them are told. The signing certificate's own dates are judged apart, against the moment of issue; and once
// an issuer is missing, the leaf's signature that could not be checked for it is the same fault again.
extern "C" int collectChainFault(int ok, X509_STORE_CTX* context)
{
    auto* faults = static_cast<QStringList*>(X509_STORE_CTX_get_app_data(context));
    // OpenSSL also calls with ok set when a certificate passes; there is nothing to record then.
    if (ok || !faults)
        return 1;
    const int error = X509_STORE_CTX_get_error(context);
    const int depth = X509_STORE_CTX_get_error_depth(context);
    const bool leafDates
        = depth == 0 && (error == X509_V_ERR_CERT_HAS_EXPIRED || error == X509_V_ERR_CERT_NOT_YET_VALID);
    const bool repeated = error == X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE && !faults->isEmpty();
    if (!leafDates && !repeated) {
        const QString text = chainFaultText(error, X509_STORE_CTX_get_current_cert(context), depth);
        if (!faults->contains(text))
            faults->append(text);
    }
    // Returning 1 overrides the fault, so X509_verify_cert can report success on a faulty chain.
    // The verdict must therefore also look at the list.
    return 1;
}

} // namespace

void SigningCertificate::CertificateFree::operator()(x509_st* certificate) const
{
    X509_free(certificate);
}

SigningCertificate::SigningCertificate(const QByteArray& der)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    // d2i_X509 moves the pointer it is given, hence the separate variable rather than the array's
    // own pointer.
    m_certificate.reset(der.isEmpty() ? nullptr : d2i_X509(nullptr, &bytes, long(der.size())));
    if (!m_certificate) {
        // OpenSSL's error queue belongs to the thread; entries left here could be taken for the
        // failure of a later, unrelated call.
        ERR_clear_error();
        return;
    }
    readFields();
}

SigningCertificate SigningCertificate::sharing(x509_st* certificate)
{
    SigningCertificate shared;
    // The extra reference is taken before the pointer is stored, so this object and the caller
    // each release their own. A null certificate yields an object with no fields read.
    if (certificate && X509_up_ref(certificate) == 1) {
        shared.m_certificate.reset(certificate);
        shared.readFields();
    }
    return shared;
}

void SigningCertificate::readFields()
{
    X509* certificate = m_certificate.get();
    m_commonName = commonNameOf(certificate);
    m_notBefore = utcOf(X509_get0_notBefore(certificate));
    m_notAfter = utcOf(X509_get0_notAfter(certificate));

    const QString cnpjField = otherNameOf(certificate, icpBrasilCnpjField).trimmed();
    // Only the first 14 characters count, so text after the number does no harm.
    if (isCnpjText(QStringView(cnpjField).left(14)))
        m_cnpj = cnpjField.left(14);
    const QString cpfField = otherNameOf(certificate, icpBrasilCpfField);
    // Eight characters of birth date come before the eleven of the CPF, so at least 19 are needed:
    // "0101198012345678901" gives "12345678901". This field is not trimmed, as the positions are
    // counted from its start.
    if (cpfField.size() >= 19 && isCpfText(QStringView(cpfField).mid(8, 11)))
        m_cpf = cpfField.mid(8, 11);
    // The common name is consulted only when neither field gave a number. "EMPRESA:12345678000195"
    // yields the text after the last colon, and its length, 14 or 11, settles which kind it is.
    if (m_cnpj.isEmpty() && m_cpf.isEmpty() && m_commonName.contains(QLatin1Char(':'))) {
        const QString suffix = m_commonName.section(QLatin1Char(':'), -1).trimmed();
        if (isCnpjText(suffix))
            m_cnpj = suffix;
        else if (isCpfText(suffix))
            m_cpf = suffix;
    }
    ERR_clear_error();
}

SigningCertificate::~SigningCertificate() = default;
SigningCertificate::SigningCertificate(SigningCertificate&&) noexcept = default;
SigningCertificate& SigningCertificate::operator=(SigningCertificate&&) noexcept = default;

bool SigningCertificate::isValidAt(const QDateTime& moment) const
{
    // Both ends of the period are included, and an unreadable date or an invalid moment gives
    // false.
    return isReadable() && moment.isValid() && m_notBefore.isValid() && m_notAfter.isValid()
        && m_notBefore <= moment && moment <= m_notAfter;
}

SigningCertificate::ChainCheck SigningCertificate::chainTo(
    const TrustedRoots& roots, const QDateTime& moment, const QList<QByteArray>& intermediatesDer) const
{
    if (!m_certificate)
        return { false, QStringLiteral("o certificado não pôde ser lido") };
    if (!roots.isUsable())
        return { false, roots.problem() };
    const std::unique_ptr<STACK_OF(X509), CertificateStackFree> intermediates(sk_X509_new_null());
    // Declared after the stack so that it is destroyed first: the context refers to the
    // intermediates without owning them.
    const std::unique_ptr<X509_STORE_CTX, ChainContextFree> context(X509_STORE_CTX_new());
    if (!intermediates || !context)
        return { false, QStringLiteral("não houve memória para conferir a cadeia") };
    for (const QByteArray& der : intermediatesDer) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
        // Bytes that do not parse are skipped; a certificate the chain needed then shows up as a
        // missing issuer.
        if (X509* certificate = d2i_X509(nullptr, &bytes, long(der.size()))) {
            if (sk_X509_push(intermediates.get(), certificate) <= 0)
                X509_free(certificate);
        }
    }
    // Notes carry only their own certificate: the authorities between it and a root come from the folder.
    for (int i = 0; roots.intermediates() && i < sk_X509_num(roots.intermediates()); ++i) {
        X509* certificate = sk_X509_value(roots.intermediates(), i);
        // The certificates still belong to roots, so each gets a reference for this stack, given
        // back at once if the push fails.
        if (X509_up_ref(certificate) == 1 && sk_X509_push(intermediates.get(), certificate) <= 0)
            X509_free(certificate);
    }
    ChainCheck check;
    QStringList faults;
    // The intermediates are only candidates for building the path; the trust anchors come from the
    // store. The time, the list and the callback are set after this call because it resets the
    // context.
    if (X509_STORE_CTX_init(context.get(), roots.store(), m_certificate.get(), intermediates.get()) == 1) {
        // Judges the authorities' dates at the given moment instead of today, so a note issued
        // before an authority expired can still pass.
        X509_VERIFY_PARAM_set_time(
            X509_STORE_CTX_get0_param(context.get()), time_t(moment.toSecsSinceEpoch()));
        X509_STORE_CTX_set_app_data(context.get(), &faults);
        X509_STORE_CTX_set_verify_cb(context.get(), collectChainFault);
        const bool verified = X509_verify_cert(context.get()) == 1;
        // Both conditions matter: the callback lets a faulty chain finish as verified, and
        // verification can also fail without reporting a fault. A leaf outside its own dates does
        // not make this false.
        check.trusted = verified && faults.isEmpty();
        // With no fault collected, the context's own error code is the only explanation left;
        // otherwise the collected sentences are joined.
        check.detail = faults.isEmpty() && !verified
            ? chainFaultText(X509_STORE_CTX_get_error(context.get()), nullptr, 0)
            : faults.join(QStringLiteral("; "));
    } else {
        check.detail = QStringLiteral("a conferência da cadeia não pôde começar");
    }
    ERR_clear_error();
    return check;
}
