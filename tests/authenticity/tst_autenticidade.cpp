// The authenticity of the stored XML as the main window shows it, against the real portal database and notes
// really signed: the summary panel's line, the grid's optional column, and the batch over the whole result
// with its progress window, its list of verdicts, their export and the counts on the status line.
#include "authenticity/AuthenticityColumn.h"
#include "authenticity/NoteAuthenticity.h"
#include "authenticity/TfrmAutenticidade.h"
#include "components/core/Clock.h"
#include "components/core/GridViewModel.h"
#include "components/core/MessagePump.h"
#include "components/grid/DataGrid.h"
#include "components/grid/GridCustomizationForm.h"
#include "components/grid/GridTreeView.h"
#include "components/report/ReportProgressDialog.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/LookupComboBox.h"
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DataSource.h"
#include "database/Field.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "nfe/AccessKey.h"
#include "support/CompanyChoice.h"
#include "support/GridColumnChoice.h"
#include "support/SignedNoteFixture.h"
#include "support/TestDatabase.h"
#include "support/TestStep.h"
#include "support/WidgetByName.h"
#include "workspace/TfrmPrincipal.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The tables hold the company number with its punctuation, while the access key and the
// certificate take the fourteen bare digits of emitterCnpj. Both must name the same company.
const QString company = QStringLiteral("48.291.357/0001-00");
const QString companyName = QStringLiteral("Comercial Três Marias");
const QByteArray emitterCnpj = "48291357000100";
// The fixture note's own key, number, protocol, value and day.
const QByteArray fixtureKey = "35260348291357000100550010000043211730192843";
// noteOf swaps this value for one derived from the note's number, so it has to match the fixture
// file exactly.
const QByteArray fixtureProtocol = "135260001234567";
const QDate noteDay(2026, 3, 10);

const QString authentic = QStringLiteral("XML autêntico");
const QString contentAltered = QStringLiteral(
    "O conteúdo de infNFe foi alterado depois de assinado: o resumo (DigestValue) não confere");
const QString noXml = QStringLiteral("A nota não tem XML gravado");
// Only the start of the message, as the differing values follow it. Tests compare it with
// startsWith, never for equality.
const QString valueDiffers = QStringLiteral("O XML difere do banco: valor ");

// Replaces every occurrence and aborts the run when there is none, so a fixture file that has
// changed cannot quietly yield a note without the intended edit. The copy is needed because
// QByteArray::replace edits in place.
QByteArray replaced(const QByteArray& xml, const QByteArray& from, const QByteArray& to)
{
    if (!xml.contains(from))
        qFatal("the note has no \"%s\"", from.constData());
    return QByteArray(xml).replace(from, to);
}

// Builds the 44-digit key from fixed parts and the number padded to nine digits. For 4321 the
// parts are 352603, 48291357000100, 55001, 000004321 and 173019284, which make 43 digits; the
// check digit 3 completes the fixture's own key. A number of more than nine digits would make the
// key too long.
QString keyOf(qint64 number)
{
    const QString first43 = QStringLiteral("352603") + QString::fromLatin1(emitterCnpj)
        + QStringLiteral("55001") + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0'))
        + QStringLiteral("173019284");
    return first43 + QString::number(AccessKey::checkDigitOf(first43));
}

// Pads the number to seven digits behind a fixed prefix of eight, so 4321 gives 135260000004321,
// fifteen digits like the fixture's protocol.
QString protocolOf(qint64 number)
{
    return QStringLiteral("13526000") + QString::number(number).rightJustified(7, QLatin1Char('0'));
}

// The fixture note made into note `number` of the same emitter: its key, number and protocol.
QByteArray noteOf(const QByteArray& base, qint64 number)
{
    // The key, nNF, cDV and protocol must change together, since a note whose parts disagree would
    // not be a consistent one. These edits touch the signed content, so they have to be made
    // before the note is signed.
    const QByteArray key = keyOf(number).toLatin1();
    QByteArray xml = replaced(base, fixtureKey, key);
    xml = replaced(xml, "<nNF>4321</nNF>", "<nNF>" + QByteArray::number(number) + "</nNF>");
    xml = replaced(xml, "<cDV>3</cDV>", "<cDV>" + key.right(1) + "</cDV>");
    return replaced(xml, fixtureProtocol, protocolOf(number).toLatin1());
}

// Turns a value into an SQL string literal, doubling each apostrophe: D'Oeste becomes 'D''Oeste'.
QString quoted(const QString& value)
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QLatin1String("''"))
        + QLatin1Char('\'');
}

// A null byte array stores SQL NULL, which is how a test gets a note without XML; an empty but
// non-null one would go through hexLiteral instead. All values go to a single arg call, so a
// percent sign inside one of them is not taken for a placeholder.
void insertNote(qint64 number, const QString& valor, const QByteArray& xml)
{
    TestDatabase::exec(
        QStringLiteral(
            "insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, "
            "RECIBO, XML) values (%1, %2, %3, 'APROVADA', %4, '10:00:00', %5, %6, '351000000000001', "
            "%7)")
            .arg(quoted(company), quoted(keyOf(number)), quoted(valor), quoted(noteDay.toString(Qt::ISODate)),
                quoted(protocolOf(number)), quoted(QString::number(number)),
                xml.isNull() ? QStringLiteral("NULL") : TestDatabase::hexLiteral(xml)));
}

// A file that cannot be opened gives a visible marker instead of an empty array, so a failed
// comparison tells a missing file from an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<não abre>");
}

// Looks through the top-level widgets because the batch creates its progress window itself and
// hands no pointer to the test. Returns null while none is visible.
ReportProgressDialog* openProgressWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<ReportProgressDialog*>(top); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// The certificates, the signed notes and the data module are made once for the class, because
// signing is costly to repeat. The tables, the main window and the recorded boxes are renewed
// before each test function and each data row, so a test may change them freely.
class TestAutenticidade : public QObject
{
    Q_OBJECT

private:
    // Holds two folders, ac for the issuing authority and raizes for the trusted roots. It is
    // declared before m_fixture and so destroyed after it, which keeps the folder in place as long
    // as the fixture lives.
    QTemporaryDir m_certificates;
    std::unique_ptr<SignedNoteFixture> m_fixture;
    QByteArray m_authentic; // note 4321, signed by its emitter
    QByteArray m_altered; // note 4322, signed, then its total raised
    QByteArray m_otherValue; // note 4324, signed, stored with another VALOR
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmPrincipal> m_window;
    // Filled by the handler set in initTestCase and emptied by init and cleanup, so it holds the
    // boxes of the current test alone.
    QList<MessageBox::Shown> m_boxes;

    DataGrid* grid() const { return widgetByName<DataGrid>(m_window.get(), "cxgrd1"); }

    // Opens the result the tests work on, the four notes that init inserts. It fails if the search
    // raises any message box.
    void searchAll()
    {
        STEP(chooseCompany(m_window.get(), companyName));
        widgetByName<QComboBox>(m_window.get(), "ComboBox1")->setCurrentIndex(2); // every status
        // The range only has to include noteDay, 10 March; all four notes carry that date.
        widgetByName<DateEdit>(m_window.get(), "DateEdit1")->setDate(QDate(2026, 3, 1));
        widgetByName<DateEdit>(m_window.get(), "DateEdit2")->setDate(QDate(2026, 3, 15));
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->clear();
        widgetByName<QPushButton>(m_window.get(), "cxButton1")->click();
        // The text is chosen with a condition because QVERIFY2 may evaluate it even when the check
        // passes, and m_boxes[0] needs at least one box.
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QCOMPARE(dm->ClientDataSet->recordCount(), 4);
    }

    // Finds the row by the note's key, so the tests do not depend on the order of the result. The
    // row is one of the data set, not of the filtered or sorted view; -1 means the note is not in
    // the result.
    int rowOfNumber(qint64 number) const
    {
        const QString key = keyOf(number);
        for (int row = 0; row < dm->ClientDataSet->recordCount(); ++row) {
            if (dm->ClientDataSet->cell(row, dm->ClientDataSetCHAVE->index()).toString() == key)
                return row;
        }
        return -1;
    }

    void openSummaryOf(qint64 number)
    {
        const int row = rowOfNumber(number);
        QVERIFY(row >= 0);
        // Moving the grid's focus reaches the data set through events, so the next step waits
        // until the data set stands on the same row. Without that wait F2 could open the panel for
        // another note.
        grid()->setFocusedSourceRow(row);
        QTRY_COMPARE(dm->ClientDataSet->recNo(), row);
        grid()->view()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), grid()->view());
        QTest::keyClick(grid()->view(), Qt::Key_F2);
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
    }

    // Runs the popup's batch; `inList` acts on the list window while it is open, which it then closes.
    void runBatch(const std::function<void(TfrmAutenticidade&)>& inList)
    {
        // Set before inList runs, so a timer tick that arrives while inList is processing events
        // does not enter it a second time.
        bool listed = false;
        QTimer closer;
        closer.setInterval(10);
        // The list is modal, so trigger() below does not return until it is closed. The timer
        // keeps firing inside that nested event loop and is the only place from which the test can
        // act on the open list.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (frmAutenticidade && frmAutenticidade->isVisible() && !listed) {
                listed = true;
                QVERIFY(frmAutenticidade->isModal());
                inList(*frmAutenticidade);
                frmAutenticidade->close();
            }
        });
        closer.start();
        // trigger() works on the action directly, without the menu, so this check is what shows
        // that the user can reach it there.
        QVERIFY(widgetByName<QMenu>(m_window.get(), "PopupMenu1")
                    ->actions()
                    .contains(widgetByName<QAction>(m_window.get(), "VerificarAutenticidade1")));
        widgetByName<QAction>(m_window.get(), "VerificarAutenticidade1")->trigger();
        QVERIFY(listed);
        // The global pointer must be null again once the list is closed; later checks use it to
        // tell whether a list exists.
        QVERIFY(!frmAutenticidade);
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        // A machine without the commands that sign notes fails the whole class with their names,
        // rather than skipping it.
        if (const QStringList missing = SignedNoteFixture::missingCommands(); !missing.isEmpty())
            QFAIL(qPrintable(QStringLiteral("the signed notes need %1").arg(missing.join(QLatin1Char(' ')))));
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Holds the present at 20 March 2026, after the notes' day and inside the emitter
        // certificate's validity of 2025 to 2027, so the outcome does not depend on the day the
        // tests run.
        Clock::setFixedForTests(QDateTime(QDate(2026, 3, 20), QTime(12, 0)));

        QVERIFY(m_certificates.isValid());
        QVERIFY(QDir(m_certificates.path()).mkpath(QStringLiteral("ac")));
        QVERIFY(QDir(m_certificates.path()).mkpath(QStringLiteral("raizes")));
        m_fixture = std::make_unique<SignedNoteFixture>(m_certificates.filePath(QStringLiteral("ac")));
        QVERIFY2(m_fixture->isReady(), qPrintable(m_fixture->error()));
        const SignedNoteFixture::Certificate emitter
            = m_fixture->issue(QStringLiteral("COMERCIAL TRES MARIAS LTDA"), QString::fromLatin1(emitterCnpj),
                QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC),
                QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC));
        QVERIFY2(!emitter.isNull(), qPrintable(m_fixture->error()));
        // Only the authority's certificate file goes into the trusted folder, apart from whatever
        // else the fixture keeps in ac.
        QVERIFY(QFile::copy(
            m_fixture->authorityFile(), m_certificates.filePath(QStringLiteral("raizes/ac.pem"))));

        QFile fixture(qEnvironmentVariable("QUELBOR_TEST_DATA") + QStringLiteral("/nfe/nfe-completa.xml"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray base = fixture.readAll();
        // Each note gets its number first and its signature second, as the signature covers the
        // number.
        m_authentic = m_fixture->sign(noteOf(base, 4321), emitter);
        m_altered = m_fixture->sign(noteOf(base, 4322), emitter);
        m_otherValue = m_fixture->sign(noteOf(base, 4324), emitter);
        for (const QByteArray* signedNote : { &m_authentic, &m_altered, &m_otherValue })
            QVERIFY2(!signedNote->isEmpty(), qPrintable(m_fixture->error()));
        // Altered after signing, so the stored digest no longer matches the content. Doing this
        // before sign would produce a valid note with a higher total.
        m_altered = replaced(m_altered, "<vNF>4062.94</vNF>", "<vNF>9062.94</vNF>");

        // The chain is checked too: the setting names the folder that holds the authority.
        Settings settings = TestDatabase::appSettings();
        settings.trustedRootsFolder = m_certificates.filePath(QStringLiteral("raizes"));
        Settings::setCurrent(settings);
        NoteAuthenticity::forgetTrustedRoots();

        dm = new Tdm(this);
        // The handler stays in place for the whole class and records each box, which lets tests
        // check both the text and how many were shown.
        MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box; });
    }

    void init()
    {
        TestDatabase::resetPortal();
        TestDatabase::exec(QStringLiteral(
            "insert into PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, ESCRITORIO, CPF, CNPJ, "
            "SITUACAO) values (1, 'MARIA', 'SEGREDO', 'Maria', 'Escritório', '123.456.789-09', "
            "'11.222.333/0001-81', 'ATIVO');"
            "insert into CADASTRO (CNPJ_CPF, NOME_CLIENTE) values ('48.291.357/0001-00', "
            "'Comercial Três Marias');"
            "insert into VINCULO (id_contador, CNP_EMPRESA) values (1, '48.291.357/0001-00')"));
        // Each note stands for one outcome: 4321 is in order, 4322 was changed after signing, 4323
        // has no XML, and 4324 is correctly signed for 4062.94 but stored as 4100,00.
        insertNote(4321, QStringLiteral("4062,94"), m_authentic);
        insertNote(4322, QStringLiteral("4062,94"), m_altered);
        insertNote(4323, QStringLiteral("10,00"), QByteArray());
        insertNote(4324, QStringLiteral("4100,00"), m_otherValue);

        // The data module outlives the tests, so whatever the previous one left open is closed
        // before the new rows are used.
        dm->ConectaSite->close();
        dm->ClientDataSet->close();
        // Stands in for the login window. The name must be that of the account inserted above,
        // whose link makes the company available to choose.
        dm->Logado = true;
        dm->UsuarioLogado = QStringLiteral("MARIA");
        FileDialog::clearAnswers();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_window = std::make_unique<TfrmPrincipal>();
        frmPrincipal = m_window.get();
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_window->SpeedButton1Click();
        // Emptied after the window is up, so boxes raised while it opens are not counted in the
        // test.
        m_boxes.clear();
    }

    void cleanup()
    {
        // The window goes before the folder and the recorded boxes. Clearing the answers keeps one
        // that was queued but not used from reaching the next test.
        m_window.reset();
        FileDialog::clearAnswers();
        m_dir.reset();
        m_boxes.clear();
    }

    // The whole result is checked: a list of the verdicts, their counts on its status line and on the main
    // window's, the five checks of the selected note below the list, and the list saved as the grid is.
    void batchListsEveryNote()
    {
        STEP(searchAll());
        // The grid's filter hides notes from the grid, not from the batch.
        grid()->setFilter(
            FilterNode::condition(QStringLiteral("NUMERO"), FilterOperator::Equal, { QVariant(4321.0) }));
        // One visible row here against four verdicts further down shows that the batch reads the
        // result and not the filtered view.
        QCOMPARE(grid()->viewDataRowCount(), 1);

        const QString exported = m_dir->filePath(QStringLiteral("verificacao.txt"));
        // Verdicts are kept by key, as the order of the list is not assumed. They are copied out
        // because the list window no longer exists when runBatch returns.
        QMap<QString, QString> states;
        QMap<QString, QString> summaries;
        QString status;
        QString checksOfFirst;
        QString firstKey;
        runBatch([&](TfrmAutenticidade& list) {
            QCOMPARE(list.windowTitle(), QStringLiteral("Autenticidade dos XML"));
            QCOMPARE(list.objectName(), QStringLiteral("frmAutenticidade"));
            const QStandardItemModel* model = list.listModel();
            for (int row = 0; row < model->rowCount(); ++row) {
                const QString key = model->item(row, 0)->text();
                states[key] = model->item(row, 4)->text();
                summaries[key] = model->item(row, 5)->text();
            }
            status = widgetByName<QLabel>(&list, "lblSituacao")->text();
            // The checks shown below the list belong to the focused row, so its key is taken along
            // to know which note the text describes.
            firstKey = model->item(widgetByName<DataGrid>(&list, "grdAutenticidade")->focusedSourceRow(), 0)
                           ->text();
            checksOfFirst = widgetByName<QPlainTextEdit>(&list, "txtVerificacoes")->toPlainText();
            // The format and the answer to the file dialog must both be in place before the click,
            // which saves at once.
            widgetByName<QRadioButton>(&list, "rbTexto")->setChecked(true);
            FileDialog::queueAnswer(exported);
            widgetByName<QPushButton>(&list, "btnSalvar")->click();
        });
        // Four distinct keys, so no note is missing or listed twice in place of another.
        QCOMPARE(states.size(), 4);
        QCOMPARE(states[keyOf(4321)], QStringLiteral("Autêntico"));
        QCOMPARE(summaries[keyOf(4321)], authentic);
        QCOMPARE(states[keyOf(4322)], QStringLiteral("Com problemas"));
        QCOMPARE(summaries[keyOf(4322)], contentAltered);
        QCOMPARE(states[keyOf(4323)], QStringLiteral("Sem XML"));
        QCOMPARE(summaries[keyOf(4323)], noXml);
        QCOMPARE(states[keyOf(4324)], QStringLiteral("Com problemas"));
        QVERIFY2(summaries[keyOf(4324)].startsWith(valueDiffers), qPrintable(summaries[keyOf(4324)]));
        // The altered note and the one with a different value both count as problems, so the
        // counts are 1, 2 and 1, which add up to the four notes.
        QCOMPARE(status, QStringLiteral("1 autênticos, 2 com problemas, 1 sem XML"));
        QCOMPARE(m_window->statusPanelText(1), QLatin1Char(' ') + status);

        // The five checks of the focused note, each named with its outcome.
        const QStringList lines = checksOfFirst.split(QLatin1Char('\n'));
        // One line with the key and one for each of the five checks.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], QStringLiteral("Chave ") + firstKey);
        // The wording of a passed check can be compared only when the focused note is the
        // authentic one; for another first row these lines differ.
        if (firstKey == keyOf(4321)) {
            QCOMPARE(lines[1],
                QStringLiteral(
                    "Assinatura digital (confere): Assinatura digital válida sobre o grupo infNFe"));
            QVERIFY2(lines[4].endsWith(QStringLiteral("e emitido por autoridade das raízes confiáveis")),
                qPrintable(lines[4]));
        }

        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Arquivo Salvo com Sucesso em ") + exported);
        const QString text = QString::fromUtf8(readAll(exported));
        for (const QString& expected : { keyOf(4321), keyOf(4322), keyOf(4323), keyOf(4324), authentic,
                 contentAltered, QStringLiteral("Sem XML"), QStringLiteral("Situação") })
            QVERIFY2(text.contains(expected), qPrintable(expected));
    }

    // Cancel in the progress window ends the batch: no list opens and the status line stays as it was.
    void cancelStopsTheBatch()
    {
        STEP(searchAll());
        const QString before = m_window->statusPanelText(1);
        bool cancelled = false;
        QTimer canceller;
        // An interval of zero fires each time the event loop has nothing else to do, which gives
        // the best chance of catching the progress window before a batch of only four notes is
        // over.
        canceller.setInterval(0);
        connect(&canceller, &QTimer::timeout, this, [&] {
            if (ReportProgressDialog* progress = openProgressWindow(); progress && !cancelled) {
                QCOMPARE(progress->windowTitle(), QStringLiteral("Verificar Autenticidade dos XML"));
                cancelled = true;
                progress->cancelButton()->click();
            }
        });
        canceller.start();
        // If a list opened in spite of the cancel, it would be modal and hold the test up. This
        // timer closes it and notes it, so the test fails instead of hanging.
        bool listed = false;
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            if (frmAutenticidade && frmAutenticidade->isVisible()) {
                listed = true;
                frmAutenticidade->close();
            }
        });
        closer.start();
        widgetByName<QAction>(m_window.get(), "VerificarAutenticidade1")->trigger();
        QVERIFY(cancelled);
        QVERIFY(!listed);
        QCOMPARE(m_window->statusPanelText(1), before);
        QVERIFY(m_boxes.isEmpty());
    }

    // No search is made here and init has closed the data set, so the action meets an empty
    // result: it must answer with one message and create no list.
    void batchWithoutNotes()
    {
        widgetByName<QAction>(m_window.get(), "VerificarAutenticidade1")->trigger();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Nenhum Registro Selecionado!"));
        QVERIFY(!frmAutenticidade);
    }

    void summaryLine_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("problems");
        QTest::newRow("autêntico") << qint64(4321) << authentic << false;
        QTest::newRow("alterado depois de assinado") << qint64(4322) << contentAltered << true;
        // A missing XML is reported in words but is not a problem, so its line must not be red.
        QTest::newRow("sem XML") << qint64(4323) << noXml << false;
        QTest::newRow("valor diferente do banco") << qint64(4324) << valueDiffers << true;
    }

    // The summary panel's line under the key's: the verdict in words, red when something is wrong, in the
    // panel below the key's line and overlapping nothing; screen readers read the whole line.
    void summaryLine()
    {
        QFETCH(qint64, number);
        QFETCH(QString, line);
        QFETCH(bool, problems);
        STEP(searchAll());
        STEP(openSummaryOf(number));
        QLabel* label = widgetByName<QLabel>(m_window.get(), "lblAutenticidade");
        QCOMPARE(label->objectName(), QStringLiteral("lblAutenticidade"));
        QVERIFY(label->isVisible());
        const QString name = label->accessibleName();
        QVERIFY2(name.startsWith(line), qPrintable(name));
        const QString shown = label->text();
        // A line too long for the label is cut and ends with an ellipsis (U+2026). What stands
        // before the ellipsis must be the start of the full text, which the accessible name always
        // carries.
        QVERIFY2(shown == name || (shown.endsWith(QChar(0x2026)) && name.startsWith(shown.chopped(1))),
            qPrintable(shown));
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), name);
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->width());
        const QColor colour = label->palette().color(QPalette::WindowText);
        // Red here means a red part above 150 with a green part below 60. Comparing with the flag
        // checks both directions, so a line without problems fails if it is red.
        QCOMPARE(colour.red() > 150 && colour.green() < 60, problems);

        const QRect place = label->geometry();
        // A widget's geometry is given in its parent's coordinates, so the panel's rectangle is
        // taken from (0, 0) and not from its own geometry.
        QVERIFY(QRect(QPoint(0, 0), widgetByName<QFrame>(m_window.get(), "Panel2")->size()).contains(place));
        QVERIFY(place.top() >= widgetByName<QLabel>(m_window.get(), "lblChaveAnalise")->geometry().bottom());
        for (QWidget* sibling : widgetByName<QFrame>(m_window.get(), "Panel2")
                                    ->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Shape3 is left out because it may share the label's area.
            if (sibling != label && sibling->objectName() != QLatin1String("Shape3"))
                QVERIFY2(!sibling->geometry().intersects(place), qPrintable(sibling->objectName()));
        }
    }

    // The grid's column of verdicts: offered hidden, costing no check until shown; then each note's verdict,
    // worked out again once the result changes.
    void verdictColumn()
    {
        // The added field keeps the result a well-formed table through its opening and closing, and the
        // result's own columns reach the grid whole, as cell by cell.
        AuthenticityColumn tested;
        // This is an instance of the test's own, connected before the search so that the model
        // tester follows the result as it opens. The grid's instance is looked at separately
        // below.
        tested.setSourceModel(dm->DataSource);
        QAbstractItemModelTester tester(&tested, QAbstractItemModelTester::FailureReportingMode::QtTest);
        STEP(searchAll());
        QCOMPARE(tested.columnCount(), dm->DataSource->columnCount() + 1);
        for (int field = 0; field < dm->DataSource->columnCount(); ++field) {
            std::vector<QVariant> whole;
            QVERIFY(tested.rawColumn(field, DataSource::RawValueRole, whole));
            QCOMPARE(int(whole.size()), tested.rowCount());
            for (int row = 0; row < tested.rowCount(); ++row)
                QCOMPARE(whole[size_t(row)], tested.index(row, field).data(DataSource::RawValueRole));
        }
        std::vector<QVariant> verdicts;
        // The verdict column refuses to be read in bulk, since handing it over whole would mean
        // checking every note at once.
        QVERIFY(!tested.rawColumn(tested.columnCount() - 1, DataSource::RawValueRole, verdicts));

        auto* shown = qobject_cast<AuthenticityColumn*>(grid()->model());
        QVERIFY(shown);
        const int column = grid()->columnOfField(AuthenticityColumn::fieldName);
        QVERIFY(column >= 0);
        QCOMPARE(grid()->column(column).caption(), QStringLiteral("Autenticidade do XML"));
        QVERIFY(!grid()->isColumnVisible(column));
        // Paints the grid at once, so the count of zero covers a real drawing with the column
        // hidden.
        grid()->repaint();
        QCOMPARE(shown->checkedRowCount(), 0);

        STEP(showColumnByCustomization(grid(), QStringLiteral("Autenticidade do XML"), column));

        const GridViewModel* model = grid()->viewModel();
        // The view model is addressed by source column, which need not be the grid's column index
        // used above.
        const int source = model->sourceColumnOfField(AuthenticityColumn::fieldName);
        QCOMPARE(model->displayText(rowOfNumber(4321), source), QStringLiteral("Autêntico"));
        QCOMPARE(model->displayText(rowOfNumber(4322), source),
            QStringLiteral("Com problemas: ") + contentAltered);
        QCOMPARE(model->displayText(rowOfNumber(4323), source), QStringLiteral("Sem XML"));
        QVERIFY(shown->checkedRowCount() > 0);

        // Another result: the kept verdicts were of other notes.
        TestDatabase::exec(QStringLiteral("update DETALHE_NOTA set XML = NULL where NUMERO = '4321'"));
        // The search form still holds its values, so the click runs the same search on the changed
        // row. A verdict kept from before would still read Autêntico.
        widgetByName<QPushButton>(m_window.get(), "cxButton1")->click();
        QCOMPARE(model->displayText(rowOfNumber(4321), source), QStringLiteral("Sem XML"));
    }

    // While the verdict column is hidden nothing checks a note, whoever asks for its cells: here a screen
    // reader that reads every cell of the result after a search. Shown from the customisation by keyboard,
    // the column checks the notes and the reader hears their verdicts.
    void hiddenColumnChecksNothing()
    {
        QAccessible::setActive(true);
        // Runs on every way out, including the early return of a failed check, so accessibility
        // does not stay switched on for later tests.
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        auto* shown = qobject_cast<AuthenticityColumn*>(grid()->model());
        QVERIFY(shown);
        STEP(searchAll());
        grid()->view()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), grid()->view());
        QTest::keyClick(grid()->view(), Qt::Key_Down);
        // Reads the cells through the accessibility interface as a screen reader does. Without a
        // table interface the list comes back empty, which is why the first reading must be
        // checked for content before a count of zero means anything.
        const auto readEveryCell = [this] {
            QAccessibleInterface* view = QAccessible::queryAccessibleInterface(grid()->view());
            QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
            QStringList heard;
            for (int row = 0; table && row < table->rowCount(); ++row) {
                for (int column = 0; column < table->columnCount(); ++column) {
                    if (QAccessibleInterface* cell = table->cellAt(row, column))
                        heard << cell->text(QAccessible::Name);
                }
            }
            return heard;
        };
        QVERIFY(!readEveryCell().isEmpty());
        QCOMPARE(shown->checkedRowCount(), 0);

        grid()->showCustomization();
        auto* form = grid()->findChild<GridCustomizationForm*>();
        QVERIFY(form);
        QListWidget* list = form->columnList();
        QTRY_COMPARE(QApplication::focusWidget(), list);
        const QList<QListWidgetItem*> items
            = list->findItems(QStringLiteral("Autenticidade do XML"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        // Starts from the top and moves down at most as many times as there are entries, so an
        // entry that the keyboard cannot reach fails the comparison below instead of looping
        // forever.
        QTest::keyClick(list, Qt::Key_Home);
        for (int step = 0; list->currentItem() != items[0] && step < list->count(); ++step)
            QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentItem(), items[0]);
        QTest::keyClick(list, Qt::Key_Space);
        QTRY_VERIFY(grid()->isColumnVisible(grid()->columnOfField(AuthenticityColumn::fieldName)));
        QTest::keyClick(list, Qt::Key_Escape);

        // Reads the whole table again on each attempt until the verdict appears, as the newly
        // shown column may take some turns of the event loop to be ready.
        QTRY_VERIFY(readEveryCell().contains(QStringLiteral("Com problemas: ") + contentAltered));
        QVERIFY(readEveryCell().contains(QStringLiteral("Autêntico")));
        QVERIFY(shown->checkedRowCount() > 0);
    }

    void settingNamesTheRootsFolder()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("quelbor.ini"));
        QFile ini(path);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Autenticidade]\nPastaRaizesConfiaveis=/opt/icp-brasil/raizes\n");
        // Closing writes the buffered text to disk; loading before that could find an empty file.
        ini.close();
        QCOMPARE(Settings::loadFrom(path).trustedRootsFolder, QStringLiteral("/opt/icp-brasil/raizes"));
        QCOMPARE(
            Settings::loadFrom(folder.filePath(QStringLiteral("nenhum.ini"))).trustedRootsFolder, QString());
    }
};

// The tests show windows and send keys to them, so they need the full widget application that this
// macro creates.
QTEST_MAIN(TestAutenticidade)
#include "tst_autenticidade.moc"
