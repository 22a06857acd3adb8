// The capture's rules over a scripted service (no network) and a real store on an SQLite file: the order of
// storing and counting, the waits the service imposes, the gaps, failures and crashes, the cancel.
#include "components/core/Clock.h"
#include "components/core/Failure.h"
#include "received/DistributionCapture.h"
#include "received/ReceivedStore.h"

#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <stdexcept>

using Mode = DistributionRequest::Mode;
using Outcome = DistributionCapture::Outcome;
using Kind = ReceivedDocument::Kind;
// Lets Outcome be held in a QVariant, which is how QTest carries the outcome column from
// serviceImposedWaits_data() to QFETCH. The macro has to stay at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Outcome)

namespace {

const QString cnpj = QStringLiteral("11222333000181");
// The instant init() sets the clock to. Expected times are sums on it, such as start.addSecs(3600)
// for 13:00 UTC, so no test has to wait in real time.
const QDateTime start = QDateTime::fromString(QStringLiteral("2025-01-15T12:00:00Z"), Qt::ISODate);

// A 44-digit key unique to the NSU: 25 constant digits, then the NSU padded to 19. keyOf(5) ends
// in eighteen zeros and a 5, so a test can tell from a key which document it came from.
QString keyOf(qint64 nsu)
{
    return QStringLiteral("3525011111111100019155001%1").arg(nsu, 19, 10, QLatin1Char('0'));
}

// A document as the service interface hands it over, already read. Both received and xml carry the
// NSU, so two documents never have equal contents; they are plain markers, not one encoded from
// the other.
ReceivedDocument summary(qint64 nsu)
{
    ReceivedDocument d;
    d.nsu = nsu;
    d.kind = Kind::NoteSummary;
    d.schema = QStringLiteral("resNFe_v1.01");
    d.key = keyOf(nsu);
    d.issuedAt = start.addDays(-1);
    d.situation = ReceivedDocument::Situation::Summary;
    d.received = "H4sI-" + QByteArray::number(nsu);
    d.xml = "<resNFe>" + QByteArray::number(nsu) + "</resNFe>";
    return d;
}

// The service as a script: its documents by NSU, how many go in one answer, the NSUs a distNSU answer
// leaves out (found only by consNSU), statuses to answer first, and a hook run before each answer.
class ScriptedService : public DistributionService
{
public:
    // Sorted by NSU, which ask() and lot() depend on: lastKey() gives the service's highest NSU
    // and upperBound() the first one after the NSU asked.
    QMap<qint64, ReceivedDocument> documents;
    QSet<qint64> leftOutOfLots;
    int perAnswer = 3;
    // Taken from the front, one for each question, before the documents are looked at. Once the
    // list is empty the normal answers resume.
    QList<int> statusesFirst;
    // Runs after the request is recorded and before statusesFirst is read, so a hook can count the
    // current question in requests and choose the status of this very answer. It may also throw in
    // place of an answer.
    std::function<void(const DistributionRequest&)> beforeAnswer;
    QList<DistributionRequest> requests;

    void addSummaries(qint64 first, qint64 last)
    {
        for (qint64 nsu = first; nsu <= last; ++nsu)
            documents.insert(nsu, summary(nsu));
    }

    // The NSUs asked in one mode, in the order of asking. The tests compare the whole list, so a
    // question too many, one missing or one out of order shows up.
    QList<qint64> asked(Mode mode) const
    {
        QList<qint64> nsus;
        for (const DistributionRequest& request : requests) {
            if (request.mode == mode)
                nsus << request.nsu;
        }
        return nsus;
    }

    // Records the question, runs the hook, then answers from statusesFirst if it holds anything,
    // else from the documents. The order matters: a question whose hook throws is still in
    // requests.
    DistributionAnswer ask(const DistributionRequest& request) override
    {
        requests << request;
        if (beforeAnswer)
            beforeAnswer(request);
        DistributionAnswer answer;
        // lastKey() must not be called on an empty map, hence the 0 for a service without
        // documents.
        answer.maxNsu = documents.isEmpty() ? 0 : documents.lastKey();
        // A scripted status carries no documents and leaves ultNSU at the NSU asked. Except for
        // 137, maxNSU still shows the service's highest, so the answer can say that more is
        // waiting without moving on.
        if (!statusesFirst.isEmpty()) {
            answer.status = statusesFirst.takeFirst();
            answer.reason = QStringLiteral("Motivo do serviço %1").arg(answer.status);
            // A 137 said then: nothing after the NSU asked, at that moment.
            answer.lastNsu = request.nsu;
            if (answer.status == 137)
                answer.maxNsu = request.nsu;
            return answer;
        }
        return request.mode == Mode::OneNsu ? one(request.nsu, answer) : lot(request.nsu, answer);
    }

private:
    // Answers for one NSU straight from the documents without looking at leftOutOfLots, so an NSU
    // a lot skipped is found here. One removed from the documents too gets 137.
    DistributionAnswer one(qint64 nsu, DistributionAnswer answer) const
    {
        answer.lastNsu = nsu;
        if (!documents.contains(nsu)) {
            answer.status = 137;
            return answer;
        }
        answer.status = 138;
        answer.documents << documents.value(nsu);
        return answer;
    }

    // Walks the documents after the NSU asked until the lot is full. An NSU left out still moves
    // lastNsu, which is how a gap arises. With 1 to 9, three per answer and 5 left out, asking
    // from 3 gives 4, 6 and 7 with lastNsu 7.
    DistributionAnswer lot(qint64 after, DistributionAnswer answer) const
    {
        answer.lastNsu = after;
        for (auto it = documents.upperBound(after); it != documents.end(); ++it) {
            // Checked before lastNsu moves: the document that no longer fits must stay after
            // lastNsu, or the next question would skip it.
            if (answer.documents.size() == perAnswer)
                break;
            answer.lastNsu = it.key();
            if (!leftOutOfLots.contains(it.key()))
                answer.documents << it.value();
        }
        // The status follows the movement of lastNsu, not the number of documents, so a lot whose
        // NSUs were all left out is still a 138.
        answer.status = answer.lastNsu > after ? 138 : 137;
        // On a 137 nothing lies after the NSU asked, so maxNsu is at or below it and the larger
        // one is kept: ultNSU does not go back.
        answer.lastNsu = std::max(answer.lastNsu, answer.status == 137 ? answer.maxNsu : 0);
        return answer;
    }
};

}

// QTest calls init() before and cleanup() after each test function and each data row, so every row
// starts with a new script, folder and store.
class tst_DistributionCapture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstCaptureOverSeveralAnswers();
    void laterCaptureGoesOnFromUltNsu();
    void serviceImposedWaits_data();
    void serviceImposedWaits();
    void gapsAreAskedOneByOne_data();
    void gapsAreAskedOneByOne();
    void failureBetweenStoringAndCounting_data();
    void failureBetweenStoringAndCounting();
    void unreadableDocumentsAreKeptAndTheRunGoesOn();
    void cancelStopsAfterTheCurrentAnswer();
    void rejectionStopsWithTheServiceWords();
    void answerThatDoesNotMoveStops();

private:
    // Runs a new DistributionCapture each time, so what one run passes on to the next goes through
    // the store, not through the object.
    DistributionCapture::Result capture();
    void reopen();

    DistributionCapture::Recipient m_recipient;
    ScriptedService m_service;
    // Declared before m_store, so the store is destroyed first and its SQLite file is closed
    // before the folder is removed.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ReceivedStore> m_store;
};

void tst_DistributionCapture::init()
{
    Clock::setFixedForTests(start);
    // Also drops a hook left by the test before, whose captures refer to that test's local
    // variables.
    m_service = ScriptedService();
    m_recipient = {};
    m_recipient.cnpj = cnpj;
    m_recipient.certificate = QStringLiteral("f1ngerpr1nt");
    m_recipient.environment = 2;
    m_recipient.authorUf = QStringLiteral("35");
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    reopen();
}

void tst_DistributionCapture::cleanup()
{
    // Closes the store now, because the next init() replaces the folder that holds its file.
    m_store.reset();
    Clock::setFixedForTests(QDateTime());
}

void tst_DistributionCapture::reopen()
{
    // The old store has to go before the new one opens the same file. The folder stays, so
    // documents and cursors written earlier are there again, as after a restart of the program.
    m_store.reset();
    ReceivedStore::Location location;
    location.sqliteFile = m_folder->filePath(QStringLiteral("notas-recebidas.sqlite"));
    m_store = std::make_unique<ReceivedStore>(location);
}

DistributionCapture::Result tst_DistributionCapture::capture()
{
    DistributionCapture capture(m_service, *m_store);
    return capture.run(m_recipient);
}

// Eight documents at three per answer come as 1 to 3, 4 to 6 and 7 to 8, hence the questions from
// 0, 3 and 6. The third answer reaches maxNSU, so the run ends without a fourth question.
void tst_DistributionCapture::firstCaptureOverSeveralAnswers()
{
    m_service.addSummaries(1, 8);
    ReceivedDocument whole = m_service.documents[5];
    whole.kind = Kind::FullNote;
    m_service.documents[5] = whole;

    DistributionCapture capture(m_service, *m_store);
    QList<DistributionCapture::Progress> progress;
    capture.setProgress([&](const DistributionCapture::Progress& p) { progress << p; });
    const DistributionCapture::Result result = capture.run(m_recipient);

    QCOMPARE(result.outcome, Outcome::UpToDate);
    QCOMPARE(m_service.asked(Mode::FromLastNsu), QList<qint64>({ 0, 3, 6 }));
    QVERIFY(m_service.asked(Mode::OneNsu).isEmpty());
    const DistributionRequest& request = m_service.requests.first();
    QCOMPARE(request.cnpj, cnpj);
    QCOMPARE(request.environment, 2);
    QCOMPARE(request.authorUf, QStringLiteral("35"));
    QCOMPARE(result.answers, 3);
    QCOMPARE(result.stored, 8);
    QCOMPARE(result.duplicates, 0);
    // NSU 5 is a whole note: it counts among the eight stored but not among the keys of new
    // summaries.
    QCOMPARE(result.newSummaryKeys.size(), 7);
    QVERIFY(!result.newSummaryKeys.contains(keyOf(5)));
    QCOMPARE(progress.size(), 3);
    QCOMPARE(progress[1].answers, 2);
    QCOMPARE(progress[1].stored, 6);
    // The last status is 138, not 137, and the hour's wait is still set: reaching maxNSU is enough
    // for it.
    QCOMPARE(result.status, 138);
    QCOMPARE(result.nextAllowed, start.addSecs(3600));

    const ReceivedStore::Cursor cursor = m_store->cursor(cnpj, m_recipient.certificate);
    QCOMPARE(cursor.lastNsu, qint64(8));
    QCOMPARE(cursor.maxNsu, qint64(8));
    QCOMPARE(cursor.nextAllowed, start.addSecs(3600));
    QCOMPARE(cursor.lastQuery, start);
    QCOMPARE(m_store->missingNsus(cnpj, 8), QList<qint64>());
}

// The first run ends at NSU 5. Two hours later, past the one-hour wait, the next run over a
// reopened store asks from 5 and gets 6 to 8, then from 8 and gets 9. Four are stored and none
// comes twice.
void tst_DistributionCapture::laterCaptureGoesOnFromUltNsu()
{
    m_service.addSummaries(1, 5);
    QCOMPARE(capture().stored, 5);
    m_service.addSummaries(6, 9);
    m_service.requests.clear();
    Clock::setFixedForTests(start.addSecs(2 * 3600));
    reopen();

    const DistributionCapture::Result result = capture();
    QCOMPARE(result.outcome, Outcome::UpToDate);
    QCOMPARE(m_service.asked(Mode::FromLastNsu), QList<qint64>({ 5, 8 }));
    QCOMPARE(result.stored, 4);
    QCOMPARE(result.duplicates, 0);
    QCOMPARE(m_store->cursor(cnpj, m_recipient.certificate).lastNsu, qint64(9));
}

// Both statuses impose the same hour, but 137 is a normal end and 656 a block. The sentence column
// holds the message up to the time, which the test appends itself.
void tst_DistributionCapture::serviceImposedWaits_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("137 nothing found")
        << 137 << Outcome::UpToDate << QStringLiteral("Próxima consulta a partir das ");
    QTest::newRow("656 excessive use")
        << 656 << Outcome::Blocked << QStringLiteral("Consultas bloqueadas pelo serviço até ");
}

// The wait is one hour from the answer: a minute short of it nothing is sent and the result says until when;
// at the hour the capture asks again, from the NSU stored before.
void tst_DistributionCapture::serviceImposedWaits()
{
    QFETCH(int, status);
    QFETCH(Outcome, outcome);
    QFETCH(QString, sentence);
    m_service.addSummaries(1, 4);
    m_service.perAnswer = 2;
    // The first answer goes through; the wait comes with the second.
    m_service.beforeAnswer = [&](const DistributionRequest& request) {
        // With two per answer the second question is the one from NSU 2. The size check keeps the
        // hook quiet in the last run, which also asks from 2 but as its first question after
        // requests was cleared.
        if (request.nsu == 2 && m_service.requests.size() == 2)
            m_service.statusesFirst = { status };
    };
    const DistributionCapture::Result first = capture();
    QCOMPARE(first.outcome, outcome);
    QCOMPARE(first.status, status);
    QCOMPARE(first.stored, 2);
    const QDateTime until = start.addSecs(3600);
    QCOMPARE(first.nextAllowed, until);
    // The message gives local time, so the expected text goes through toLocalTime() too and holds
    // in any time zone. The quotes keep "de" from being read as a date format.
    const QString untilText = until.toLocalTime().toString(QStringLiteral("HH:mm 'de' dd/MM/yyyy"));
    QVERIFY2(first.message.contains(sentence + untilText), qPrintable(first.message));
    QCOMPARE(m_store->cursor(cnpj, m_recipient.certificate).lastNsu, qint64(2));

    m_service.requests.clear();
    Clock::setFixedForTests(until.addSecs(-60));
    const DistributionCapture::Result early = capture();
    QCOMPARE(early.outcome, Outcome::NotYet);
    QVERIFY(m_service.requests.isEmpty());
    QCOMPARE(early.nextAllowed, until);
    QVERIFY2(early.message.contains(cnpj) && early.message.contains(untilText), qPrintable(early.message));

    // The limit itself is allowed: at exactly the hour the capture asks again. It gets 3 and 4,
    // reaches the end and starts a new hour counted from this moment.
    Clock::setFixedForTests(until);
    const DistributionCapture::Result later = capture();
    QCOMPARE(later.outcome, Outcome::UpToDate);
    QCOMPARE(m_service.asked(Mode::FromLastNsu).value(0), qint64(2));
    QCOMPARE(later.stored, 2);
    QCOMPARE(m_store->cursor(cnpj, m_recipient.certificate).nextAllowed, until.addSecs(3600));
}

// Each row has nine NSUs from first on. In the second row the gap lies between the cursor and the
// first document received; in the third NSUs 1 to 100 must not be taken for gaps; in the fourth
// the gap stays open and the run still ends up to date.
void tst_DistributionCapture::gapsAreAskedOneByOne_data()
{
    QTest::addColumn<qint64>("first"); // the service's first NSU
    QTest::addColumn<qint64>("stored"); // the cursor before the run
    QTest::addColumn<QList<qint64>>("leftOut");
    QTest::addColumn<QList<qint64>>("vanished"); // left out and not there either when asked alone
    QTest::addColumn<QList<qint64>>("askedAlone");
    QTest::newRow("inside the lots") << qint64(1) << qint64(0) << QList<qint64> { 3, 6 } << QList<qint64> {}
                                     << QList<qint64> { 3, 6 };
    QTest::newRow("right after the stored NSU")
        << qint64(1) << qint64(4) << QList<qint64> { 5, 6 } << QList<qint64> {} << QList<qint64> { 5, 6 };
    QTest::newRow("first capture starts at the service's first")
        << qint64(101) << qint64(0) << QList<qint64> { 104 } << QList<qint64> {} << QList<qint64> { 104 };
    QTest::newRow("a gap the service no longer has")
        << qint64(1) << qint64(0) << QList<qint64> { 2 } << QList<qint64> { 2 } << QList<qint64> { 2 };
}

void tst_DistributionCapture::gapsAreAskedOneByOne()
{
    QFETCH(qint64, first);
    QFETCH(qint64, stored);
    QFETCH(QList<qint64>, leftOut);
    QFETCH(QList<qint64>, vanished);
    QFETCH(QList<qint64>, askedAlone);
    const qint64 last = first + 8;
    m_service.addSummaries(first, last);
    for (const qint64 nsu : leftOut)
        m_service.leftOutOfLots.insert(nsu);
    for (const qint64 nsu : vanished)
        m_service.documents.remove(nsu);
    m_service.documents[last] = summary(last); // the service's last NSU stays
    // Puts in the store what the cursor will claim as received. With stored at 4, documents 1 to 4
    // are there and 5 and 6 are the gaps left; with stored at 0 the loop does nothing.
    for (qint64 nsu = first; nsu <= stored; ++nsu)
        QVERIFY(m_store->storeDocument(cnpj, summary(nsu)));
    // Read first and saved back with lastNsu alone changed, so the other fields stay as the store
    // gave them.
    ReceivedStore::Cursor cursor = m_store->cursor(cnpj, m_recipient.certificate);
    cursor.lastNsu = stored;
    m_store->saveCursor(cursor);

    const DistributionCapture::Result result = capture();
    QCOMPARE(result.outcome, Outcome::UpToDate);
    QCOMPARE(m_service.asked(Mode::OneNsu), askedAlone);
    QCOMPARE(m_store->missingNsus(cnpj, last), vanished);
    // Documents fetched one by one count as stored too. Second row: 9 - 4 - 0 = 5; third: 109 -
    // 100 - 0 = 9; fourth: 9 - 0 - 1 = 8, as NSU 2 is nowhere to be had.
    QCOMPARE(result.stored, int(last - std::max(first - 1, stored) - vanished.size()));
    QCOMPARE(m_store->cursor(cnpj, m_recipient.certificate).lastNsu, last);
}

// The two ways out of run(): a Failure is turned into the Failed outcome with its message, while
// another exception passes through and leaves no result.
void tst_DistributionCapture::failureBetweenStoringAndCounting_data()
{
    QTest::addColumn<bool>("crash"); // the process dies, or the service fails with its message
    QTest::newRow("service failure") << false;
    QTest::newRow("crash") << true;
}

// The second answer's documents are stored, then the question for its gap fails before the cursor moves:
// the next run, over a store opened afresh, asks that answer again; every document ends stored once.
void tst_DistributionCapture::failureBetweenStoringAndCounting()
{
    QFETCH(bool, crash);
    m_service.addSummaries(1, 9);
    m_service.leftOutOfLots = { 5 };
    m_service.beforeAnswer = [&](const DistributionRequest& request) {
        if (request.mode != Mode::OneNsu)
            return;
        m_service.beforeAnswer = nullptr;
        if (crash)
            throw std::runtime_error("the process dies here");
        throw Failure(QStringLiteral("Sem conexão com o serviço de distribuição."));
    };

    DistributionCapture::Result first;
    if (crash) {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, capture());
    } else {
        first = capture();
        QCOMPARE(first.outcome, Outcome::Failed);
        QCOMPARE(first.message, QStringLiteral("Sem conexão com o serviço de distribuição."));
        // Documents 1 to 3 from the first answer and 4, 6 and 7 from the second. The cursor still
        // says 3, as the second answer counts only once its gap has been asked for.
        QCOMPARE(first.stored, 6);
    }
    QCOMPARE(m_store->cursor(cnpj, m_recipient.certificate).lastNsu, qint64(3));
    // Document 6 is in the store although the cursor stands at 3. Storing comes before counting,
    // so a stop in between costs a repeated answer and not a lost document.
    QVERIFY(m_store->document(cnpj, 6));

    reopen();
    m_service.requests.clear();
    const DistributionCapture::Result second = capture();
    QCOMPARE(second.outcome, Outcome::UpToDate);
    QCOMPARE(m_service.asked(Mode::FromLastNsu).value(0), qint64(3));
    QCOMPARE(second.duplicates, 3); // 4, 6 and 7, stored before the failure
    QCOMPARE(second.stored, 3); // 5 by itself, then 8 and 9
    QCOMPARE(m_store->missingNsus(cnpj, 9), QList<qint64>());
    QCOMPARE(m_store->cursor(cnpj, m_recipient.certificate).lastNsu, qint64(9));
}

// A document that can't be read takes up its NSU like the others: it counts among the six stored
// and once more as unreadable, leaves no gap and keeps its received text and problem. The new
// summary keys are the other five.
void tst_DistributionCapture::unreadableDocumentsAreKeptAndTheRunGoesOn()
{
    m_service.addSummaries(1, 6);
    ReceivedDocument bad;
    bad.nsu = 2;
    bad.kind = Kind::Unreadable;
    bad.schema = QStringLiteral("resNFe_v1.01");
    bad.received = "@@@ não é base64 @@@";
    bad.problem = QStringLiteral("O conteúdo não é base64.");
    m_service.documents[2] = bad;

    const DistributionCapture::Result result = capture();
    QCOMPARE(result.outcome, Outcome::UpToDate);
    QCOMPARE(result.stored, 6);
    QCOMPARE(result.unreadable, 1);
    QCOMPARE(result.newSummaryKeys.size(), 5);
    const std::optional<ReceivedDocument> kept = m_store->document(cnpj, 2);
    QVERIFY(kept);
    QCOMPARE(kept->kind, Kind::Unreadable);
    QCOMPARE(kept->received, bad.received);
    QCOMPARE(kept->problem, bad.problem);
    QCOMPARE(m_store->cursor(cnpj, m_recipient.certificate).lastNsu, qint64(6));
}

// Progress is reported after an answer has been dealt with, and the cancel is looked at before the
// next question. A click during the first answer thus leaves 1 to 3 stored and the cursor at 3.
void tst_DistributionCapture::cancelStopsAfterTheCurrentAnswer()
{
    m_service.addSummaries(1, 9);
    DistributionCapture capture(m_service, *m_store);
    bool cancelClicked = false;
    capture.setProgress([&](const DistributionCapture::Progress&) { cancelClicked = true; });
    capture.setCancelRequested([&] { return cancelClicked; });
    const DistributionCapture::Result result = capture.run(m_recipient);
    QCOMPARE(result.outcome, Outcome::Cancelled);
    QCOMPARE(result.answers, 1);
    QCOMPARE(result.stored, 3);
    const ReceivedStore::Cursor cursor = m_store->cursor(cnpj, m_recipient.certificate);
    QCOMPARE(cursor.lastNsu, qint64(3));
    // A cancel imposes no wait, so the second run can start at the same clock time and fetch the
    // remaining six, 4 to 9.
    QVERIFY(!cursor.nextAllowed.isValid());

    DistributionCapture again(m_service, *m_store);
    QCOMPARE(again.run(m_recipient).stored, 6);
}

// A rejection counts as an answer and its status is saved, but the cursor stays at 2 and no wait
// is set. The message must carry the reason given by the service.
void tst_DistributionCapture::rejectionStopsWithTheServiceWords()
{
    m_service.addSummaries(1, 4);
    ReceivedStore::Cursor cursor = m_store->cursor(cnpj, m_recipient.certificate);
    cursor.lastNsu = 2;
    m_store->saveCursor(cursor);
    m_service.statusesFirst = { 593 };
    const DistributionCapture::Result result = capture();
    QCOMPARE(result.outcome, Outcome::Rejected);
    QCOMPARE(result.status, 593);
    QVERIFY2(result.message.contains(QStringLiteral("Motivo do serviço 593")), qPrintable(result.message));
    QCOMPARE(result.answers, 1);
    const ReceivedStore::Cursor after = m_store->cursor(cnpj, m_recipient.certificate);
    QCOMPARE(after.lastNsu, qint64(2));
    QCOMPARE(after.lastStatus, 593);
    QVERIFY(!after.nextAllowed.isValid());
}

// A faulty answer that keeps ultNSU where it was would otherwise be asked for again without end.
void tst_DistributionCapture::answerThatDoesNotMoveStops()
{
    m_service.addSummaries(1, 9);
    ReceivedStore::Cursor cursor = m_store->cursor(cnpj, m_recipient.certificate);
    cursor.lastNsu = 4;
    m_store->saveCursor(cursor);
    // Both answers say 138 with ultNSU still at 4 and maxNSU at 9. The second is there for a run
    // that would ask again; answers at 1 shows that it stops after the first.
    m_service.statusesFirst = { 138, 138 };
    const DistributionCapture::Result result = capture();
    QCOMPARE(result.outcome, Outcome::Stalled);
    QCOMPARE(result.answers, 1);
    QCOMPARE(m_store->cursor(cnpj, m_recipient.certificate).lastNsu, qint64(4));
}

QTEST_GUILESS_MAIN(tst_DistributionCapture)
#include "tst_distributioncapture.moc"
