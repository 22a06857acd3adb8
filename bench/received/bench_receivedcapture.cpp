// The capture of the notes a company received, from NSU 0 to the end, against the stand-in service over
// HTTPS on 127.0.0.1 (in this process, on its event loop, the same for both): the program's whole path
// (HttpsDistributionService over a SoapTransport with the company's certificate, DistributionCapture and
// ReceivedStore on SQLite, a fresh file each run) against a plain loop that posts the same envelopes with a
// QNetworkAccessManager and the same client certificate, reads ultNSU, maxNSU and the docZip elements with
// QXmlStreamReader, decodes each (base64, zlib's gzip inflate) and inserts one row per document with one
// prepared statement into a plain table, one transaction per answer. The documents are a mix of summaries
// (resNFe) and small whole notes (procNFe of a few KB), 50 an answer. Both must have posted the same
// envelopes and stored the same set of (NSU, key, decoded XML).

#include "BenchTable.h"
#include "ReceivedSamples.h"
#include "StandInFixture.h"

#include "components/core/Failure.h"
#include "received/DistributionCapture.h"
#include "received/HttpsDistributionService.h"
#include "received/ReceivedStore.h"
#include "received/ServiceCertificate.h"
#include "received/SoapTransport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslKey>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <map>
#include <utility>
#include <zlib.h>

namespace {

// Both captures, the served documents and the check that reads the program's store back use this
// one number, so the compared envelopes and rows can differ only through the code being measured.
const QString company = QStringLiteral("12345678000195");
const QString issuer = QStringLiteral("11222333000181");
const QString password = QStringLiteral("s3nh@");
const char* const soapAction
    = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse";

// The two-argument arg fills %1 and %2 in one pass, then each later arg fills the lowest number
// left, in both places where the date needs it. The remainder keeps the day within 01 to 28, valid
// in any month: number 30 gives day 03 and a value of 130.56.
QByteArray summary(const QString& key, int number)
{
    return QStringLiteral(
        "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>%1</chNFe>"
        "<CNPJ>%2</CNPJ><xNome>Fornecedor Teste Ltda</xNome><IE>110042490114</IE>"
        "<dhEmi>2026-12-%3T10:00:00-03:00</dhEmi><tpNF>1</tpNF><vNF>%4.56</vNF>"
        "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><dhRecbto>2026-12-%3T10:00:05-03:00"
        "</dhRecbto><nProt>135260000000001</nProt><cSitNFe>1</cSitNFe></resNFe>")
        .arg(key, issuer)
        .arg(number % 28 + 1, 2, 10, QLatin1Char('0'))
        .arg(number % 9000 + 100)
        .toUtf8();
}

// Numbers are filled by rising placeholder, not by place in the text, and a repeated one is filled
// everywhere at once. Number 3 with index 2 gives product code 32, quantity 2.0000 and value
// 20.50, so items differ within a note.
QByteArray item(int number, int index)
{
    return QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>SEM GTIN</cEAN>"
                          "<xProd>PRODUTO DE TESTE %2 EMBALAGEM COM DOZE UNIDADES</xProd><NCM>84713012</NCM>"
                          "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>%1.0000</qCom><vUnCom>10.5000000000</vUnCom>"
                          "<vProd>%3.50</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib>"
                          "<qTrib>%1.0000</qTrib><vUnTrib>10.5000000000</vUnTrib><indTot>1</indTot></prod>"
                          "<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC>"
                          "<vBC>%3.50</vBC><pICMS>18.00</pICMS><vICMS>1.89</vICMS></ICMS00></ICMS>"
                          "<PIS><PISAliq><CST>01</CST><vBC>%3.50</vBC><pPIS>1.65</pPIS><vPIS>0.17</vPIS>"
                          "</PISAliq></PIS></imposto></det>")
        .arg(index)
        .arg(number * 10 + index)
        .arg(index * 10)
        .toUtf8();
}

// A whole note of a few KB: its items, totals and protocol, addressed to the company.
QByteArray wholeNote(const QString& key, int number)
{
    QByteArray items;
    // A note holds 2 to 6 items, so whole notes vary in size: number 3 gives 5 items, number 6
    // gives 3 and number 15 gives 2.
    for (int index = 1; index <= 2 + number % 5; ++index)
        items += item(number, index);
    const QString day = QStringLiteral("%1").arg(number % 28 + 1, 2, 10, QLatin1Char('0'));
    // The note is built in two templates around the items, which are already UTF-8 bytes, so no
    // arg call has to scan them. Each template numbers its placeholders afresh: the day is %5 here
    // and %3 in the closing part.
    return QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe>"
                          "<infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><cUF>35</cUF><natOp>VENDA</natOp>"
                          "<mod>55</mod><serie>1</serie><nNF>%3</nNF><dhEmi>2026-12-%5T10:00:00-03:00</dhEmi>"
                          "<tpNF>1</tpNF></ide><emit><CNPJ>%2</CNPJ><xNome>Fornecedor Teste Ltda</xNome>"
                          "<enderEmit><xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xBairro>CENTRO</xBairro>"
                          "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF></enderEmit>"
                          "<IE>110042490114</IE><CRT>3</CRT></emit><dest><CNPJ>%4</CNPJ>"
                          "<xNome>Empresa Teste</xNome></dest>")
               .arg(key, issuer)
               .arg(number)
               .arg(company, day)
               .toUtf8()
        + items
        + QStringLiteral("<total><ICMSTot><vNF>%2.56</vNF></ICMSTot></total></infNFe></NFe>"
                         "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><chNFe>%1</chNFe>"
                         "<dhRecbto>2026-12-%3T10:00:05-03:00</dhRecbto><nProt>135260000000001</nProt>"
                         "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt>"
                         "</protNFe></nfeProc>")
              .arg(key)
              .arg(number % 9000 + 100)
              .arg(day)
              .toUtf8();
}

// One document in three a whole note, the others summaries, as a recipient sees them before its Ciência.
void serve(DfeStandInService& service, int documents)
{
    // Numbers run from 1 without gaps. programRows relies on this when it asks the store for each
    // number up to the count.
    for (int nsu = 1; nsu <= documents; ++nsu) {
        const QString key = ReceivedSamples::accessKey(issuer, nsu);
        if (nsu % 3 == 0)
            service.addDocument(company, nsu, QStringLiteral("procNFe_v4.00"), wholeNote(key, nsu));
        else
            service.addDocument(company, nsu, QStringLiteral("resNFe_v1.01"), summary(key, nsu));
    }
}

using Stored = std::map<qint64, std::pair<QString, QByteArray>>; // NSU: key and decoded XML

QString keyOf(const QByteArray& xml)
{
    // The 7 skips the tag itself and 44 is the length of an access key. A summary has the element
    // near its start, a whole note only in the protocol after its items, so there the search
    // crosses nearly the whole text. Without the tag the key is a null string.
    const qsizetype at = xml.indexOf("<chNFe>");
    return at < 0 ? QString() : QString::fromLatin1(xml.mid(at + 7, 44));
}

QByteArray gunzip(const QByteArray& gzip)
{
    z_stream stream {};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return {};
    QByteArray out;
    char chunk[16384];
    // The cast is needed because next_in may be declared without const; inflate only reads from
    // it. The whole input is handed over at once, so the loop below renews nothing but the output
    // space.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.constData()));
    stream.avail_in = uInt(gzip.size());
    int status = Z_OK;
    // Each pass empties one full or partly filled chunk into the result: 40000 decoded bytes take
    // three passes, of 16384, 16384 and 7232. Input that is cut short ends the loop too, since
    // inflate reports an error once it can make no more progress.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    // Only a stream that reached its end counts. Damaged or truncated input gives an empty array,
    // never the part decoded so far.
    return status == Z_STREAM_END ? out : QByteArray();
}

// The plain loop: the same envelopes, the same certificate, the same decoding, one plain row per document.
class PlainCapture
{
public:
    PlainCapture(const ServiceCertificate& certificate, const QString& authorityFile, QUrl address)
        : m_address(std::move(address))
    {
        // The TLS settings are built once here, and post sets them on each request.
        m_configuration = QSslConfiguration::defaultConfiguration();
        m_configuration.setProtocol(QSsl::TlsV1_2OrLater);
        m_configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // This replaces the system's authorities with the one in the given file. With peer
        // verification on, the service's certificate must chain to it or the request fails.
        m_configuration.setCaCertificates(QSslCertificate::fromPath(authorityFile));
        m_configuration.setPrivateKey(QSslKey(certificate.privateKeyPem(), QSsl::Rsa, QSsl::Pem));
        m_configuration.setLocalCertificate(QSslCertificate(certificate.certificatePem(), QSsl::Pem));
    }

    void run(const QString& file)
    {
        // One manager serves the whole run, so its kept-alive connection can be reused and the TLS
        // handshake need not be repeated for each answer.
        QNetworkAccessManager manager;
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        database.setDatabaseName(file);
        if (!database.open())
            throw Failure(database.lastError().text());
        {
            // The inner block ends the life of both queries before the database is closed and its
            // connection removed; Qt warns about a connection still in use otherwise.
            QSqlQuery create(database);
            create.exec(
                QStringLiteral("CREATE TABLE plain (nsu INTEGER PRIMARY KEY, note_key TEXT, xml BLOB)"));
            QSqlQuery insert(database);
            insert.prepare(QStringLiteral("INSERT INTO plain (nsu, note_key, xml) VALUES (?, ?, ?)"));
            // Starting with 0 and 1 forces the first request, as the real end is known only from
            // an answer. With 200 documents at 50 an answer, the requests carry 0, 50, 100 and
            // 150, and the loop stops when both values are 200.
            qint64 last = 0;
            qint64 largest = 1;
            while (last < largest) {
                const QByteArray answer = post(manager, envelope(last));
                // Without an explicit transaction SQLite would commit each insert by itself, which
                // costs far more than the insert. An exception from readAnswer skips the commit.
                database.transaction();
                readAnswer(answer, insert, &last, &largest);
                database.commit();
            }
        }
        database.close();
        // The handle itself counts as a use of the connection, so it is replaced by an empty one
        // before the name is removed.
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    }

private:
    // The text must equal the program's envelope byte for byte, down to the final line break,
    // because measure compares the bodies directly. The number is padded to 15 digits: 50 becomes
    // 000000000000050.
    static QByteArray envelope(qint64 nsu)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope "
               "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
               "<nfeDistDFeInteresse xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe\">"
               "<nfeDadosMsg><distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\">"
               "<tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CNPJ>"
            + company.toLatin1() + "</CNPJ><distNSU><ultNSU>"
            + QByteArray::number(nsu).rightJustified(15, '0')
            + "</ultNSU></distNSU></distDFeInt></nfeDadosMsg></nfeDistDFeInteresse></soap12:Body>"
              "</soap12:Envelope>\n";
    }

    QByteArray post(QNetworkAccessManager& manager, const QByteArray& body) const
    {
        QNetworkRequest request(m_address);
        request.setSslConfiguration(m_configuration);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        // SOAP 1.2 carries the action as a parameter of the content type, not in a header of its
        // own.
        request.setHeader(QNetworkRequest::ContentTypeHeader,
            QByteArray("application/soap+xml; charset=utf-8; action=\"") + soapAction + '"');
        QNetworkReply* reply = manager.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that has already finished will not emit the signal again, and exec would then
        // never return.
        if (!reply->isFinished())
            loop.exec();
        // The body and the error are taken while the reply is certainly alive, and deleteLater is
        // called before the throw so that a failed request releases it as well.
        const QByteArray answer = reply->readAll();
        const bool failed = reply->error() != QNetworkReply::NoError;
        reply->deleteLater();
        if (failed)
            throw Failure(QStringLiteral("the plain loop's request failed"));
        return answer;
    }

    // One pass handles the answer in document order: the two counters go back to run's loop
    // through the pointers, and each docZip is stored as it is met. Documents are therefore
    // inserted before a later syntax error is noticed, and run's open transaction keeps them
    // uncommitted.
    static void readAnswer(const QByteArray& answer, QSqlQuery& insert, qint64* last, qint64* largest)
    {
        QXmlStreamReader reader(answer);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            // This is the local name, without prefix, so the matches hold whatever prefix the
            // answer uses for its namespaces.
            const QStringView name = reader.name();
            if (name == u"ultNSU")
                *last = reader.readElementText().toLongLong();
            else if (name == u"maxNSU")
                *largest = reader.readElementText().toLongLong();
            else if (name == u"docZip")
                insertDocument(reader, insert);
        }
        // A malformed or truncated document also ends the loop above, so the error has to be asked
        // for separately.
        if (reader.hasError())
            throw Failure(reader.errorString());
    }

    static void insertDocument(QXmlStreamReader& reader, QSqlQuery& insert)
    {
        // The attribute is read first because readElementText moves the reader on to the end tag,
        // where the attributes are no longer available.
        const qint64 nsu = reader.attributes().value(QLatin1String("NSU")).toLongLong();
        const QByteArray xml = gunzip(QByteArray::fromBase64(reader.readElementText().toLatin1()));
        // Values are bound by position, in the column order of the INSERT, and the prepared
        // statement is used again for each document. A repeated NSU breaks the primary key, so
        // exec fails and the run ends with an exception.
        insert.addBindValue(nsu);
        insert.addBindValue(keyOf(xml));
        insert.addBindValue(xml);
        if (!insert.exec())
            throw Failure(insert.lastError().text());
    }

    QUrl m_address;
    QSslConfiguration m_configuration;
};

// Reads the plain table back under a second connection name, after the run has removed its own.
// The block closes query and handle before that name is removed in turn.
Stored plainRows(const QString& file)
{
    Stored rows;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        database.setDatabaseName(file);
        database.open();
        QSqlQuery query(QStringLiteral("SELECT nsu, note_key, xml FROM plain"), database);
        while (query.next())
            rows[query.value(0).toLongLong()] = { query.value(1).toString(), query.value(2).toByteArray() };
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

// Goes through the store's own lookup, so the check covers what the program would hand back. A
// number the store does not have leaves a gap in the map, and the comparison with the plain rows
// then fails.
Stored programRows(const QString& file, int documents)
{
    ReceivedStore::Location location;
    location.sqliteFile = file;
    const ReceivedStore store(location);
    Stored rows;
    for (qint64 nsu = 1; nsu <= documents; ++nsu) {
        if (const std::optional<ReceivedDocument> document = store.document(company, nsu))
            rows[nsu] = { document->key, document->xml };
    }
    return rows;
}

struct Setup
{
    QString folder;
    StandInFixture* standIn = nullptr;
    const ServiceCertificate* certificate = nullptr;
    int documents = 0;
    int answersExpected = 0;
};

// The program's capture, as the window's "Consultar Agora" runs it for one company.
double programRun(const Setup& setup, const QString& file)
{
    // Deleting the file and clearing the recorded requests happen before the clock starts. Each
    // run thus begins with NSU 0, and the requests read afterwards belong to it alone.
    QFile::remove(file);
    setup.standIn->service().clearRequests();
    return BenchTable::elapsedMs([&] {
        ReceivedStore::Location location;
        location.sqliteFile = file;
        ReceivedStore store(location);
        SoapTransport::Options options;
        options.authorityFile = setup.standIn->authorityFile();
        SoapTransport transport(*setup.certificate, options);
        HttpsDistributionService service(transport, setup.standIn->distributionUrl());
        DistributionCapture capture(service, store);
        DistributionCapture::Recipient recipient;
        recipient.cnpj = company;
        recipient.certificate = setup.certificate->fingerprint();
        recipient.environment = 2;
        recipient.authorUf = QStringLiteral("35");
        const DistributionCapture::Result result = capture.run(recipient);
        // A capture that stopped early would look fast, so anything but a complete one is an error
        // here and yields no time.
        if (result.outcome != DistributionCapture::Outcome::UpToDate || result.stored != setup.documents)
            throw Failure(QStringLiteral("the capture ended early: ") + result.message);
    });
}

double floorRun(const Setup& setup, const QString& file)
{
    QFile::remove(file);
    setup.standIn->service().clearRequests();
    // The certificates are parsed here, before the clock starts; the timed part covers the
    // database, the requests and the decoding.
    PlainCapture plain(*setup.certificate, setup.standIn->authorityFile(), setup.standIn->distributionUrl());
    return BenchTable::elapsedMs([&] { plain.run(file); });
}

// Copies the bodies out of the service, because the next run clears its list of requests.
QList<QByteArray> requestBodies(DfeStandInService& service)
{
    QList<QByteArray> bodies;
    for (const DfeStandInService::Request& request : service.requests())
        bodies << request.body;
    return bodies;
}

bool measure(const Setup& setup, bool judged)
{
    const QString programFile = setup.folder + QStringLiteral("/program.sqlite");
    const QString floorFile = setup.folder + QStringLiteral("/floor.sqlite");
    // Each round overwrites these lists and the two files, so the comparison below looks at the
    // last round of each side.
    QList<QByteArray> programRequests, floorRequests;
    const BenchTable::Medians m = BenchTable::alternate(
        [&] {
            const double ms = programRun(setup, programFile);
            programRequests = requestBodies(setup.standIn->service());
            return ms;
        },
        [&] {
            const double ms = floorRun(setup, floorFile);
            floorRequests = requestBodies(setup.standIn->service());
            return ms;
        });
    const QString name = QStringLiteral("received notes' capture, %1 documents (%2 answers) over HTTPS")
                             .arg(BenchTable::rowsText(setup.documents))
                             .arg(setup.answersExpected);
    const Stored programStored = programRows(programFile, setup.documents);
    const Stored floorStored = plainRows(floorFile);
    // Equality alone would also accept two captures that made the same wrong number of requests,
    // so the count is checked against the expected answers. The row check below does the same with
    // the number of documents.
    const bool sameRequests
        = programRequests == floorRequests && programRequests.size() == setup.answersExpected;
    const bool sameRows = programStored == floorStored && int(floorStored.size()) == setup.documents;
    BenchTable::compared(name, QStringLiteral("envelopes"), sameRequests);
    BenchTable::compared(name, QStringLiteral("stored documents"), sameRows);
    return BenchTable::ratioRow(name + QStringLiteral(" vs a plain loop"), m, 1.3, judged,
        BenchTable::sameIf(sameRequests && sameRows));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = BenchTable::quick();
    // This must be one of the sizes listed below; for any other value no size would be measured as
    // the judged one.
    const int judged = quick ? 2000 : 20000;
    const std::vector<int> sizes = quick ? std::vector<int> { 200, 2000 } : std::vector<int> { 2000, 20000 };
    const QString base = qEnvironmentVariable("QUELBOR_BENCH_DIR", QDir::tempPath());
    QTemporaryDir folder(base + QStringLiteral("/received-capture.XXXXXX"));
    bool allOk = true;
    try {
        StandInFixture standIn(folder.path());
        if (!standIn.isReady())
            throw Failure(standIn.error());
        const StandInFixture::Company holder
            = standIn.company(QStringLiteral("EMPRESA TESTE"), company, password);
        if (holder.pkcs12File.isEmpty())
            throw Failure(standIn.error());
        const ServiceCertificate certificate = ServiceCertificate::fromFile(holder.pkcs12File, password);
        for (const int size : sizes) {
            // The service is restarted before serve fills it, since each size numbers its
            // documents from 1 again.
            if (!standIn.restart())
                throw Failure(standIn.error());
            serve(standIn.service(), size);
            // The division rounds up, so a last answer that is not full still counts: 200
            // documents give 4 answers and 201 would give 5.
            const Setup setup { folder.path(), &standIn, &certificate, size, (size + 49) / 50 };
            // The call stands before the && so that a failed size does not keep the later ones
            // from being measured.
            allOk = measure(setup, size == judged) && allOk;
        }
    } catch (const Failure& failure) {
        // Only Failure is handled here. Its exit code is the same 1 as for a measurement that did
        // not pass, and the message on stderr tells the two apart.
        std::fprintf(stderr, "bench_receivedcapture: %s\n", qPrintable(failure.message()));
        return 1;
    }
    return allOk ? 0 : 1;
}
