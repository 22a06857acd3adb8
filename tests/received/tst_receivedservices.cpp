// The program's own services for the received notes, end to end: the capture and the manifestation over
// HTTPS against the stand-in services on 127.0.0.1, the companies' PKCS#12 certificates with their
// passwords asked or remembered, the documents kept in an SQLite store.

#include "ReceivedSamples.h"
#include "StandInFixture.h"

#include "components/core/Clock.h"
#include "components/core/Failure.h"
#include "components/widgets/PasswordPrompt.h"
#include "database/Settings.h"
#include "received/PasswordKeyring.h"
#include "received/ReceivedStore.h"
#include "received/StandardReceivedServices.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString company = QStringLiteral("12345678000195");
const QString issuer = QStringLiteral("11222333000181");
const QString password = QStringLiteral("s3nh@");

// A whole note addressed to the company, as the service releases it after the recipient's Ciência.
QByteArray wholeNote(const QString& key)
{
    // The multi-argument arg() fills the places in one pass, so %1 can serve both the Id and
    // chNFe. The number is the nine digits of the key from offset 25. The company as dest and
    // cStat 100 make this an authorised note addressed to whoever asks in these tests.
    return QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe>"
                          "<infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><nNF>%3</nNF>"
                          "<dhEmi>2026-12-10T10:00:00-03:00</dhEmi></ide><emit><CNPJ>%2</CNPJ>"
                          "<xNome>Fornecedor Teste Ltda</xNome></emit><dest><CNPJ>%4</CNPJ>"
                          "<xNome>Empresa Teste</xNome></dest><total><ICMSTot><vNF>1234.56</vNF></ICMSTot>"
                          "</total></infNFe></NFe><protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe>"
                          "<dhRecbto>2026-12-10T10:00:05-03:00</dhRecbto><cStat>100</cStat></infProt>"
                          "</protNFe></nfeProc>")
        .arg(key, issuer, key.mid(25, 9), company)
        .toUtf8();
}

} // namespace

// Each case gets a fresh store and a restarted local service; the service object, the certificates
// folder and the in-memory keyring last for the whole run. Time never passes by itself: the
// program and the service both follow m_now, which the cases move by hand to cross the one-hour
// waits.
class TestReceivedServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void capturesEverySummaryThenTheWholeNotesAfterCiencia();
    void automaticCienciaForNewSummaries();
    void gapAskedOneByOneAndBlockHonoured();
    void manifestationAnswers();
    void passwordAskedOnceAndRememberedWhenTicked();
    void wrongPasswordSaysSoAndAsksNothing();
    void certificateNotice_data();
    void certificateNotice();
    void officeUfIsRequired();

private:
    ReceivedServices::Recipient recipient() const;
    void answerPasswords(const QString& typed, bool remember);
    void passHours(int hours);

    QTemporaryDir m_folder;
    // Built once in initTestCase and restarted before each case, so the company's certificate is
    // made a single time.
    std::unique_ptr<StandInFixture> m_standIn;
    StandInFixture::Company m_company;
    Settings m_settings;
    std::unique_ptr<ReceivedStore> m_store;
    // The service reads this through a lambda, but Clock holds a fixed copy: after changing it,
    // Clock::setFixedForTests must be called again or the two disagree about the hour.
    QDateTime m_now;
    // Counts the password questions since the last answerPasswords.
    int m_asked = 0;
};

// Makes what is slow to make and can be shared: the service with its authority and the company's
// certificate.
void TestReceivedServices::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_standIn = std::make_unique<StandInFixture>(m_folder.path());
    QVERIFY2(m_standIn->isReady(), qPrintable(m_standIn->error()));
    m_company = m_standIn->company(QStringLiteral("EMPRESA TESTE"), company, password);
    QVERIFY2(!m_company.pkcs12File.isEmpty(), qPrintable(m_standIn->error()));
    // Remembered passwords stay in this process and never reach the user's keyring. They do last
    // from one case to the next, so a case that remembers one must forget it.
    PasswordKeyring::setInMemoryForTests(true);
}

// The clocks are fixed before the store and the services exist, so that no waiting time is
// reckoned from the real hour.
void TestReceivedServices::init()
{
    QVERIFY(m_standIn->restart());
    m_now = QDateTime(QDate(2027, 1, 4), QTime(13, 0), Qt::UTC);
    Clock::setFixedForTests(m_now);
    m_standIn->service().setClock([this] { return m_now; });
    m_settings = Settings();
    m_settings.receivedEnvironment = 2;
    m_settings.receivedAuthorUf = QStringLiteral("35");
    m_settings.distributionUrl = m_standIn->distributionUrl().toString();
    m_settings.eventUrl = m_standIn->eventUrl().toString();
    // The local service presents a certificate of its own authority, which the program must be
    // told to accept for HTTPS.
    m_settings.receivedServiceCa = m_standIn->authorityFile();
    m_settings.receivedWaitSeconds = 30;
    // The previous store was closed in cleanup, so its file can go; otherwise the last NSU and the
    // waiting times would carry over.
    QFile::remove(m_folder.filePath(QStringLiteral("recebidas.sqlite")));
    ReceivedStore::Location location;
    location.engine = ReceivedStore::Location::Engine::Sqlite;
    location.sqliteFile = m_folder.filePath(QStringLiteral("recebidas.sqlite"));
    m_store = std::make_unique<ReceivedStore>(location);
    // The default is the right password, not remembered. Cases that need another answer call this
    // again before asking anything.
    answerPasswords(password, false);
}

// The handler holds a pointer to this object and the clock is process-wide, so neither may outlive
// the case.
void TestReceivedServices::cleanup()
{
    m_store.reset();
    PasswordPrompt::setRememberingHandler({});
    Clock::setFixedForTests(QDateTime());
}

ReceivedServices::Recipient TestReceivedServices::recipient() const
{
    return { company, QStringLiteral("Empresa Teste"), m_company.pkcs12File, false };
}

// Replaces the password window: each question is counted and answered at once. The count starts
// again from 0, so a case can measure from the middle of its run.
void TestReceivedServices::answerPasswords(const QString& typed, bool remember)
{
    m_asked = 0;
    PasswordPrompt::setRememberingHandler([this, typed, remember](const PasswordPrompt::Request&) {
        ++m_asked;
        return std::optional<PasswordPrompt::Answer>(PasswordPrompt::Answer { typed, remember });
    });
}

void TestReceivedServices::passHours(int hours)
{
    // The extra minute puts the time clearly past the limit instead of on it: passHours(1) takes
    // 13:00 to 14:01.
    m_now = m_now.addSecs(hours * 3600 + 60);
    Clock::setFixedForTests(m_now);
}

// Follows notes through the full path: captured as summaries, acknowledged, then kept whole. The
// same services object is used throughout, as one window would, which is what lets the password be
// asked just once.
void TestReceivedServices::capturesEverySummaryThenTheWholeNotesAfterCiencia()
{
    QStringList keys;
    for (int nsu = 1; nsu <= 120; ++nsu) {
        keys << ReceivedSamples::accessKey(issuer, nsu);
        m_standIn->service().addDocument(
            company, nsu, QStringLiteral("resNFe_v1.01"), ReceivedSamples::noteSummary(keys.last(), issuer));
    }
    // Only the first two notes can be had whole; the third is used below to show that nothing more
    // is fetched.
    m_standIn->service().setFullNote(keys.at(0), wholeNote(keys.at(0)));
    m_standIn->service().setFullNote(keys.at(1), wholeNote(keys.at(1)));

    StandardReceivedServices services(*m_store, m_settings);
    QStringList steps;
    const ReceivedServices::CaptureResult first = services.capture(
        recipient(), [] { return false; }, [&](const QString& step) { steps << step; });
    QVERIFY2(!first.cancelled, qPrintable(first.line));
    QCOMPARE(steps.size(), 3); // 50 + 50 + 20 documents, one answer each
    const QList<ReceivedStore::NoteRow> rows
        = m_store->notes(company, QDate(2026, 12, 1), QDate(2026, 12, 31));
    QCOMPARE(rows.size(), 120);
    // Until the event is registered the store has the summary alone, and noteXml is empty.
    QVERIFY(m_store->noteXml(company, keys.at(0)).isEmpty());

    const QList<Manifestation::Answer> answers
        = services.manifest(recipient(), Manifestation::Type::Awareness, keys.mid(0, 2), QString());
    QCOMPARE(answers.size(), 2);
    for (const Manifestation::Answer& answer : answers) {
        // 135 is the service's status for an event registered and linked to its note.
        QCOMPARE(answer.status, 135);
        QVERIFY(!answer.eventXml.isEmpty());
    }

    // The whole notes came at once, asked by their keys: no waiting for the hour the service wants between
    // two captures.
    QCOMPARE(m_store->noteXml(company, keys.at(0)), wholeNote(keys.at(0)));
    QCOMPARE(m_store->noteXml(company, keys.at(1)), wholeNote(keys.at(1)));
    // No event was sent for this one, so it stays a summary.
    QVERIFY(m_store->noteXml(company, keys.at(2)).isEmpty());

    // The service allows the next question an hour after it said there was nothing more: nothing is sent.
    const qsizetype sent = m_standIn->service().requests().size();
    const ReceivedServices::CaptureResult tooSoon = services.capture(recipient(), [] { return false; }, {});
    QCOMPARE(m_standIn->service().requests().size(), sent);
    QVERIFY2(!tooSoon.line.isEmpty(), "the window says until when");
    // An hour on, the capture goes on from where it was and finds the whole notes already kept.
    passHours(1);
    services.capture(recipient(), [] { return false; }, {});
    QCOMPARE(m_store->noteXml(company, keys.at(0)), wholeNote(keys.at(0)));
    // Whole notes take the place of their summaries and add no rows: still 120.
    QCOMPARE(m_store->notes(company, QDate(2026, 12, 1), QDate(2026, 12, 31)).size(), 120);
    QCOMPARE(m_asked, 1); // one password for the window's whole life
}

// Through the service itself: an NSU the distribution leaves out is asked by consNSU, and a 656 blocks the
// company for an hour, said in the line, with nothing asked until then.
void TestReceivedServices::gapAskedOneByOneAndBlockHonoured()
{
    for (int nsu = 1; nsu <= 60; ++nsu) {
        m_standIn->service().addDocument(company, nsu, QStringLiteral("resNFe_v1.01"),
            ReceivedSamples::noteSummary(ReceivedSamples::accessKey(issuer, nsu), issuer));
    }
    // NSU 7 exists at the service but is skipped by the distribution, which leaves a hole between
    // 6 and 8.
    m_standIn->service().hideFromDistribution(company, 7);
    StandardReceivedServices services(*m_store, m_settings);
    services.capture(recipient(), [] { return false; }, {});
    QVERIFY(m_store->document(company, 7).has_value());
    QCOMPARE(m_store->notes(company, QDate(2026, 12, 1), QDate(2026, 12, 31)).size(), 60);
    // With the hole filled, no NSU up to 60 is left to ask for.
    QVERIFY(m_store->missingNsus(company, 60).isEmpty());
    // Counts the requests whose body holds the element, and so tells a question for one NSU from
    // an ordinary distribution request.
    const auto askedFor = [&](const char* element) {
        int count = 0;
        for (const DfeStandInService::Request& request : m_standIn->service().requests())
            count += request.body.contains(element) ? 1 : 0;
        return count;
    };
    QCOMPARE(askedFor("<consNSU>"), 1);

    // The first capture reached the end of the queue, so without this hour the next one would not
    // be sent and the forced 656 would never be met.
    passHours(1);
    m_standIn->service().forceNextStatus(company, 656);
    const ReceivedServices::CaptureResult blocked = services.capture(recipient(), [] { return false; }, {});
    QVERIFY2(blocked.line.contains(QStringLiteral("bloqueadas")), qPrintable(blocked.line));
    const qsizetype sent = m_standIn->service().requests().size();
    // The block began at 14:01. At 14:31 it still holds and nothing may be sent.
    m_now = m_now.addSecs(30 * 60);
    Clock::setFixedForTests(m_now);
    services.capture(recipient(), [] { return false; }, {});
    QCOMPARE(m_standIn->service().requests().size(), sent);
    // Now it is 15:32, 91 minutes after the block, and requests go out again.
    passHours(1);
    services.capture(recipient(), [] { return false; }, {});
    QVERIFY(m_standIn->service().requests().size() > sent);
}

// With the automatic setting on, one capture both keeps the summaries and sends the Ciência for
// them, and the result line tells how many were registered.
void TestReceivedServices::automaticCienciaForNewSummaries()
{
    QStringList keys;
    for (int nsu = 1; nsu <= 3; ++nsu) {
        keys << ReceivedSamples::accessKey(issuer, nsu);
        m_standIn->service().addDocument(
            company, nsu, QStringLiteral("resNFe_v1.01"), ReceivedSamples::noteSummary(keys.last(), issuer));
        // The whole note is ready before the capture, so it can be released as soon as the event
        // is in.
        m_standIn->service().setFullNote(keys.last(), wholeNote(keys.last()));
    }
    m_settings.automaticAwareness = true;
    StandardReceivedServices services(*m_store, m_settings);
    const ReceivedServices::CaptureResult result = services.capture(recipient(), [] { return false; }, {});
    QVERIFY2(result.line.contains(QStringLiteral("Ciência da Operação registrada para 3 de 3")),
        qPrintable(result.line));
    // Exactly one answer is kept for each note: the event is not sent twice in the same capture.
    for (const QString& key : keys) {
        const QList<Manifestation::Answer> kept = m_store->manifestationsOf(company, key);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().type, Manifestation::Type::Awareness);
        QVERIFY(kept.first().registered());
    }
    passHours(1);
    services.capture(recipient(), [] { return false; }, {});
    for (const QString& key : keys)
        QCOMPARE(m_store->noteXml(company, key), wholeNote(key));
}

// Sends two notes in one call, one of them to be rejected. A rejection is an answer for its own
// note and does not throw or spoil the other, and the answers follow the order of the keys.
void TestReceivedServices::manifestationAnswers()
{
    const QString registered = ReceivedSamples::accessKey(issuer, 1);
    const QString rejected = ReceivedSamples::accessKey(issuer, 2);
    m_standIn->service().rejectEvent(rejected, 650,
        QStringLiteral("Rejeição: Evento de \"Ciência da Operação\""
                       " para NF-e cancelada"));
    StandardReceivedServices services(*m_store, m_settings);
    const QList<Manifestation::Answer> first
        = services.manifest(recipient(), Manifestation::Type::NotPerformed, { registered, rejected },
            QStringLiteral("Mercadoria "
                           "não entregue"));
    QCOMPARE(first.size(), 2);
    QCOMPARE(first.at(0).key, registered);
    QCOMPARE(first.at(0).status, 135);
    QCOMPARE(first.at(1).status, 650);
    QVERIFY(first.at(1).reason.contains(QStringLiteral("cancelada")));
    QVERIFY(!first.at(1).registered());

    const QList<Manifestation::Answer> again = services.manifest(recipient(),
        Manifestation::Type::NotPerformed, { registered }, QStringLiteral("Mercadoria não entregue"));
    // 573 says the event was already there. That counts as registered, since the outcome wanted is
    // in place, whereas 650 above does not.
    QCOMPARE(again.first().status, 573);
    QVERIFY(again.first().registered());

    // Refused before anything is sent: a justification under 15 characters.
    const int sent = int(m_standIn->service().requests().size());
    QVERIFY_THROWS_EXCEPTION(Failure,
        services.manifest(
            recipient(), Manifestation::Type::NotPerformed, { registered }, QStringLiteral("curta")));
    QCOMPARE(m_standIn->service().requests().size(), sent);
}

// Two services objects over one store play two windows opened one after the other.
void TestReceivedServices::passwordAskedOnceAndRememberedWhenTicked()
{
    m_standIn->service().addDocument(company, 1, QStringLiteral("resNFe_v1.01"),
        ReceivedSamples::noteSummary(ReceivedSamples::accessKey(issuer, 1), issuer));
    {
        // The block ends this object's life before the second is made, so a certificate it opened
        // cannot help the next: only the remembered password can.
        StandardReceivedServices services(*m_store, m_settings);
        QCOMPARE(services.certificateInfo(m_company.pkcs12File).state,
            ReceivedServices::CertificateInfo::State::Locked);
        answerPasswords(password, true);
        services.capture(recipient(), [] { return false; }, {});
        QCOMPARE(m_asked, 1);
    }
    // Another window: the keyring opens the certificate, nothing is asked.
    StandardReceivedServices services(*m_store, m_settings);
    // A wrong answer on purpose: if the question were asked, the count would show it and the
    // certificate would not open.
    answerPasswords(QStringLiteral("não deveria ser pedida"), false);
    const ReceivedServices::CertificateInfo info = services.certificateInfo(m_company.pkcs12File);
    QCOMPARE(info.state, ReceivedServices::CertificateInfo::State::Valid);
    QCOMPARE(info.cnpj, company);
    // The waiting time is in the store, which both windows share, so the second must let the hour
    // pass as well.
    passHours(1);
    services.capture(recipient(), [] { return false; }, {});
    QCOMPARE(m_asked, 0);
    // The name in the keyring is derived from the bytes of the file, not its path. The entry is
    // removed because later cases expect this same certificate to be Locked.
    PasswordKeyring::forget(OpenedCertificates::keyringName([&] {
        QFile file(m_company.pkcs12File);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }()));
}

void TestReceivedServices::wrongPasswordSaysSoAndAsksNothing()
{
    StandardReceivedServices services(*m_store, m_settings);
    // Remembering is ticked along with the wrong password; the certificate must still be Locked
    // afterwards.
    answerPasswords(QStringLiteral("errada"), true);
    try {
        services.capture(recipient(), [] { return false; }, {});
        QFAIL("a wrong password opened the certificate");
    } catch (const Failure& failure) {
        QVERIFY2(failure.message().contains(QStringLiteral("senha"), Qt::CaseInsensitive),
            qPrintable(failure.message()));
    }
    QVERIFY(m_standIn->service().requests().isEmpty());
    QCOMPARE(services.certificateInfo(m_company.pkcs12File).state,
        ReceivedServices::CertificateInfo::State::Locked);

    // Declining to give it is no crash either.
    PasswordPrompt::setRememberingHandler(
        [](const PasswordPrompt::Request&) { return std::optional<PasswordPrompt::Answer>(); });
    QVERIFY_THROWS_EXCEPTION(Failure, services.capture(recipient(), [] { return false; }, {}));
}

// The rows stand on either side of the 30-day mark: 31 days left is still Valid, 29 is
// ExpiresSoon. The state goes as an int, which spares the enum a meta-type declaration.
void TestReceivedServices::certificateNotice_data()
{
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<int>("state");
    QTest::newRow("valid for a year") << 365 << int(ReceivedServices::CertificateInfo::State::Valid);
    QTest::newRow("31 days left") << 31 << int(ReceivedServices::CertificateInfo::State::Valid);
    QTest::newRow("29 days left") << 29 << int(ReceivedServices::CertificateInfo::State::ExpiresSoon);
    QTest::newRow("expired yesterday") << -1 << int(ReceivedServices::CertificateInfo::State::Expired);
}

void TestReceivedServices::certificateNotice()
{
    QFETCH(int, daysLeft);
    QFETCH(int, state);
    // A certificate valid from 2020 until the fixed time plus the row's days; with -1 it ended on
    // 3 January 2027 at 13:00.
    const StandInFixture::Company holder
        = m_standIn->company(QStringLiteral("EMPRESA PRAZO"), QStringLiteral("22333444000172"), password,
            QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC), m_now.addDays(daysLeft));
    QVERIFY2(!holder.pkcs12File.isEmpty(), qPrintable(m_standIn->error()));
    StandardReceivedServices services(*m_store, m_settings);
    // The certificate is read once its password was given (the first query asks it).
    QVERIFY(services.certificateInfo(holder.pkcs12File).state
        == ReceivedServices::CertificateInfo::State::Locked);
    ReceivedServices::Recipient asking { QStringLiteral("22333444000172"), QStringLiteral("Empresa Prazo"),
        holder.pkcs12File, false };
    const qsizetype sent = m_standIn->service().requests().size();
    QString refused;
    // The message is kept instead of failing here, because the state must be checked whether the
    // capture was refused or not.
    try {
        services.capture(asking, [] { return false; }, {});
    } catch (const Failure& failure) {
        refused = failure.message();
    }
    // The password has been given by now, so the state is no longer Locked, even for the expired
    // certificate that was refused.
    QCOMPARE(int(services.certificateInfo(holder.pkcs12File).state), state);
    // An expired certificate is refused here, in the accountant's words, before anything is sent.
    if (daysLeft < 0) {
        QVERIFY2(refused.contains(QStringLiteral("venceu em")), qPrintable(refused));
        QCOMPARE(m_standIn->service().requests().size(), sent);
    } else {
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
    }
}

// The missing UF is found before the certificate is touched: no password is asked and no request
// leaves.
void TestReceivedServices::officeUfIsRequired()
{
    m_settings.receivedAuthorUf.clear();
    StandardReceivedServices services(*m_store, m_settings);
    try {
        services.capture(recipient(), [] { return false; }, {});
        QFAIL("asked without cUFAutor");
    } catch (const Failure& failure) {
        QVERIFY2(failure.message().contains(QStringLiteral("UF")), qPrintable(failure.message()));
    }
    QCOMPARE(m_asked, 0);
    QVERIFY(m_standIn->service().requests().isEmpty());
}

QTEST_MAIN(TestReceivedServices)
#include "tst_receivedservices.moc"
