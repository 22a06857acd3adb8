/*
 * Builds throwaway certificate authorities, certificates and signed XML by running the openssl and
 * xmlsec1 commands, with each product left as a file in the fixture's folder. A constructor must
 * succeed first: it sets m_ready, which issuing, exporting and signing check before doing
 * anything. issue() and issueServer() give a Certificate holding two file names, which
 * exportPkcs12() and sign() then take. The commands go through run(), which works inside the
 * folder and puts a failure's text in m_error. The m_issued counter numbers the files, so one
 * fixture does not reuse a name.
 */
#include "support/SignedNoteFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// The authority's database and policy for `openssl ca`, which alone among the openssl commands of Debian 12
// takes fixed start and end dates.
const QByteArray authorityConfig = R"([ca]
default_ca = fixture
[fixture]
database = index.txt
serial = serial
new_certs_dir = issued
default_md = sha256
policy = any_name
unique_subject = no
copy_extensions = none
preserve = yes
[any_name]
commonName = supplied
organizationName = optional
organizationalUnitName = optional
countryName = optional
[authority]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
)";

// The layout's signature, to be filled by xmlsec1.
QByteArray signatureTemplate(const QByteArray& referenceUri)
{
    // The empty DigestValue, SignatureValue and X509Certificate are the slots xmlsec1 fills. The
    // opening tag must stay exactly as it is, xmlns first, because signatureOf() searches for that
    // text. The pieces join without white space, since any inside SignedInfo would become part of
    // what is signed.
    return R"(<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo>)"
           R"(<CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>)"
           R"(<SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"/>)"
           R"(<Reference URI=")"
        + referenceUri
        + R"("><Transforms><Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/>)"
          R"(<Transform Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/></Transforms>)"
          R"(<DigestMethod Algorithm="http://www.w3.org/2000/09/xmldsig#sha1"/><DigestValue/></Reference>)"
          R"(</SignedInfo><SignatureValue/><KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo>)"
          R"(</Signature>)";
}

// Converts to UTC before formatting, because the closing Z declares the time to be UTC: 09:00 on 1
// March 2024 at UTC-3 becomes 20240301120000Z.
QString opensslDate(const QDateTime& moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('Z');
}

// Replaces earlier content, and is true only when the whole of bytes was taken. Empty bytes
// succeed too (0 written, 0 expected), which the empty index.txt relies on.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty one both give an empty result.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

SignedNoteFixture::SignedNoteFixture(const QString& folder, const QString& authorityName)
    : m_folder(folder)
{
    // The request is signed with the very key it was made from, which makes this a root. Bare file
    // names work because run() starts openssl in m_folder. The && stops at the first failure, so
    // m_error keeps the text of the step that failed.
    m_ready = startAuthority(authorityName)
        && run(QStringLiteral("openssl"),
            { QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"),
                QStringLiteral("ca.cnf"), QStringLiteral("-selfsign"), QStringLiteral("-keyfile"),
                QStringLiteral("ca.key"), QStringLiteral("-in"), QStringLiteral("ca.csr"),
                QStringLiteral("-startdate"), QStringLiteral("20200101000000Z"), QStringLiteral("-enddate"),
                QStringLiteral("20400101000000Z"), QStringLiteral("-extensions"), QStringLiteral("authority"),
                QStringLiteral("-out"), QStringLiteral("ca.pem") });
}

// The two fixtures need different folders: startAuthority() writes ca.key, index.txt and serial
// anew, and would overwrite the issuer's. The command runs in the issuer's folder, so the bare
// names ca.cnf, ca.pem and ca.key are the issuer's, while those passed through path() are this
// authority's request and certificate.
SignedNoteFixture::SignedNoteFixture(
    const QString& folder, const QString& authorityName, SignedNoteFixture& issuer)
    : m_folder(folder)
{
    if (!issuer.isReady()) {
        m_error = issuer.error();
        return;
    }
    // The issuer's `openssl ca` signs the request, in the issuer's folder where its database is.
    m_ready = startAuthority(authorityName)
        && issuer.run(QStringLiteral("openssl"),
            { QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"),
                QStringLiteral("ca.cnf"), QStringLiteral("-cert"), QStringLiteral("ca.pem"),
                QStringLiteral("-keyfile"), QStringLiteral("ca.key"), QStringLiteral("-in"),
                path(QStringLiteral("ca.csr")), QStringLiteral("-startdate"),
                QStringLiteral("20200101000000Z"), QStringLiteral("-enddate"),
                QStringLiteral("20400101000000Z"), QStringLiteral("-extensions"), QStringLiteral("authority"),
                QStringLiteral("-out"), path(QStringLiteral("ca.pem")) });
    // The signing step ran on the issuer, so its failure was recorded there. An error of this
    // fixture's own, from startAuthority(), takes precedence.
    if (!m_ready && m_error.isEmpty())
        m_error = issuer.error();
}

// The authority's files and its key and request, in its folder; its certificate is made by the caller.
bool SignedNoteFixture::startAuthority(const QString& authorityName)
{
    // Checked before anything is written, so that the error names the missing command and its
    // package instead of a process that did not start.
    if (const QStringList missing = missingCommands(); !missing.isEmpty()) {
        m_error = QStringLiteral("command(s) not found: %1 (Debian packages openssl and xmlsec1)")
                      .arg(missing.join(QStringLiteral(", ")));
        return false;
    }
    // `openssl ca` expects its database, serial file and output folder to exist already. The
    // serial is hexadecimal and goes up with each certificate signed here: 1000, then 1001.
    if (!QDir(m_folder).mkpath(QStringLiteral("issued"))
        || !writeFile(path(QStringLiteral("ca.cnf")), authorityConfig)
        || !writeFile(path(QStringLiteral("index.txt")), QByteArray())
        || !writeFile(path(QStringLiteral("serial")), "1000\n")) {
        m_error = QStringLiteral("cannot write the authority's files in %1").arg(m_folder);
        return false;
    }
    // The key comes first because the request is made from it. The name goes into -subj as it is,
    // where a '/' would begin another field, so it should hold none.
    return run(QStringLiteral("openssl"),
               { QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("RSA"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("rsa_keygen_bits:2048"), QStringLiteral("-out"),
                   QStringLiteral("ca.key") })
        && run(QStringLiteral("openssl"),
            { QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-key"), QStringLiteral("ca.key"),
                QStringLiteral("-subj"), QStringLiteral("/C=BR/O=Quelbor Testes/CN=") + authorityName,
                QStringLiteral("-out"), QStringLiteral("ca.csr") });
}

QString SignedNoteFixture::authorityFile() const
{
    return path(QStringLiteral("ca.pem"));
}

SignedNoteFixture::Certificate SignedNoteFixture::issue(const QString& companyName, const QString& cnpj,
    const QDateTime& from, const QDateTime& until, Naming naming)
{
    if (!m_ready)
        return {};
    // The number is used up even when a later step fails, so a retry gets new file names: after a
    // failed cert1 comes cert2.
    const QString name = QStringLiteral("cert%1").arg(++m_issued);
    // ICP-Brasil's e-CNPJ also carries the responsible person's data (2.16.76.1.3.4) before the CNPJ.
    QByteArray extensions = "[leaf]\nbasicConstraints = critical, CA:false\n"
                            "keyUsage = critical, digitalSignature, nonRepudiation\n";
    // Only these two namings put the CNPJ in the subject alternative name; the other two leave
    // that extension out altogether.
    if (naming == Naming::FieldAndName || naming == Naming::FieldOnly) {
        extensions += "subjectAltName = otherName:2.16.76.1.3.4;OCTETSTRING:"
                      "01011980123456789010000000000000000000000000000000, "
                      "otherName:2.16.76.1.3.3;OCTETSTRING:"
            + cnpj.toLatin1() + "\n";
    }
    // For the company LOJA and the CNPJ 11222333000181, FieldAndName and NameOnly give
    // "LOJA:11222333000181"; FieldOnly and Neither give "LOJA".
    const QString commonName = naming == Naming::FieldAndName || naming == Naming::NameOnly
        ? companyName + QLatin1Char(':') + cnpj
        : companyName;
    const Certificate certificate { path(name + QStringLiteral(".key")),
        path(name + QStringLiteral(".pem")) };
    // Each step reads what an earlier one wrote: key, request, then certificate. The extensions
    // come from the .ext file at signing, since the configuration copies none from the request.
    const bool made = writeFile(path(name + QStringLiteral(".ext")), extensions)
        && run(QStringLiteral("openssl"),
            { QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("RSA"),
                QStringLiteral("-pkeyopt"), QStringLiteral("rsa_keygen_bits:2048"), QStringLiteral("-out"),
                certificate.keyFile })
        && run(QStringLiteral("openssl"),
            { QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-key"), certificate.keyFile,
                QStringLiteral("-subj"),
                QStringLiteral("/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=") + commonName,
                QStringLiteral("-out"), path(name + QStringLiteral(".csr")) })
        && run(QStringLiteral("openssl"),
            { QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"),
                QStringLiteral("ca.cnf"), QStringLiteral("-cert"), QStringLiteral("ca.pem"),
                QStringLiteral("-keyfile"), QStringLiteral("ca.key"), QStringLiteral("-in"),
                path(name + QStringLiteral(".csr")), QStringLiteral("-startdate"), opensslDate(from),
                QStringLiteral("-enddate"), opensslDate(until), QStringLiteral("-extfile"),
                path(name + QStringLiteral(".ext")), QStringLiteral("-extensions"), QStringLiteral("leaf"),
                QStringLiteral("-out"), certificate.certificateFile });
    // Files of the steps that did succeed stay in the folder, but the caller gets a null
    // Certificate.
    return made ? certificate : Certificate();
}

SignedNoteFixture::Certificate SignedNoteFixture::issueServer(const QString& address)
{
    if (!m_ready)
        return {};
    const QString name = QStringLiteral("server%1").arg(++m_issued);
    // The IP: entry takes a literal address; a host name here makes openssl fail, and with it the
    // whole call.
    const QByteArray extensions = "[leaf]\nbasicConstraints = critical, CA:false\n"
                                  "keyUsage = critical, digitalSignature, keyEncipherment\n"
                                  "extendedKeyUsage = serverAuth\n"
                                  "subjectAltName = IP:"
        + address.toLatin1() + "\n";
    const Certificate certificate { path(name + QStringLiteral(".key")),
        path(name + QStringLiteral(".pem")) };
    const bool made = writeFile(path(name + QStringLiteral(".ext")), extensions)
        && run(QStringLiteral("openssl"),
            { QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("RSA"),
                QStringLiteral("-pkeyopt"), QStringLiteral("rsa_keygen_bits:2048"), QStringLiteral("-out"),
                certificate.keyFile })
        && run(QStringLiteral("openssl"),
            { QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-key"), certificate.keyFile,
                QStringLiteral("-subj"), QStringLiteral("/C=BR/O=Quelbor Testes/CN=") + address,
                QStringLiteral("-out"), path(name + QStringLiteral(".csr")) })
        && run(QStringLiteral("openssl"),
            { QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"),
                QStringLiteral("ca.cnf"), QStringLiteral("-cert"), QStringLiteral("ca.pem"),
                QStringLiteral("-keyfile"), QStringLiteral("ca.key"), QStringLiteral("-in"),
                path(name + QStringLiteral(".csr")), QStringLiteral("-startdate"),
                QStringLiteral("20200101000000Z"), QStringLiteral("-enddate"),
                QStringLiteral("20400101000000Z"), QStringLiteral("-extfile"),
                path(name + QStringLiteral(".ext")), QStringLiteral("-extensions"), QStringLiteral("leaf"),
                QStringLiteral("-out"), certificate.certificateFile });
    return made ? certificate : Certificate();
}

// The certificate should be one this fixture issued, because the ca.pem bundled with it is this
// authority's. For an intermediate authority that is the intermediate's certificate; the root's is
// not added.
QString SignedNoteFixture::exportPkcs12(const Certificate& certificate, const QString& password)
{
    if (!m_ready || certificate.isNull())
        return {};
    const QString file = path(QStringLiteral("a1-%1.pfx").arg(++m_issued));
    // The password goes through the environment, never on a command line other processes can read.
    const bool made = run(QStringLiteral("openssl"),
        { QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), certificate.keyFile,
            QStringLiteral("-in"), certificate.certificateFile, QStringLiteral("-certfile"),
            QStringLiteral("ca.pem"), QStringLiteral("-passout"), QStringLiteral("env:QUELBOR_PFX_PASSWORD"),
            QStringLiteral("-out"), file },
        { { QStringLiteral("QUELBOR_PFX_PASSWORD"), password } });
    return made ? file : QString();
}

QByteArray SignedNoteFixture::sign(const QByteArray& xml, const Certificate& certificate,
    const QByteArray& idElement, const QByteArray& enclosing)
{
    if (!m_ready || certificate.isNull())
        return QByteArray();
    // [^>]* keeps the search inside the element's start tag, and \b keeps an attribute that merely
    // ends in Id from matching. From <infNFe versao="4.00" Id="NFe35"> it captures NFe35.
    const QRegularExpression idOf(
        QStringLiteral("<%1\\b[^>]*\\bId=\"([^\"]*)\"").arg(QString::fromLatin1(idElement)));
    const QString id = idOf.match(QString::fromUtf8(xml)).captured(1);
    // The old signature goes first, so that the position found next fits the text the template is
    // inserted into. With "NFe", the search for "</NFe>" passes over "</infNFe>".
    QByteArray prepared = withoutSignature(xml);
    const qsizetype nfeEnd = prepared.lastIndexOf("</" + enclosing + ">");
    if (id.isEmpty() || nfeEnd < 0) {
        m_error = QStringLiteral("the document has no %1 with an Id, or no </%2>")
                      .arg(QString::fromLatin1(idElement), QString::fromLatin1(enclosing));
        return QByteArray();
    }
    // Inserting just before the closing tag makes the signature the last child. An Id of NFe35
    // gives the reference "#NFe35".
    prepared.insert(nfeEnd, signatureTemplate("#" + id.toUtf8()));
    const QString name = QStringLiteral("note%1").arg(++m_issued);
    const QString input = path(name + QStringLiteral("-template.xml"));
    const QString output = path(name + QStringLiteral("-signed.xml"));
    if (!writeFile(input, prepared)) {
        m_error = QStringLiteral("cannot write %1").arg(input);
        return QByteArray();
    }
    // Without a DTD, xmlsec1 has to be told that Id is an identifier on this element, or the
    // reference would not resolve. The option names the NF-e namespace, so the element must belong
    // to it. The certificate listed after the key is what fills X509Certificate.
    if (!run(QStringLiteral("xmlsec1"),
            { QStringLiteral("--sign"), QStringLiteral("--privkey-pem"),
                certificate.keyFile + QLatin1Char(',') + certificate.certificateFile,
                QStringLiteral("--id-attr:Id"),
                QStringLiteral("http://www.portalfiscal.inf.br/nfe:") + QString::fromLatin1(idElement),
                QStringLiteral("--output"), output, input })) {
        return QByteArray();
    }
    const QByteArray signedXml = readFile(output);
    // The digest exists only once xmlsec1 has run, so digVal is set last. That leaves the
    // signature valid as long as digVal lies outside the signed element, as a protocol's does.
    return signedXml.contains("<digVal>") ? withDigVal(signedXml, digestValueOf(signedXml)) : signedXml;
}

QStringList SignedNoteFixture::missingCommands()
{
    QStringList missing;
    for (const QString& command : { QStringLiteral("openssl"), QStringLiteral("xmlsec1") }) {
        if (QStandardPaths::findExecutable(command).isEmpty())
            missing << command;
    }
    return missing;
}

// Finds only an unprefixed Signature whose first attribute is this xmlns. The 12 is the length of
// "</Signature>": a start of 100 and an end of 900 give 812 bytes, closing tag included.
QByteArray SignedNoteFixture::signatureOf(const QByteArray& xml)
{
    const qsizetype start = xml.indexOf("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"");
    const qsizetype end = start < 0 ? -1 : xml.indexOf("</Signature>", start);
    return end < 0 ? QByteArray() : xml.mid(start, end + 12 - start);
}

QByteArray SignedNoteFixture::withoutSignature(const QByteArray& xml)
{
    const QByteArray signature = signatureOf(xml);
    // Works on a copy, so the caller's document keeps its signature.
    return signature.isEmpty() ? xml : QByteArray(xml).replace(signature, QByteArray());
}

QByteArray SignedNoteFixture::digestValueOf(const QByteArray& xml)
{
    const qsizetype start = xml.indexOf("<DigestValue>");
    const qsizetype end = start < 0 ? -1 : xml.indexOf("</DigestValue>", start);
    // The 13 is the length of "<DigestValue>". With the tag at 50 and its end at 91, the 28
    // characters from 63 are returned, the length of a SHA-1 digest in base64. The template's
    // unfilled <DigestValue/> gives empty.
    return end < 0 ? QByteArray() : xml.mid(start + 13, end - start - 13);
}

QByteArray SignedNoteFixture::withDigVal(const QByteArray& xml, const QByteArray& digVal)
{
    const qsizetype start = xml.indexOf("<digVal>");
    const qsizetype end = start < 0 ? -1 : xml.indexOf("</digVal>", start);
    // Only the text between the tags changes, 8 being the length of "<digVal>". A document without
    // the element comes back as it was.
    return end < 0 ? xml : QByteArray(xml).replace(start + 8, end - start - 8, digVal);
}

bool SignedNoteFixture::run(const QString& program, const QStringList& arguments,
    const QList<std::pair<QString, QString>>& environment)
{
    QProcess process;
    process.setWorkingDirectory(m_folder);
    if (!environment.isEmpty()) {
        // Setting an environment replaces the inherited one whole, so the additions are made to a
        // copy of the system's, which keeps PATH and the rest.
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : environment)
            variables.insert(name, value);
        process.setProcessEnvironment(variables);
    }
    process.start(program, arguments);
    // Waits up to 60 seconds; a program that did not start or is still running then fails here as
    // well. The exit code means something only after a normal exit, hence the order.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        // The command's own stderr is added because errorString() says nothing useful about a
        // program that ran and returned non-zero. A later success does not clear m_error, so it
        // tells of the last failure.
        m_error = QStringLiteral("%1 %2 failed: %3%4")
                      .arg(program, arguments.join(QLatin1Char(' ')), process.errorString(),
                          QString::fromLocal8Bit(process.readAllStandardError())
                              .trimmed()
                              .prepend(QLatin1Char(' ')));
        return false;
    }
    return true;
}

QString SignedNoteFixture::path(const QString& name) const
{
    // The folder should be given as an absolute path: commands run inside it, and a relative one
    // would be resolved against it a second time.
    return QDir(m_folder).filePath(name);
}
