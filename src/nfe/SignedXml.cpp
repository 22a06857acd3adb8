/*
 * Parses an XML document with libxml2 and, through libxmlsec1, verifies the XML signatures in it
 * or adds a new one. The constructor leaves either a parsed tree or a problem with its text;
 * Element values are plain pointers into that tree and are valid only while it lives. A "#id"
 * reference is found only once declareId() has registered the attribute, so that call comes before
 * verify(); sign() makes it itself and then runs verify() on its own result. Error texts of both
 * libraries pass through one thread-local string, which each LibraryErrorCapture clears when it
 * starts.
 */
#include "nfe/SignedXml.h"

#include "components/core/Failure.h"
#include "nfe/NfeFormat.h"
#include "nfe/SigningCertificate.h"
#include "nfe/XmlParserMessage.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include <openssl/x509.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr auto dsigNamespaceUri = "http://www.w3.org/2000/09/xmldsig#";

// The first error a library reported during one reading or one check, on this thread. The first is the cause;
// what follows is each caller up the stack saying it failed too.
thread_local QString firstLibraryError;

void keepFirstLibraryError(const QString& text)
{
    // Later reports are dropped until a new capture clears the string. simplified() folds line
    // breaks and runs of blanks, since the text ends up inside a one-line message.
    if (firstLibraryError.isEmpty())
        firstLibraryError = text.simplified();
}

// Warnings (a namespace URI that is not absolute, say) do not stop the reading: the cause is the first error.
extern "C" void collectLibxmlError(void*, xmlErrorPtr error)
{
    if (error && error->level != XML_ERR_WARNING)
        keepFirstLibraryError(XmlParserMessage::portuguese(*error));
}

// libxmlsec1 reports in English, from deep inside; what it could not do is told in Portuguese from the kind
// of failure it names.
QString xmlSecFailureText(int reason)
{
    switch (reason) {
    case XMLSEC_ERRORS_R_MALLOC_FAILED:
    case XMLSEC_ERRORS_R_STRDUP_FAILED:
        return QStringLiteral("não houve memória para conferir a assinatura");
    case XMLSEC_ERRORS_R_XML_FAILED:
        return QStringLiteral("a biblioteca de assinaturas não conseguiu ler uma parte do XML assinado");
    case XMLSEC_ERRORS_R_CRYPTO_FAILED:
    case XMLSEC_ERRORS_R_INVALID_KEY_DATA:
    case XMLSEC_ERRORS_R_INVALID_KEY_DATA_SIZE:
        return QStringLiteral("o certificado ou a chave da assinatura não pôde ser lido");
    case XMLSEC_ERRORS_R_INVALID_DATA:
    case XMLSEC_ERRORS_R_INVALID_SIZE:
    case XMLSEC_ERRORS_R_INVALID_FORMAT:
        return QStringLiteral("um valor da assinatura não está no formato esperado");
    case XMLSEC_ERRORS_R_INVALID_NODE:
    case XMLSEC_ERRORS_R_INVALID_NODE_CONTENT:
    case XMLSEC_ERRORS_R_INVALID_NODE_ATTRIBUTE:
    case XMLSEC_ERRORS_R_MISSING_NODE_ATTRIBUTE:
    case XMLSEC_ERRORS_R_NODE_ALREADY_PRESENT:
    case XMLSEC_ERRORS_R_UNEXPECTED_NODE:
    case XMLSEC_ERRORS_R_NODE_NOT_FOUND:
        return QStringLiteral("o elemento Signature não tem a estrutura de uma assinatura XML");
    case XMLSEC_ERRORS_R_INVALID_URI_TYPE:
    case XMLSEC_ERRORS_R_TRANSFORM_SAME_DOCUMENT_REQUIRED:
    case XMLSEC_ERRORS_R_DSIG_NO_REFERENCES:
    case XMLSEC_ERRORS_R_DSIG_INVALID_REFERENCE:
        return QStringLiteral("a referência da assinatura não alcança um elemento deste XML");
    case XMLSEC_ERRORS_R_INVALID_TRANSFORM:
    case XMLSEC_ERRORS_R_TRANSFORM_DISABLED:
    case XMLSEC_ERRORS_R_DISABLED:
        return QStringLiteral("a assinatura usa uma transformação que o leiaute da NF-e não admite");
    case XMLSEC_ERRORS_R_KEY_DATA_NOT_FOUND:
    case XMLSEC_ERRORS_R_KEY_NOT_FOUND:
    case XMLSEC_ERRORS_R_CERT_NOT_FOUND:
        return QStringLiteral("a assinatura não traz uma chave utilizável");
    default:
        break;
    }
    // Reasons outside the groups above keep their number in the text, so that different failures
    // can still be told apart.
    return QStringLiteral("a biblioteca de assinaturas falhou (motivo %1)").arg(reason);
}

extern "C" void collectXmlSecError(
    const char*, int, const char*, const char*, const char*, int reason, const char*)
{
    // Of all that libxmlsec1 passes, only the reason code is used. The callback is set once for
    // the process, but it writes to the string of the thread on which the failure happened.
    keepFirstLibraryError(xmlSecFailureText(reason));
}

// While it lives, libxml2's reports on this thread come to firstLibraryError instead of stderr; the handler
// that was there before is put back, so nothing else in the process is affected.
class LibraryErrorCapture
{
public:
    // The previous handler is saved in the initialisers, before the body replaces it. Captures may
    // nest, as when sign() calls verify(): the inner one puts the outer handler back, but it has
    // also cleared the error text the outer one had gathered.
    LibraryErrorCapture()
        : m_previous(xmlStructuredError)
        , m_previousContext(xmlStructuredErrorContext)
    {
        firstLibraryError.clear();
        xmlSetStructuredErrorFunc(nullptr, collectLibxmlError);
    }
    ~LibraryErrorCapture() { xmlSetStructuredErrorFunc(m_previousContext, m_previous); }
    // A copy would put the old handler back a second time, possibly after another capture had been
    // set.
    LibraryErrorCapture(const LibraryErrorCapture&) = delete;
    LibraryErrorCapture& operator=(const LibraryErrorCapture&) = delete;

private:
    xmlStructuredErrorFunc m_previous;
    void* m_previousContext;
};

// libxmlsec1 and its OpenSSL back end, started once for the life of the process (shutting them down while
// another part might still hold a key is not worth the few bytes it would free).
struct XmlSecRuntime
{
    bool ready = false;
    QString failure;
};

const XmlSecRuntime& xmlSecRuntime()
{
    // A function-local static is initialised by one thread while others wait, so the libraries are
    // started once. A failed start is remembered as well: later calls get the same failure text
    // and no new attempt is made.
    static const XmlSecRuntime runtime = [] {
        XmlSecRuntime started;
        xmlInitParser();
        if (xmlSecInit() < 0)
            started.failure = QStringLiteral("a biblioteca libxmlsec1 não pôde ser iniciada");
        else if (xmlSecCheckVersion() != 1)
            started.failure = QStringLiteral("a versão da biblioteca libxmlsec1 não é a esperada");
        else if (xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            started.failure = QStringLiteral("o módulo OpenSSL da libxmlsec1 não pôde ser iniciado");
        else
            started.ready = true;
        // Set after xmlSecInit(), which puts back its own (printing to stderr).
        xmlSecErrorsSetCallback(collectXmlSecError);
        return started;
    }();
    return runtime;
}

// This and the other small structs of its kind are deleters for handles of the C libraries.
// unique_ptr calls them only for a pointer that is not null.
struct KeysManagerFree
{
    void operator()(xmlSecKeysMngr* manager) const { xmlSecKeysMngrDestroy(manager); }
};

// A keys manager that holds no key: libxmlsec1 reads keys from KeyInfo only through a manager, and this one
// gives it nothing else to find. Its certificate store is never asked (certificates are not verified here),
// but building it reads the system's store, so each thread builds it once.
xmlSecKeysMngr* certificateOnlyKeys()
{
    // The thread owns the manager and callers only borrow the pointer. If creation fails, null is
    // what stays stored, and each later call on this thread returns null too.
    thread_local const std::unique_ptr<xmlSecKeysMngr, KeysManagerFree> manager = [] {
        std::unique_ptr<xmlSecKeysMngr, KeysManagerFree> created(xmlSecKeysMngrCreate());
        if (created && xmlSecCryptoAppDefaultKeysMngrInit(created.get()) < 0)
            created.reset();
        return created;
    }();
    return manager.get();
}

struct SignatureContextFree
{
    void operator()(xmlSecDSigCtx* context) const { xmlSecDSigCtxDestroy(context); }
};

struct LibxmlFree
{
    // Strings that libxml2 hands out go back through its own xmlFree, because its allocator can be
    // replaced and need not match delete or free.
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using LibxmlText = std::unique_ptr<xmlChar, LibxmlFree>;

bool isXmlElement(const xmlNode* node)
{
    return node && node->type == XML_ELEMENT_NODE;
}

bool isElementNamed(const xmlNode* node, const char* localName)
{
    // Only the local name is compared, without prefix or namespace; callers that care about the
    // namespace add inNamespace().
    return isXmlElement(node) && std::strcmp(reinterpret_cast<const char*>(node->name), localName) == 0;
}

bool inNamespace(const xmlNode* node, const char* namespaceUri)
{
    // The node must not be null here, so callers test it first. A null or empty namespaceUri
    // matches only a node that has no namespace; it does not mean "whichever".
    const char* href = node->ns && node->ns->href ? reinterpret_cast<const char*>(node->ns->href) : nullptr;
    if (!namespaceUri || !*namespaceUri)
        return !href || !*href;
    return href && std::strcmp(href, namespaceUri) == 0;
}

// The node after this one in document order, within the root element.
const xmlNode* nextInDocument(const xmlNode* node)
{
    // Only elements are entered. In libxml2 an entity reference node also has children, but they
    // lead to the entity's declaration and out of the tree being walked.
    if (node->children && node->type == XML_ELEMENT_NODE)
        return node->children;
    // With no child to enter, take the next sibling, or climb until an ancestor has one. In
    // <a><b><c/></b><d/></a> the step after c climbs to b and returns d. Reaching the document
    // node, which is not an element, ends the walk.
    while (node) {
        if (node->next)
            return node->next;
        node = node->parent;
        if (node && node->type != XML_ELEMENT_NODE)
            return nullptr;
    }
    return nullptr;
}

QByteArray derOf(X509* certificate)
{
    // The first i2d_X509 call, with no output, only measures. A null certificate or an encoding
    // error gives an empty array.
    const int length = certificate ? i2d_X509(certificate, nullptr) : 0;
    if (length <= 0)
        return QByteArray();
    QByteArray der(length, Qt::Uninitialized);
    // i2d_X509 moves the pointer it is given past the bytes written, so it gets a copy of the
    // address.
    auto* out = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(certificate, &out);
    return der;
}

void takeCertificates(xmlSecKey* key, SignedXml::Verification& result)
{
    // The key is null when the check stopped before finding one; the result then simply carries no
    // certificate.
    xmlSecKeyData* data = key ? xmlSecKeyGetData(key, xmlSecOpenSSLKeyDataX509Id) : nullptr;
    if (!data)
        return;
    X509* keyCertificate = xmlSecOpenSSLKeyDataX509GetKeyCert(data);
    if (!keyCertificate)
        return;
    // The X509 objects belong to the key, which is destroyed with verify()'s context, so the DER
    // bytes are copied into the result.
    result.certificateDer = derOf(keyCertificate);
    result.certificate
        = std::make_shared<const SigningCertificate>(SigningCertificate::sharing(keyCertificate));
    const xmlSecSize count = xmlSecOpenSSLKeyDataX509GetCertsSize(data);
    for (xmlSecSize i = 0; i < count; ++i) {
        QByteArray der = derOf(xmlSecOpenSSLKeyDataX509GetCert(data, i));
        // The list can hold the key's own certificate again, as well as repeats. With K as the
        // key's certificate, the list K, A, A leaves only A among the others.
        if (!der.isEmpty() && der != result.certificateDer && !result.otherCertificatesDer.contains(der))
            result.otherCertificatesDer.append(std::move(der));
    }
}

// Tells the two kinds of mismatch apart for verify(): false as soon as one reference of SignedInfo
// has a digest that was not confirmed. An empty list counts as held.
bool allReferencesHeld(xmlSecDSigCtx* context)
{
    const xmlSecSize count = xmlSecPtrListGetSize(&context->signedInfoReferences);
    for (xmlSecSize i = 0; i < count; ++i) {
        auto* reference
            = static_cast<xmlSecDSigReferenceCtx*>(xmlSecPtrListGetItem(&context->signedInfoReferences, i));
        if (reference && reference->status != xmlSecDSigStatusSucceeded)
            return false;
    }
    return true;
}

struct KeyFree
{
    void operator()(xmlSecKey* key) const { xmlSecKeyDestroy(key); }
};

struct BufferFree
{
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

[[noreturn]] void signingFailed(const QString& why)
{
    // Being noreturn, it lets callers write a bare check and go on using the value on the next
    // line.
    throw Failure(QStringLiteral("O evento não pôde ser assinado: %1").arg(why));
}

// The private key with its certificate, both from PEM bytes.
std::unique_ptr<xmlSecKey, KeyFree> signingKey(
    const QByteArray& privateKeyPem, const QByteArray& certificatePem)
{
    std::unique_ptr<xmlSecKey, KeyFree> key(xmlSecCryptoAppKeyLoadMemory(
        reinterpret_cast<const xmlSecByte*>(privateKeyPem.constData()),
        static_cast<xmlSecSize>(privateKeyPem.size()), xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr));
    if (!key)
        signingFailed(QStringLiteral("a chave privada do certificado não pôde ser lida"));
    // The certificate is attached to the key so that signing can write it into KeyInfo. Whether it
    // belongs to this private key is settled in sign(), which verifies the finished signature
    // against it.
    if (xmlSecCryptoAppKeyCertLoadMemory(key.get(),
            reinterpret_cast<const xmlSecByte*>(certificatePem.constData()),
            static_cast<xmlSecSize>(certificatePem.size()), xmlSecKeyDataFormatPem)
        < 0)
        signingFailed(QStringLiteral("o certificado não pôde ser lido"));
    return key;
}

// The services refuse blanks between tags (rejection 588), and libxmlsec1's template puts line breaks there.
void removeBlankTexts(xmlNode* element)
{
    xmlNode* node = element->children;
    while (node) {
        // The next sibling is taken first, because the node itself may be freed below.
        xmlNode* next = node->next;
        if (node->type == XML_TEXT_NODE && xmlIsBlankNode(node)) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        } else if (node->type == XML_ELEMENT_NODE) {
            removeBlankTexts(node);
        }
        node = next;
    }
}

// libxmlsec1 ends the certificate's base64 with a line break. KeyInfo is outside what is signed: trimming it
// there leaves the signature whole.
void trimCertificates(xmlNode* element)
{
    for (xmlNode* node = element->children; node; node = node->next) {
        if (!isXmlElement(node))
            continue;
        if (isElementNamed(node, "X509Certificate")) {
            const LibxmlText content(xmlNodeGetContent(node));
            const QByteArray trimmed
                = QByteArray(content ? reinterpret_cast<const char*>(content.get()) : "").trimmed();
            // xmlNodeSetContent expects text that is already escaped; base64 has no & or <, so it
            // can be passed as it is.
            xmlNodeSetContent(node, reinterpret_cast<const xmlChar*>(trimmed.constData()));
        } else {
            trimCertificates(node);
        }
    }
}

// The layout's Signature, to be filled by libxmlsec1, as the last child of parent.
xmlNode* signatureTemplate(xmlDoc* document, xmlNode* parent, const QByteArray& referenceUri)
{
    xmlNode* signature
        = xmlSecTmplSignatureCreate(document, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    if (!signature)
        return nullptr;
    // From here the signature belongs to the tree, which is why the failure path below unlinks it
    // before freeing it.
    xmlAddChild(parent, signature);
    xmlNode* reference = xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha1Id, nullptr,
        reinterpret_cast<const xmlChar*>(referenceUri.constData()), nullptr);
    xmlNode* keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr);
    xmlNode* x509 = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    // The order of the transforms counts: the enveloped one works on nodes, while canonicalisation
    // turns them into bytes, so it has to come last. The chain stops at the first step that fails,
    // and x509 is tested before it is used.
    const bool made = reference && xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId)
        && xmlSecTmplReferenceAddTransform(reference, xmlSecTransformInclC14NId) && x509
        && xmlSecTmplX509DataAddCertificate(x509);
    if (!made) {
        xmlUnlinkNode(signature);
        xmlFreeNode(signature);
        return nullptr;
    }
    // This has to happen before signing: blanks inside SignedInfo are part of what the signature
    // covers, and taking them out afterwards would break it.
    removeBlankTexts(signature);
    return signature;
}

} // namespace

void SignedXml::DocumentFree::operator()(_xmlDoc* document) const
{
    // Frees the whole tree, so Element values taken from it dangle from this point on.
    xmlFreeDoc(document);
}

SignedXml::SignedXml(const QByteArray& xml)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // all_of is true for an empty range, so zero bytes and nothing but blanks both end here.
    if (std::all_of(xml.cbegin(), xml.cend(), blank)) {
        m_problem = Problem::Empty;
        m_problemText = QStringLiteral("O XML está vazio");
        return;
    }
    // Checked before parsing, which also comes before the size is narrowed to int for
    // xmlReadMemory.
    if (xml.size() > largestDocument) {
        m_problem = Problem::TooLarge;
        m_problemText = StoredXmlLimit::tooLarge(xml.size());
        return;
    }
    const QString doctype
        = QStringLiteral("O XML tem uma declaração DOCTYPE, que nenhuma NF-e tem; ele não foi lido");
    // The look is for these exact bytes wherever they stand, so a document that has them inside a
    // comment is refused as well.
    if (xml.contains("<!DOCTYPE")) {
        m_problem = Problem::Doctype;
        m_problemText = doctype;
        return;
    }
    xmlSecRuntime(); // libxml2 is started with it, before the first document is read
    LibraryErrorCapture capture;
    // No entity substitution, no DTD loading or attribute defaults, no network: the bytes are all there is.
    m_document.reset(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
    // Without the recovery option libxml2 returns no document for text that is not well formed;
    // the detail is then the first error the capture kept.
    if (!m_document || !xmlDocGetRootElement(m_document.get())) {
        m_document.reset();
        m_problem = Problem::NotXml;
        m_problemText
            = QStringLiteral("O arquivo não é um XML bem formado (%1)")
                  .arg(firstLibraryError.isEmpty() ? QStringLiteral("sem detalhe") : firstLibraryError);
        return;
    }
    // A document in another encoding hides its DOCTYPE from the look for its bytes above.
    if (m_document->intSubset || m_document->extSubset) {
        // In UTF-16, for example, each letter of the declaration takes two bytes, so the search
        // above does not match, but the parser still records the subset. The tree is dropped, so a
        // document with a problem has a null root().
        m_document.reset();
        m_problem = Problem::Doctype;
        m_problemText = doctype;
    }
}

SignedXml::~SignedXml() = default;

SignedXml::Element SignedXml::root() const
{
    // Without a document this is a null Element, on which the lookups below give null or empty
    // answers, so callers can chain them and test only the end.
    return Element(m_document ? xmlDocGetRootElement(m_document.get()) : nullptr);
}

// Counts at every depth, the root included, and in whatever namespace. That makes it suited to
// finding a second element of a name that a lookup by path would pass over.
int SignedXml::count(const char* localName) const
{
    int found = 0;
    for (const xmlNode* node = m_document ? xmlDocGetRootElement(m_document.get()) : nullptr; node;
         node = nextInDocument(node)) {
        if (isElementNamed(node, localName))
            ++found;
    }
    return found;
}

// No DTD is read, so libxml2 does not know by itself that an attribute such as Id is an
// identifier, and a "#id" reference would find nothing. The answer is false when the attribute is
// absent or empty, or when its value is already registered in this document.
bool SignedXml::declareId(const Element& element, const char* attribute)
{
    if (!m_document || element.isNull())
        return false;
    xmlAttr* attr = xmlHasProp(element.m_node, reinterpret_cast<const xmlChar*>(attribute));
    if (!attr)
        return false;
    // An xmlAttr begins with the same fields as an xmlNode, which is what lets xmlNodeGetContent
    // read it.
    const LibxmlText value(xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr)));
    if (!value || !*value.get())
        return false;
    LibraryErrorCapture capture; // a value already taken is reported; the answer below says it
    return xmlAddID(nullptr, m_document.get(), value.get(), attr) != nullptr;
}

SignedXml::Verification SignedXml::verify(const Element& signature) const
{
    Verification result;
    const Element reference = signature.at({ "SignedInfo", "Reference" });
    // Read before the checks, so the declared digest is in the result even when verification
    // cannot go ahead. fromBase64 by default skips characters outside its alphabet, line breaks
    // among them.
    result.digestValue = QByteArray::fromBase64(reference.child("DigestValue").text().toLatin1());
    const XmlSecRuntime& runtime = xmlSecRuntime();
    if (!runtime.ready) {
        result.detail = runtime.failure;
        return result;
    }
    // The early returns from here on fill only detail and leave outcome as it was initialised.
    if (!m_document || signature.isNull() || !isElementNamed(signature.m_node, "Signature")
        || !inNamespace(signature.m_node, dsigNamespaceUri)) {
        result.detail = QStringLiteral("não há elemento Signature a conferir");
        return result;
    }
    xmlSecKeysMngr* keys = certificateOnlyKeys();
    if (!keys) {
        result.detail = QStringLiteral("o gerenciador de chaves da libxmlsec1 não pôde ser criado");
        return result;
    }

    // Started after the runtime and the keys manager, so that errors reported while those were
    // being built are not taken for this signature's.
    LibraryErrorCapture capture;
    const std::unique_ptr<xmlSecDSigCtx, SignatureContextFree> context(xmlSecDSigCtxCreate(keys));
    if (!context) {
        result.detail = firstLibraryError;
        return result;
    }
    // References listed inside a Manifest are not checked and play no part in the outcome; those
    // directly in SignedInfo decide it.
    context->flags |= XMLSEC_DSIG_FLAGS_IGNORE_MANIFESTS;
    // Only "#id" references: no whole-document, file or network URI is ever dereferenced.
    context->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    // The certificate's chain and dates are the caller's to judge (at the moment of issue, not today).
    context->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    // Once a list is given, only what is on it is allowed: no XSLT, XPath or other canonical forms.
    const bool restricted = xmlSecPtrListAdd(&context->keyInfoReadCtx.enabledKeyData,
                                const_cast<void*>(static_cast<const void*>(xmlSecKeyDataX509Id)))
            >= 0
        && xmlSecDSigCtxEnableReferenceTransform(context.get(), xmlSecTransformEnvelopedId) >= 0
        && xmlSecDSigCtxEnableReferenceTransform(context.get(), xmlSecTransformInclC14NId) >= 0
        && xmlSecDSigCtxEnableReferenceTransform(context.get(), xmlSecTransformSha1Id) >= 0
        && xmlSecDSigCtxEnableSignatureTransform(context.get(), xmlSecTransformInclC14NId) >= 0
        && xmlSecDSigCtxEnableSignatureTransform(context.get(), xmlSecTransformRsaSha1Id) >= 0;
    // An empty list means no restriction to libxmlsec1, so when one of the entries could not be
    // added the check does not go ahead with lists left incomplete.
    if (!restricted) {
        result.detail = firstLibraryError;
        return result;
    }

    // A negative return means the check could not be carried out. A signature that was checked and
    // does not hold returns normally, and the answer is in context->status.
    const int status = xmlSecDSigCtxVerify(context.get(), signature.m_node);
    // Done before the status is looked at, so a result with a mismatch or an error can still carry
    // the certificate, if a key was found.
    takeCertificates(context->signKey, result);
    if (status < 0) {
        result.detail = firstLibraryError.isEmpty() ? QStringLiteral("erro sem detalhe") : firstLibraryError;
        return result;
    }
    // If a signed value was edited, its reference no longer matches and the outcome is
    // DigestMismatch. If only SignatureValue was changed, the references still hold and it is
    // SignatureMismatch.
    if (context->status == xmlSecDSigStatusSucceeded)
        result.outcome = Verification::Outcome::Valid;
    else if (!allReferencesHeld(context.get()))
        result.outcome = Verification::Outcome::DigestMismatch;
    else
        result.outcome = Verification::Outcome::SignatureMismatch;
    return result;
}

QString SignedXml::Verification::reason() const
{
    switch (outcome) {
    case Outcome::Valid:
        return QStringLiteral("Assinatura digital válida");
    case Outcome::DigestMismatch:
        return QStringLiteral(
            "O conteúdo assinado foi alterado depois da assinatura: o resumo (DigestValue) não "
            "confere");
    case Outcome::SignatureMismatch:
        return QStringLiteral("O valor da assinatura (SignatureValue) não confere com o certificado que a "
                              "acompanha");
    // Error leaves the switch for the return below, the one text that includes detail.
    case Outcome::Error:
        break;
    }
    return QStringLiteral("A assinatura digital não pôde ser conferida: %1").arg(detail);
}

QString SignedXml::Element::name() const
{
    return m_node ? QString::fromUtf8(reinterpret_cast<const char*>(m_node->name)) : QString();
}

QString SignedXml::Element::namespaceUri() const
{
    return m_node && m_node->ns && m_node->ns->href
        ? QString::fromUtf8(reinterpret_cast<const char*>(m_node->ns->href))
        : QString();
}

SignedXml::Element SignedXml::Element::child(const char* localName) const
{
    if (!m_node)
        return Element();
    // The child is looked for in this element's own namespace; if this element has none, only a
    // child without one matches.
    return child(localName, m_node->ns ? reinterpret_cast<const char*>(m_node->ns->href) : nullptr);
}

SignedXml::Element SignedXml::Element::child(const char* localName, const char* namespaceUri) const
{
    // Direct children only, and the first match in document order wins; further ones of the same
    // name are left to children() or childCount().
    for (xmlNode* node = m_node ? m_node->children : nullptr; node; node = node->next) {
        if (isElementNamed(node, localName) && inNamespace(node, namespaceUri))
            return Element(node);
    }
    return Element();
}

SignedXml::Element SignedXml::Element::at(std::initializer_list<const char*> path) const
{
    Element element = *this;
    // A missing step makes element null, and child() of a null element is null again, so a path
    // broken at any point ends in a null Element.
    for (const char* name : path)
        element = element.child(name);
    return element;
}

QList<SignedXml::Element> SignedXml::Element::children(const char* localName) const
{
    QList<Element> found;
    const char* namespaceUri
        = m_node && m_node->ns ? reinterpret_cast<const char*>(m_node->ns->href) : nullptr;
    // Same rule as child(localName): direct children in this element's namespace, in document
    // order.
    for (xmlNode* node = m_node ? m_node->children : nullptr; node; node = node->next) {
        if (isElementNamed(node, localName) && inNamespace(node, namespaceUri))
            found.append(Element(node));
    }
    return found;
}

int SignedXml::Element::childCount(const char* localName) const
{
    int found = 0;
    // Unlike children(), the namespace is not looked at, so a child of the same name from another
    // namespace is counted too and the two results can differ.
    for (const xmlNode* node = m_node ? m_node->children : nullptr; node; node = node->next) {
        if (isElementNamed(node, localName))
            ++found;
    }
    return found;
}

SignedXml::Element SignedXml::Element::parent() const
{
    // The root's parent in libxml2 is the document node, not an element, so the root gives a null
    // Element.
    return Element(m_node && isXmlElement(m_node->parent) ? m_node->parent : nullptr);
}

QString SignedXml::Element::text() const
{
    if (!m_node)
        return QString();
    // The content joins the text of all descendants, not only the element's own, and is trimmed at
    // both ends.
    const LibxmlText content(xmlNodeGetContent(m_node));
    return content ? QString::fromUtf8(reinterpret_cast<const char*>(content.get())).trimmed() : QString();
}

QString SignedXml::Element::attribute(const char* name) const
{
    if (!m_node)
        return QString();
    // Finds only attributes without a namespace and does not trim the value. An absent attribute
    // and an empty one both come back empty; hasAttribute() tells them apart.
    const LibxmlText value(xmlGetNoNsProp(m_node, reinterpret_cast<const xmlChar*>(name)));
    return value ? QString::fromUtf8(reinterpret_cast<const char*>(value.get())) : QString();
}

bool SignedXml::Element::hasAttribute(const char* name) const
{
    return m_node && xmlHasProp(m_node, reinterpret_cast<const xmlChar*>(name));
}

void SignedXml::sign(
    const Element& element, const QByteArray& privateKeyPem, const QByteArray& certificatePem)
{
    const XmlSecRuntime& runtime = xmlSecRuntime();
    if (!runtime.ready)
        signingFailed(runtime.failure);
    const QString id = element.attribute("Id");
    // The parent has to be an element because the Signature is added there, beside the signed
    // element and not inside it. declareId() stands last so that it changes the document only when
    // the other conditions are met.
    if (!m_document || element.isNull() || !isXmlElement(element.m_node->parent) || id.isEmpty()
        || !declareId(element, "Id"))
        signingFailed(QStringLiteral("o elemento a assinar não tem um atributo Id único"));
    LibraryErrorCapture capture;
    // The key is loaded before the template is inserted, so an unreadable key or certificate
    // throws before a Signature is in the tree.
    std::unique_ptr<xmlSecKey, KeyFree> key = signingKey(privateKeyPem, certificatePem);
    // An Id of "X1" gives the reference "#X1", which resolves through the identifier declared
    // above.
    xmlNode* signature
        = signatureTemplate(m_document.get(), element.m_node->parent, QByteArray("#") + id.toUtf8());
    if (!signature)
        signingFailed(firstLibraryError);
    // No keys manager is needed for signing: the key is handed to the context directly.
    const std::unique_ptr<xmlSecDSigCtx, SignatureContextFree> context(xmlSecDSigCtxCreate(nullptr));
    if (!context)
        signingFailed(firstLibraryError);
    context->signKey = key.release(); // the context destroys it
    // The layout's examples carry every base64 value on one line (libxmlsec1 takes no 0 for "never").
    xmlSecBase64SetDefaultLineSize(1 << 30);
    const bool signedWell = xmlSecDSigCtxSign(context.get(), signature) >= 0;
    // Copied now because verify() below starts a capture of its own, which clears
    // firstLibraryError.
    const QString why = firstLibraryError;
    // Trimmed before the check, so that what verify() confirms is the signature in its final form.
    if (signedWell)
        trimCertificates(signature);
    // Signing uses the private key and verify() the certificate in KeyInfo, so a certificate of
    // another key shows up here as a signature that does not hold.
    const bool holds = signedWell && verify(Element(signature)).outcome == Verification::Outcome::Valid;
    if (!holds) {
        // The refused signature is taken out of the tree again before the exception is thrown.
        xmlUnlinkNode(signature);
        xmlFreeNode(signature);
        signingFailed(signedWell ? QStringLiteral("o certificado não é o da chave privada") : why);
    }
}

QByteArray SignedXml::xmlOf(const Element& element) const
{
    if (!m_document || element.isNull())
        return QByteArray();
    const std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
    // Level 0 and format 0 add no indentation: new blanks inside a signed element would change its
    // digest. Only the namespace declarations standing on the element or inside it are written,
    // not those it inherits from its ancestors.
    if (!buffer || xmlNodeDump(buffer.get(), m_document.get(), element.m_node, 0, 0) < 0)
        return QByteArray();
    // The bytes are copied, since the buffer is freed on return.
    return QByteArray(
        reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), xmlBufferLength(buffer.get()));
}
