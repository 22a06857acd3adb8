// The authenticity check of the stored notes: 2,000 notes really signed (one in 25 altered after signing), as
// the notes search leaves them in memory (each row's columns and XML), checked by the program's own path, the
// five checks of each note, against a plain C loop that only asks libxml2 and libxmlsec1 whether each
// signature holds, on the same buffers; each note's "the signature holds" must be the same from both. Then
// the first 400 notes as files through the xmlsec1 command, one run per file, as an accountant without the
// program would check them: per note, the program must be at least five times faster. Shown for growth at 200
// and 20,000 notes (the 20,000 are the 2,000 ten times over: a note's check costs the same the second time).
//
// The notes are signed by quelbor_demo_signer with a certificate of an authority the benchmark makes with
// openssl (tests/support/SignedNoteFixture); xmlsec1 is given that authority to trust.

#include "BenchTable.h"
#include "authenticity/NoteAuthenticity.h"
#include "nfe/AccessKey.h"
#include "nfe/NfeAuthenticity.h"
#include "support/SignedNoteFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const QByteArray emitterCnpj = "48291357000100";
const QByteArray fixtureKey = "35260348291357000100550010000043211730192843";
const QByteArray fixtureProtocol = "135260001234567";
const QString nfeNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
constexpr int alteredEvery = 25;

[[noreturn]] void fail(const QString& text)
{
    std::fprintf(stderr, "bench_authenticity: %s\n", qPrintable(text));
    std::exit(1);
}

// One row of the search's result: the columns the check compares, and the stored XML.
struct StoredRow
{
    QString cnpj;
    QString key;
    QString protocol;
    double value = 0;
    QDate day;
    QByteArray xml;
};

QByteArray fixture()
{
    QFile file(QStringLiteral(QUELBOR_SOURCE_DIR "/tests/data/nfe/nfe-completa.xml"));
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("the NF-e fixture is missing"));
    return file.readAll();
}

QByteArray replaced(const QByteArray& xml, const QByteArray& from, const QByteArray& to)
{
    if (!xml.contains(from))
        fail(QStringLiteral("the fixture has no \"%1\"").arg(QString::fromLatin1(from)));
    return QByteArray(xml).replace(from, to);
}

QString keyOf(qint64 number)
{
    const QString first43 = QStringLiteral("352603") + QString::fromLatin1(emitterCnpj)
        + QStringLiteral("55001") + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0'))
        + QStringLiteral("173019284");
    return first43 + QString::number(AccessKey::checkDigitOf(first43));
}

// The fixture note made into note `number` of its emitter: key, number and protocol of its own.
QByteArray noteOf(const QByteArray& base, qint64 number, const QByteArray& protocol)
{
    const QByteArray key = keyOf(number).toLatin1();
    QByteArray xml = replaced(base, fixtureKey, key);
    xml = replaced(xml, "<nNF>4321</nNF>", "<nNF>" + QByteArray::number(number) + "</nNF>");
    xml = replaced(xml, "<cDV>3</cDV>", "<cDV>" + key.right(1) + "</cDV>");
    return replaced(xml, fixtureProtocol, protocol);
}

// The build's signer, one process for every note.
class Signer
{
public:
    Signer(const QString& folder, const QString& keyName)
        : m_keyName(keyName.toLatin1())
    {
        m_process.start(QStringLiteral(QUELBOR_DEMO_SIGNER), { folder });
        if (!m_process.waitForStarted())
            fail(QStringLiteral("quelbor_demo_signer does not start: ") + m_process.errorString());
    }
    ~Signer()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished();
    }

    QByteArray sign(const QByteArray& xml)
    {
        m_process.write("SIGN " + m_keyName + ' ' + QByteArray::number(xml.size()) + '\n' + xml);
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                fail(QStringLiteral("quelbor_demo_signer stopped answering"));
        }
        const QByteArray answer = m_process.readLine().trimmed();
        if (!answer.startsWith("OK "))
            fail(QStringLiteral("quelbor_demo_signer: ") + QString::fromUtf8(answer));
        const qsizetype length = answer.mid(3).toLongLong();
        while (m_process.bytesAvailable() < length) {
            if (!m_process.waitForReadyRead(60000))
                fail(QStringLiteral("quelbor_demo_signer stopped answering"));
        }
        return m_process.read(length);
    }

private:
    QProcess m_process;
    QByteArray m_keyName;
};

// `count` notes of the emitter, signed, their digVal the signature's digest; every 25th has its total raised
// after signing, so its signature no longer holds.
QList<StoredRow> signedRows(
    const QString& folder, const SignedNoteFixture::Certificate& certificate, int count)
{
    const QByteArray base = fixture();
    Signer signer(folder, QFileInfo(certificate.keyFile).completeBaseName());
    QList<StoredRow> rows;
    for (int i = 0; i < count; ++i) {
        const qint64 number = 10000 + i;
        const QByteArray protocol = "13526" + QByteArray::number(number).rightJustified(10, '0');
        QByteArray xml = signer.sign(noteOf(base, number, protocol));
        xml = SignedNoteFixture::withDigVal(xml, SignedNoteFixture::digestValueOf(xml));
        if (i % alteredEvery == alteredEvery - 1)
            xml = replaced(xml, "<vNF>4062.94</vNF>", "<vNF>9062.94</vNF>");
        rows.append({ QStringLiteral("48.291.357/0001-00"), keyOf(number), QString::fromLatin1(protocol),
            4062.94, QDate(2026, 3, 10), xml });
    }
    return rows;
}

// The program's path: each row's columns and XML to the check, as the list of verdicts gets them. Returns
// whether each note's signature holds.
std::vector<bool> programChecks(const QList<StoredRow>& rows)
{
    std::vector<bool> holds;
    holds.reserve(size_t(rows.size()));
    for (const StoredRow& row : rows) {
        const auto raw = [&](const QString& field) -> QVariant {
            if (field == QLatin1String("CNPJ"))
                return row.cnpj;
            if (field == QLatin1String("CHAVE"))
                return row.key;
            if (field == QLatin1String("PROTOCOLO"))
                return row.protocol;
            if (field == QLatin1String("VALOR"))
                return row.value;
            return row.day;
        };
        const NfeAuthenticityVerdict verdict
            = NoteAuthenticity::check(row.xml, NoteAuthenticity::storedNote(raw));
        holds.push_back(verdict.signature.passed());
    }
    return holds;
}

// The floor: libxml2 reads each buffer, libxmlsec1 checks its signature with the certificate it carries
// (not judged, as the program's first check does not judge it either). The libraries were started by the
// program's first check; a keys manager is made once.
struct PlainVerifier
{
    PlainVerifier()
        : keys(xmlSecKeysMngrCreate())
    {
        if (!keys || xmlSecCryptoAppDefaultKeysMngrInit(keys) < 0)
            fail(QStringLiteral("no keys manager"));
    }
    ~PlainVerifier() { xmlSecKeysMngrDestroy(keys); }
    PlainVerifier(const PlainVerifier&) = delete;
    PlainVerifier& operator=(const PlainVerifier&) = delete;

    bool holds(const QByteArray& xml) const
    {
        xmlDoc* document = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
        if (!document)
            return false;
        bool valid = false;
        xmlNode* root = xmlDocGetRootElement(document);
        xmlNode* nfe = root
            ? xmlSecFindChild(root, BAD_CAST "NFe", BAD_CAST "http://www.portalfiscal.inf.br/nfe")
            : nullptr;
        xmlNode* info = nfe
            ? xmlSecFindChild(nfe, BAD_CAST "infNFe", BAD_CAST "http://www.portalfiscal.inf.br/nfe")
            : nullptr;
        xmlNode* signature = nfe ? xmlSecFindChild(nfe, xmlSecNodeSignature, xmlSecDSigNs) : nullptr;
        xmlAttr* id = info ? xmlHasProp(info, BAD_CAST "Id") : nullptr;
        if (signature && id) {
            xmlChar* value = xmlNodeListGetString(document, id->children, 1);
            xmlAddID(nullptr, document, value, id);
            xmlFree(value);
            xmlSecDSigCtx* context = xmlSecDSigCtxCreate(keys);
            context->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
            valid = xmlSecDSigCtxVerify(context, signature) >= 0
                && context->status == xmlSecDSigStatusSucceeded;
            xmlSecDSigCtxDestroy(context);
        }
        xmlFreeDoc(document);
        return valid;
    }

    std::vector<bool> checks(const QList<StoredRow>& rows) const
    {
        std::vector<bool> holds;
        holds.reserve(size_t(rows.size()));
        for (const StoredRow& row : rows)
            holds.push_back(this->holds(row.xml));
        return holds;
    }

    xmlSecKeysMngr* keys;
};

// The xmlsec1 command once per file, trusting the benchmark's authority: whether each signature holds.
std::vector<bool> commandChecks(const QStringList& files, const QString& authority)
{
    std::vector<bool> holds;
    holds.reserve(size_t(files.size()));
    for (const QString& file : files) {
        QProcess command;
        command.setStandardOutputFile(QProcess::nullDevice());
        command.setStandardErrorFile(QProcess::nullDevice());
        command.start(QStringLiteral("xmlsec1"),
            { QStringLiteral("--verify"), QStringLiteral("--id-attr:Id"),
                nfeNamespace + QStringLiteral(":infNFe"), QStringLiteral("--trusted-pem"), authority, file });
        holds.push_back(command.waitForFinished(60000) && command.exitStatus() == QProcess::NormalExit
            && command.exitCode() == 0);
    }
    return holds;
}

QList<StoredRow> repeated(const QList<StoredRow>& rows, int count)
{
    QList<StoredRow> many;
    many.reserve(count);
    for (int i = 0; i < count; ++i)
        many.append(rows[i % rows.size()]);
    return many;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const QStringList missing = SignedNoteFixture::missingCommands(); !missing.isEmpty())
        fail(QStringLiteral("missing command(s): ") + missing.join(QStringLiteral(", ")));
    const bool quick = BenchTable::quick();
    const int judgedCount = quick ? 100 : 2000;
    const QList<int> growthCounts = quick ? QList<int> { 20, 500 } : QList<int> { 200, 20000 };

    const QString base = qEnvironmentVariable("QUELBOR_BENCH_DIR", QDir::currentPath());
    QTemporaryDir folder(base + QStringLiteral("/authenticity-XXXXXX"));
    const QString authorityFolder = folder.filePath(QStringLiteral("ac"));
    QDir().mkpath(authorityFolder);
    SignedNoteFixture authority(authorityFolder);
    const SignedNoteFixture::Certificate emitter
        = authority.issue(QStringLiteral("COMERCIAL TRES MARIAS LTDA"), QString::fromLatin1(emitterCnpj),
            QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC),
            QDateTime(QDate(2039, 1, 1), QTime(0, 0), Qt::UTC));
    if (emitter.isNull())
        fail(authority.error());
    const QList<StoredRow> rows = signedRows(authorityFolder, emitter, judgedCount);
    std::printf("signed %lld notes, %lld of them altered after signing\n", qint64(rows.size()),
        qint64(rows.size() / alteredEvery));
    std::fflush(stdout);
    bool allOk = true;

    // The program's first check starts libxml2 and libxmlsec1, for the floor too.
    std::vector<bool> programHolds = programChecks(rows);
    const PlainVerifier plain;
    std::vector<bool> floorHolds;
    const BenchTable::Medians medians = BenchTable::alternateTimed(
        [&] { programHolds = programChecks(rows); }, [&] { floorHolds = plain.checks(rows); });
    const QString measure
        = QStringLiteral("authenticity of %1 stored notes (five checks each) vs libxmlsec1 loop")
              .arg(BenchTable::rowsText(judgedCount));
    const auto alteredFound = [&](const std::vector<bool>& holds) {
        return qint64(std::count(holds.begin(), holds.end(), false)) == judgedCount / alteredEvery;
    };
    allOk = BenchTable::ratioRow(measure, medians, 1.3, true,
                BenchTable::compared(measure, QStringLiteral("verdicts on the signatures"),
                    programHolds == floorHolds && alteredFound(programHolds)))
        && allOk;

    for (const int count : growthCounts) {
        const QList<StoredRow> many = repeated(rows, count);
        std::vector<bool> programMany, floorMany;
        const BenchTable::Medians growth
            = BenchTable::alternateTimed([&] { programMany = programChecks(many); },
                [&] { floorMany = plain.checks(many); }, count > judgedCount ? 2 : BenchTable::runs());
        const QString growthMeasure = QStringLiteral("authenticity of %1 stored notes vs libxmlsec1 loop")
                                          .arg(BenchTable::rowsText(count));
        allOk = BenchTable::ratioRow(growthMeasure, growth, 1.3, false,
                    BenchTable::compared(growthMeasure, QStringLiteral("verdicts on the signatures"),
                        programMany == floorMany))
            && allOk;
    }

    // The first notes as files, through the xmlsec1 command once each; per note against the program's
    // figure above (a process per file costs the same for the 400th as for the 4th).
    const int commandCount = quick ? 50 : 400;
    const QList<StoredRow> firstRows = rows.mid(0, commandCount);
    const QString files = folder.filePath(QStringLiteral("xml"));
    QDir().mkpath(files);
    QStringList paths;
    for (int i = 0; i < firstRows.size(); ++i) {
        const QString path = QStringLiteral("%1/%2.xml").arg(files).arg(i, 5, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(firstRows[i].xml) != firstRows[i].xml.size())
            fail(QStringLiteral("cannot write ") + path);
        paths << path;
    }
    std::vector<double> commandTimes;
    std::vector<bool> commandHolds;
    for (int run = 0; run < 3; ++run) {
        commandTimes.push_back(
            BenchTable::elapsedMs([&] { commandHolds = commandChecks(paths, authority.authorityFile()); }));
    }
    const double ours = medians.program / judgedCount;
    const double theirs = BenchTable::median(commandTimes) / commandCount;
    const QString versusMeasure
        = QStringLiteral("authenticity per note, %1 notes, vs xmlsec1 --verify per file")
              .arg(BenchTable::rowsText(judgedCount));
    const double times = ours > 0 ? theirs / ours : 0;
    const std::vector<bool> firstHolds(programHolds.begin(), programHolds.begin() + commandCount);
    allOk = BenchTable::printRow(versusMeasure, ours, theirs, "ms", times, QStringLiteral(">= 5x faster"),
                true, times >= 5,
                BenchTable::compared(versusMeasure, QStringLiteral("verdicts on the signatures"),
                    firstHolds == commandHolds
                        && qint64(std::count(commandHolds.begin(), commandHolds.end(), false))
                            == commandCount / alteredEvery))
        && allOk;
    return allOk ? 0 : 1;
}
