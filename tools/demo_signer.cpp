// quelbor_demo_signer FOLDER
//
// Signs NF-e documents as an emitter's software does, for the demo data and the benchmarks: each document's
// NFe gets an enveloped XML signature over its infNFe (canonical XML 1.0, enveloped-signature, SHA-1,
// RSA-SHA1, the signing certificate in KeyInfo), replacing any Signature it had. The keys are those of
// FOLDER: NAME.key (PEM private key) and NAME.pem (its PEM certificate), read once each on first use.
//
// One process signs any number of documents, so thousands cost a fraction of a second each instead of a
// process each. It talks over its standard input and output, one request at a time:
//   request:  "SIGN NAME LENGTH\n" followed by LENGTH bytes of XML
//   answer:   "OK LENGTH\n" followed by the signed document, or "ERR text\n"
// NAME is letters, digits, '-' and '_' only: a key is never looked for outside FOLDER. End of input ends it.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>

#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* nfeNamespace = "http://www.portalfiscal.inf.br/nfe";
constexpr const char* dsigNamespace = "http://www.w3.org/2000/09/xmldsig#";
constexpr size_t largestRequest = 16 * 1024 * 1024;

struct DocumentFree
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct KeyFree
{
    void operator()(xmlSecKey* key) const { xmlSecKeyDestroy(key); }
};
struct ContextFree
{
    void operator()(xmlSecDSigCtx* context) const { xmlSecDSigCtxDestroy(context); }
};
struct TextFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;
using Key = std::unique_ptr<xmlSecKey, KeyFree>;

struct Failure
{
    std::string text;
};

bool named(const xmlNode* node, const char* name, const char* namespaceUri)
{
    return node && node->type == XML_ELEMENT_NODE
        && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0 && node->ns && node->ns->href
        && std::strcmp(reinterpret_cast<const char*>(node->ns->href), namespaceUri) == 0;
}

xmlNode* childNamed(xmlNode* parent, const char* name, const char* namespaceUri)
{
    for (xmlNode* node = parent ? parent->children : nullptr; node; node = node->next) {
        if (named(node, name, namespaceUri))
            return node;
    }
    return nullptr;
}

bool plainName(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

class Signer
{
public:
    explicit Signer(std::string folder)
        : m_folder(std::move(folder))
    {
    }

    std::string sign(const std::string& keyName, const std::vector<char>& xml)
    {
        xmlSecKey* key = keyOf(keyName);
        Document document(xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
        xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
        if (!root)
            throw Failure { "not well-formed XML" };
        xmlNode* nfe = named(root, "NFe", nfeNamespace) ? root : childNamed(root, "NFe", nfeNamespace);
        xmlNode* info = childNamed(nfe, "infNFe", nfeNamespace);
        xmlAttr* id = info ? xmlHasProp(info, BAD_CAST "Id") : nullptr;
        if (!id)
            throw Failure { "no NFe/infNFe with an Id" };
        const std::unique_ptr<xmlChar, TextFree> idValue(xmlNodeGetContent(reinterpret_cast<xmlNode*>(id)));
        if (!idValue || !xmlAddID(nullptr, document.get(), idValue.get(), id))
            throw Failure { "the Id of infNFe cannot be declared" };
        while (xmlNode* old = childNamed(nfe, "Signature", dsigNamespace)) {
            xmlUnlinkNode(old);
            xmlFreeNode(old);
        }

        xmlNode* signature = xmlSecTmplSignatureCreate(
            document.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
        if (!signature || !xmlAddChild(nfe, signature))
            throw Failure { "the signature template cannot be made" };
        // Built by appending: GCC 12 warns, wrongly, about a copy in "#" + std::string at -O3.
        std::string uri(1, '#');
        uri.append(reinterpret_cast<const char*>(idValue.get()));
        xmlNode* reference = xmlSecTmplSignatureAddReference(
            signature, xmlSecTransformSha1Id, nullptr, BAD_CAST uri.c_str(), nullptr);
        xmlNode* keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr);
        xmlNode* x509 = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
        if (!reference || !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId)
            || !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformInclC14NId) || !x509
            || !xmlSecTmplX509DataAddCertificate(x509))
            throw Failure { "the signature template cannot be made" };

        const std::unique_ptr<xmlSecDSigCtx, ContextFree> context(xmlSecDSigCtxCreate(nullptr));
        if (!context)
            throw Failure { "no signature context" };
        context->signKey = xmlSecKeyDuplicate(key);
        if (!context->signKey || xmlSecDSigCtxSign(context.get(), signature) < 0)
            throw Failure { "signing failed" };

        xmlChar* bytes = nullptr;
        int size = 0;
        xmlDocDumpMemoryEnc(document.get(), &bytes, &size, "UTF-8");
        const std::unique_ptr<xmlChar, TextFree> owned(bytes);
        if (!bytes)
            throw Failure { "the signed document cannot be written" };
        return std::string(reinterpret_cast<const char*>(bytes), size_t(size));
    }

private:
    xmlSecKey* keyOf(const std::string& name)
    {
        if (!plainName(name))
            throw Failure { "key names are letters, digits, '-' and '_'" };
        auto found = m_keys.find(name);
        if (found != m_keys.end())
            return found->second.get();
        const std::string base = m_folder + "/" + name;
        Key key(xmlSecCryptoAppKeyLoad(
            (base + ".key").c_str(), xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr));
        if (!key
            || xmlSecCryptoAppKeyCertLoad(key.get(), (base + ".pem").c_str(), xmlSecKeyDataFormatPem) < 0)
            throw Failure { "cannot read " + base + ".key and " + base + ".pem" };
        return m_keys.emplace(name, std::move(key)).first->second.get();
    }

    std::string m_folder;
    std::map<std::string, Key> m_keys;
};

bool readRequest(std::string& keyName, std::vector<char>& xml)
{
    char line[512];
    if (!std::fgets(line, sizeof line, stdin))
        return false;
    char name[256];
    size_t length = 0;
    if (std::sscanf(line, "SIGN %255s %zu", name, &length) != 2 || length > largestRequest)
        throw Failure { "expected SIGN NAME LENGTH" };
    keyName = name;
    xml.resize(length);
    if (length > 0 && std::fread(xml.data(), 1, length, stdin) != length)
        throw Failure { "the document ended early" };
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quelbor_demo_signer FOLDER\n");
        return 2;
    }
    xmlInitParser();
    if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0
        || xmlSecCryptoInit() < 0) {
        std::fprintf(stderr, "quelbor_demo_signer: libxmlsec1 cannot be started\n");
        return 1;
    }
    Signer signer(argv[1]);
    std::string keyName;
    std::vector<char> xml;
    for (;;) {
        try {
            if (!readRequest(keyName, xml))
                break;
            const std::string signedXml = signer.sign(keyName, xml);
            std::fprintf(stdout, "OK %zu\n", signedXml.size());
            std::fwrite(signedXml.data(), 1, signedXml.size(), stdout);
        } catch (const Failure& failure) {
            std::fprintf(stdout, "ERR %s\n", failure.text.c_str());
            // A request that could not be read leaves the stream somewhere unknown: nothing after it is
            // trusted.
            if (failure.text == "expected SIGN NAME LENGTH" || failure.text == "the document ended early") {
                std::fflush(stdout);
                return 1;
            }
        }
        std::fflush(stdout);
    }
    xmlSecCryptoShutdown();
    xmlSecCryptoAppShutdown();
    xmlSecShutdown();
    return 0;
}
