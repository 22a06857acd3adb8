// The window "Notas Recebidas" over a store on SQLite and services that answer as the test says, driven by
// clicks and keys as the accountant uses it.

#include "authenticity/TfrmAutenticidade.h"
#include "components/core/Clock.h"
#include "components/core/GridViewModel.h"
#include "components/core/MessagePump.h"
#include "components/grid/DataGrid.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"
#include "components/report/ReportEngine.h"
#include "components/report/ReportPreview.h"
#include "components/report/ReportProgressDialog.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/MessageBox.h"
#include "database/Settings.h"
#include "presentation/FontFaces.h"
#include "received/JustificationPrompt.h"
#include "received/ReceivedNotesModel.h"
#include "received/ReceivedStore.h"
#include "received/ReceivedWindowMessages.h"
#include "received/TfrmNotasRecebidas.h"
#include "support/FolderTree.h"
#include "support/NfeFixture.h"
#include "support/WidgetByName.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The company is written twice because the window is given the formatted CNPJ, while the store and
// the services are keyed by the bare digits. Both must change together, or the notes stored under
// the digits would no longer be those the window looks for. The second company's digits,
// 22222222000191, stand as literals in the tests that need them.
const QString padaria = QStringLiteral("11.111.111/0001-91");
const QString padariaCnpj = QStringLiteral("11111111000191");
const QString acougue = QStringLiteral("22.222.222/0001-91");
const QString officeCnpj = QStringLiteral("11222333000181");

// Builds a 44-digit key from fixed pieces, so that a small number is enough to name a note.
// keyOf(101) is 35, 2612, the fixed block of 20 digits, 000000101, 10000000 and 1, or 2 + 4 + 20 +
// 9 + 8 + 1 digits. The month is written year first, so 2611 is November 2026. The last digit
// repeats the number's own last digit and is not calculated from the others.
QString keyOf(int number, const QString& month = QStringLiteral("2612"))
{
    return QStringLiteral("35") + month + QStringLiteral("33333333000191550010")
        + QString::number(number).rightJustified(9, QLatin1Char('0')) + QStringLiteral("10000000")
        + QString::number(number % 10);
}

// Services that answer as the test sets them: certificates valid, captures as slow as the test wants,
// manifestations answered with the status given per key (135 otherwise).
class FakeServices : public ReceivedServices
{
public:
    // The file is never opened: any name that isn't empty counts as a valid certificate, so tests
    // can give paths where nothing exists. An empty name returns the default info, which lets the
    // window tell a company without a certificate.
    CertificateInfo certificateInfo(const QString& file) override
    {
        CertificateInfo info;
        if (file.isEmpty())
            return info;
        info.state = CertificateInfo::State::Valid;
        info.validUntil = QDateTime(QDate(2027, 12, 31), QTime(12, 0), Qt::UTC);
        info.fingerprint = QStringLiteral("ab12");
        // Only a path containing "escritorio" carries a CNPJ; for other files it stays empty.
        info.cnpj = file.contains(QLatin1String("escritorio")) ? officeCnpj : QString();
        return info;
    }
    // Each round reports progress, counts the answer and only then asks about cancelling, so a
    // cancelled capture has still finished the answer it was on. With answersEach at 1 the loop
    // runs once and returns false as its second value, unless the cancel was seen in that round.
    CaptureResult capture(const Recipient& recipient, const std::function<bool()>& cancelRequested,
        const std::function<void(const QString&)>& progress) override
    {
        // Noted before the first answer, so the list shows which companies were asked at all, even
        // those cancelled at once.
        asked << recipient.cnpj;
        // Answer after answer until the window cancels, or the number of answers set.
        QDeadlineTimer giveUp(30000);
        int answers = 0;
        while ((endless || answers < answersEach) && !giveUp.hasExpired()) {
            progress(QStringLiteral("Resposta %1").arg(answers + 1));
            ++answers;
            ++answersGiven;
            if (cancelRequested())
                return { QStringLiteral("%1 respostas").arg(answers), true };
        }
        return { QStringLiteral("%1 respostas").arg(answers), false };
    }
    // Records the call, stores the whole notes when a test asked for that, then returns one answer
    // per key in the order received. The storing comes before the answers are returned, so a
    // caller that reads the store again on their arrival finds the whole note there.
    QList<Manifestation::Answer> manifest(const Recipient& recipient, Manifestation::Type type,
        const QStringList& keys, const QString& justification) override
    {
        manifested << Call { recipient.cnpj, type, keys, justification };
        // As the program's services do: a registered Ciência brings the whole note into the store.
        if (store && type == Manifestation::Type::Awareness) {
            for (const QString& key : keys) {
                if (wholeOnAwareness.contains(key))
                    store->storeDocument(recipient.cnpj, wholeOnAwareness.value(key));
            }
        }
        QList<Manifestation::Answer> answers;
        for (const QString& key : keys) {
            Manifestation::Answer answer;
            answer.key = key;
            answer.type = type;
            // A key without an entry gets 135, so a test names only the keys that are to be
            // answered otherwise.
            answer.status = statusOf.value(key, 135);
            answer.reason = answer.registered() ? QStringLiteral("Evento registrado e vinculado a NF-e")
                                                : QStringLiteral("Rejeição: Chave de Acesso inexistente");
            answer.justification = justification;
            answer.registeredAt = Clock::now();
            answers << answer;
        }
        return answers;
    }

    // Not owned, and null unless a test sets it; while it is null an awareness event leaves the
    // stored documents as they are. It points at the store of the running test, which is why the
    // services are made anew for each one.
    ReceivedStore* store = nullptr;
    QHash<QString, ReceivedDocument> wholeOnAwareness;

    using Type = Manifestation::Type;
    struct Call
    {
        QString cnpj;
        Type type;
        QStringList keys;
        QString justification;
    };
    QStringList asked;
    // While true, answersEach is ignored and only a cancel or the time limit ends a capture.
    bool endless = false;
    int answersEach = 1;
    // Runs on over all companies, unlike the local count in capture, which starts at zero for
    // each.
    int answersGiven = 0;
    QList<Call> manifested;
    QHash<QString, int> statusOf;
};

// Makes a complete note whose fields come from the arguments but whose XML is the same fixture for
// every key. Tests can therefore compare a saved file with the fixture byte for byte, but must not
// expect the XML's content to match the key or value given here.
ReceivedDocument fullNote(qint64 nsu, const QString& key, const QDate& day, const QString& value)
{
    ReceivedDocument document;
    document.nsu = nsu;
    document.schema = QStringLiteral("procNFe_v4.00");
    document.kind = ReceivedDocument::Kind::FullNote;
    document.key = key;
    document.issuerCnpj = QStringLiteral("33333333000191");
    document.issuerName = QStringLiteral("Distribuidora Três");
    document.number = QString::number(key.mid(25, 9).toInt());
    document.value = value;
    // Ten in the morning UTC falls on the same calendar day from UTC-10 to UTC+13, so the day
    // given is the day shown whether or not the time is converted to local.
    document.issuedAt = QDateTime(day, QTime(10, 0), Qt::UTC);
    document.authorizedAt = document.issuedAt.addSecs(60);
    document.situation = ReceivedDocument::Situation::Complete;
    document.xml = NfeFixture::read(QStringLiteral("nfe-completa.xml"));
    document.received = document.xml.toBase64();
    return document;
}

// Starts from the full note and replaces what sets a summary apart, so issuer, value and dates
// stay equal in both kinds.
ReceivedDocument summaryNote(qint64 nsu, const QString& key, const QDate& day, const QString& value)
{
    ReceivedDocument document = fullNote(nsu, key, day, value);
    document.schema = QStringLiteral("resNFe_v1.01");
    document.kind = ReceivedDocument::Kind::NoteSummary;
    document.number.clear();
    document.situation = ReceivedDocument::Situation::Summary;
    document.xml = "<resNFe><chNFe>" + key.toLatin1() + "</chNFe></resNFe>";
    // Must be set again after the XML, otherwise it would still hold the encoded full note copied
    // from fullNote.
    document.received = document.xml.toBase64();
    return document;
}

}

// Qt Test runs initTestCase once, then init and cleanup around each test and each data row. Most
// tests open the window, search the first company, act by click or key, and then read the model,
// the recorded boxes, the recorded service calls or the files written. Store, services and window
// belong to a single run; the temporary folder and the message box handler last for all of them.
class TestNotasRecebidas : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<ReceivedStore> m_store;
    std::unique_ptr<FakeServices> m_services;
    // A QPointer because the window deletes itself after closing; cleanup watches it turn null to
    // know that this has happened.
    QPointer<TfrmNotasRecebidas> m_window;
    // The boxes shown since init, oldest first. Tests check its size as well as its texts, so one
    // box too many also fails.
    QList<MessageBox::Shown> m_boxes;
    std::function<void()> m_whileBoxOpen;

    const QString full1 = keyOf(101);
    const QString full2 = keyOf(102);
    const QString summary3 = keyOf(103);
    const QString november4 = keyOf(104, QStringLiteral("2611"));

    // Finds a child by object name in the open window, so openWindow has to come first. Renaming a
    // widget in the window breaks the tests here and not the build.
    template <typename T> T* widget(const char* name) const { return widgetByName<T>(m_window.data(), name); }
    DataGrid* grid() const { return widget<DataGrid>("grdNotas"); }

    // Many tests compare right after this call without waiting, so they rely on the window
    // finishing its work before the click returns.
    void click(const char* button) { QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton); }

    // The window gets references to the store and the services, so anything a test wants in place
    // at opening, such as certificate files or settings, must be set before this call.
    void openWindow()
    {
        m_window = new TfrmNotasRecebidas(*m_services, *m_store,
            { { padaria, QStringLiteral("Padaria São José"), {}, false },
                { acougue, QStringLiteral("Açougue Araújo"), {}, false } });
        m_window->show();
        QApplication::setActiveWindow(m_window);
        // Keyboard focus, on which the key tests depend, is only given to an active window, hence
        // the wait.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    // The first company's notes of the current month, by a click on "Pesquisar".
    void searchPadaria()
    {
        auto* list = widget<QTreeWidget>("lstEmpresas");
        list->setFocus();
        // Rows follow the order in which the companies were passed to the window, so row 0 is the
        // first company. It is made current but not marked; the marks are a separate choice, used
        // by the capture.
        list->setCurrentItem(list->topLevelItem(0));
        click("btnPesquisar");
        // The message is evaluated even when the check passes, so the conditional keeps m_boxes[0]
        // from being read on an empty list. The check also means no box may have been shown
        // earlier in the test.
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
    }

    // Returns the row in the notes model, which is not necessarily the line on screen, or -1 when
    // the key is not listed. clickRow translates it before touching the grid.
    int rowOfKey(const QString& key) const
    {
        const QList<ReceivedStore::NoteRow>& rows = m_window->notesModel()->rows();
        for (int row = 0; row < rows.size(); ++row) {
            if (rows[row].key == key)
                return row;
        }
        return -1;
    }

    // Clicks a note as the mouse would: key to model row, model row to grid line, line to the
    // rectangle of its first cell, and a click in the middle of that. The line must be in view,
    // since nothing scrolls to it first. With the Control modifier a further note joins the
    // selection.
    void clickRow(const QString& key, Qt::KeyboardModifiers modifiers = {})
    {
        const int row = rowOfKey(key);
        // Leaves the helper when the note is not listed, before -1 could be used as a row.
        QVERIFY(row >= 0);
        const int line = grid()->viewModel()->lineOfSourceRow(row, true);
        const QRect cell = grid()->view()->visualRect(grid()->viewModel()->index(line, 0));
        // Sent to the viewport and not to the view, because visualRect gives viewport coordinates.
        QTest::mouseClick(grid()->view()->viewport(), Qt::LeftButton, modifiers, cell.center());
        QTRY_COMPARE(grid()->focusedSourceRow(), row);
    }

    // Reads the display text from the notes model, so the result depends neither on scrolling nor
    // on the column's width.
    QString cellText(const QString& key, ReceivedNotesModel::Column column) const
    {
        return m_window->notesModel()->index(rowOfKey(key), column).data().toString();
    }

    // The lines the grid shows now whose text is wider than its column (in the odd rows' font or the
    // others', a margin of 8 beside it), as "line/column: text".
    QStringList textsCutInView() const
    {
        GridTreeView* view = grid()->view();
        const QFontMetrics odd(FontFaces::verdana(11));
        const QFontMetrics even(view->font());
        const QAbstractItemModel* lines = view->model();
        QStringList cut;
        for (int line = 0; line < lines->rowCount(); ++line) {
            for (const int column : grid()->visibleColumns()) {
                const QModelIndex cell = lines->index(line, column);
                // A cell partly in view counts as well; only those wholly outside are passed over,
                // since columns need to fit just what can be seen.
                if (!view->visualRect(cell).intersects(view->viewport()->rect()))
                    continue;
                const QString text = cell.data().toString();
                // The wider of the two fonts decides, so the test needn't know which one a line is
                // drawn in. A text 92 wide in one font and 88 in the other needs 92 + 8 = 100, so
                // a column of 99 is reported and one of 100 is not.
                const int need = qMax(odd.horizontalAdvance(text), even.horizontalAdvance(text)) + 8;
                if (need > grid()->headerView()->sectionSize(column))
                    cut << QStringLiteral("%1/%2: %3").arg(line).arg(column).arg(text);
            }
        }
        return cut;
    }

private slots:
    void initTestCase()
    {
        // The expected texts, such as 1.234,50, are written the Brazilian way, so the locale must
        // not come from the machine running the tests.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Fixes the current month at December 2026, from which the window takes its first period,
        // 1 to 31 December. The notes made in init are dated to suit it.
        Clock::setFixedForTests(QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
        // Boxes go into the list and need no one to answer them, so a test runs on past each one.
        MessageBox::setHandler([this](const MessageBox::Shown& box) {
            m_boxes << box;
            if (m_whileBoxOpen)
                m_whileBoxOpen();
        });
    }

    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString file
            = m_dir.filePath(QStringLiteral("recebidas-%1.sqlite").arg(QTest::currentTestFunction()));
        // The name holds the test function but not the data row, so the second row of a
        // data-driven test would otherwise start with the first row's answers already stored.
        QFile::remove(file);
        ReceivedStore::Location location;
        location.engine = ReceivedStore::Location::Engine::Sqlite;
        location.sqliteFile = file;
        m_store = std::make_unique<ReceivedStore>(location);
        // Four notes for the first company: two complete and one summary in December, and one
        // complete in November, which the first period leaves out. Counts such as 3, 2 and 1 in
        // the tests rest on this set.
        m_store->storeDocument(
            padariaCnpj, fullNote(1, full1, QDate(2026, 12, 2), QStringLiteral("1234.50")));
        m_store->storeDocument(padariaCnpj, fullNote(2, full2, QDate(2026, 12, 3), QStringLiteral("10.00")));
        m_store->storeDocument(
            padariaCnpj, summaryNote(3, summary3, QDate(2026, 12, 4), QStringLiteral("99.90")));
        m_store->storeDocument(
            padariaCnpj, fullNote(4, november4, QDate(2026, 11, 28), QStringLiteral("5.00")));
        // New services also set back the recorded calls and the statuses, so each run counts from
        // zero.
        m_services = std::make_unique<FakeServices>();
        m_boxes.clear();
        m_whileBoxOpen = nullptr;
        // An answer queued but not used by one test would otherwise be taken by the next one's
        // dialog.
        FileDialog::clearAnswers();
        // The tests' handlers hold references to their local variables, so a handler must not
        // outlive its test into the next one.
        JustificationPrompt::setHandler({});
    }

    void cleanup()
    {
        // Not every test need have got as far as opening the window.
        if (m_window)
            m_window->close();
        // The window refers to the store, so the store may only go once the window is really gone.
        // Closing leaves the deletion to the event loop, which this wait keeps running.
        QTRY_VERIFY(m_window.isNull());
        m_store.reset();
    }

    // The current month at first; the grid holds the chosen company's notes of it, values as money, the
    // summary saying what it is.
    void searchFillsTheGrid()
    {
        openWindow();
        QCOMPARE(widget<DateEdit>("edtInicio")->date(), QDate(2026, 12, 1));
        QCOMPARE(widget<DateEdit>("edtFim")->date(), QDate(2026, 12, 31));
        searchPadaria();
        QCOMPARE(m_window->notesModel()->rowCount(), 3);
        // The November note is stored for the same company, so its absence shows that the period
        // filters the search.
        QCOMPARE(rowOfKey(november4), -1);
        QCOMPARE(cellText(full1, ReceivedNotesModel::Value), QStringLiteral("1.234,50"));
        QCOMPARE(cellText(full1, ReceivedNotesModel::Situation), QStringLiteral("Completa"));
        QCOMPARE(cellText(full1, ReceivedNotesModel::IssuedAt), QStringLiteral("02/12/2026"));
        QCOMPARE(cellText(summary3, ReceivedNotesModel::Situation), QStringLiteral("Resumo"));
        QCOMPARE(m_window->notesModel()->index(rowOfKey(summary3), 0).data(Qt::ToolTipRole).toString(),
            ReceivedWindowMessages::soResumo);
        // Three notes found, two of them complete and one a summary.
        QCOMPARE(widget<QLabel>("lblSituacao")->text(),
            ReceivedWindowMessages::notasEncontradas.arg(3).arg(2).arg(1));
        clickRow(summary3);
        QCOMPARE(widget<QLabel>("lblSituacao")->text(), ReceivedWindowMessages::soResumo);
        // Leaving the summary must bring the counts back. Up can only move if a line stands above
        // the summary, so this step depends on the order of the list.
        QTest::keyClick(grid()->view(), Qt::Key_Up);
        QTRY_VERIFY(grid()->focusedSourceRow() != rowOfKey(summary3));
        QCOMPARE(widget<QLabel>("lblSituacao")->text(),
            ReceivedWindowMessages::notasEncontradas.arg(3).arg(2).arg(1));
    }

    // Every text in view is whole after the search and stays whole as the keys bring longer ones into view,
    // here a long issuer name and a large value at the end of a list much longer than the grid.
    void columnsKeepTheTextsInView()
    {
        QList<ReceivedDocument> notes;
        for (int i = 0; i < 300; ++i) {
            // Sequence numbers from 100 and keys from 1000 stay clear of the four notes from init,
            // so nothing is replaced and the total is 300 + 3 = 303.
            ReceivedDocument note
                = summaryNote(100 + i, keyOf(1000 + i), QDate(2026, 12, 5), QStringLiteral("1.00"));
            // One second more per note gives each its own time, which fixes the order and puts the
            // last one at the end. The largest step, 299 seconds, stays within the same day.
            note.issuedAt = note.issuedAt.addSecs(i);
            notes << note;
        }
        notes.last().issuerName = QStringLiteral("WWW Distribuidora Mineira de Materiais Elétricos Ltda");
        notes.last().value = QStringLiteral("98765432.10");
        m_store->storeDocuments(padariaCnpj, notes);
        openWindow();
        searchPadaria();
        QCOMPARE(m_window->notesModel()->rowCount(), 303);
        // Makes sure the last line starts out of view. If it were visible at once, the columns
        // could fit its long texts from the start and pressing End would prove nothing.
        QVERIFY(!grid()->view()->viewport()->rect().contains(
            grid()->view()->visualRect(grid()->viewModel()->index(302, 0))));
        QVERIFY2(textsCutInView().isEmpty(), qPrintable(textsCutInView().join(u'\n')));
        QTest::keyClick(grid()->view(), Qt::Key_End);
        QTRY_COMPARE(grid()->focusedSourceRow(), rowOfKey(notes.last().key));
        // Waits, because the widths may follow the scrolling a little later; the check after the
        // search allows no such delay.
        QTRY_VERIFY2(textsCutInView().isEmpty(), qPrintable(textsCutInView().join(u'\n')));
        QTest::keyClick(grid()->view(), Qt::Key_Home);
        QTRY_COMPARE(grid()->focusedSourceRow(), 0);
        QTRY_VERIFY2(textsCutInView().isEmpty(), qPrintable(textsCutInView().join(u'\n')));
    }

    // A period that ends before it starts loses nothing and says why.
    void badPeriodIsRefused()
    {
        openWindow();
        auto* start = widget<DateEdit>("edtInicio");
        start->setFocus();
        start->setText(QString());
        // Typed into whichever widget holds the focus, as real keys would be, so the field's own
        // keyboard handling is part of the test.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20/12/2026"));
        // The period now runs from 20 to 10 December, so its end comes before its start.
        widget<DateEdit>("edtFim")->setDate(QDate(2026, 12, 10));
        click("btnPesquisar");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, ReceivedWindowMessages::periodoInvalido);
        // Nothing was searched before, so zero rows show that the refused period started no
        // search.
        QCOMPARE(m_window->notesModel()->rowCount(), 0);
    }

    // Ctrl+A and F8: the selected notes' DANFE in one PDF, the summary listed as left out.
    void danfeOfTheSelection()
    {
        openWindow();
        searchPadaria();
        clickRow(full1);
        QTest::keyClick(grid()->view(), Qt::Key_A, Qt::ControlModifier);
        QTRY_COMPARE(grid()->selectedRowCount(), 3);
        const QString pdf = m_dir.filePath(QStringLiteral("danfe.pdf"));
        // Queued before F8, because the file dialog takes its answer the moment it opens.
        FileDialog::queueAnswer(pdf);
        QTest::keyClick(grid()->view(), Qt::Key_F8);
        QTRY_COMPARE(m_boxes.size(), 1);
        // A missing file has size 0, so this covers both that the PDF exists and that it holds
        // something.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        QVERIFY2(m_boxes[0].detail.contains(summary3), qPrintable(m_boxes[0].detail));
        // The details name only what was left out, so a printed note must not appear there.
        QVERIFY(!m_boxes[0].detail.contains(full1));
    }

    // F8 on one complete note shows its DANFE in the preview; the list printed lists every row.
    void previewsOfOneNoteAndOfTheList()
    {
        QList<int> pages;
        ReportEngine::setPreviewHandler([&](ReportPreview& preview) { pages << preview.pageCount(); });
        // The handler writes to a local list, so it has to be removed on every way out, including
        // a failed check that returns early.
        const auto restore = qScopeGuard([] { ReportEngine::setPreviewHandler({}); });
        openWindow();
        searchPadaria();
        clickRow(full2);
        QTest::keyClick(grid()->view(), Qt::Key_F8);
        // One complete note goes to the preview without a file dialog, unlike the selection of
        // three, which is saved as a PDF.
        QTRY_COMPARE(pages.size(), 1);
        QVERIFY(pages[0] >= 1);
        click("btnImprimir");
        QTRY_COMPARE(pages.size(), 2);
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
    }

    // The authenticity check of the list: a verdict per note, the summary counted as a note without XML.
    void authenticityOfTheList()
    {
        openWindow();
        searchPadaria();
        QStringList keys;
        QString status;
        QTimer closer;
        // With interval 0 the timer fires whenever an event loop is idle, including one the
        // check's window may run while the click below hasn't returned. It must therefore be
        // started before the click.
        closer.setInterval(0);
        connect(&closer, &QTimer::timeout, this, [&] {
            if (!frmAutenticidade || !frmAutenticidade->isVisible())
                return;
            // Stopped first, so that events handled while reading and closing can't enter this
            // function again.
            closer.stop();
            const QStandardItemModel* model = frmAutenticidade->listModel();
            // Joins the key in column 0 and the verdict in column 4, so a single text ties each
            // verdict to its note.
            for (int row = 0; row < model->rowCount(); ++row)
                keys << model->item(row, 0)->text() + QLatin1Char(' ') + model->item(row, 4)->text();
            status = widgetByName<QLabel>(frmAutenticidade, "lblSituacao")->text();
            frmAutenticidade->close();
        });
        closer.start();
        click("btnAutenticidade");
        // Waits in case the click returns before the check's window has been shown and read.
        QTRY_VERIFY(!keys.isEmpty());
        QCOMPARE(keys.size(), 3);
        QVERIFY2(
            keys.contains(summary3 + QStringLiteral(" Sem XML")), qPrintable(keys.join(QLatin1Char('\n'))));
        QVERIFY2(status.endsWith(QStringLiteral("1 sem XML")), qPrintable(status));
    }

    // The Ciência of a summary brings the whole note: its row says Completa at once, no new search needed.
    void awarenessTurnsTheSummaryComplete()
    {
        // Both settings are needed: the store to write to, and the whole note to write under the
        // summary's key. With either one absent, awareness would only record the event.
        m_services->store = m_store.get();
        m_services->wholeOnAwareness.insert(
            summary3, fullNote(5, summary3, QDate(2026, 12, 4), QStringLiteral("99.90")));
        openWindow();
        searchPadaria();
        QCOMPARE(cellText(summary3, ReceivedNotesModel::Situation), QStringLiteral("Resumo"));
        clickRow(summary3);
        click("btnCiencia");
        // Read straight after the click with no new search, so the window itself must have
        // refreshed the row.
        QCOMPARE(cellText(summary3, ReceivedNotesModel::Situation), QStringLiteral("Completa"));
        QCOMPARE(cellText(summary3, ReceivedNotesModel::Manifestation),
            Manifestation::caption(Manifestation::Type::Awareness));
        QVERIFY(!m_store->noteXml(padariaCnpj, summary3).isEmpty());
    }

    // A summary alone has no DANFE nor XML: the window says so and offers the "Ciência".
    void summaryOffersAwareness_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("DANFE") << QStringLiteral("btnDanfe");
        QTest::newRow("Salvar XML") << QStringLiteral("btnSalvarXml");
    }
    void summaryOffersAwareness()
    {
        QFETCH(QString, button);
        openWindow();
        searchPadaria();
        clickRow(summary3);
        click(qPrintable(button));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, ReceivedWindowMessages::soResumo);
        // After the notice the focus sits on the awareness button, so Space alone sends it; that
        // is how the window makes its offer.
        QCOMPARE(QApplication::focusWidget(), widget<QPushButton>("btnCiencia"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(m_services->manifested.size(), 1);
        QCOMPARE(m_services->manifested[0].keys, QStringList { summary3 });
        QCOMPARE(
            cellText(summary3, ReceivedNotesModel::Manifestation), QStringLiteral("Ciência da Operação"));
    }

    // Each manifestation over the selected notes: the answer per key in the box's details, the column
    // refreshed for what was registered, the store keeping every answer.
    void manifestationOfTheSelection_data()
    {
        QTest::addColumn<QString>("button");
        // The type travels as an int, which the test tables can hold without registering the enum
        // as a metatype; the test casts it back.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<QString>("justification");
        QTest::newRow("Ciência") << QStringLiteral("btnCiencia") << int(Manifestation::Type::Awareness) << 135
                                 << QString();
        // 573 differs from 135 but still counts as registered: the column is filled and the box
        // stays informative.
        QTest::newRow("Confirmação, já registrada")
            << QStringLiteral("btnConfirmacao") << int(Manifestation::Type::Confirmation) << 573 << QString();
        // 217 is a refusal, so one note of the two changes, the other keeps an empty column, and
        // the box turns into a warning.
        QTest::newRow("Desconhecimento, uma recusada")
            << QStringLiteral("btnDesconhecimento") << int(Manifestation::Type::Unknown) << 217 << QString();
        QTest::newRow("Não realizada")
            << QStringLiteral("btnNaoRealizada") << int(Manifestation::Type::NotPerformed) << 135
            << QStringLiteral("Mercadoria devolvida na entrega");
    }
    void manifestationOfTheSelection()
    {
        QFETCH(QString, button);
        QFETCH(int, type);
        QFETCH(int, secondStatus);
        QFETCH(QString, justification);
        JustificationPrompt::setHandler(
            [&](const QString&) { return std::optional<QString>(justification); });
        // Only the second note gets its own status; the first falls back to 135, so each row
        // checks a registered note beside the case in question.
        m_services->statusOf.insert(full2, secondStatus);
        openWindow();
        searchPadaria();
        clickRow(full1);
        clickRow(full2, Qt::ControlModifier);
        QTRY_COMPARE(grid()->selectedRowCount(), 2);
        click(qPrintable(button));
        // Both keys go out in one call, not one call per note.
        QCOMPARE(m_services->manifested.size(), 1);
        QCOMPARE(int(m_services->manifested[0].type), type);
        QCOMPARE(m_services->manifested[0].cnpj, padariaCnpj);
        QCOMPARE(m_services->manifested[0].justification, justification);
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].detail.contains(full1 + QStringLiteral(" — 135")), qPrintable(m_boxes[0].detail));
        QVERIFY2(m_boxes[0].detail.contains(full2 + QStringLiteral(" — ") + QString::number(secondStatus)),
            qPrintable(m_boxes[0].detail));
        const QString caption = Manifestation::caption(Manifestation::Type(type));
        // Of the statuses in the table, 135, 573 and 217, only the last leaves the note
        // unregistered.
        const bool secondRegistered = secondStatus != 217;
        QCOMPARE(
            m_boxes[0].kind, secondRegistered ? MessageBox::Kind::Information : MessageBox::Kind::Warning);
        QCOMPARE(cellText(full1, ReceivedNotesModel::Manifestation), caption);
        QCOMPARE(cellText(full2, ReceivedNotesModel::Manifestation), secondRegistered ? caption : QString());
        // The answer is kept even when refused, although the grid's column then stays empty.
        QCOMPARE(m_store->manifestationsOf(padariaCnpj, full2).size(), 1);
        QCOMPARE(m_store->manifestationsOf(padariaCnpj, full2).first().status, secondStatus);
    }

    // "Operação não Realizada" takes 15 to 255 characters; any other justification is refused, nothing sent.
    void justificationLength_data()
    {
        QTest::addColumn<QString>("justification");
        QTest::newRow("14") << QString(14, QLatin1Char('a'));
        // 3 + 14 + 2 gives 19 characters as typed, which would pass the minimum of 15; it is
        // refused because the length is taken after trimming, which leaves 14.
        QTest::newRow("14 with spaces around")
            << QStringLiteral("   ") + QString(14, QLatin1Char('a')) + QStringLiteral("  ");
        QTest::newRow("256") << QString(256, QLatin1Char('a'));
    }
    void justificationLength()
    {
        QFETCH(QString, justification);
        JustificationPrompt::setHandler(
            [&](const QString&) { return std::optional<QString>(justification); });
        openWindow();
        searchPadaria();
        clickRow(full1);
        click("btnNaoRealizada");
        QCOMPARE(m_services->manifested.size(), 0);
        QCOMPARE(m_boxes.size(), 1);
        // The same message serves both limits, with the trimmed length filled in: 14, 14 and 256
        // for the three rows.
        QCOMPARE(
            m_boxes[0].text, ReceivedWindowMessages::justificativaCurta.arg(justification.trimmed().size()));
        QCOMPARE(cellText(full1, ReceivedNotesModel::Manifestation), QString());
    }

    // The marked companies are asked one after the other; a real click on the progress window's "Cancelar"
    // stops the capture after its current answer and the next company is not asked.
    void captureIsCancelledByAClick()
    {
        // Set before the window opens, so that both companies have a certificate when the capture
        // starts. Neither file exists; the fake services only need a name.
        m_store->setCertificateFile(padariaCnpj, m_dir.filePath(QStringLiteral("padaria.pfx")));
        m_store->setCertificateFile(
            QStringLiteral("22222222000191"), m_dir.filePath(QStringLiteral("acougue.pfx")));
        m_services->endless = true;
        openWindow();
        auto* list = widget<QTreeWidget>("lstEmpresas");
        list->setFocus();
        for (int row = 0; row < 2; ++row) {
            // Space marks the current item, so each company must be made current before the key is
            // sent.
            list->setCurrentItem(list->topLevelItem(row), 0);
            QTest::keyClick(list, Qt::Key_Space);
            QCOMPARE(list->topLevelItem(row)->checkState(0), Qt::Checked);
        }
        // The office is listed after the two companies, though the test never passed it to the
        // window.
        QCOMPARE(list->topLevelItem(2)->text(1), ReceivedWindowMessages::escritorio);
        QTimer watch;
        watch.setInterval(0);
        int answersAtClick = -1;
        // Runs between the capture's answers and clicks once the progress window is visible and at
        // least three answers have come, so the cancel lands in a capture clearly under way.
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* progress = m_window->findChild<ReportProgressDialog*>();
            if (!progress || !progress->isVisible() || m_services->answersGiven < 3)
                return;
            watch.stop();
            answersAtClick = m_services->answersGiven;
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
        });
        watch.start();
        click("btnConsultar");
        // Still -1 if the progress window was never clicked, which keeps an ending by the time
        // limit from passing as a cancel.
        QVERIFY(answersAtClick >= 3);
        // Allows for the answer under way at the click: clicked at 3, the capture may end at 3 or
        // 4, but not at 5.
        QVERIFY(m_services->answersGiven <= answersAtClick + 1);
        QCOMPARE(m_services->asked, QStringList { padariaCnpj });
        QCOMPARE(m_boxes.size(), 1);
        // Two companies are read in the box itself, under its first line.
        const QStringList lines = m_boxes[0].text.split(QLatin1Char('\r')).mid(1);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].endsWith(QStringLiteral("(Cancelada)")), qPrintable(lines[0]));
        // The second company was marked but never asked, and the result still has to list it as
        // not done.
        QVERIFY2(lines[1].endsWith(ReceivedWindowMessages::consultaNaoFeita), qPrintable(lines[1]));
    }

    // Every complete note of the list into its month's folder, key.xml; the summary stays out and is counted.
    void xmlIntoMonthFolders()
    {
        openWindow();
        // Only the start moves; the end stays at 31 December, so the November note joins the three
        // others and the list has four.
        widget<DateEdit>("edtInicio")->setDate(QDate(2026, 11, 1));
        searchPadaria();
        QCOMPARE(m_window->notesModel()->rowCount(), 4);
        // A folder of its own, because m_dir already holds the database files, which would show up
        // in the tree.
        QTemporaryDir target;
        FileDialog::queueAnswer(target.path());
        click("btnSalvarPasta");
        // Folders are named month first, then year, as in 112026. The comparison is exact, so an
        // extra file, such as one for the summary, would fail it.
        QCOMPARE(FolderTree::of(target.path()),
            (QStringList { QStringLiteral("112026/") + november4 + QStringLiteral(".xml"),
                QStringLiteral("122026/") + full1 + QStringLiteral(".xml"),
                QStringLiteral("122026/") + full2 + QStringLiteral(".xml") }));
        QFile written(target.filePath(QStringLiteral("122026/") + full1 + QStringLiteral(".xml")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Compared byte for byte, so the XML must be written as stored, without being formatted or
        // encoded again.
        QCOMPARE(written.readAll(), NfeFixture::read(QStringLiteral("nfe-completa.xml")));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].text.startsWith(QStringLiteral("3 XML salvos")), qPrintable(m_boxes[0].text));
        QVERIFY(m_boxes[0].text.contains(ReceivedWindowMessages::xmlsSoResumo.arg(1)));
    }

    // One complete note's XML, as it was received, under the name the program proposes for a key.
    void xmlOfOneNote()
    {
        openWindow();
        searchPadaria();
        clickRow(full1);
        const QString file = m_dir.filePath(QStringLiteral("uma.xml"));
        FileDialog::queueAnswer(file);
        click("btnSalvarXml");
        // The proposed name is the key followed by -Nfe, with no extension. The queued answer is a
        // different name, so the proposal is checked apart from where the file ends up.
        QCOMPARE(FileDialog::lastSaveRequest().fileName, full1 + QStringLiteral("-Nfe"));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), NfeFixture::read(QStringLiteral("nfe-completa.xml")));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, ReceivedWindowMessages::xmlSalvo.arg(file));
    }

    // "Certificado..." keeps the chosen file for the selected company; the notice says what the file is.
    void certificateIsKept()
    {
        openWindow();
        auto* list = widget<QTreeWidget>("lstEmpresas");
        // Selecting is enough here; the certificate goes to the current company whether or not it
        // is marked.
        list->setCurrentItem(list->topLevelItem(1));
        const QString file = m_dir.filePath(QStringLiteral("acougue.pfx"));
        FileDialog::queueAnswer(file);
        click("btnCertificado");
        QCOMPARE(m_store->certificateFile(QStringLiteral("22222222000191")), file);
        // The list shows only the file's name, while the store keeps the whole path.
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("acougue.pfx"));
        // The date is the one the fake services give to every certificate, 31 December 2027.
        QCOMPARE(list->topLevelItem(1)->text(3),
            ReceivedWindowMessages::certificadoValido.arg(QStringLiteral("31/12/2027")));
        QCOMPARE(list->topLevelItem(0)->text(3), ReceivedWindowMessages::semCertificado);
    }

    // The office's folder of A1 files stands for a file not chosen yet; a chosen file wins over it.
    void certificateFromTheFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("certificados"));
        QVERIFY(QDir().mkpath(folder));
        for (const QString& name :
            { QStringLiteral("11111111000191.p12"), QStringLiteral("22222222000191.pfx") }) {
            QFile file(folder + QLatin1Char('/') + name);
            // Opening for writing creates an empty file, which is enough: the folder is searched
            // by file name and the fake services don't read the content.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The second company has a file in the folder as well, under another name, so the list
        // reveals which of the two was taken.
        m_store->setCertificateFile(
            QStringLiteral("22222222000191"), m_dir.filePath(QStringLiteral("escolhido.pfx")));
        Settings settings = Settings::current();
        const Settings before = settings;
        settings.receivedCertificatesFolder = folder;
        Settings::setCurrent(settings);
        // The settings are shared by the whole program, so they are put back even when a check
        // fails, or later tests would find this folder. The saved copy is declared before the
        // guard and so is still alive when it runs.
        const auto restore = qScopeGuard([&] { Settings::setCurrent(before); });
        QCOMPARE(TfrmNotasRecebidas::certificateInFolder(QStringLiteral("11111111000191")),
            folder + QStringLiteral("/11111111000191.p12"));
        // No file bears this CNPJ, so the result is an empty name and not a path that leads
        // nowhere.
        QCOMPARE(TfrmNotasRecebidas::certificateInFolder(QStringLiteral("33333333000191")), QString());
        openWindow();
        auto* list = widget<QTreeWidget>("lstEmpresas");
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("11111111000191.p12"));
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("escolhido.pfx"));
    }

    // Tab walks the window in reading order, and everything it reaches has a name a screen reader says.
    void tabGoesInReadingOrder()
    {
        openWindow();
        widget<QTreeWidget>("lstEmpresas")->setFocus();
        QStringList reached;
        // Thirty steps leave room for the 19 widgets expected, including those with several tab
        // stops inside, and still end the loop if the focus never comes back to the first.
        for (int i = 0; i < 30; ++i) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            // The focus may sit on a part inside a composite widget, so this climbs to the
            // window's direct child, whose name the list below expects.
            while (focused->parentWidget() && focused->parentWidget() != m_window)
                focused = focused->parentWidget();
            // Back at the first widget the round is complete, and the list holds one full pass.
            if (!reached.isEmpty() && reached.first() == focused->objectName())
                break;
            // Consecutive stops inside the same composite widget are entered once.
            if (reached.isEmpty() || reached.last() != focused->objectName())
                reached << focused->objectName();
            const auto* button = qobject_cast<QAbstractButton*>(focused);
            // A button may rely on its own text, but other widgets need an accessible name of
            // their own.
            QVERIFY2(!focused->accessibleName().isEmpty() || (button && !button->text().isEmpty()),
                qPrintable(focused->objectName()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(reached,
            (QStringList { "lstEmpresas", "btnCertificado", "btnConsultar", "edtInicio", "edtFim",
                "btnPesquisar", "grdNotas", "btnDanfe", "btnSalvarXml", "btnSalvarPasta", "btnAutenticidade",
                "rbExcel", "btnSalvarLista", "btnImprimir", "btnCiencia", "btnConfirmacao",
                "btnDesconhecimento", "btnNaoRealizada", "btnFechar" }));
    }
};

// Provides the main function with the application object that widgets need, and runs the private
// slots. The class is declared in a .cpp file, so its generated .moc has to be included here.
QTEST_MAIN(TestNotasRecebidas)
#include "tst_notasrecebidas.moc"
