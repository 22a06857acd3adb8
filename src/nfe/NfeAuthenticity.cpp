/*
 * Judges one stored NF-e in five checks: its signature, the element signed, the authorisation
 * protocol, the signing certificate and the database row. The entry point parses the XML, turns
 * away what cannot be read or is no note, and gathers the elements once into a NoteParts that the
 * checks share. The signature check has to run before the certificate check, which takes the
 * certificate and the rest of its chain from the verification the former leaves behind. A fault
 * ends up as a Portuguese sentence in its check's result, and the first failed check supplies the
 * verdict's summary.
 */
#include "nfe/NfeAuthenticity.h"

#include "nfe/AccessKey.h"
#include "nfe/NfeFormat.h"
#include "nfe/NfeXmlReader.h"
#include "nfe/SignedXml.h"
#include "nfe/SigningCertificate.h"
#include "nfe/StoredValue.h"
#include "nfe/TrustedRoots.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using AuthenticityCheck = NfeAuthenticityCheck;
using XmlElement = SignedXml::Element;

// Compared together with the element name for the root, so an NFe or nfeProc in another namespace,
// or in none, is not taken as the note.
constexpr auto nfeLayoutNamespace = "http://www.portalfiscal.inf.br/nfe";
constexpr auto xmldsigUri = "http://www.w3.org/2000/09/xmldsig#";
// The only algorithms the NF-e layout signs with.
constexpr auto layoutC14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
constexpr auto layoutEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
constexpr auto layoutRsaSha1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
constexpr auto layoutSha1 = "http://www.w3.org/2000/09/xmldsig#sha1";

AuthenticityCheck passedCheck(const QString& sentence)
{
    return { AuthenticityCheck::Outcome::Passed, sentence };
}

AuthenticityCheck failedCheck(const QString& sentence)
{
    return { AuthenticityCheck::Outcome::Failed, sentence };
}

// Neither passed nor failed: used where a check lacks what it would look at. It does not count as
// a failure, yet it keeps the note from being called authentic.
AuthenticityCheck uncheckedCheck(const QString& sentence)
{
    return { AuthenticityCheck::Outcome::NotChecked, sentence };
}

// A value from the document quoted in a sentence, cut short when long: the sentence must stay one line.
QString inQuotes(const QString& value)
{
    // A value of 60 characters is shown whole; one of 61 loses its last character and gets the
    // ellipsis inside the quotes.
    constexpr qsizetype shown = 60;
    return QLatin1Char('"') + (value.size() > shown ? value.left(shown) + QStringLiteral("…") : value)
        + QLatin1Char('"');
}

QString orNone(const QString& value)
{
    // The word stands without quotes, so a missing value can be told from a document that really
    // contains that word.
    return value.isEmpty() ? QStringLiteral("nenhum") : inQuotes(value);
}

// A code (key, protocol, status, number) as it is, cut short when long; free texts go in quotes instead.
QString codeOrNone(const QString& value)
{
    constexpr qsizetype shown = 60;
    return value.isEmpty()     ? QStringLiteral("nenhum")
        : value.size() > shown ? value.left(shown) + QStringLiteral("…")
                               : value;
}

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

QString momentText(const QDateTime& moment)
{
    // Prints the clock time in whatever offset the moment carries and does not show the offset, so
    // moments set side by side in a sentence have to be brought to one offset first, as
    // checkValidity does.
    return moment.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// A decimal text in hundredths, rounded half away from zero as the notes search's cast to decimal(10,2)
// rounds; nothing when the text is not a plain decimal number.
std::optional<qint64> centsOf(const QString& text)
{
    if (!NfeFormat::isDecimal(text) || text.size() > 18)
        return std::nullopt;
    // The sign is set aside and put back at the end, so the rounding below works on the magnitude
    // and goes away from zero on both sides.
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringView digits = QStringView(text).mid(negative ? 1 : 0);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? digits : digits.left(point);
    const QStringView fraction = point < 0 ? QStringView() : digits.mid(point + 1);
    qint64 cents = 0;
    for (const QChar c : whole)
        cents = cents * 10 + c.digitValue();
    // Exactly two decimals are taken in, a missing one as zero: "7.5" goes 7, 75, 750.
    for (int i = 0; i < 2; ++i)
        cents = cents * 10 + (i < fraction.size() ? fraction[i].digitValue() : 0);
    // The third decimal alone decides a half-up rounding: "12.345" stands at 1234 here and becomes
    // 1235, "12.3449" stays at 1234, and "-12.345" ends as -1235.
    if (fraction.size() > 2 && fraction[2].digitValue() >= 5)
        ++cents;
    return negative ? -cents : cents;
}

QString moneyOfCents(qint64 cents)
{
    // Division and remainder are taken of the magnitude and the sign is written apart: -5 gives
    // "-0.05", while -5 / 100 is 0 and would lose the sign.
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return NfeFormat::money(QStringLiteral("%1%2.%3")
                                .arg(cents < 0 ? QStringLiteral("-") : QString())
                                .arg(magnitude / 100)
                                .arg(magnitude % 100, 2, 10, QLatin1Char('0')));
}

// What the checks look at, found once in the tree.
struct NoteParts
{
    XmlElement root;
    XmlElement nfe; // NFe, the root or inside nfeProc
    XmlElement infNfe; // NFe/infNFe: the one the program reads
    XmlElement signature; // NFe/Signature
    XmlElement reference; // its SignedInfo/Reference
    XmlElement protocol; // nfeProc/protNFe/infProt
    // Asked of the document, not of NFe, so an infNFe placed elsewhere counts too. A count of one
    // with infNfe null therefore means that the group sits in the wrong place.
    int infNfeCount = 0;
    int signatureCount = 0;
    int referenceCount = 0;
    // Stays 0 when the root is a bare NFe, which has no protocol beside it.
    int protocolCount = 0;
    QString id; // infNFe/@Id
    // False when the document would not take the Id as that of this infNFe alone; signatureCheck
    // then stops before verifying.
    bool idDeclared = false;
    // Empty both for URI="" and for no URI at all; referenceText keeps the two apart, quoting the
    // first and saying "nenhuma" for the second.
    QString referenceUri;
    QString referenceText; // the URI quoted, for the sentences; "nenhuma" when there is none
    QByteArray digestValue; // of the Reference, decoded
};

bool isLayoutElement(const XmlElement& element, const char* name)
{
    return !element.isNull() && element.name() == QLatin1String(name)
        && element.namespaceUri() == QLatin1String(nfeLayoutNamespace);
}

NoteParts findParts(SignedXml& document)
{
    NoteParts parts;
    parts.root = document.root();
    // Both stored forms are accepted, the bare note and the note wrapped with its protocol. A bare
    // one leaves the protocol null, which protocolCheck reports as a failure. With another root,
    // nfe stays null as well.
    if (isLayoutElement(parts.root, "NFe")) {
        parts.nfe = parts.root;
    } else if (isLayoutElement(parts.root, "nfeProc")) {
        parts.nfe = parts.root.child("NFe");
        parts.protocolCount = parts.root.childCount("protNFe");
        parts.protocol = parts.root.at({ "protNFe", "infProt" });
    }
    parts.infNfe = parts.nfe.child("infNFe");
    parts.infNfeCount = document.count("infNFe");
    parts.signature = parts.nfe.child("Signature", xmldsigUri);
    parts.signatureCount = parts.nfe.childCount("Signature");
    const XmlElement signedInfo = parts.signature.child("SignedInfo");
    parts.reference = signedInfo.child("Reference");
    parts.referenceCount = signedInfo.childCount("Reference");
    parts.referenceUri = parts.reference.attribute("URI");
    parts.referenceText
        = parts.reference.hasAttribute("URI") ? inQuotes(parts.referenceUri) : QStringLiteral("nenhuma");
    parts.digestValue = QByteArray::fromBase64(parts.reference.child("DigestValue").text().toLatin1());
    // Without a DTD nothing in the XML says which attribute is an identifier, so the Id has to be
    // declared to the document before verification can follow the signature's "#..." reference.
    parts.id = parts.infNfe.attribute("Id");
    // Only the infNFe the program reads may be what "#NFe..." reaches.
    parts.idDeclared = document.declareId(parts.infNfe, "Id");
    return parts;
}

// The first algorithm of the signature that the layout does not sign with, as a sentence; empty if none.
QString foreignAlgorithm(const NoteParts& parts)
{
    const XmlElement signedInfo = parts.signature.child("SignedInfo");
    // Each element is paired with the one algorithm accepted in its place. An absent element has
    // an empty algorithm and so matches nothing; it is reported under the name SignedInfo with
    // "nenhum".
    QList<std::pair<XmlElement, const char*>> uses
        = { { signedInfo.child("CanonicalizationMethod"), layoutC14n },
              { signedInfo.child("SignatureMethod"), layoutRsaSha1 },
              { parts.reference.child("DigestMethod"), layoutSha1 } };
    for (const XmlElement& transform : parts.reference.at({ "Transforms" }).children("Transform")) {
        // A Transform may be one of two things. The enveloped one is paired with itself and
        // passes; whatever else is found is held against the canonicalisation, so an XPath
        // transform, for instance, is reported.
        const QString algorithm = transform.attribute("Algorithm");
        uses.append(
            { transform, algorithm == QLatin1String(layoutEnveloped) ? layoutEnveloped : layoutC14n });
    }
    for (const auto& [element, expected] : uses) {
        const QString algorithm = element.attribute("Algorithm");
        if (algorithm != QLatin1String(expected)) {
            return QStringLiteral("A assinatura usa em %1 o algoritmo %2, que o leiaute da NF-e não admite")
                .arg(element.isNull() ? QStringLiteral("SignedInfo") : element.name(), orNone(algorithm));
        }
    }
    return QString();
}

// Check 1. Runs libxmlsec1 only when what it would check is what the layout signs; `verification` then holds
// its answer.
AuthenticityCheck signatureCheck(
    const SignedXml& document, const NoteParts& parts, std::optional<SignedXml::Verification>& verification)
{
    // The tests run from the structure inwards and return at the first fault. On these early
    // returns `verification` stays empty, and certificateCheck then has to read the certificate
    // from the XML itself.
    if (parts.signature.isNull())
        return failedCheck(QStringLiteral("A NF-e não tem assinatura digital (Signature)"));
    if (parts.signatureCount > 1) {
        return failedCheck(
            QStringLiteral("A NF-e tem %1 assinaturas digitais (Signature); deveria ter uma só")
                .arg(parts.signatureCount));
    }
    // A signature without any Reference lands here as well, and the sentence then says 0.
    if (parts.referenceCount != 1) {
        return failedCheck(
            QStringLiteral("A assinatura tem %1 referências (Reference); a de uma NF-e tem uma só, ao infNFe")
                .arg(parts.referenceCount));
    }
    if (const QString foreign = foreignAlgorithm(parts); !foreign.isEmpty())
        return failedCheck(foreign);
    // An infNFe with the Id "NFe35..." needs the reference "#NFe35...". The empty Id is refused by
    // itself, because a bare "#" would otherwise equal '#' plus nothing and pass.
    if (parts.infNfe.isNull() || parts.id.isEmpty() || parts.referenceUri != QLatin1Char('#') + parts.id) {
        return failedCheck(
            QStringLiteral("A assinatura não se refere ao grupo infNFe desta NF-e (referência %1)")
                .arg(parts.referenceText));
    }
    // With the same Id on two elements the reference could lead to the other one, and a valid
    // signature would then say nothing about the infNFe that is read.
    if (!parts.idDeclared) {
        return failedCheck(QStringLiteral(
            "A assinatura não pôde ser conferida: outro elemento do XML tem o mesmo Id do infNFe (%1)")
                               .arg(inQuotes(parts.id)));
    }
    // The signature value is checked against the key of this enclosed certificate, so without it
    // there is nothing to verify with.
    if (parts.signature.at({ "KeyInfo", "X509Data", "X509Certificate" }).text().isEmpty())
        return failedCheck(QStringLiteral("A assinatura não traz o certificado digital (X509Certificate)"));

    verification = document.verify(parts.signature);
    switch (verification->outcome) {
    // Valid means that the content, the signature value and the enclosed certificate fit together.
    // Whose certificate it is, and who issued it, is left to certificateCheck.
    case SignedXml::Verification::Outcome::Valid:
        return passedCheck(QStringLiteral("Assinatura digital válida sobre o grupo infNFe"));
    case SignedXml::Verification::Outcome::DigestMismatch:
        return failedCheck(QStringLiteral(
            "O conteúdo de infNFe foi alterado depois de assinado: o resumo (DigestValue) não confere"));
    case SignedXml::Verification::Outcome::SignatureMismatch:
        return failedCheck(
            QStringLiteral("O valor da assinatura (SignatureValue) não confere com o certificado "
                           "que a acompanha: a assinatura foi alterada"));
    // Leaves the switch for the failure below: a verification that could not be carried through
    // counts as failed, not as unchecked, and gives its own reason.
    case SignedXml::Verification::Outcome::Error:
        break;
    }
    return failedCheck(verification->reason());
}

// Check 2.
AuthenticityCheck signedElementCheck(const NoteParts& parts, const NfeStoredNote& note)
{
    if (parts.infNfeCount == 0)
        return failedCheck(QStringLiteral("O XML não tem o grupo infNFe"));
    if (parts.infNfeCount > 1) {
        return failedCheck(
            QStringLiteral("O XML tem %1 grupos infNFe; uma NF-e tem um só, e o que se lê pode "
                           "não ser o que foi assinado")
                .arg(parts.infNfeCount));
    }
    if (parts.infNfe.isNull())
        return failedCheck(QStringLiteral("O grupo infNFe não está dentro de NFe, onde o leiaute o põe"));
    const QString storedKey = note.accessKey.trimmed();
    // The Id is the key with "NFe" in front. Blanks around the stored key are ignored; beyond that
    // the two texts must be identical.
    if (parts.id != QStringLiteral("NFe") + storedKey) {
        return failedCheck(
            QStringLiteral("O Id do infNFe (%1) não corresponde à chave gravada (%2)")
                .arg(orNone(parts.id), storedKey.isEmpty() ? QStringLiteral("nenhuma") : storedKey));
    }
    // Comes after the comparison with the stored key, so an unsigned XML that belongs to another
    // note still fails here; what goes unchecked is just the coverage by the signature.
    if (parts.signature.isNull())
        return uncheckedCheck(QStringLiteral("Não conferido: a NF-e não tem assinatura digital"));
    // Tested again although signatureCheck has the same rule: that check may have returned earlier
    // for another reason, such as a foreign algorithm, and this result has to hold by itself.
    if (parts.referenceUri != QLatin1Char('#') + parts.id) {
        return failedCheck(QStringLiteral("A assinatura aponta para %1, não para o infNFe desta NF-e (#%2)")
                               .arg(parts.referenceText, parts.id));
    }
    return passedCheck(QStringLiteral("A assinatura cobre o único infNFe do XML, o da chave gravada"));
}

// Check 3.
AuthenticityCheck protocolCheck(const NoteParts& parts, const NfeStoredNote& note)
{
    if (parts.protocolCount > 1) {
        return failedCheck(
            QStringLiteral("O XML tem %1 protocolos de autorização (protNFe); deveria ter um só")
                .arg(parts.protocolCount));
    }
    if (parts.protocol.isNull())
        return failedCheck(QStringLiteral("O XML não tem o protocolo de autorização (protNFe)"));
    const QString storedKey = note.accessKey.trimmed();
    const QString chNfe = parts.protocol.child("chNFe").text();
    // Tested before the comparison, since an empty chNFe would equal an empty stored key and pass
    // as a match.
    if (chNfe.isEmpty())
        return failedCheck(QStringLiteral("O protocolo de autorização não diz de que nota é (chNFe vazio)"));
    if (chNfe != storedKey) {
        return failedCheck(
            QStringLiteral("O protocolo é da chave %1, não da chave desta nota (%2)")
                .arg(codeOrNone(chNfe), storedKey.isEmpty() ? QStringLiteral("nenhuma") : storedKey));
    }
    const QString nProt = parts.protocol.child("nProt").text();
    const QString storedProtocol = note.protocol.trimmed();
    if (nProt != storedProtocol) {
        return failedCheck(QStringLiteral("O número do protocolo no XML (%1) difere do gravado no banco (%2)")
                               .arg(codeOrNone(nProt), codeOrNone(storedProtocol)));
    }
    const QString cStat = parts.protocol.child("cStat").text();
    // These two statuses are taken as an authorisation. Any other, or none at all, fails and is
    // quoted with the protocol's own xMotivo.
    if (cStat != QLatin1String("100") && cStat != QLatin1String("150")) {
        return failedCheck(QStringLiteral("O protocolo não autoriza o uso da NF-e (cStat %1: %2)")
                               .arg(codeOrNone(cStat), parts.protocol.child("xMotivo").text()));
    }
    // The digest is what ties the authorisation to the content. With none to compare, the check
    // fails rather than pass on the key, number and status alone.
    if (parts.signature.isNull() || parts.digestValue.isEmpty()) {
        return failedCheck(QStringLiteral("O digVal do protocolo não pôde ser comparado: a NF-e não tem o "
                                          "resumo da assinatura (DigestValue)"));
    }
    // Both digests are compared as decoded bytes, so line breaks inside the Base64 text make no
    // difference. An empty digVal decodes to nothing and fails. The digest is the one the
    // signature states; whether infNFe still matches it is signatureCheck's question.
    const QByteArray digVal = QByteArray::fromBase64(parts.protocol.child("digVal").text().toLatin1());
    if (digVal != parts.digestValue) {
        return failedCheck(
            QStringLiteral("O digVal do protocolo não é o resumo (DigestValue) da assinatura: a "
                           "SEFAZ autorizou outro conteúdo"));
    }
    return passedCheck(QStringLiteral("O protocolo %1 autoriza esta NF-e (cStat %2)").arg(nProt, cStat));
}

// The emitter's CNPJ (14 characters) or CPF (11 digits), as infNFe/emit holds it.
QString emitterDocument(const NoteParts& parts)
{
    const XmlElement issuer = parts.infNfe.child("emit");
    const QString cnpj = issuer.child("CNPJ").text();
    // The CNPJ goes first and the CPF is the fallback. With neither the result is empty, which
    // callers must test for before comparing.
    return cnpj.isEmpty() ? issuer.child("CPF").text() : cnpj;
}

QDateTime emissionMoment(const NoteParts& parts)
{
    // The offset written in dhEmi is kept in the result, so date() and the printed hour are the
    // issuer's own. A missing or malformed text gives an invalid moment, which each caller tests.
    return QDateTime::fromString(parts.infNfe.at({ "ide", "dhEmi" }).text(), Qt::ISODate);
}

// What is wrong with the signing certificate, fault by fault, said as one sentence.
class CertificateFaults
{
public:
    // A fault of the certificate, said after "O certificado da assinatura".
    void ofCertificate(const QString& clause) { m_faults.append({ clause, true }); }
    // A fault said as a sentence of its own (the note's data, the folder of roots).
    void sentence(const QString& text) { m_faults.append({ text, false }); }
    bool isEmpty() const { return m_faults.isEmpty(); }

    // The faults in the order found, joined by semicolons; the certificate is named once.
    QString text() const
    {
        // Two faults of the certificate read "O certificado da assinatura é de X; não era válido
        // na emissão...": the subject goes before the first clause and is left out of the later
        // ones, even when a sentence of another kind stands between them.
        const QString subject = QStringLiteral("O certificado da assinatura ");
        QStringList parts;
        bool named = false;
        for (const Fault& fault : m_faults) {
            QString part = fault.ofCertificate ? (named ? fault.text : subject + fault.text) : fault.text;
            named = named || fault.ofCertificate;
            // What follows a semicolon goes on in small letters. Indexing the first character
            // requires a text that is not empty, so a fault must not be added with an empty one.
            if (!parts.isEmpty())
                part[0] = part[0].toLower();
            parts << part;
        }
        return parts.join(QStringLiteral("; "));
    }

private:
    struct Fault
    {
        QString text;
        // True for a clause that needs the subject in front, false for a text that is a full
        // sentence already.
        bool ofCertificate;
    };
    QList<Fault> m_faults;
};

// The one libxmlsec1 checked the signature with; read from KeyInfo when it did not get that far. Null when
// the signature carries none.
std::shared_ptr<const SigningCertificate> signingCertificate(
    const NoteParts& parts, const std::optional<SignedXml::Verification>& verification)
{
    // Preferred because it is the very certificate the signature was tested with. The reading
    // below serves when signatureCheck stopped early or the verification brought no certificate.
    if (verification && verification->certificate)
        return verification->certificate;
    const QByteArray der = QByteArray::fromBase64(
        parts.signature.at({ "KeyInfo", "X509Data", "X509Certificate" }).text().toLatin1());
    // Bytes that are no certificate still give an object, which certificateCheck sorts out with
    // isReadable(); null is kept for a signature that carries none.
    return der.isEmpty() ? nullptr : std::make_shared<const SigningCertificate>(der);
}

// Whose the certificate is, against the emitter; the owner's document, empty when it names none.
QString checkOwner(const NoteParts& parts, const SigningCertificate& certificate, CertificateFaults& faults)
{
    const QString emitter = emitterDocument(parts);
    if (emitter.isEmpty()) {
        faults.sentence(QStringLiteral("O XML não tem o CNPJ nem o CPF do emitente (emit)"));
        return QString();
    }
    // The length tells the kind: 14 characters are a CNPJ, anything else is treated as a CPF, and
    // the certificate is asked for the matching document.
    const bool company = emitter.size() == 14;
    const QString owner = company ? certificate.cnpj() : certificate.cpf();
    if (owner.isEmpty()) {
        faults.ofCertificate(QStringLiteral("(%1) não traz o %2 do titular, nem no campo ICP-Brasil nem no "
                                            "fim do nome")
                                 .arg(orNone(certificate.commonName()),
                                     company ? QStringLiteral("CNPJ") : QStringLiteral("CPF")));
        return owner;
    }
    // The head office's e-CNPJ signs for its branches: the root of the CNPJ is the company.
    const bool ownedByEmitter = company ? owner.left(8) == emitter.left(8) : owner == emitter;
    // An owner 11111111000191 fits any emitter whose CNPJ starts with 11111111, while a CPF has to
    // match in full.
    if (!ownedByEmitter) {
        faults.ofCertificate(QStringLiteral("é de %1, não do emitente (%2)")
                                 .arg(NfeFormat::document(owner), NfeFormat::document(emitter)));
    }
    return owner;
}

void checkValidity(const SigningCertificate& certificate, const QDateTime& emitted, CertificateFaults& faults)
{
    if (!emitted.isValid()) {
        faults.sentence(QStringLiteral("A data de emissão (dhEmi) falta ou não é válida: a validade do "
                                       "certificado não pôde ser conferida"));
        return;
    }
    if (!certificate.isValidAt(emitted)) {
        // The limits are moved to the offset of the issue so the three times in the sentence can
        // be compared by eye: 02:00 UTC appears as 23:00 of the day before for a note at -03:00.
        const QDateTime from = certificate.notBefore().toOffsetFromUtc(emitted.offsetFromUtc());
        const QDateTime to = certificate.notAfter().toOffsetFromUtc(emitted.offsetFromUtc());
        faults.ofCertificate(QStringLiteral("não era válido na emissão (%1): vale de %2 a %3")
                                 .arg(momentText(emitted), momentText(from), momentText(to)));
    }
}

void checkChain(const SigningCertificate& certificate, const QDateTime& emitted,
    const std::optional<SignedXml::Verification>& verification, const TrustedRoots& roots,
    CertificateFaults& faults)
{
    // Roots that were given but cannot be used are a fault and fail the check. A null pointer to
    // roots is another case: certificateCheck skips the chain and says so in a passing sentence.
    if (!roots.isUsable()) {
        faults.sentence(
            QStringLiteral("A cadeia do certificado não pôde ser conferida: %1").arg(roots.problem()));
        return;
    }
    // The chain is judged as it stood at issue; without a moment of issue (a fault said already) it is not.
    if (!emitted.isValid())
        return;
    // The other certificates found in the signature can bridge the gap between this one and a
    // root. If the verification did not run the list is empty, and the chain is judged without
    // them.
    const SigningCertificate::ChainCheck chain = certificate.chainTo(
        roots, emitted, verification ? verification->otherCertificatesDer : QList<QByteArray>());
    if (!chain.trusted) {
        faults.ofCertificate(
            QStringLiteral("não vem de uma autoridade das raízes confiáveis (%1)").arg(chain.detail));
    }
}

// Check 4: every fault of the certificate, so the accountant sees at once all that is wrong with it.
AuthenticityCheck certificateCheck(const NoteParts& parts,
    const std::optional<SignedXml::Verification>& verification, const TrustedRoots* roots)
{
    // Left unchecked because signatureCheck already fails for the missing signature; a second
    // failure would only repeat it.
    if (parts.signature.isNull())
        return uncheckedCheck(QStringLiteral("Não conferido: a NF-e não tem assinatura digital"));
    const std::shared_ptr<const SigningCertificate> certificate = signingCertificate(parts, verification);
    if (!certificate)
        return uncheckedCheck(QStringLiteral("Não conferido: a assinatura não traz o certificado digital"));
    // Ends here, since owner, validity and chain would all be read from the certificate.
    if (!certificate->isReadable())
        return failedCheck(QStringLiteral("O certificado digital da assinatura não pôde ser lido"));

    CertificateFaults faults;
    const QString owner = checkOwner(parts, *certificate, faults);
    const QDateTime emitted = emissionMoment(parts);
    checkValidity(*certificate, emitted, faults);
    if (roots)
        checkChain(*certificate, emitted, verification, *roots, faults);
    if (!faults.isEmpty())
        return failedCheck(faults.text());

    // The owner is not empty at this point: in both cases where checkOwner returns nothing it also
    // records a fault, and faults have returned above.
    const QString whose
        = QStringLiteral("Certificado do emitente (%1), válido na emissão").arg(NfeFormat::document(owner));
    if (!roots) {
        return passedCheck(whose
            + QStringLiteral(
                "; cadeia até a raiz ICP-Brasil não conferida (nenhuma pasta de raízes confiáveis "
                "configurada)"));
    }
    return passedCheck(whose + QStringLiteral(" e emitido por autoridade das raízes confiáveis"));
}

// Check 5: every difference, so the accountant sees at once all the row gets wrong.
AuthenticityCheck databaseCheck(const NoteParts& parts, const NfeStoredNote& note)
{
    if (parts.infNfe.isNull())
        return uncheckedCheck(QStringLiteral("Não conferido: o XML não tem o infNFe que a nota lê"));
    QStringList differences;

    const QString emitter = emitterDocument(parts);
    // Both documents are brought to the key's 14 places, so "11.111.111/0001-91" equals
    // 11111111000191 and a CPF gets three zeros in front. The emitter is tested for emptiness
    // first, so that it cannot match an empty company document.
    if (emitter.isEmpty()
        || AccessKey::issuerPlaceOf(emitter) != AccessKey::issuerPlaceOf(note.companyDocument)) {
        differences << QStringLiteral("emitente %1 no XML, empresa %2 no banco")
                           .arg(emitter.isEmpty() ? QStringLiteral("nenhum") : NfeFormat::document(emitter),
                               note.companyDocument.trimmed().isEmpty() ? QStringLiteral("nenhuma")
                                                                        : note.companyDocument.trimmed());
    }

    const QString vNf = parts.infNfe.at({ "total", "ICMSTot", "vNF" }).text();
    const QString storedValue = note.value.trimmed();
    const std::optional<qint64> xmlCents = centsOf(vNf);
    // VALOR is read as the notes search reads it; a text the server reads only in part is no amount.
    const StoredValue::Reading stored = StoredValue::read(storedValue);
    // A partly read amount is dropped here, so it shows up as a difference even if its readable
    // part equals the XML's value.
    const std::optional<qint64> storedCents
        = stored.clean ? std::optional<qint64>(stored.cents) : std::nullopt;
    // Amounts are compared as whole cents, so "1500.5" and "1500.50" are both 150050. An
    // unreadable side counts as a difference and is quoted as it stands; the tests for it must
    // come before the values are used.
    if (!xmlCents || !storedCents || *xmlCents != *storedCents) {
        differences << QStringLiteral("valor %1 no XML, %2 no banco")
                           .arg(xmlCents ? moneyOfCents(*xmlCents) : orNone(vNf),
                               storedCents ? moneyOfCents(*storedCents) : orNone(storedValue));
    }

    // A note issued at 23:30 with the offset -03:00 belongs to that day, although in UTC it is
    // already the next one.
    const QDateTime emitted = emissionMoment(parts);
    // The day the issuer wrote, in the issuer's own offset.
    if (!emitted.isValid() || emitted.date() != note.date) {
        differences << QStringLiteral("data %1 no XML, %2 no banco")
                           .arg(emitted.isValid() ? dayText(emitted.date()) : QStringLiteral("nenhuma"),
                               note.date.isValid() ? dayText(note.date) : QStringLiteral("nenhuma"));
    }

    const AccessKey key(note.accessKey.trimmed());
    const QString nNf = parts.infNfe.at({ "ide", "nNF" }).text();
    const QString serie = parts.infNfe.at({ "ide", "serie" }).text();
    // The number and series of an unreadable key read as zero, so comparing them would add two
    // misleading differences to the real one.
    if (!key.isReadable()) {
        differences << QStringLiteral("a chave gravada %1 não é uma chave de acesso legível")
                           .arg(orNone(note.accessKey));
    } else {
        // A failed conversion yields 0, which would match a key whose series is 0; the flags keep
        // an empty or garbled serie from passing. As numbers, "123" in the XML equals 000000123 in
        // the key.
        bool numberRead = false;
        bool seriesRead = false;
        const qint64 number = nNf.toLongLong(&numberRead);
        const int series = serie.toInt(&seriesRead);
        if (!numberRead || number != key.number()) {
            differences
                << QStringLiteral("número %1 no XML, %2 na chave").arg(codeOrNone(nNf)).arg(key.number());
        }
        if (!seriesRead || series != key.series())
            differences
                << QStringLiteral("série %1 no XML, %2 na chave").arg(codeOrNone(serie)).arg(key.series());
    }

    if (!differences.isEmpty())
        return failedCheck(
            QStringLiteral("O XML difere do banco: ") + differences.join(QStringLiteral("; ")));
    return passedCheck(QStringLiteral("Emitente, valor, data, número e série conferem com o banco"));
}

// A document the checks cannot go into: why, as the first check's failure; the others not checked.
NfeAuthenticityVerdict refusedVerdict(const QString& why, const QString& othersSentence)
{
    // State and summary are set here because check() returns this verdict as it is, without going
    // through the search for the first problem.
    NfeAuthenticityVerdict verdict;
    verdict.signature = failedCheck(why);
    verdict.signedElement = verdict.protocol = verdict.certificate = verdict.database
        = uncheckedCheck(othersSentence);
    verdict.state = NfeAuthenticityVerdict::State::Problems;
    verdict.summary = why;
    return verdict;
}

NfeAuthenticityVerdict unreadVerdict(const SignedXml& document)
{
    NfeAuthenticityVerdict verdict;
    // A note without XML has a state of its own and no failed check, while an XML that is there
    // but cannot be read counts as a problem.
    if (document.problem() == SignedXml::Problem::Empty) {
        const AuthenticityCheck none
            = uncheckedCheck(QStringLiteral("Não conferido: a nota não tem XML gravado"));
        verdict.signature = verdict.signedElement = verdict.protocol = verdict.certificate = verdict.database
            = none;
        verdict.state = NfeAuthenticityVerdict::State::NoXml;
        verdict.summary = QStringLiteral("A nota não tem XML gravado");
        return verdict;
    }
    return refusedVerdict(document.problemText(), QStringLiteral("Não conferido: o XML não pôde ser lido"));
}

} // namespace

QString NfeAuthenticityVerdict::stateText(State state)
{
    switch (state) {
    case State::Authentic:
        return QStringLiteral("Autêntico");
    case State::Problems:
        return QStringLiteral("Com problemas");
    // Falls to the return below the switch, which also gives a value outside the enumeration a
    // text.
    case State::NoXml:
        break;
    }
    return QStringLiteral("Sem XML");
}

NfeAuthenticityVerdict NfeAuthenticity::check(
    const QByteArray& xml, const NfeStoredNote& note, const TrustedRoots* roots)
{
    // Not const, because findParts declares the infNFe's Id in it; that has to happen before
    // signatureCheck asks it to verify.
    SignedXml document(xml);
    if (document.problem() != SignedXml::Problem::None)
        return unreadVerdict(document);

    // An event or a lot carries a signature of its own, but it is no note: it is told what it is, as the
    // DANFE tells it.
    if (const QString notANote
        = NfeXmlReader::notANote(document.root().name(), document.root().namespaceUri());
        !notANote.isEmpty()) {
        return refusedVerdict(notANote, QStringLiteral("Não conferido: o XML não é de uma NF-e"));
    }
    const NoteParts parts = findParts(document);
    std::optional<SignedXml::Verification> verification;
    NfeAuthenticityVerdict verdict;
    // All five checks run whatever the earlier ones found, so the verdict shows every result and
    // not just the first fault.
    verdict.signature = signatureCheck(document, parts, verification);
    verdict.signedElement = signedElementCheck(parts, note);
    verdict.protocol = protocolCheck(parts, note);
    verdict.certificate = certificateCheck(parts, verification, roots);
    verdict.database = databaseCheck(parts, note);

    // These pointers lead into `verdict`, so its checks must stay in place until the summary has
    // been taken from them.
    const QList<const NfeAuthenticityCheck*> checks = verdict.checks();
    const auto firstWhere = [&](auto condition) {
        const auto found = std::find_if(checks.begin(), checks.end(), condition);
        return found == checks.end() ? nullptr : *found;
    };
    const NfeAuthenticityCheck* problem
        = firstWhere([](const NfeAuthenticityCheck* c) { return c->failed(); });
    // The second search runs only when nothing failed, so a failure late in the list outranks an
    // unchecked result before it.
    if (!problem)
        problem = firstWhere([](const NfeAuthenticityCheck* c) { return !c->passed(); });
    verdict.state
        = problem ? NfeAuthenticityVerdict::State::Problems : NfeAuthenticityVerdict::State::Authentic;
    verdict.summary = problem ? problem->sentence : QStringLiteral("XML autêntico");
    return verdict;
}
