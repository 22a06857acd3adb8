// The main window against the real portal database: the company choice and the account watch, the notes
// search, the result grid and the note summary, the export of the list and the XML files saved by month.
#include "closing/TfrmFechamento.h"
#include "components/core/Clock.h"
#include "components/core/GridViewModel.h"
#include "components/core/MessagePump.h"
#include "components/grid/DataGrid.h"
#include "components/grid/GridCellDraw.h"
#include "components/grid/GridCustomizationForm.h"
#include "components/grid/GridHeaderView.h"
#include "components/grid/GridTreeView.h"
#include "components/report/ReportEngine.h"
#include "components/report/ReportPreview.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/DirectoryEdit.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/ImageButton.h"
#include "components/widgets/LookupComboBox.h"
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DataSource.h"
#include "database/Field.h"
#include "database/Tdm.h"
#include "numbering/TfrmNumeracao.h"
#include "portal/TfrmPortalNFE.h"
#include "report/TfrmRelatorio.h"
#include "support/CompanyChoice.h"
#include "support/FolderTree.h"
#include "support/NfeFixture.h"
#include "support/TestDatabase.h"
#include "support/TestStep.h"
#include "support/WidgetByName.h"
#include "workspace/KeyCheckColumn.h"
#include "workspace/NotesSearch.h"
#include "workspace/TfrmPrincipal.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// The formatted text is the stored key itself. Fixture rows, the labels checked in
// companySelection() and CnpjEmpresa are compared with it character by character, while the access
// keys below carry the same number as bare digits, 11111111000191.
const QString cnpjA = QStringLiteral("11.111.111/0001-91"); // Padaria São José: the notes below
// Chosen in companySelection(), this company shows as AB.222.222/0001-91 in CnpjEmpresa, yet its
// notes are stored under the small letters. searchComparesExactly() relies on the difference: the
// search must find the note under this spelling and not the one under capitals.
const QString cnpjB
    = QStringLiteral("ab.222.222/0001-91"); // Açougue Araújo: small letters, nulls in the register
// A registered and linked company without a single note, so a search on it succeeds and gives an
// empty result. The tests for "empty result" depend on nobody inserting a note for it.
const QString cnpjC = QStringLiteral("33.333.333/0001-91"); // Loja Sem Notas

const QString padaria = QStringLiteral("Padaria São José");
const QString acougue = QStringLiteral("Açougue Araújo");
const QString loja = QStringLiteral("Loja Sem Notas");

// The notes of company A between rangeFrom and rangeTo, newest first.
const QString k1
    = QStringLiteral("35250111111111000191550010000000121000000012"); // Jan 2025, APROVADA, nº 00012
// Its date equals that of k1 and its time is an hour earlier, 09:00 against 10:00, so its place
// after k1 shows that the time breaks ties in the ordering.
const QString k2
    = QStringLiteral("35250111111111000191550010000000131000000013"); // Jan 2025, CANCELADA, recibo "-"
const QString k3
    = QStringLiteral("35241211111111000191550010000000111000000011"); // Dec 2024, recibo "-", XML null
// As text this key sorts before k3 (number 10 against 11), while by date it comes after it. File
// listings therefore show k4 first and search results show k3 first.
const QString k4 = QStringLiteral("35241211111111000191550010000000101000000010"); // Dec 2024, recibo null

// Keys whose check digits hold (those above do not), of company A and of another company, stored with the
// number of their key or another one; and one too short to be a key.
const QString kValid = QStringLiteral("35250111111111000191550010000000141000000140"); // nº 14
// The digits after state and month are 22222222000191, which differ from the company the row is
// stored under. The number in the key and the stored one are both 15, so the company is the one
// disagreement.
const QString kOtherCompany = QStringLiteral("35250122222222000191550010000000151000000155"); // nº 15
const QString kOtherNumber
    = QStringLiteral("35250111111111000191550010000000161000000160"); // nº 16, stored 17
// It stops after the series: 2 digits of state, 4 of year and month, 14 of CNPJ, 2 of model and 3
// of series make 25 of the 44 a key needs.
const QString kShort = QStringLiteral("3525011111111100019155001");

// Together with rangeTo this spans 14 days, below the 15 the search accepts, and crosses a year
// end, so the month folders 122024 and 012025 both occur.
const QDate rangeFrom(2024, 12, 25);
const QDate rangeTo(2025, 1, 8);

// The values are item positions in ComboBox1, passed to setCurrentIndex() and to NotesSearch as
// statusIndex. Reordering them would make the tests ask for another status. Todas means authorised
// plus cancelled: the DENEGADA fixture is expected in no result.
enum Status { Autorizadas = 0, Canceladas = 1, Todas = 2 };

// Texts as the accountant must read them, kept apart from the window's own table on purpose.
const QString bloqueadoText = QStringLiteral(
    "A T E N Ç Ã O!\r\rUsuário Temporariamente \"BLOQUEADO\".\r\rContate a Quelbor - Fone (00) 0000-0000");
const QString conexaoText
    = QStringLiteral("Desculpe, Houve um Erro Durante Sua Conexão!\rFaça Novamente o Login");
const QString falhaBuscaText
    = QStringLiteral("Houve um erro durante o Processamento.!\r\rComunique ao Administrador.");
// Set while a search runs and replaced when it succeeds. After a failure it is still in the panel,
// which failedSearch() checks.
const QString buscandoText = QStringLiteral("  Aguarde... Buscando Dados... ");
const QString semDadosText = QStringLiteral(" Busca Efetuada Com Sucesso - Não Retornou Dados.");
// The window appends the number of rows padded to five digits, so four notes read "00004" after
// this text.
const QString comDadosText = QStringLiteral(" Busca Efetuada Com Sucesso - Total de Registros: ");
const QString falhaXmlsText = QStringLiteral(
    "Desculpe, houve um erro durante o Processamento!\r\rContate o Administrador - Quelbor - (00) 0000-0000");

// The stored XML: NUL bytes, a byte that is no UTF-8 and UTF-8 text, all to be written as they are.
QByteArray xmlOf(const QString& key)
{
    // The header line takes 39 bytes with its line feed, the opening tag 9 and a 44-digit key 92
    // in total, so the first NUL is byte 93 counted from one. The DANFE test expects that position
    // in its message; a change to this text moves it.
    QByteArray bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeProc>");
    bytes += key.toLatin1();
    // The explicit length is needed because a QByteArray built from a plain C string stops at the
    // first NUL, which here would leave it empty.
    bytes += QByteArray("\0\0\x01\xff", 4);
    bytes += QStringLiteral("São José").toUtf8();
    bytes += "</nfeProc>\n";
    return bytes;
}

// Turns a value into a literal for a statement built as text. A null variant becomes the bare word
// NULL, without quotes, so the column is really null and not a four-letter string.
QString quoted(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    QString text = value.toString();
    // Backslashes are doubled because the server reads them as escapes inside a string by default.
    // The key a/b\c used further down would otherwise lose its backslash on the way into the
    // table.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Stores one DETALHE_NOTA row as the administrator. Only recibo and xml are variants, since those
// are the columns the tests leave null; pass QVariant() for that. The protocol has no parameter
// because it is derived from the number.
void insertNote(const QString& cnpj, const QString& chave, const QString& valor, const QString& tipo,
    const QDate& data, const QString& hora, const QString& numero, const QVariant& recibo,
    const QVariant& xml)
{
    // A hex literal carries NUL and non-UTF-8 bytes through the textual statement unchanged, so
    // what the window saves can be compared byte for byte with xmlOf().
    const QString xmlValue
        = xml.isNull() ? QStringLiteral("NULL") : TestDatabase::hexLiteral(xml.toByteArray());
    // All ten values go into one arg() call, which replaces the markers in a single pass. Chained
    // calls would search values already inserted, and a percent sign followed by a digit in one of
    // them would be replaced too. The protocol is "1" followed by the number, so "00012" gives
    // "100012".
    TestDatabase::exec(
        QStringLiteral(
            "insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, RECIBO, "
            "XML) values (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
            .arg(quoted(cnpj), quoted(chave), quoted(valor), quoted(tipo), quoted(data.toString(Qt::ISODate)),
                quoted(hora), quoted(QStringLiteral("1") + numero), quoted(numero), quoted(recibo),
                xmlValue));
}

// Expects the tables empty, as TestDatabase::resetPortal() has just left them in init(): the
// account has a fixed id that the links refer to. After it, a search of company A with every
// status over the range gives k1, k2, k3, k4.
void insertFixtures()
{
    // Small letters in the first company's state, house number and registration ("sp", "12a",
    // "isento") let companySelection() see the capitals made by the window. The nulls of the
    // second check that missing fields become empty text.
    TestDatabase::exec(QStringLiteral(R"SQL(
insert into PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, ESCRITORIO, CPF, CNPJ, SITUACAO) values
 (1, 'MARIA', 'SEGREDO', 'Maria da Conceição', 'Escritório Central', '123.456.789-09', '11.222.333/0001-81',
  'ATIVO');
insert into CADASTRO (CNPJ_CPF, NOME_CLIENTE, FONE, INSCR_ESTADUAL, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP)
values
 ('11.111.111/0001-91', 'Padaria São José', '(11) 3456-7890', 'isento', 'Rua das Flores', '12a', 'Centro',
  'São Paulo', 'sp', '01001-000'),
 ('ab.222.222/0001-91', 'Açougue Araújo', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('33.333.333/0001-91', 'Loja Sem Notas', '(13) 1111-1111', '111', 'Av. Brasil', '1', 'Jardim', 'Santos', 'SP',
  '11000-000');
insert into VINCULO (id_contador, CNP_EMPRESA) values
 (1, '11.111.111/0001-91'), (1, 'ab.222.222/0001-91'), (1, '33.333.333/0001-91');
)SQL"));
    // Inserted out of order, so that only the query's ordering can put them newest first.
    insertNote(cnpjA, k4, QStringLiteral("99,90"), QStringLiteral("APROVADA"), QDate(2024, 12, 28),
        QStringLiteral("08:00:00"), QStringLiteral("10"), QVariant(), xmlOf(k4));
    insertNote(cnpjA, k2, QStringLiteral("10,00"), QStringLiteral("CANCELADA"), QDate(2025, 1, 5),
        QStringLiteral("09:00:00"), QStringLiteral("13"), QStringLiteral("-"), xmlOf(k2));
    insertNote(cnpjA, k3, QStringLiteral("5"), QStringLiteral("APROVADA"), QDate(2024, 12, 30),
        QStringLiteral("15:30:00"), QStringLiteral("11"), QStringLiteral("-"), QVariant());
    // The amount is text with a decimal comma and one decimal, so both the grid (1.234,50) and the
    // summary (1234,50) have something to format. The number keeps its leading zeros to show that
    // searching "12" finds it.
    insertNote(cnpjA, k1, QStringLiteral("1234,5"), QStringLiteral("APROVADA"), QDate(2025, 1, 5),
        QStringLiteral("10:00:00"), QStringLiteral("00012"), QStringLiteral("351000000000001"), xmlOf(k1));
    // Never part of a search over company A and the range above.
    insertNote(cnpjA, QStringLiteral("FORA-DO-PERIODO"), QStringLiteral("1,00"), QStringLiteral("APROVADA"),
        QDate(2024, 11, 20), QStringLiteral("10:00:00"), QStringLiteral("12"), QStringLiteral("1"),
        xmlOf(k1));
    // It lies inside the range and belongs to company A, so the status is the only thing that
    // keeps it out. Like its two neighbours it has number 12, so a search by number would also
    // expose a missing condition.
    insertNote(cnpjA, QStringLiteral("DENEGADA-1"), QStringLiteral("1,00"), QStringLiteral("DENEGADA"),
        QDate(2025, 1, 6), QStringLiteral("10:00:00"), QStringLiteral("12"), QStringLiteral("1"), xmlOf(k1));
    insertNote(cnpjB, QStringLiteral("OUTRA-EMPRESA"), QStringLiteral("1,00"), QStringLiteral("APROVADA"),
        QDate(2025, 1, 5), QStringLiteral("10:00:00"), QStringLiteral("12"), QStringLiteral("1"), xmlOf(k1));
}

QString dmy(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// A file that cannot be opened gives a marker text instead of an empty array. Some expected files
// are empty (the one saved for k3), and a missing file must not pass for one of those.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<não abre>");
}

// QVERIFY returns from this helper only, not from the test that called it, which is why calls are
// wrapped in STEP. The file is closed and flushed when the local object goes, so the bytes are on
// disk once the call returns.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives paths relative to the folder. A folder with files in it shows through their paths, and an
// empty one has an entry of its own with a slash at the end, such as "pasta/". Comparing the whole
// list therefore also catches stray files.
QStringList tree(const QString& folder)
{
    return FolderTree::of(folder);
}

// Lets the file system refuse to grow any file past a few bytes, as a full disk would, until it goes.
class SmallFileLimit
{
public:
    // The limit holds for the whole process, not for one file, so the object must live only around
    // the action under test. Files that have to exist beforehand are written first.
    SmallFileLimit()
    {
        m_ok = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        // A write beyond the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored the write call fails with an error instead, which is what the code under
        // test must handle.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        // Only the soft limit is lowered. The hard limit stays, so an ordinary process may raise
        // the soft one again in the destructor. Eight bytes are fewer than each file the tests try
        // to save.
        small.rlim_cur = 8;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    // Puts back both the limit and the previous signal handler. It runs at the end of the
    // enclosing block, so the checks that follow and the other tests can write files again.
    ~SmallFileLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // True only if the old limit was read and the new one set. Tests check it before acting, as
    // otherwise a successful save would look like a broken error path.
    bool ok() const { return m_ok; }

private:
    rlimit m_saved {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

}

// Drives one real TfrmPrincipal per test through its named widgets, with the global data module dm
// shared by all tests. initTestCase() installs handlers that collect message boxes and count
// terminations, so no dialog waits for a person. init() then rebuilds the tables, the login state
// and the window. Tests act through the helpers, read the outcome from dm, the grid, m_boxes and
// the temporary folder, and empty m_boxes between steps, since verifyOneBox() demands exactly one
// entry.
class TestPrincipal : public QObject
{
    Q_OBJECT

private:
    // Filled by the handler set in initTestCase(), in the order the boxes came up. It is emptied
    // at the end of init(); within a test each further check needs its own clear().
    QList<MessageBox::Shown> m_boxes;
    // Counts requests to end the application. The handler replaces the real ending, so the test
    // runs on and can still look at the window afterwards.
    int m_terminations = 0;
    std::function<void()> m_whileBoxOpen; // what happens while a box would be open
    // A fresh folder for each test, so tree() can be compared with a complete list. cleanup()
    // drops it after the window.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmPrincipal> m_window;

    // Looked up at each call and not stored, because the window and its grid are replaced for
    // every test.
    DataGrid* grid() const { return widgetByName<DataGrid>(m_window.get(), "cxgrd1"); }
    QString dir() const { return m_dir->path(); }

    // The leading :: is required: without it the name finds this member first, and the call with
    // two arguments would not compile.
    void chooseCompany(const QString& name) { ::chooseCompany(m_window.get(), name); }

    // Fills the four criteria and presses the search button. The company must be chosen
    // beforehand. The number is always written, so the default argument clears one left by an
    // earlier search; setText() also gets past the filter that works on typed keys.
    void search(int status, const QDate& from, const QDate& to, const QString& number = QString())
    {
        widgetByName<QComboBox>(m_window.get(), "ComboBox1")->setCurrentIndex(status);
        widgetByName<DateEdit>(m_window.get(), "DateEdit1")->setDate(from);
        widgetByName<DateEdit>(m_window.get(), "DateEdit2")->setDate(to);
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->setText(number);
        widgetByName<QPushButton>(m_window.get(), "cxButton1")->click();
    }

    // Company A with every status over the fixture's range: k1, k2, k3, k4.
    void searchAll(int status = Todas)
    {
        // Choosing a company closes any earlier result, so the rows seen afterwards come from the
        // search on the next line.
        chooseCompany(padaria);
        search(status, rangeFrom, rangeTo);
        // The conditional protects m_boxes[0]: the message may be evaluated even when the check
        // holds, and then the list is empty. The same form recurs wherever a box text serves as
        // the failure message.
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QVERIFY(dm->ClientDataSet->active());
    }

    // Reads the cell by row number and leaves the current record where it is. Many tests compare
    // recNo() next to calls of this function, so it must not move it.
    QString keyAt(int sourceRow) const
    {
        return dm->ClientDataSet->cell(sourceRow, dm->ClientDataSetCHAVE->index()).toString();
    }

    // Gives the position in the result, not in the grid, which may be sorted differently. The
    // first match wins, and an absent key gives -1, which callers must check before using it as a
    // row.
    int rowOfKey(const QString& key) const
    {
        for (int row = 0; row < dm->ClientDataSet->recordCount(); ++row) {
            if (keyAt(row) == key)
                return row;
        }
        return -1;
    }

    // Keys in the order of the result, as the query delivered them. gridKeys() gives the order on
    // screen; the two differ once the user sorts.
    QStringList resultKeys() const
    {
        QStringList keys;
        for (int row = 0; row < dm->ClientDataSet->recordCount(); ++row)
            keys << keyAt(row);
        return keys;
    }

    // Walks the rows as displayed and maps each back to its row in the result. Sorted by value
    // this gives k3, k2, k4, k1 while resultKeys() still gives k1, k2, k3, k4.
    QStringList gridKeys() const
    {
        QStringList keys;
        for (int dataRow = 0; dataRow < grid()->viewDataRowCount(); ++dataRow)
            keys << keyAt(grid()->sourceRowAtViewDataRow(dataRow));
        return keys;
    }

    // Takes top and height from the cell in column 0 and stretches them over the viewport's width.
    // If the view has no place for the row, the height is 0 and the rectangle invalid, which
    // clickGridRow() checks before clicking.
    QRect gridRowRect(int sourceRow) const
    {
        const int line = grid()->viewModel()->lineOfSourceRow(sourceRow, true);
        const QRect cell = grid()->view()->visualRect(grid()->viewModel()->index(line, 0));
        return QRect(0, cell.top(), grid()->view()->viewport()->width(), cell.height());
    }

    // As the accountant does it: a click on the row in the grid.
    void clickGridRow(int sourceRow)
    {
        const QRect rect = gridRowRect(sourceRow);
        QVERIFY(rect.isValid());
        QTest::mouseClick(grid()->view()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Clicks the row and waits until the result's current record has followed, so later steps that
    // act on the current note are sure to see this one. The row is checked first because -1 has no
    // place in the grid.
    void selectNote(const QString& key)
    {
        const int row = rowOfKey(key);
        QVERIFY(row >= 0);
        clickGridRow(row);
        QTRY_COMPARE(dm->ClientDataSet->recNo(), row);
    }

    // The key goes to whatever has the focus, as on a real keyboard. The shortcut must work from
    // there, so a test that cares about the starting point sets the focus before calling.
    void pressKey(Qt::Key key)
    {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClick(focused, key);
    }

    // Checks that a single box has appeared since the list was last emptied, so an additional,
    // unexpected box fails the test as well. It leaves the list as it is.
    void verifyOneBox(MessageBox::Kind kind, const QString& text)
    {
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(int(m_boxes[0].kind), int(kind));
        QCOMPARE(m_boxes[0].text, text);
    }

    // The summary panel opened for the current note, by F2 from the grid.
    void openSummary()
    {
        // The focus must have arrived in the grid before the key is sent, since pressKey() uses
        // the focused widget of that moment. The current note must not be a cancelled one, for
        // which F2 gives a warning and no panel.
        grid()->view()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), grid()->view());
        pressKey(Qt::Key_F2);
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
    }

    // Needs a result with rows: without them the button does nothing and the visibility check
    // fails. The text is set without checking the folder, so tests can pass targets that do not
    // exist.
    void openFolderPanel(const QString& target)
    {
        widgetByName<QPushButton>(m_window.get(), "cxButton5")->click();
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        widgetByName<DirectoryEdit>(m_window.get(), "DirectoryEdit1")->setText(target);
    }

    // Runs `action` once, from the walk's own message processing, as soon as the file exists.
    void onceFileExists(const QString& path, std::function<void()> action)
    {
        // An interval of 0 makes the timer fire each time events are processed, which is how it
        // gets a turn in the middle of the save. The window is its parent, so a timer whose file
        // never appears goes with the window at the end of the test.
        auto* timer = new QTimer(m_window.get());
        timer->setInterval(0);
        connect(timer, &QTimer::timeout, timer, [timer, path, action = std::move(action)] {
            if (!QFileInfo::exists(path))
                return;
            // Stopped before the action runs: the action may process events itself, for instance
            // by clicking, and the timer would then fire again and repeat it.
            timer->stop();
            action();
        });
        timer->start();
    }

private slots:
    void initTestCase()
    {
        // Runs before anything else, as every test needs the database.
        QUELBOR_REQUIRE_DATABASE();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // One moment for the whole run, a second before midnight: the window and the checks read one day.
        Clock::setFixedForTests(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59)));
        // The pause between saved files is set to zero to keep the folder tests fast. The settings
        // are made current before the data module and the first window are created.
        Settings settings = TestDatabase::appSettings();
        settings.xmlSavePauseMs = 0;
        Settings::setCurrent(settings);
        dm = new Tdm(this);
        // Each box is recorded before the callback runs, so the callback already finds it in
        // m_boxes. The callback stands for what happens while a person would have the box open,
        // such as the window losing its activation.
        MessageBox::setHandler([this](const MessageBox::Shown& box) {
            m_boxes << box;
            if (m_whileBoxOpen)
                m_whileBoxOpen();
        });
        MessagePump::setTerminateHandler([this] { ++m_terminations; });
    }

    // The order matters: tables first, then the old session and its data sets closed, then the
    // login fields the window reads, and only then the window. The company list is loaded last,
    // and its message box is checked and removed so that each test starts with an empty m_boxes.
    void init()
    {
        TestDatabase::resetPortal();
        insertFixtures();
        // A fresh session for each test: some end the previous one from the server's side.
        dm->ConectaSite->close();
        // These data sets belong to dm and outlive the window, so rows left open by one test would
        // otherwise be there when the next window appears.
        dm->ClientDataSet->close();
        dm->QryManut->close();
        // The login dialog plays no part here: the fields it would fill are set by hand. The name
        // must match the LOGIN of the fixture account, as the company list and the account watch
        // look it up.
        dm->Logado = true;
        dm->UsuarioLogado = QStringLiteral("MARIA");
        dm->CabecalhoContador
            = QStringLiteral("Escritório: Escritório Central - Funcionário: Maria da Conceição");
        m_terminations = 0;
        m_whileBoxOpen = nullptr;
        FileDialog::clearAnswers();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());

        m_window = std::make_unique<TfrmPrincipal>();
        // The global pointer is not set by creating the window here. Its counterpart in cleanup()
        // checks that it is null again once the window is gone.
        frmPrincipal = m_window.get();
        m_window->show();
        // Focus checks and shortcuts need an active window, and on a test platform no user
        // activates one. The wait makes sure the activation has happened before a test sends keys.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The linked companies, as the login leaves them.
        m_boxes.clear();
        m_window->SpeedButton1Click();
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Consulta Efetuada Com Sucesso!"));
        // The three linked companies of the fixture. refreshCompanyList() starts from this number
        // and looks for a fourth.
        QCOMPARE(dm->qryEmpresa->recordCount(), 3);
        m_boxes.clear();
    }

    void cleanup()
    {
        // The window goes first, while dm and the temporary folder it may refer to still exist.
        // Unused file dialog answers are dropped so they cannot reach the next test.
        m_window.reset();
        QCOMPARE(frmPrincipal, nullptr);
        FileDialog::clearAnswers();
        m_dir.reset();
    }

    // ---- Show, company choice, account

    void showFillsHeaderStatusAndDates()
    {
        // With the clock fixed at 16/12/2026 the first date must read 01/12/2026, 15 days earlier,
        // and the second 16/12/2026.
        const QDate today = Clock::today();
        const QString panel0 = m_window->statusPanelText(0);
        const QString prefix = QStringLiteral(" Usuário:  MARIA - Acesso: ") + dmy(today) + QLatin1Char(' ');
        QVERIFY2(panel0.startsWith(prefix), qPrintable(panel0));
        // Only the shape of the time is checked, two digits three times with colons. The date
        // before it is compared exactly as part of the prefix.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d"))
                     .match(panel0.mid(prefix.size()))
                     .hasMatch(),
            qPrintable(panel0));
        QCOMPARE(m_window->statusPanelText(1), QString());
        QCOMPARE(m_window->statusPanelText(2), QStringLiteral(" F2 - Detalhe NFE"));
        QCOMPARE(m_window->statusPanelText(3), QStringLiteral(" F3 - Relação de NFE"));
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblContador")->text(), dm->CabecalhoContador);
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "Label6")->text(), QStringLiteral("Empresa Vinculada"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Portal Contador Quelbor"));

        QCOMPARE(widgetByName<DateEdit>(m_window.get(), "DateEdit1")->text(), dmy(today.addDays(-15)));
        QCOMPARE(widgetByName<DateEdit>(m_window.get(), "DateEdit2")->text(), dmy(today));
        QCOMPARE(widgetByName<QComboBox>(m_window.get(), "ComboBox1")->currentText(),
            QStringLiteral("AUTORIZADAS"));
        QVERIFY(widgetByName<QRadioButton>(m_window.get(), "RadioButton3")->isChecked());
        QCOMPARE(widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1")->text(), QString());
        QCOMPARE(m_window->CnpjEmpresa, QString());
        // The three panels are the wait notice, the note summary and the folder choice. Later
        // tests take their appearance as the sign that an action ran, so they must start hidden.
        for (QWidget* panel :
            { widgetByName<QFrame>(m_window.get(), "Panel1"), widgetByName<QFrame>(m_window.get(), "Panel2"),
                widgetByName<QFrame>(m_window.get(), "Panel3") })
            QVERIFY2(!panel->isVisible(), qPrintable(panel->objectName()));
        QCOMPARE(widgetByName<QTimer>(m_window.get(), "Timer1")->interval(), 30000);
        QVERIFY(widgetByName<QTimer>(m_window.get(), "Timer1")->isActive());

        // F3 asks for a company first.
        STEP(pressKey(Qt::Key_F3));
        verifyOneBox(MessageBox::Kind::Warning, QStringLiteral("Empresa Não Selecionada!"));

        // The dates as shown lie 15 days apart: the search takes them.
        m_boxes.clear();
        // The default range is used untouched. Its 15 days are exactly the largest distance
        // allowed, and no fixture note falls in December 2026, so the search runs and reports no
        // data.
        STEP(chooseCompany(padaria));
        widgetByName<QPushButton>(m_window.get(), "cxButton1")->click();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(m_window->statusPanelText(1), semDadosText);
    }

    // Label6 shows the register's text as stored, while the emitter, document and address lines
    // are in capitals. The capitals affect only the letters a to z: "São" becomes "SãO". The last
    // column is the value expected in CnpjEmpresa, also in capitals.
    void companySelection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dropRegisterRow");
        QTest::addColumn<QString>("label6");
        QTest::addColumn<QString>("emitente");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("cnpj");
        QTest::newRow("the company already shown, accents keep their case")
            << padaria << false << QStringLiteral("Empresa: 11.111.111/0001-91 - Padaria São José")
            << QStringLiteral("PADARIA SãO JOSé")
            << QStringLiteral("CNPJ: 11.111.111/0001-91     INSC. ESTADUAL: ISENTO")
            << QStringLiteral("ENDEREÇO: RUA DAS FLORES Nº.: 12A BAIRRO: CENTRO CIDADE: SãO PAULO/SP")
            << QStringLiteral("11.111.111/0001-91");
        QTest::newRow("small letters in the key, nulls in the register")
            << acougue << false << QStringLiteral("Empresa: ab.222.222/0001-91 - Açougue Araújo")
            << QStringLiteral("AçOUGUE ARAúJO")
            << QStringLiteral("CNPJ: AB.222.222/0001-91     INSC. ESTADUAL: ")
            << QStringLiteral("ENDEREÇO:  Nº.:  BAIRRO:  CIDADE: /") << QStringLiteral("AB.222.222/0001-91");
        // The register row is deleted after the company list was loaded, so the name can still be
        // chosen while the lookup finds nothing. The fixed words of the labels stay and the values
        // are empty.
        QTest::newRow("no register row for the key")
            << loja << true << QStringLiteral("Empresa:  - ") << QString()
            << QStringLiteral("CNPJ:      INSC. ESTADUAL: ")
            << QStringLiteral("ENDEREÇO:  Nº.:  BAIRRO:  CIDADE: /") << QString();
    }

    void companySelection()
    {
        QFETCH(QString, name);
        QFETCH(bool, dropRegisterRow);
        QFETCH(QString, label6);
        QFETCH(QString, emitente);
        QFETCH(QString, doc);
        QFETCH(QString, endereco);
        QFETCH(QString, cnpj);

        // Starts from a full result, so that the closing of it by the new choice can be seen, even
        // when the same company is chosen again.
        STEP(searchAll());
        QCOMPARE(grid()->viewDataRowCount(), 4);
        if (dropRegisterRow)
            TestDatabase::exec(QStringLiteral("delete from CADASTRO where CNPJ_CPF = '%1'").arg(cnpjC));

        STEP(chooseCompany(name));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "Label6")->text(), label6);
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "LBLEmitente")->text(), emitente);
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblDoc")->text(), doc);
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "LblEnd")->text(), endereco);
        QCOMPARE(m_window->CnpjEmpresa, cnpj);
        // Whatever was chosen, the previous result is gone.
        QVERIFY(!dm->ClientDataSet->active());
        QCOMPARE(grid()->viewDataRowCount(), 0);
    }

    // When the register cannot be read, the labels and CnpjEmpresa keep the previous company, but
    // the result is closed all the same. The guard renames the table back on every way out,
    // including a failed check.
    void failedCompanySelectionKeepsTheLabels()
    {
        STEP(searchAll());
        TestDatabase::exec(QStringLiteral("rename table CADASTRO to CADASTRO_FORA"));
        auto restore = qScopeGuard(
            [] { TestDatabase::exec(QStringLiteral("rename table CADASTRO_FORA to CADASTRO")); });

        STEP(chooseCompany(acougue));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QVERIFY2(m_boxes[0].text.contains(QStringLiteral("CADASTRO")), qPrintable(m_boxes[0].text));
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "Label6")->text(),
            QStringLiteral("Empresa: 11.111.111/0001-91 - Padaria São José"));
        QCOMPARE(
            widgetByName<QLabel>(m_window.get(), "LBLEmitente")->text(), QStringLiteral("PADARIA SãO JOSé"));
        QCOMPARE(m_window->CnpjEmpresa, cnpjA);
        QVERIFY(!dm->ClientDataSet->active());
    }

    void refreshCompanyList_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("breakLinks");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("companies"); // -1: the list is closed
        QTest::addColumn<bool>("focusOnCompanies");
        // The list stays at three rows although a fourth company has already been linked: without
        // a user the query is not run again, and the focus does not move.
        QTest::newRow("no logged user")
            << QString() << false << int(MessageBox::Kind::Warning)
            << QStringLiteral("Usuário Logado no Sistema Não Encontrado!") << 3 << false;
        QTest::newRow("a new link shows")
            << QStringLiteral("MARIA") << false << int(MessageBox::Kind::Information)
            << QStringLiteral("Consulta Efetuada Com Sucesso!") << 4 << true;
        // Here the list ends up closed, so neither the old companies nor the new one can be
        // chosen. The lookup box then has no rows at all.
        QTest::newRow("link table missing")
            << QStringLiteral("MARIA") << true << int(MessageBox::Kind::Error)
            << QStringLiteral("Não foiPossível Atualizar Empresas!\r\rContate Administrador!") << -1 << false;
    }

    void refreshCompanyList()
    {
        QFETCH(QString, user);
        QFETCH(bool, breakLinks);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, companies);
        QFETCH(bool, focusOnCompanies);

        // The fourth company is added after init() loaded the list, so a count of 4 proves that
        // the button reads the tables again.
        TestDatabase::exec(QStringLiteral(
            "insert into CADASTRO (CNPJ_CPF, NOME_CLIENTE) values ('44.444.444/0001-91', 'Quitanda Nova');"
            "insert into VINCULO (id_contador, CNP_EMPRESA) values (1, '44.444.444/0001-91')"));
        if (breakLinks)
            TestDatabase::exec(QStringLiteral("rename table VINCULO to VINCULO_FORA"));
        auto restore = qScopeGuard([breakLinks] {
            if (breakLinks)
                TestDatabase::exec(QStringLiteral("rename table VINCULO_FORA to VINCULO"));
        });
        dm->UsuarioLogado = user;
        // The focus is parked in a control that is not the company box. Without this a refresh
        // that moves the focus could not be told from one that leaves it.
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<QLineEdit>(m_window.get(), "Edit1"));

        widgetByName<QToolButton>(m_window.get(), "SpeedButton1")->click();
        verifyOneBox(MessageBox::Kind(kind), message);
        QCOMPARE(dm->qryEmpresa->active() ? dm->qryEmpresa->recordCount() : -1, companies);
        // A closed list is written as -1 in the data, while a model without rows counts 0, hence
        // the qMax().
        QCOMPARE(widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1")
                     ->listView()
                     ->model()
                     ->rowCount(),
            qMax(companies, 0));
        QTRY_COMPARE(QApplication::focusWidget(),
            focusOnCompanies
                ? static_cast<QWidget*>(widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1"))
                : widgetByName<QLineEdit>(m_window.get(), "Edit1"));
    }

    void accountWatch_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("killSession");
        // Each row that expects a box also expects exactly one request to end the application; -1
        // expects neither.
        QTest::addColumn<int>("kind"); // -1: no box
        QTest::addColumn<QString>("message");
        const int warning = int(MessageBox::Kind::Warning);
        const int error = int(MessageBox::Kind::Error);
        QTest::newRow("active") << QString() << false << -1 << QString();
        QTest::newRow("blocked") << QStringLiteral("update PORTAL_CONTADOR set SITUACAO = 'BLOQUEADO'")
                                 << false << warning << bloqueadoText;
        QTest::newRow("active in other case")
            << QStringLiteral("update PORTAL_CONTADOR set SITUACAO = 'Ativo'") << false << warning
            << bloqueadoText;
        QTest::newRow("status null") << QStringLiteral("update PORTAL_CONTADOR set SITUACAO = NULL") << false
                                     << warning << bloqueadoText;
        QTest::newRow("account deleted")
            << QStringLiteral("delete from PORTAL_CONTADOR") << false << error << conexaoText;
        QTest::newRow("session lost") << QString() << true << error << conexaoText;
    }

    void accountWatch()
    {
        QFETCH(QString, change);
        QFETCH(bool, killSession);
        QFETCH(int, kind);
        QFETCH(QString, message);

        if (!change.isEmpty())
            TestDatabase::exec(change);
        // Ends the window's session from the server's side, as a network or server fault would.
        // The wait is needed because a killed session leaves the process list a little later; the
        // watch must not run while it is still alive.
        if (killSession) {
            const QVariant id = TestDatabase::scalar(
                QStringLiteral("select id from information_schema.processlist where user = 'portal_app'"));
            QVERIFY(!id.isNull());
            TestDatabase::exec(QStringLiteral("kill %1").arg(id.toString()));
            QTRY_COMPARE(
                TestDatabase::scalar(QStringLiteral("select count(*) from information_schema.processlist "
                                                    "where id = %1")
                                         .arg(id.toString()))
                    .toInt(),
                0);
        }

        // Calls the timer's handler directly instead of waiting 30 seconds for it.
        m_window->Timer1Timer();
        if (kind < 0) {
            QVERIFY(m_boxes.isEmpty());
            QCOMPARE(m_terminations, 0);
        } else {
            verifyOneBox(MessageBox::Kind(kind), message);
            QCOMPARE(m_terminations, 1);
        }
        // The watch goes on in each case, also after it has asked for the application to end.
        QVERIFY(widgetByName<QTimer>(m_window.get(), "Timer1")->isActive());
    }

    // ---- Notes search

    void searchChecks_data()
    {
        QTest::addColumn<bool>("companyChosen");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("final");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("warning"); // empty: the search runs
        QTest::addColumn<QString>("focused"); // or, when the search runs, status panel 1 after it
        const QDate today = Clock::today();
        // Day zero of the date type this program's dates are counted in. A DateEdit holding it is
        // treated as not filled in, unlike an empty text, which reads as today.
        const QString zero = QStringLiteral("30/12/1899");
        const QString later = QStringLiteral("Data Inicial, Maior que a Data Final !");
        const QString interval = QStringLiteral("Intervalo de Datas NÃO Pode Ser Maior Que 15 Dias !");
        QTest::newRow("no company") << false << dmy(rangeFrom) << dmy(rangeTo) << QString()
                                    << QStringLiteral("Empresa não Selecionada!") << "cxLookupComboBox1";
        QTest::newRow("initial date is day zero")
            << true << zero << dmy(rangeTo) << QString() << QStringLiteral("Data Inicial Não Informada!")
            << "DateEdit1";
        QTest::newRow("final date is day zero") << true << dmy(rangeFrom) << zero << QString()
                                                << QStringLiteral("Data Final Não Informada!") << "DateEdit2";
        // A typed number does not excuse the dates: the order of the two is checked anyway.
        QTest::newRow("final before initial, number typed") << true << "08/01/2025"
                                                            << "07/01/2025"
                                                            << "12" << later << "DateEdit1";
        QTest::newRow("empty initial reads as today, after the final")
            << true << "" << dmy(today.addDays(-1)) << QString() << later << "DateEdit1";
        // From the 1st to the 17th is a difference of 16 and is refused; the next row, to the
        // 16th, is 15 and passes. The limit is on the difference, not on the number of days
        // covered.
        QTest::newRow("16 days apart") << true << "01/01/2025"
                                       << "17/01/2025" << QString() << interval << "DateEdit1";
        // Of the notes in these days only k1 is authorised: k2 is cancelled and the one of the 6th
        // is DENEGADA. So the count is 1.
        QTest::newRow("15 days apart") << true << "01/01/2025"
                                       << "16/01/2025" << QString() << QString() << comDadosText + "00001";
        QTest::newRow("same day") << true << "05/01/2025"
                                  << "05/01/2025" << QString() << QString() << comDadosText + "00001";
        QTest::newRow("empty initial reads as today")
            << true << "" << dmy(today) << QString() << QString() << semDadosText;
        QTest::newRow("invalid initial reads as today")
            << true << "xx/yy" << dmy(today) << QString() << QString() << semDadosText;
    }

    void searchChecks()
    {
        QFETCH(bool, companyChosen);
        QFETCH(QString, initial);
        QFETCH(QString, final);
        QFETCH(QString, number);
        QFETCH(QString, warning);
        QFETCH(QString, focused);

        // A previous result, which refused checks must leave as it is.
        STEP(searchAll());
        // Kept to compare after a refused check, which must not even touch the status text.
        const QString previousStatus = m_window->statusPanelText(1);
        QCOMPARE(previousStatus, comDadosText + QStringLiteral("00004"));
        if (!companyChosen)
            widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1")->clear();

        widgetByName<QComboBox>(m_window.get(), "ComboBox1")->setCurrentIndex(Autorizadas);
        widgetByName<DateEdit>(m_window.get(), "DateEdit1")->setText(initial);
        widgetByName<DateEdit>(m_window.get(), "DateEdit2")->setText(final);
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->setText(number);
        // This control is none of those a warning sends the focus to, so each expected move can be
        // seen.
        widgetByName<QComboBox>(m_window.get(), "ComboBox1")->setFocus();
        widgetByName<QPushButton>(m_window.get(), "cxButton1")->click();

        if (warning.isEmpty()) {
            QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
            QVERIFY(dm->ClientDataSet->active());
            QCOMPARE(m_window->statusPanelText(1), focused);
            return;
        }
        verifyOneBox(MessageBox::Kind::Warning, warning);
        QWidget* expected = m_window->findChild<QWidget*>(focused);
        QVERIFY(expected);
        // A DateEdit is a composite: the keyboard focus lands in the line edit inside it, so the
        // comparison has to be made with that one.
        if (auto* date = qobject_cast<DateEdit*>(expected))
            expected = date->lineEdit();
        QTRY_COMPARE(QApplication::focusWidget(), expected);
        // A refused search returns before closing or emptying anything: the four rows and the
        // status text are still those of the search before.
        QVERIFY(dm->ClientDataSet->active());
        QCOMPARE(resultKeys(), QStringList({ k1, k2, k3, k4 }));
        QCOMPARE(m_window->statusPanelText(1), previousStatus);
    }

    void searchResults_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("statusText");
        // The two checks of order and count work on the same keys: k2 drops out for authorised
        // notes and the others keep their order.
        QTest::newRow("AUTORIZADAS") << padaria << int(Autorizadas) << QString()
                                     << QStringList({ k1, k3, k4 }) << comDadosText + "00003";
        QTest::newRow("CANCELADAS") << padaria << int(Canceladas) << QString() << QStringList({ k2 })
                                    << comDadosText + "00001";
        QTest::newRow("TODAS, newest first by date, then time")
            << padaria << int(Todas) << QString() << QStringList({ k1, k2, k3, k4 })
            << comDadosText + "00004";
        // k1 is stored with the number 00012. Typed with or without the zeros it is found, so the
        // number is not compared as plain text.
        QTest::newRow("number with zeros in front") << padaria << int(Todas) << QStringLiteral("00012")
                                                    << QStringList({ k1 }) << comDadosText + "00001";
        QTest::newRow("number without zeros") << padaria << int(Autorizadas) << QStringLiteral("12")
                                              << QStringList({ k1 }) << comDadosText + "00001";
        QTest::newRow("number of a cancelled note, authorized asked")
            << padaria << int(Autorizadas) << QStringLiteral("13") << QStringList() << semDadosText;
        QTest::newRow("company without notes")
            << loja << int(Todas) << QString() << QStringList() << semDadosText;
    }

    void searchResults()
    {
        QFETCH(QString, company);
        QFETCH(int, status);
        QFETCH(QString, number);
        QFETCH(QStringList, keys);
        QFETCH(QString, statusText);

        STEP(chooseCompany(company));
        search(status, rangeFrom, rangeTo, number);
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QVERIFY(dm->ClientDataSet->active());
        // The same keys are checked twice, in the result and as the grid shows them, so a grid
        // that is late or sorted would be noticed.
        QCOMPARE(resultKeys(), keys);
        QCOMPARE(gridKeys(), keys);
        QCOMPARE(m_window->statusPanelText(1), statusText);
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
    }

    // A legacy server compares without regard to case, accents and trailing blanks; statuses and company
    // numbers are compared exactly all the same, so a note stored in another form is listed by no search.
    void searchComparesExactly_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("AUTORIZADAS") << int(Autorizadas) << QStringList({ k1, k3, k4 });
        QTest::newRow("CANCELADAS") << int(Canceladas) << QStringList({ k2 });
        QTest::newRow("TODAS") << int(Todas) << QStringList({ k1, k2, k3, k4 });
    }

    void searchComparesExactly()
    {
        QFETCH(int, status);
        QFETCH(QStringList, keys);
        // The day is inside the range and on it there are no fixture notes of company A or B. Each
        // row added here would therefore turn up in the result if its status or company were
        // compared loosely.
        const QDate day(2025, 1, 7);
        int n = 0;
        // The counter gives every odd note its own key, SOLTA-1, SOLTA-2 and so on, so a failed
        // comparison names the variant that slipped through.
        auto odd = [&](const QString& cnpj, const QString& tipo) {
            insertNote(cnpj, QStringLiteral("SOLTA-%1").arg(++n), QStringLiteral("1,00"), tipo, day,
                QStringLiteral("11:00:00"), QStringLiteral("90"), QStringLiteral("1"), xmlOf(k1));
        };
        for (const char* tipo : { "Aprovada", "aprovada", "APROVADA ", "Cancelada", "CANCELADA ", "APROVADÁ",
                 "CANCELADÁ", " APROVADA" })
            odd(cnpjA, QString::fromUtf8(tipo));
        // The statuses are correct here and only the company number differs, by a blank at the
        // end. This separates the company comparison from the status one tested above.
        odd(cnpjA + QLatin1Char(' '), QStringLiteral("APROVADA"));
        odd(cnpjA + QLatin1Char(' '), QStringLiteral("CANCELADA"));
        // Company B's number is stored with small letters; the same number in capitals is another company.
        insertNote(QStringLiteral("AB.222.222/0001-91"), QStringLiteral("CAIXA-ALTA"), QStringLiteral("1,00"),
            QStringLiteral("APROVADA"), day, QStringLiteral("11:00:00"), QStringLiteral("91"),
            QStringLiteral("1"), xmlOf(k1));

        STEP(chooseCompany(padaria));
        search(status, rangeFrom, rangeTo);
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QCOMPARE(resultKeys(), keys);

        // CnpjEmpresa shows this company in capitals, yet the search has to use the stored
        // spelling: it finds OUTRA-EMPRESA and not CAIXA-ALTA, which is stored under the capitals.
        STEP(chooseCompany(acougue));
        search(status, rangeFrom, rangeTo);
        QCOMPARE(resultKeys(),
            status == Canceladas ? QStringList() : QStringList({ QStringLiteral("OUTRA-EMPRESA") }));
    }

    void companyNumbersJoinExactly()
    {
        // The link names company B in capitals: on a legacy collation it would still join its register row.
        TestDatabase::exec(QStringLiteral("update VINCULO set CNP_EMPRESA = 'AB.222.222/0001-91 ' where "
                                          "CNP_EMPRESA = 'ab.222.222/0001-91'"));
        m_window->SpeedButton1Click();
        m_boxes.clear();
        // The fixture links three companies. With one link no longer equal to its register row,
        // two are left.
        QCOMPARE(dm->qryEmpresa->recordCount(), 2);
        for (int row = 0; row < dm->qryEmpresa->recordCount(); ++row) {
            const QString name = dm->qryEmpresa->cell(row, dm->qryEmpresaNOME_CLIENTE->index()).toString();
            QVERIFY2(name != acougue, qPrintable(name));
        }
    }

    // The exact comparison must not cost the index: the notes search still reads the company's notes by it.
    void searchKeepsTheCompanyIndex()
    {
        // The 2000 rows of other companies make reading the whole table costly, since on a nearly
        // empty table the optimiser may ignore an index whatever the condition. The numbers all
        // begin with 99.999, so none is company A. The row generator seq_1_to_2000 is a feature of
        // MariaDB.
        TestDatabase::exec(QStringLiteral(
            "insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, NUMERO) "
            "select concat('99.999.', lpad(seq, 3, '0'), '/0001-91'), concat('K', seq), '1,00', 'APROVADA', "
            "'2025-01-02', '10:00:00', '1' from seq_1_to_2000"));
        // Refreshes the table's statistics. Without it the optimiser could plan with figures from
        // before the insert.
        TestDatabase::exec(QStringLiteral("analyze table DETALHE_NOTA"));
        DataSet& result = *dm->ClientDataSet;
        NotesSearch::Input input;
        input.companyKey = cnpjA;
        input.companyText = padaria;
        input.statusIndex = Todas;
        input.initialDate = rangeFrom;
        input.finalDate = rangeTo;
        // The statement is taken from the search itself and not copied into the test, so a change
        // of its conditions is tested here too.
        NotesSearch::prepare(result, input);
        QString statement = result.commandText();
        // EXPLAIN is sent as plain text, so the named parameters are replaced by quoted literals.
        // The three names are no prefixes of one another, so the order of the replacements makes
        // no difference.
        statement.replace(QStringLiteral(":CNPJ"), quoted(cnpjA))
            .replace(QStringLiteral(":DATAI"), quoted(rangeFrom.toString(Qt::ISODate)))
            .replace(QStringLiteral(":DATAF"), quoted(rangeTo.toString(Qt::ISODate)));
        const QString plan
            = TestDatabase::scalar(QStringLiteral("explain format=json ") + statement).toString();
        QVERIFY2(plan.contains(QStringLiteral("\"key\": \"idx_detalhe_nota_cnpj_data\"")), qPrintable(plan));
    }

    void failedSearch_data()
    {
        QTest::addColumn<bool>("breakNotes");
        QTest::addColumn<QString>("number");
        QTest::newRow("notes table missing") << true << QString();
        // setText() puts in characters that the key filter would stop when typed, as pasting does.
        // The search itself has to reject them.
        QTest::newRow("pasted letters in the number") << false << QStringLiteral("1a");
        QTest::newRow("pasted sign and digits") << false << QStringLiteral("+-12");
    }

    void failedSearch()
    {
        QFETCH(bool, breakNotes);
        QFETCH(QString, number);

        STEP(searchAll());
        if (breakNotes)
            TestDatabase::exec(QStringLiteral("rename table DETALHE_NOTA to DETALHE_NOTA_FORA"));
        auto restore = qScopeGuard([breakNotes] {
            if (breakNotes)
                TestDatabase::exec(QStringLiteral("rename table DETALHE_NOTA_FORA to DETALHE_NOTA"));
        });

        // Unlike a refused check, a failed search loses the previous result: the data set ends
        // closed and the grid empty. The criteria stay as typed so the user can correct or repeat
        // them.
        search(Todas, rangeFrom, rangeTo, number);
        verifyOneBox(MessageBox::Kind::Error, falhaBuscaText);
        QVERIFY(!dm->ClientDataSet->active());
        QCOMPARE(grid()->viewDataRowCount(), 0);
        QCOMPARE(m_window->statusPanelText(1), buscandoText);
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "Edit1")->text(), number);
        QCOMPARE(widgetByName<QComboBox>(m_window.get(), "ComboBox1")->currentIndex(), int(Todas));
        QCOMPARE(widgetByName<DateEdit>(m_window.get(), "DateEdit1")->date(), rangeFrom);
        QCOMPARE(widgetByName<DateEdit>(m_window.get(), "DateEdit2")->date(), rangeTo);

        // The accountant can search again once the cause is gone.
        restore.dismiss();
        if (breakNotes)
            TestDatabase::exec(QStringLiteral("rename table DETALHE_NOTA_FORA to DETALHE_NOTA"));
        m_boxes.clear();
        // The same window searches again, which shows that the failure left nothing locked. The
        // number also replaces the bad text of the two pasted cases.
        search(Todas, rangeFrom, rangeTo, QStringLiteral("12"));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(gridKeys(), QStringList({ k1 }));
    }

    void numberKeyFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters between digits") << QStringLiteral("1a2b") << QStringLiteral("12");
        QTest::newRow("signs, blanks and separators") << QStringLiteral("-1 2.3,4") << QStringLiteral("1234");
        // Characters beyond the fifth are dropped, the first five stay.
        QTest::newRow("at most five digits") << QStringLiteral("1234567") << QStringLiteral("12345");
        // The backspace removes the 2 before the 3 arrives: "12" becomes "1" and then "13". A
        // filter that let only digits through would give "123".
        QTest::newRow("backspace passes") << QStringLiteral("12\b3") << QStringLiteral("13");
    }

    void numberKeyFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<QLineEdit>(m_window.get(), "Edit1"));
        // Characters are sent one by one as key events, since the filter works on keys and
        // setText() would get past it.
        QTest::keyClicks(widgetByName<QLineEdit>(m_window.get(), "Edit1"), typed);
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "Edit1")->text(), expected);
        // Enter moves on to the next input, as Tab would.
        QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "Edit1"), Qt::Key_Return);
        QTRY_COMPARE(
            QApplication::focusWidget(), widgetByName<DateEdit>(m_window.get(), "DateEdit1")->lineEdit());
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "Edit1")->text(), expected);
        QVERIFY(m_boxes.isEmpty());
    }

    // The filter must not swallow keys that carry no digit. Delete takes the character after the
    // caret, so with the caret at 0 the text "123" becomes "23"; Tab and Shift+Tab must still move
    // between the inputs.
    void numberBoxKeepsItsEditingKeys()
    {
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->setText(QStringLiteral("123"));
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<QLineEdit>(m_window.get(), "Edit1"));
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->setCursorPosition(0);
        QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "Edit1"), Qt::Key_Delete);
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "Edit1")->text(), QStringLiteral("23"));
        QTest::keyClick(widgetByName<QLineEdit>(m_window.get(), "Edit1"), Qt::Key_Tab);
        QTRY_COMPARE(
            QApplication::focusWidget(), widgetByName<DateEdit>(m_window.get(), "DateEdit1")->lineEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<QLineEdit>(m_window.get(), "Edit1"));
    }

    // ---- Result grid

    void gridColumns()
    {
        QStringList captions;
        for (int column = 0; column < grid()->columnCount(); ++column)
            captions << grid()->column(column).caption();
        // The key check and the XML's authenticity come last, hidden: the grid shows what it always showed.
        QCOMPARE(captions,
            QStringList({ "Chave NFE", "Valor", "Data", "Hora", "Protocolo", "Numero", "Recibo",
                "Verificação da Chave", "Autenticidade do XML" }));
        // Nine columns exist and the first seven are visible. The two added ones sit at positions
        // 7 and 8, so the indexes of the others do not shift.
        QCOMPARE(grid()->visibleColumns(), QList<int>({ 0, 1, 2, 3, 4, 5, 6 }));
        STEP(searchAll());
        // The record's display formats: thousands and two decimals, six-digit numbers, the short date.
        const int row = rowOfKey(k1);
        const GridViewModel* model = grid()->viewModel();
        // Looks a column up by its field name, so the checks do not depend on the order of the
        // columns.
        auto shown = [&](const char* field) {
            return model->displayText(row, model->sourceColumnOfField(QLatin1String(field)));
        };
        QCOMPARE(shown("VALOR"), QStringLiteral("1.234,50"));
        QCOMPARE(shown("NUMERO"), QStringLiteral("000012"));
        QCOMPARE(shown("DATA"), QStringLiteral("05/01/2025"));
    }

    // Adds four notes to company A, all in the same minute and without XML. The number is given
    // separately from the key: 14 and 15 agree with their keys, 17 belongs to a key that says 16.
    // Call it before searching.
    void insertKeyFixtures()
    {
        const QDate day(2025, 1, 2);
        const QString hour = QStringLiteral("11:00:00");
        const QString aprovada = QStringLiteral("APROVADA");
        insertNote(cnpjA, kValid, QStringLiteral("1,00"), aprovada, day, hour, QStringLiteral("14"),
            QStringLiteral("1"), QVariant());
        insertNote(cnpjA, kOtherCompany, QStringLiteral("1,00"), aprovada, day, hour, QStringLiteral("15"),
            QStringLiteral("1"), QVariant());
        insertNote(cnpjA, kOtherNumber, QStringLiteral("1,00"), aprovada, day, hour, QStringLiteral("17"),
            QStringLiteral("1"), QVariant());
        insertNote(cnpjA, kShort, QStringLiteral("1,00"), aprovada, day, hour, QStringLiteral("18"),
            QStringLiteral("1"), QVariant());
    }

    // The optional column flags every note whose key is wrong or disagrees with its note; it is offered,
    // unchecked, in the column customisation, and once shown the export carries it too.
    void keyCheckColumn()
    {
        STEP(insertKeyFixtures());
        // The added field keeps the result a well-formed table through its opening and closing.
        KeyCheckColumn tested;
        // A second instance on the same source as the window's own. The model tester watches it
        // while the search opens the result, so rows announced wrongly fail the test at that
        // moment.
        tested.setSourceModel(dm->DataSource);
        QAbstractItemModelTester tester(&tested, QAbstractItemModelTester::FailureReportingMode::QtTest);
        STEP(searchAll());
        QCOMPARE(tested.columnCount(), dm->DataSource->columnCount() + 1);
        // The column is found although it is hidden, so columnOfField() gives a position among all
        // columns, not among the visible ones.
        const int column = grid()->columnOfField(QStringLiteral("VERIFICACAO_CHAVE"));
        QVERIFY(column >= 0);
        QVERIFY(!grid()->isColumnVisible(column));
        const GridViewModel* model = grid()->viewModel();
        auto flag = [&](const QString& key) {
            return model->displayText(
                rowOfKey(key), model->sourceColumnOfField(QStringLiteral("VERIFICACAO_CHAVE")));
        };
        // An empty text means that nothing is wrong with the key.
        QCOMPARE(flag(kValid), QString());
        QCOMPARE(flag(kOtherCompany), QStringLiteral("CNPJ da chave difere da empresa"));
        QCOMPARE(flag(kOtherNumber), QStringLiteral("número da chave difere do número da nota"));
        QCOMPARE(flag(kShort), QStringLiteral("chave inválida"));
        // For k1 the weighted sum of the first 43 digits is 250, which leaves 8 modulo 11, so the
        // check digit would have to be 3. The key ends in 2. For kValid the sum is 265, the
        // remainder 1 and the digit 0, as stored.
        QCOMPARE(flag(k1), QStringLiteral("dígito verificador não confere"));
        // A valid key is a blank, so the grid's "(Blanks)" filter finds the valid ones.
        QVERIFY(
            model->rawValue(rowOfKey(kValid), model->sourceColumnOfField(QStringLiteral("VERIFICACAO_CHAVE")))
                .isNull());
        // The result's own columns reach the grid whole, the same values as cell by cell; the flags are
        // worked out row by row.
        for (int field = 0; field < dm->DataSource->columnCount(); ++field) {
            std::vector<QVariant> whole;
            QVERIFY(tested.rawColumn(field, DataSource::RawValueRole, whole));
            QCOMPARE(int(whole.size()), tested.rowCount());
            for (int row = 0; row < tested.rowCount(); ++row)
                QCOMPARE(whole[size_t(row)], tested.index(row, field).data(DataSource::RawValueRole));
        }
        std::vector<QVariant> flags;
        // For the computed column the bulk read answers false, which tells the caller to read cell
        // by cell.
        QVERIFY(!tested.rawColumn(tested.columnCount() - 1, DataSource::RawValueRole, flags));

        grid()->showCustomization();
        auto* form = grid()->findChild<GridCustomizationForm*>();
        QVERIFY(form);
        // The form is searched by the column's caption, so a renamed caption fails here and in
        // gridColumns().
        const QList<QListWidgetItem*> items
            = form->columnList()->findItems(QStringLiteral("Verificação da Chave"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]->checkState(), Qt::Unchecked);
        items[0]->setCheckState(Qt::Checked);
        // Ticking the entry shows the column through the form's own handling, so the grid is given
        // time to follow.
        QTRY_VERIFY(grid()->isColumnVisible(column));
        form->close();

        // Rows and the result's current row are the result's own, one for one.
        STEP(selectNote(kOtherNumber));
        QCOMPARE(dm->ClientDataSetCHAVE->asString(), kOtherNumber);
        const QString path = dir() + QStringLiteral("/lista.txt");
        widgetByName<QRadioButton>(m_window.get(), "rb3")->setChecked(true);
        // The answer has to be queued before the click, because the file dialog is asked for while
        // the click is handled.
        FileDialog::queueAnswer(path);
        widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
        QVERIFY(readAll(path).contains("número da chave difere do número da nota"));
    }

    void cellColours_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        // Colours that nothing in the window uses. If they come back unchanged, the handler left
        // the cell alone, so the grid's own colours would apply.
        const QColor untouchedBackground(1, 2, 3);
        const QColor untouchedText(4, 5, 6);
        const QColor grey(234, 234, 234);
        const QColor dark(54, 54, 54);
        QTest::newRow("receipt '-'") << k2 << false << QColor(255, 0, 0) << QColor(Qt::white);
        // Selection wins over the receipt: the same note that is red when unselected turns grey
        // with dark text.
        QTest::newRow("receipt '-', selected") << k2 << true << grey << dark;
        QTest::newRow("receipt null") << k4 << false << untouchedBackground << untouchedText;
        QTest::newRow("receipt null, selected") << k4 << true << grey << dark;
        QTest::newRow("other receipt") << k1 << false << untouchedBackground << untouchedText;
    }

    void cellColours()
    {
        QFETCH(QString, key);
        QFETCH(bool, selected);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        STEP(searchAll());
        const int row = rowOfKey(key);
        // Every column is asked for, the hidden ones too, since the colour belongs to the row. A
        // new cell is made each time, so no colour carries over from the column before.
        for (int column = 0; column < grid()->columnCount(); ++column) {
            GridCellDraw cell(grid()->viewModel(), row, column);
            cell.selected = selected;
            cell.background = QColor(1, 2, 3);
            cell.text = QColor(4, 5, 6);
            m_window->cxgrdbtblvwGrid1DBTableView1CustomDrawCell(cell);
            QCOMPARE(cell.background, background);
            QCOMPARE(cell.text, text);
        }
    }

    void gridDrawsTheColours()
    {
        STEP(searchAll());
        STEP(selectNote(k2));
        QTRY_COMPARE(QApplication::focusWidget(), grid()->view());
        // Checks the pixels on the screen, whereas cellColours() only asks the handler. The note
        // k2 is selected here, so the red has to be looked for in k3.
        const QImage image = grid()->view()->viewport()->grab().toImage();
        // Gives the part of a row's pixels that have exactly the colour asked for. The rectangle
        // is cut to the image, since reading a pixel outside it is not valid. Text and grid lines
        // take some of the area, so the callers ask for more than half and not for all.
        auto share = [&](const QString& key, const QColor& colour) {
            const QRect rect = gridRowRect(rowOfKey(key)).intersected(image.rect());
            int matching = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x)
                    matching += image.pixelColor(x, y) == colour;
            }
            return double(matching) / double(rect.width() * rect.height());
        };
        const QColor red(255, 0, 0);
        const QColor grey(234, 234, 234);
        QVERIFY2(share(k2, grey) > 0.5, "the selected row is light grey, receipt '-' or not");
        QVERIFY2(share(k3, red) > 0.5, "a receipt '-' is red on every column");
        QCOMPARE(share(k4, red), 0.0);
        QCOMPARE(share(k1, red), 0.0);
    }

    void gridRowIsTheCurrentRow()
    {
        STEP(searchAll());
        QCOMPARE(dm->ClientDataSet->recNo(), 0);
        QTRY_COMPARE(grid()->focusedSourceRow(), 0);
        // First the data set moves and the grid has to follow, then a click in the grid moves the
        // data set. Both directions are needed: either alone would leave the two out of step.
        dm->ClientDataSet->setRecNo(2);
        QTRY_COMPARE(grid()->focusedSourceRow(), 2);
        STEP(clickGridRow(3));
        QTRY_COMPARE(dm->ClientDataSet->recNo(), 3);

        // Sorted by the user: the row on top is still found in the result.
        grid()->sortByColumn(grid()->columnOfField(QStringLiteral("VALOR")), Qt::AscendingOrder);
        // The values are ordered as numbers: 5, 10, 99.90, 1234.50. Compared as the stored texts
        // they would give k2, k1, k3, k4.
        QCOMPARE(gridKeys(), QStringList({ k3, k2, k4, k1 }));
        QTest::mouseClick(grid()->view()->viewport(), Qt::LeftButton, {},
            grid()->view()->visualRect(grid()->viewModel()->index(0, 0)).center());
        QTRY_COMPARE(dm->ClientDataSet->recNo(), rowOfKey(k3));
    }

    // ---- Note summary

    void summaryNeedsARow_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("emptySearch");
        // Two states times three ways to ask for the summary make six rows. Both states must give
        // the same message, though in one the result is closed and in the other open without rows.
        for (const bool empty : { false, true }) {
            for (const char* trigger : { "double click", "F2", "menu" }) {
                const QByteArray name
                    = QByteArray(trigger) + (empty ? ", empty result" : ", nothing searched");
                QTest::newRow(name.constData()) << QString::fromLatin1(trigger) << empty;
            }
        }
    }

    void summaryNeedsARow()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, emptySearch);
        if (emptySearch) {
            STEP(chooseCompany(loja));
            search(Todas, rangeFrom, rangeTo);
            QCOMPARE(m_window->statusPanelText(1), semDadosText);
        }
        if (trigger == QLatin1String("double click")) {
            // A fixed point near the top left corner of the rows, since without rows there is none
            // to aim at.
            QTest::mouseDClick(grid()->view()->viewport(), Qt::LeftButton, {}, QPoint(30, 10));
        } else if (trigger == QLatin1String("F2")) {
            grid()->view()->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), grid()->view());
            STEP(pressKey(Qt::Key_F2));
        } else {
            widgetByName<QAction>(m_window.get(), "DetalhesNotaFiscal1")->trigger();
        }
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Nenhum Registro Selecionado!"));
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
    }

    // F3 with a company chosen opens a fresh report window each time, modally, for the company chosen.
    void reportOpensAFreshWindowEachTime()
    {
        STEP(chooseCompany(padaria));
        QList<QPointer<TfrmRelatorio>> opened;
        QList<bool> modal;
        QTimer closer;
        closer.setInterval(10);
        // pressKey() does not return while the modal window is open, so the window has to be
        // closed from inside its own event loop. The timer does this and must be running before
        // the key is sent. A window already noted is skipped, so each one counts once.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (frmRelatorio && frmRelatorio->isVisible() && !opened.contains(frmRelatorio)) {
                opened << frmRelatorio;
                modal << frmRelatorio->isModal();
                frmRelatorio->close();
            }
        });
        closer.start();
        for (int i = 1; i <= 2; ++i) {
            // The test platform, unlike a desktop, gives the activation back to no window once a dialog goes.
            QApplication::setActiveWindow(m_window.get());
            widgetByName<DataGrid>(m_window.get(), "cxgrd1")->view()->setFocus();
            QTRY_VERIFY(QApplication::focusWidget());
            STEP(pressKey(Qt::Key_F3));
            QCOMPARE(opened.size(), i);
            // The list holds QPointers, which turn null when their object is deleted. A null entry
            // therefore proves that the closed window was really freed.
            QVERIFY(!opened.last()); // freed once closed
            QCOMPARE(frmRelatorio, nullptr);
        }
        QCOMPARE(modal, QList<bool>({ true, true }));
        QVERIFY(m_boxes.isEmpty());
    }

    // The hidden browser goes to the portal page once the window is up, quietly: the tests' portal is a
    // closed port, as for a machine offline, and nobody is told. It keeps its session apart from the portal
    // window's.
    void hiddenBrowserGoesToThePortalQuietly()
    {
        QWebEngineView* browser = widgetByName<QWebEngineView>(m_window.get(), "WebBrowser1");
        QCOMPARE(browser->geometry(), QRect(712, 136, 0, 0));
        QCOMPARE(browser->focusPolicy(), Qt::NoFocus);
        QVERIFY(!browser->isVisible()); // never drawn, and never delaying the window's first drawing
        QTRY_COMPARE(browser->url(),
            QUrl(QStringLiteral(
                "https://127.0.0.1:9/portal/FormularioDePesquisa.aspx?tipoconsulta=completa")));
        // The navigation to the closed port has to come to its end first. Checking for boxes
        // earlier would pass before the failure could be reported.
        QTRY_VERIFY_WITH_TIMEOUT(!browser->page()->isLoading(), 20000);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(browser->page()->profile() != QWebEngineProfile::defaultProfile());
        QVERIFY(browser->page()->profile()->isOffTheRecord());
    }

    // The pop-up menu opens a fresh portal window for the current note, modally, and forgets it once closed.
    // The tests' portal is a closed port: the page fails and the general error report says so, the window
    // staying open until it is closed.
    void portalOpensForTheCurrentNote_data()
    {
        QTest::addColumn<QString>("note");
        QTest::newRow("nota atual") << k4;
        QTest::newRow("nada pesquisado") << QString();
    }

    void portalOpensForTheCurrentNote()
    {
        QFETCH(QString, note);
        if (!note.isEmpty()) {
            STEP(searchAll());
            STEP(selectNote(note));
        }
        // The label gets a text of its own, different from what the window would show, so the
        // comparison below proves that the portal window copies the label and does not build it
        // again.
        widgetByName<QLabel>(m_window.get(), "Label6")
            ->setText(QStringLiteral("11.111.111/0001-91 - Padaria São José"));
        // A marker that no outcome produces. With nothing searched the expected key is empty, so
        // an empty starting value would pass even if the window had never opened.
        QString key = QStringLiteral("<não aberta>");
        QStringList copied;
        // Runs while the error box would be open, the moment at which the portal window certainly
        // exists. The texts are copied out here because the window is gone when trigger() returns,
        // and closing it is what lets trigger() return.
        m_whileBoxOpen = [&] {
            QVERIFY(frmPortalNFE);
            key = frmPortalNFE->ChaveAcesso;
            copied = QStringList { frmPortalNFE->statusPanelText(0), frmPortalNFE->statusPanelText(1),
                frmPortalNFE->statusPanelText(2), frmPortalNFE->lblContador->text(),
                frmPortalNFE->Label6->text() };
            QVERIFY(frmPortalNFE->isModal());
            QVERIFY(frmPortalNFE->isVisible());
            frmPortalNFE->close();
        };
        widgetByName<QAction>(m_window.get(), "DetalheNotaFiscalEletrnica1")->trigger();
        QCOMPARE(frmPortalNFE, nullptr);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QVERIFY2(
            m_boxes[0].text.startsWith(QStringLiteral("Não foi possível abrir a página do Portal Nacional "
                                                      "da NF-e:\rhttps://127.0.0.1:9/portal/")),
            qPrintable(m_boxes[0].text));
        QCOMPARE(key, note);
        // Three of the texts are taken over from the main window as they are; the middle panel
        // names the key, and ends after the arrow when there is no note.
        QCOMPARE(copied,
            QStringList({ m_window->statusPanelText(0), QStringLiteral("Consultando Nota Fiscal --> ") + note,
                m_window->statusPanelText(2), widgetByName<QLabel>(m_window.get(), "lblContador")->text(),
                widgetByName<QLabel>(m_window.get(), "Label6")->text() }));
    }

    // One key-down is one action, wherever the focus is and however the key arrives.
    void functionKeysActOnce_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>(
            "throughWindow"); // as the window system delivers it, or straight to the control
        QTest::addColumn<bool>("boxTakesActivation"); // a real box leaves no window active once it closes
        // Six places for the focus, with and without the box taking the activation, by two ways of
        // delivery: 24 rows. A key handled both by a shortcut and by a control would show as two
        // boxes in some of them.
        for (const char* focus : { "grid", "number", "date", "company", "status", "button" }) {
            for (bool box : { false, true }) {
                const char* boxText = box ? ", box takes the activation" : "";
                QTest::addRow("%s, window system%s", focus, boxText)
                    << QString::fromLatin1(focus) << true << box;
                QTest::addRow("%s, control%s", focus, boxText) << QString::fromLatin1(focus) << false << box;
            }
        }
    }

    void functionKeysActOnce()
    {
        QFETCH(QString, focus);
        QFETCH(bool, throughWindow);
        QFETCH(bool, boxTakesActivation);
        const QHash<QString, QWidget*> controls { { QStringLiteral("grid"), grid()->view() },
            { QStringLiteral("number"), widgetByName<QLineEdit>(m_window.get(), "Edit1") },
            { QStringLiteral("date"), widgetByName<DateEdit>(m_window.get(), "DateEdit1") },
            { QStringLiteral("company"), widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1") },
            { QStringLiteral("status"), widgetByName<QComboBox>(m_window.get(), "ComboBox1") },
            { QStringLiteral("button"), widgetByName<QPushButton>(m_window.get(), "cxButton1") } };
        QWidget* control = controls.value(focus);
        control->setFocus();
        // Composite controls pass the focus on to a child, so a focused widget inside the control
        // counts as well.
        QTRY_VERIFY(QApplication::focusWidget()
            && (QApplication::focusWidget() == control
                || control->isAncestorOf(QApplication::focusWidget())));

        if (boxTakesActivation)
            m_whileBoxOpen = [] { QApplication::setActiveWindow(nullptr); };
        // The window is made active again before each key, because the box of the key before may
        // have taken the activation away. Only the key-down is sent, and the events are processed
        // afterwards so that a second, delayed action would still be counted.
        auto press = [&](Qt::Key key) {
            QApplication::setActiveWindow(m_window.get());
            QTRY_VERIFY(QApplication::focusWidget());
            if (throughWindow)
                QTest::keyPress(m_window->windowHandle(), key);
            else
                QTest::keyPress(QApplication::focusWidget(), key);
            QApplication::processEvents();
        };
        press(Qt::Key_F2);
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Nenhum Registro Selecionado!"));
        m_boxes.clear();
        press(Qt::Key_F3);
        verifyOneBox(MessageBox::Kind::Warning, QStringLiteral("Empresa Não Selecionada!"));
    }

    void summaryOfTheCurrentNote()
    {
        STEP(searchAll());
        STEP(selectNote(k1));
        QTest::mouseDClick(
            grid()->view()->viewport(), Qt::LeftButton, {}, gridRowRect(rowOfKey(k1)).center());
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblChave")->text(), QStringLiteral("CHAVE: ") + k1);
        // The summary formats the amount without a thousands separator, unlike the grid's
        // 1.234,50. The protocol further down is 100012, a "1" followed by the stored number
        // 00012.
        QCOMPARE(
            widgetByName<QLabel>(m_window.get(), "lblValor")->text(), QStringLiteral("VALOR: R$ 1234,50"));
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblDataHora")->text(),
            QStringLiteral("DATA/HORA: 05/01/2025 10:00:00"));
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblProtocolo")->text(),
            QStringLiteral("PROTOCOLO: 100012"));
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblRecibo")->text(),
            QStringLiteral("RECIBO: 351000000000001"));
        QCOMPARE(
            widgetByName<QLabel>(m_window.get(), "LBLEmitente")->text(), QStringLiteral("PADARIA SãO JOSé"));

        // The menu item refills the open panel from the row now current.
        STEP(selectNote(k4));
        widgetByName<QAction>(m_window.get(), "DetalhesNotaFiscal1")->trigger();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblChave")->text(), QStringLiteral("CHAVE: ") + k4);
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblValor")->text(), QStringLiteral("VALOR: R$ 99,90"));
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblDataHora")->text(),
            QStringLiteral("DATA/HORA: 28/12/2024 08:00:00"));
        // A null receipt leaves only the caption, and the text of k1 shown before must be gone.
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblRecibo")->text(), QStringLiteral("RECIBO: "));

        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image3"), Qt::LeftButton);
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
    }

    // ---- The DANFE

    // F8, the pop-up menu's item (which names its key) and the summary panel's button show the current note's
    // DANFE in the report preview; a cancelled note's too, stamped. A note without XML, or with one that is
    // no NF-e, gets a message instead.
    void danfeOfTheCurrentNote()
    {
        // The key belongs to the XML fixture and not to company A. The note is stored under
        // company A only so that the search lists it.
        const QString key = QStringLiteral("35260348291357000100550010000043211730192843");
        insertNote(cnpjA, key, QStringLiteral("4062,94"), QStringLiteral("APROVADA"), QDate(2025, 1, 2),
            QStringLiteral("12:00:00"), QStringLiteral("4321"), QVariant(),
            NfeFixture::read(QStringLiteral("nfe-completa.xml")));
        QStringList shown;
        // Takes the place of the preview window and collects the texts of the first page. It
        // refers to the local list, so the guard below has to remove it before the test returns.
        ReportEngine::setPreviewHandler([&](ReportPreview& preview) {
            QStringList texts;
            for (const ReportPlacedBand& band : preview.document().pages.at(0).bands) {
                for (const ReportItem& item : band.items)
                    texts << item.text;
            }
            shown << texts.join(QLatin1Char(' '));
        });
        const auto restore = qScopeGuard([] { ReportEngine::setPreviewHandler({}); });

        STEP(searchAll());
        STEP(selectNote(key));
        STEP(pressKey(Qt::Key_F8));
        QCOMPARE(
            widgetByName<QAction>(m_window.get(), "VisualizarDanfe1")->text(), QStringLiteral("DANFE\tF8"));
        QVERIFY(widgetByName<QMenu>(m_window.get(), "PopupMenu1")
                    ->actions()
                    .contains(widgetByName<QAction>(m_window.get(), "VisualizarDanfe1")));
        widgetByName<QAction>(m_window.get(), "VisualizarDanfe1")->trigger();
        STEP(pressKey(Qt::Key_F2));
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
        QCOMPARE(widgetByName<ImageButton>(m_window.get(), "imgVisualizarDanfe")->accessibleName(),
            QStringLiteral("Visualizar DANFE"));
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "imgVisualizarDanfe"), Qt::LeftButton);
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        // One entry for each way in: the F8 key, the menu item and the picture button on the
        // summary panel.
        QCOMPARE(shown.size(), 3);
        for (const QString& page : shown) {
            // The DANFE prints the 44 digits in groups of four.
            QVERIFY(page.contains(QStringLiteral("3526 0348 2913 5700 0100 5500 1000 0043 2117 3019 2843")));
            QVERIFY(!page.contains(QStringLiteral("CANCELADA")));
        }

        shown.clear();
        STEP(selectNote(k2)); // cancelled, its stored XML broken
        widgetByName<QAction>(m_window.get(), "VisualizarDanfe1")->trigger();
        // The message says why the XML cannot be read. The position is the first of the two NUL
        // bytes put in by xmlOf(), counted from one.
        verifyOneBox(MessageBox::Kind::Warning,
            QStringLiteral(
                "Não foi possível montar o DANFE desta nota.\r\rO arquivo tem um byte nulo na posição 93: "
                "não é um texto XML"));
        m_boxes.clear();
        STEP(selectNote(k3)); // no XML
        widgetByName<QAction>(m_window.get(), "VisualizarDanfe1")->trigger();
        verifyOneBox(
            MessageBox::Kind::Warning, QStringLiteral("Esta nota não tem o XML armazenado no portal."));
        QVERIFY(shown.isEmpty());
    }

    // The selected notes' DANFE in one PDF: the authorised ones with their XML go in, the others are listed.
    void danfeOfTheSelectedNotes()
    {
        const QString key = QStringLiteral("35260348291357000100550010000043211730192843");
        insertNote(cnpjA, key, QStringLiteral("4062,94"), QStringLiteral("APROVADA"), QDate(2025, 1, 2),
            QStringLiteral("12:00:00"), QStringLiteral("4321"), QVariant(),
            NfeFixture::read(QStringLiteral("nfe-completa.xml")));
        STEP(searchAll());
        grid()->view()->setFocus();
        // Ctrl+A selects all five notes: the four of the fixture and the one added above, the only
        // one whose XML can be drawn.
        QTest::keyClick(grid()->view(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(grid()->selectedSourceRows().size(), dm->ClientDataSet->recordCount());
        const QString path = dir() + QStringLiteral("/notas.pdf");
        FileDialog::queueAnswer(path);
        QVERIFY(widgetByName<QMenu>(m_window.get(), "PopupMenu1")
                    ->actions()
                    .contains(widgetByName<QAction>(m_window.get(), "DanfeNotasSelecionadas1")));
        // Opening, the menu says how many notes the action takes.
        emit widgetByName<QMenu>(m_window.get(), "PopupMenu1")->aboutToShow();
        QCOMPARE(widgetByName<QAction>(m_window.get(), "DanfeNotasSelecionadas1")->text(),
            QStringLiteral("DANFE das Notas Selecionadas (%1)").arg(dm->ClientDataSet->recordCount()));
        widgetByName<QAction>(m_window.get(), "DanfeNotasSelecionadas1")->trigger();
        QCOMPARE(FileDialog::lastSaveRequest().title, QStringLiteral("Salvar DANFE das Notas Selecionadas"));
        QCOMPARE(m_boxes.size(), 1);
        const QString text = m_boxes[0].text;
        // One box reports both halves: the text gives the number of notes drawn and the path, and
        // the detail lists each note left out with its reason. The three lines checked cover a
        // cancelled note, one without XML and one with broken XML.
        QVERIFY2(text.startsWith(QStringLiteral("DANFE de 1 nota(s) salvo em ") + path), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\r\rNotas deixadas de fora:")), qPrintable(text));
        const QString detail = m_boxes[0].detail;
        QVERIFY2(detail.contains(k2 + QStringLiteral(" — nota cancelada")), qPrintable(detail));
        QVERIFY2(detail.contains(k3 + QStringLiteral(" — sem XML armazenado")), qPrintable(detail));
        QVERIFY2(detail.contains(k1 + QStringLiteral(" — O arquivo tem um byte nulo")), qPrintable(detail));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF"));
    }

    void cancelledNoteIsRefused()
    {
        // The refusal depends on the status of the current note. The same note may still be drawn
        // as a DANFE, which is asked for separately.
        STEP(searchAll());
        STEP(selectNote(k2));
        STEP(pressKey(Qt::Key_F2));
        verifyOneBox(
            MessageBox::Kind::Warning, QStringLiteral("Não Permitido.\r\rNota Fiscal Eletrônica CANCELADA"));
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
    }

    // ---- Saving one note's XML

    void saveNoteXml()
    {
        STEP(searchAll());
        STEP(selectNote(k1));
        STEP(openSummary());
        const QString target = dir() + QStringLiteral("/escolhido.xml");
        // The file exists beforehand with other contents, so the check of the bytes also proves
        // that it is replaced and not appended to.
        STEP(writeFile(target, "OLD CONTENT"));
        FileDialog::queueAnswer(target);
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::LeftButton);

        const FileDialog::SaveRequest request = FileDialog::lastSaveRequest();
        QCOMPARE(request.fileName, k1 + QStringLiteral("-Nfe"));
        QCOMPARE(request.title, QStringLiteral("Salvar XML Autorizado"));
        QCOMPARE(request.filter, QStringLiteral("Arquivos XML (*.xml)|*.xml"));
        QCOMPARE(request.defaultSuffix, QStringLiteral("xml"));
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Arquivo Salvo com Sucesso!"));
        QCOMPARE(readAll(target), xmlOf(k1));
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());

        // With the panel open, another row chosen in the grid is the one saved.
        m_boxes.clear();
        STEP(openSummary());
        STEP(selectNote(k4));
        FileDialog::queueAnswer(target);
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::LeftButton);
        QCOMPARE(FileDialog::lastSaveRequest().fileName, k4 + QStringLiteral("-Nfe"));
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Arquivo Salvo com Sucesso!"));
        QCOMPARE(readAll(target), xmlOf(k4));
        // Only the chosen file is there after two saves, so no temporary file stays behind.
        QCOMPARE(tree(dir()), QStringList({ QStringLiteral("escolhido.xml") }));
    }

    // Without a mouse: F2 on the grid, Tab past the grid's header to the save picture, Space; the folder
    // panel's picture takes Enter.
    void keyboardSavesXmlFiles()
    {
        STEP(searchAll());
        STEP(selectNote(k1));
        STEP(openSummary());
        // The header view sits between the rows and the first picture in the tab order. A new
        // focusable control in between breaks this chain and has to be added here.
        QTest::keyClick(grid()->view(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), grid()->headerView());
        QTest::keyClick(grid()->headerView(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<ImageButton>(m_window.get(), "Image2"));
        // The DANFE's picture is the next stop.
        QTest::keyClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::Key_Tab);
        QTRY_COMPARE(
            QApplication::focusWidget(), widgetByName<ImageButton>(m_window.get(), "imgVisualizarDanfe"));
        QTest::keyClick(widgetByName<ImageButton>(m_window.get(), "imgVisualizarDanfe"), Qt::Key_Backtab);
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<ImageButton>(m_window.get(), "Image2"));
        const QString target = dir() + QStringLiteral("/teclado.xml");
        FileDialog::queueAnswer(target);
        QTest::keyClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::Key_Space);
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Arquivo Salvo com Sucesso!"));
        QCOMPARE(readAll(target), xmlOf(k1));
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());

        // The second half is for the folder panel, whose picture button is reached with one Tab
        // from the directory edit and works with Enter.
        m_boxes.clear();
        const QString folder = dir() + QStringLiteral("/pastas");
        QVERIFY(QDir().mkpath(folder));
        STEP(openFolderPanel(folder));
        widgetByName<DirectoryEdit>(m_window.get(), "DirectoryEdit1")->setFocus();
        QTRY_VERIFY(widgetByName<DirectoryEdit>(m_window.get(), "DirectoryEdit1")
                        ->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), widgetByName<ImageButton>(m_window.get(), "Image5"));
        QTest::keyClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::Key_Return);
        QTRY_COMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Arquivos XML Salvo com Sucesso!"));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/012025/") + k1 + QStringLiteral("-Nfe.xml")));
    }

    // What a screen reader announces: each edit by its label, each picture button by its hint, the company
    // box's value by the company shown.
    // Below the note labels, which keep their texts: the key in words and what is wrong with it, whole in
    // the line's tip when the strip cannot hold it all.
    void summaryLineOfTheKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("line");
        // The two open places take the number and the code. They come from the key, not from the
        // stored note: for 35|2501|11111111000191|55|001|000000014|1|00000014|0 they are 14 and
        // 00000014.
        const QString fields = QStringLiteral(
            " — SP · 01/2025 · CNPJ 11.111.111/0001-91 · NF-e série 1 nº %1 · emissão normal · código %2");
        QTest::newRow("valid") << kValid << QStringLiteral("Chave válida") + fields.arg("14", "00000014");
        QTest::newRow("wrong digit") << k1
                                     << QStringLiteral("dígito verificador não confere")
                + fields.arg("12", "00000001");
        QTest::newRow("another company")
            << kOtherCompany
            << QStringLiteral(
                   "CNPJ da chave difere da empresa — SP · 01/2025 · CNPJ 22.222.222/0001-91 · NF-e série"
                   " 1 nº 15 · emissão normal · código 00000015");
        QTest::newRow("another number")
            << kOtherNumber
            << QStringLiteral("número da chave difere do número da nota") + fields.arg("16", "00000016");
        // A key that is too short cannot be cut into its fields, so the line has the verdict and
        // nothing after it.
        QTest::newRow("short") << kShort << QStringLiteral("chave inválida");
    }

    void summaryLineOfTheKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, line);
        STEP(insertKeyFixtures());
        STEP(searchAll());
        STEP(selectNote(key));
        STEP(openSummary());
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblChave")->text(), QStringLiteral("CHAVE: ") + key);
        QLabel* analysis = widgetByName<QLabel>(m_window.get(), "lblChaveAnalise");
        QCOMPARE(analysis->toolTip(), line);
        QVERIFY(analysis->isVisible());
        const QString shown = analysis->text();
        // The label may show the line in full or cut with an ellipsis. In the second case what
        // stands before the ellipsis must be the beginning of the full line, which the tip holds.
        QVERIFY2(shown == line || (shown.endsWith(QChar(0x2026)) && line.startsWith(shown.chopped(1))),
            qPrintable(shown));
        QVERIFY(analysis->fontMetrics().horizontalAdvance(shown) <= analysis->width());
        // The line lies in the panel, below the note frame's labels.
        const QRect place = analysis->geometry();
        QVERIFY(QRect(QPoint(0, 0), widgetByName<QFrame>(m_window.get(), "Panel2")->size()).contains(place));
        // The protocol label lies in a frame inside the panel, so its position is translated to
        // the panel's coordinates before the two are compared.
        QVERIFY(place.top() > widgetByName<QLabel>(m_window.get(), "lblProtocolo")
                                  ->mapTo(widgetByName<QFrame>(m_window.get(), "Panel2"), QPoint(0, 0))
                                  .y()
                + widgetByName<QLabel>(m_window.get(), "lblProtocolo")->height());
    }

    // F7 and the grid's menu item open the numbering check of the chosen company, a fresh window each time;
    // without a company they say so and open nothing.
    void numberingCheckOpens()
    {
        QApplication::setActiveWindow(m_window.get());
        grid()->view()->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        STEP(pressKey(Qt::Key_F7));
        verifyOneBox(MessageBox::Kind::Warning, QStringLiteral("Empresa Não Selecionada!"));
        m_boxes.clear();

        STEP(chooseCompany(padaria));
        QList<QPointer<TfrmNumeracao>> opened;
        QStringList captions;
        QTimer closer;
        closer.setInterval(10);
        // The window is modal and holds up the key press until it closes, so the timer works in it
        // from within: it notes the caption, runs the check once and closes the window. That run
        // must not raise a box, which is checked at the end.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (frmNumeracao && frmNumeracao->isVisible() && !opened.contains(frmNumeracao)) {
                opened << frmNumeracao;
                captions << frmNumeracao->lblEmpresa->text();
                QVERIFY(frmNumeracao->isModal());
                frmNumeracao->btnVerificar->click();
                frmNumeracao->close();
            }
        });
        closer.start();
        QApplication::setActiveWindow(m_window.get());
        grid()->view()->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        STEP(pressKey(Qt::Key_F7));
        QCOMPARE(opened.size(), 1);
        QApplication::setActiveWindow(m_window.get());
        widgetByName<QAction>(m_window.get(), "VerificarNumeracao1")->trigger();
        QCOMPARE(opened.size(), 2);
        // Both windows have been freed, and two separate entries show that the second request did
        // not reuse the first one.
        QVERIFY(!opened[0] && !opened[1]);
        QCOMPARE(captions,
            QStringList({ widgetByName<QLabel>(m_window.get(), "Label6")->text(),
                widgetByName<QLabel>(m_window.get(), "Label6")->text() }));
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QVERIFY(widgetByName<QMenu>(m_window.get(), "PopupMenu1")
                    ->actions()
                    .contains(widgetByName<QAction>(m_window.get(), "VerificarNumeracao1")));
        QCOMPARE(widgetByName<QAction>(m_window.get(), "VerificarNumeracao1")->text(),
            QStringLiteral("Verificar Numeração das Notas\tF7"));
    }

    // A screen reader reads the summary's lines as the eye does: key, value, date and time, protocol,
    // receipt.
    void summaryReadsAsShown()
    {
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(
            widgetByName<QLabel>(m_window.get(), "lblChave")->parentWidget());
        QVERIFY(group);
        QList<QObject*> order;
        // Children are listed in the order a screen reader goes through them, which need not be
        // the order of their positions on the screen.
        for (int i = 0; i < group->childCount(); ++i)
            order << group->child(i)->object();
        const QList<QObject*> lines { widgetByName<QLabel>(m_window.get(), "lblChave"),
            widgetByName<QLabel>(m_window.get(), "lblValor"),
            widgetByName<QLabel>(m_window.get(), "lblDataHora"),
            widgetByName<QLabel>(m_window.get(), "lblProtocolo"),
            widgetByName<QLabel>(m_window.get(), "lblRecibo") };
        QList<qsizetype> places;
        for (QObject* line : lines)
            places << order.indexOf(line);
        // A line that is missing has place -1. In a sorted list it would have to come first, so
        // looking at the first place is enough to know that all five were found.
        QVERIFY2(std::is_sorted(places.begin(), places.end()) && places.first() >= 0,
            qPrintable(QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(places[0])
                           .arg(places[1])
                           .arg(places[2])
                           .arg(places[3])
                           .arg(places[4])));
    }

    // F9 and the grid's menu item open the month closing, with no company chosen.
    void monthClosingOpens()
    {
        QList<QPointer<TfrmFechamento>> opened;
        QTimer closer;
        closer.setInterval(10);
        // Closes each month closing window from inside its event loop, as the modal call gives
        // control back only then. No company is chosen in this test, and no warning may appear.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (frmFechamento && frmFechamento->isVisible() && !opened.contains(frmFechamento)) {
                opened << frmFechamento;
                frmFechamento->close();
            }
        });
        closer.start();
        QApplication::setActiveWindow(m_window.get());
        grid()->view()->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        STEP(pressKey(Qt::Key_F9));
        QTRY_COMPARE(opened.size(), 1);
        QApplication::setActiveWindow(m_window.get());
        widgetByName<QAction>(m_window.get(), "FechamentoMes1")->trigger();
        QTRY_COMPARE(opened.size(), 2);
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QVERIFY(widgetByName<QMenu>(m_window.get(), "PopupMenu1")
                    ->actions()
                    .contains(widgetByName<QAction>(m_window.get(), "FechamentoMes1")));
        QCOMPARE(widgetByName<QAction>(m_window.get(), "FechamentoMes1")->text(),
            QStringLiteral("Fechamento do Mês\tF9"));
    }

    void accessibleNames()
    {
        // For the composite edits the name is expected on the inner line edit, since that is the
        // widget that gets the focus and is announced.
        const QList<std::pair<QWidget*, QString>> named {
            { widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1"),
                QStringLiteral("Empresa Vinculada") },
            { widgetByName<QLineEdit>(m_window.get(), "Edit1"), QStringLiteral("Numero da Nota") },
            { widgetByName<DateEdit>(m_window.get(), "DateEdit1")->lineEdit(),
                QStringLiteral("Data Inicial") },
            { widgetByName<DateEdit>(m_window.get(), "DateEdit2")->lineEdit(), QStringLiteral("Data Final") },
            { widgetByName<DirectoryEdit>(m_window.get(), "DirectoryEdit1")->lineEdit(),
                QStringLiteral("Salvar No Diretório") },
            { widgetByName<ImageButton>(m_window.get(), "Image2"),
                QStringLiteral("Clique Aqui para Salvar o XML") },
            { widgetByName<ImageButton>(m_window.get(), "Image3"), QStringLiteral("Fechar") },
            { widgetByName<ImageButton>(m_window.get(), "Image5"),
                QStringLiteral("Clique Aqui para Salvar Notas Fiscais Eletrônicas") },
            { widgetByName<ImageButton>(m_window.get(), "Image6"), QStringLiteral("Fechar") },
            { widgetByName<DateEdit>(m_window.get(), "DateEdit1")
                    ->findChild<QToolButton*>(QStringLiteral("calendarButton")),
                QStringLiteral("Calendário") },
            { widgetByName<DirectoryEdit>(m_window.get(), "DirectoryEdit1")
                    ->findChild<QToolButton*>(QStringLiteral("browseButton")),
                QStringLiteral("Procurar Diretório") },
        };
        // The folder panel starts hidden. It is shown so that its controls are asked in the state
        // in which a user meets them.
        widgetByName<QFrame>(m_window.get(), "Panel3")->show();
        for (const auto& [widget, name] : named) {
            QVERIFY(widget);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), name);
        }
        // A plain combo box names itself by its item where the platform says who labels it.
        const QList<std::pair<QWidget*, QString>> labelled {
            { widgetByName<QComboBox>(m_window.get(), "ComboBox1"), QStringLiteral("Situação ") },
            { widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1"),
                QStringLiteral("Empresa Vinculada") },
            { widgetByName<QLineEdit>(m_window.get(), "Edit1"), QStringLiteral("Numero da Nota") }
        };
        for (const auto& [edit, caption] : labelled) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
            QStringList labels;
            // Asks which widgets are labels of this one. The caption must be among them; others
            // are allowed.
            for (const auto& [other, relation] : accessible->relations(QAccessible::Label))
                labels << other->text(QAccessible::Name);
            QVERIFY2(labels.contains(caption), qPrintable(labels.join(QLatin1Char('|'))));
        }

        STEP(chooseCompany(padaria));
        QCOMPARE(QAccessible::queryAccessibleInterface(
                     widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1"))
                     ->text(QAccessible::Value),
            padaria);
    }

    void saveNoteXmlWritesNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("cancel");
        // For a note without XML the dialog is still opened and its answer is then not used, so
        // the two rows differ in what stops the saving. Neither shows a box or closes the panel.
        // The saving into month folders behaves otherwise and writes an empty file.
        QTest::newRow("null XML") << k3 << false;
        QTest::newRow("dialog cancelled") << k1 << true;
    }

    void saveNoteXmlWritesNothing()
    {
        QFETCH(QString, key);
        QFETCH(bool, cancel);
        STEP(searchAll());
        STEP(selectNote(key));
        STEP(openSummary());
        FileDialog::queueAnswer(cancel ? QString() : dir() + QStringLiteral("/nota.xml"));
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::LeftButton);
        QCOMPARE(FileDialog::lastSaveRequest().fileName, key + QStringLiteral("-Nfe"));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(tree(dir()), QStringList());
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
    }

    void saveNoteXmlFailure_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QStringList>("filesAfter");
        // The same list is expected in every row: a failed save neither creates nor removes
        // anything.
        const QStringList before = { "nota.xml", "pasta/" };
        QTest::newRow("folder missing") << "naoexiste/nota.xml" << false << before;
        QTest::newRow("path of a folder") << "pasta" << false << before;
        QTest::newRow("existing file, disk refuses the bytes") << "nota.xml" << true << before;
    }

    void saveNoteXmlFailure()
    {
        QFETCH(QString, target);
        QFETCH(bool, fullDisk);
        QFETCH(QStringList, filesAfter);
        STEP(searchAll());
        STEP(selectNote(k1));
        STEP(openSummary());
        STEP(writeFile(dir() + QStringLiteral("/nota.xml"), "OLD CONTENT"));
        QVERIFY(QDir(dir()).mkdir(QStringLiteral("pasta")));
        FileDialog::queueAnswer(dir() + QLatin1Char('/') + target);
        {
            // The limit is optional because two of the rows fail through the path alone. It ends
            // with the block, before the checks read and list the files.
            std::optional<SmallFileLimit> limit;
            if (fullDisk) {
                limit.emplace();
                QVERIFY(limit->ok());
            }
            QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::LeftButton);
        }
        // The general error report, with the system's text; the panel stays for another try.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QVERIFY(!m_boxes[0].text.isEmpty());
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
        QCOMPARE(tree(dir()), filesAfter);
        // The old contents are intact, so the bytes were not written over the existing file before
        // the failure was known.
        QCOMPARE(readAll(dir() + QStringLiteral("/nota.xml")), QByteArray("OLD CONTENT"));
    }

    void proposalOfAKeyWithSeparators_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("parent folders") << QStringLiteral("../../etc/passwd");
        QTest::newRow("both separators") << QStringLiteral("a/b\\c");
    }

    void proposalOfAKeyWithSeparators()
    {
        QFETCH(QString, key);
        // Dated the 7th, this note is newer than the others and comes first in the result. It is
        // the current row without a click, which the next check confirms.
        insertNote(cnpjA, key, QStringLiteral("1,00"), QStringLiteral("APROVADA"), QDate(2025, 1, 7),
            QStringLiteral("10:00:00"), QStringLiteral("1"), QStringLiteral("1"), xmlOf(key));
        STEP(searchAll(Autorizadas));
        QCOMPARE(keyAt(0), key);
        STEP(openSummary());
        FileDialog::queueAnswer(QString());
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::LeftButton);
        const QString proposed = FileDialog::lastSaveRequest().fileName;
        QVERIFY2(!proposed.contains(QLatin1Char('/')) && !proposed.contains(QLatin1Char('\\')),
            qPrintable(proposed));
        QVERIFY(proposed.endsWith(QStringLiteral("-Nfe")));
        // Joined to the folder and resolved, the proposed name must still lie directly in it.
        QCOMPARE(QFileInfo(QDir(dir()).filePath(proposed + QStringLiteral(".xml"))).absolutePath(), dir());
    }

    // ---- Export of the list

    void exportNeedsRows_data()
    {
        QTest::addColumn<bool>("emptySearch");
        QTest::newRow("nothing searched") << false;
        QTest::newRow("empty result") << true;
    }

    void exportNeedsRows()
    {
        QFETCH(bool, emptySearch);
        if (emptySearch) {
            STEP(chooseCompany(loja));
            search(Todas, rangeFrom, rangeTo);
            QCOMPARE(m_window->statusPanelText(1), semDadosText);
        }
        // Leaves a known request as the last one recorded. If the export opened a dialog, its
        // title would replace this one, so the test can prove that no dialog came up. The empty
        // answer is used up by this call.
        FileDialog::SaveRequest sentinel;
        sentinel.title = QStringLiteral("sentinela");
        FileDialog::queueAnswer(QString());
        FileDialog::getSaveFileName(nullptr, sentinel);

        widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
        verifyOneBox(MessageBox::Kind::Warning, QStringLiteral("Consulta não Retornou Dados!"));
        QCOMPARE(FileDialog::lastSaveRequest().title, QStringLiteral("sentinela"));
    }

    void exportList_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("filter");
        // The format chosen by the radio button decides the ending of the file: "lista.txt" saved
        // as Excel is written as lista.xls, and an ending is added where none was typed.
        QTest::addColumn<QString>("written");
        const QString excel = QStringLiteral("Planilha de Cálculo Excel (*.xls) | *.xls");
        const QString html = QStringLiteral("Arquivos HTML (*.html) | *.html");
        const QString text = QStringLiteral("Arquivos Texto | *.txt");
        QTest::newRow("Excel") << QStringLiteral("RadioButton3") << QStringLiteral("lista") << excel
                               << QStringLiteral("lista.xls");
        QTest::newRow("Excel, name chosen with .txt")
            << QStringLiteral("RadioButton3") << QStringLiteral("lista.txt") << excel
            << QStringLiteral("lista.xls");
        QTest::newRow("HTML") << QStringLiteral("RadioButton4") << QStringLiteral("lista") << html
                              << QStringLiteral("lista.html");
        QTest::newRow("Texto, name chosen with .xls")
            << QStringLiteral("rb3") << QStringLiteral("lista.xls") << text << QStringLiteral("lista.txt");
    }

    void exportList()
    {
        QFETCH(QString, radio);
        QFETCH(QString, chosen);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        STEP(searchAll());
        // The current row is put in the middle, on k3, so that an export which walks through the
        // result and does not come back would be noticed.
        STEP(selectNote(k3));
        m_window->findChild<QRadioButton*>(radio)->click();
        STEP(writeFile(dir() + QLatin1Char('/') + written, "OLD CONTENT"));
        const QString chosenPath = dir() + QLatin1Char('/') + chosen;
        FileDialog::queueAnswer(chosenPath);

        widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
        QCOMPARE(FileDialog::lastSaveRequest().filter, filter);
        QCOMPARE(FileDialog::lastSaveRequest().title, QStringLiteral("Salvar - Quelbor"));
        verifyOneBox(
            MessageBox::Kind::Information, QStringLiteral("Arquivo Salvo com Sucesso em ") + chosenPath);
        // The file written is the only one in the folder, so nothing was also created under the
        // name with the other ending.
        QCOMPARE(tree(dir()), QStringList({ written }));
        const QByteArray bytes = readAll(dir() + QLatin1Char('/') + written);
        if (written.endsWith(QLatin1String(".xls"))) {
            QVERIFY(bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));
        } else {
            QVERIFY(bytes.contains("Chave NFE"));
            for (const QString& key : { k1, k2, k3, k4 })
                QVERIFY(bytes.contains(key.toLatin1()));
        }
        // One line for the captions and one for each of the four notes.
        if (written.endsWith(QLatin1String(".txt")))
            QCOMPARE(bytes.count("\r\n"), 5);
        // The result is as it was.
        QCOMPARE(resultKeys(), QStringList({ k1, k2, k3, k4 }));
        QCOMPARE(dm->ClientDataSet->recNo(), rowOfKey(k3));
    }

    // A disk that refuses the bytes halfway: the failure is reported, the file that stood under the name is
    // intact and nothing else is left in the folder.
    void exportIntoAFullDisk_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("written");
        QTest::newRow("Excel") << QStringLiteral("RadioButton3") << QStringLiteral("lista.xls");
        QTest::newRow("HTML") << QStringLiteral("RadioButton4") << QStringLiteral("lista.html");
        QTest::newRow("Texto") << QStringLiteral("rb3") << QStringLiteral("lista.txt");
    }

    void exportIntoAFullDisk()
    {
        QFETCH(QString, radio);
        QFETCH(QString, written);
        STEP(searchAll());
        m_window->findChild<QRadioButton*>(radio)->click();
        STEP(writeFile(dir() + QLatin1Char('/') + written, "OLD CONTENT"));
        FileDialog::queueAnswer(dir() + QLatin1Char('/') + written);
        {
            // Lives only around the click. The file with the old contents is written before it, as
            // its 11 bytes would exceed the limit too.
            SmallFileLimit limit;
            QVERIFY(limit.ok());
            widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
        }
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QVERIFY(!m_boxes[0].text.startsWith(QStringLiteral("Arquivo Salvo")));
        QCOMPARE(tree(dir()), QStringList({ written }));
        QCOMPARE(readAll(dir() + QLatin1Char('/') + written), QByteArray("OLD CONTENT"));
        QCOMPARE(resultKeys(), QStringList({ k1, k2, k3, k4 }));
    }

    void exportRemembersThePlaceAndReportsFailures()
    {
        STEP(searchAll());
        const QString first = dir() + QStringLiteral("/lista.xls");
        FileDialog::queueAnswer(first);
        widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
        QCOMPARE(m_boxes.size(), 1);
        m_boxes.clear();

        // The folder in this answer does not exist, so the export fails after the dialog. What the
        // dialog proposed was the folder and the name of the first, successful export.
        FileDialog::queueAnswer(dir() + QStringLiteral("/naoexiste/lista"));
        widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
        QCOMPARE(FileDialog::lastSaveRequest().directory, dir());
        QCOMPARE(FileDialog::lastSaveRequest().fileName, QStringLiteral("lista.xls"));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QVERIFY(!m_boxes[0].text.startsWith(QStringLiteral("Arquivo Salvo")));
        QCOMPARE(tree(dir()), QStringList({ "lista.xls" }));
    }

    // ---- XML files into month folders

    void folderPanelNeedsRows_data()
    {
        // Without rows the button does nothing and says nothing, unlike the list export, which
        // warns.
        QTest::addColumn<bool>("emptySearch");
        QTest::newRow("nothing searched") << false;
        QTest::newRow("empty result") << true;
    }

    void folderPanelNeedsRows()
    {
        QFETCH(bool, emptySearch);
        if (emptySearch) {
            STEP(chooseCompany(loja));
            search(Todas, rangeFrom, rangeTo);
            QCOMPARE(m_window->statusPanelText(1), semDadosText);
        }
        widgetByName<QPushButton>(m_window.get(), "cxButton5")->click();
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        QVERIFY(m_boxes.isEmpty());
    }

    void folderTargetRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("empty") << QString();
        QTest::newRow("missing folder") << "naoexiste";
        QTest::newRow("a file") << "arquivo.txt";
    }

    void folderTargetRefused()
    {
        QFETCH(QString, target);
        STEP(searchAll());
        STEP(writeFile(dir() + QStringLiteral("/arquivo.txt"), "x"));
        // An empty target is passed as such. Joined like the others it would become the temporary
        // folder itself, which is valid and would not be refused.
        STEP(openFolderPanel(target.isEmpty() ? QString() : dir() + QLatin1Char('/') + target));
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::LeftButton);
        verifyOneBox(MessageBox::Kind::Warning, QStringLiteral("Diretório Inválido ou Não Existe!"));
        // The folder panel stays open so the target can be corrected, and the wait notice never
        // stays behind.
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
        QCOMPARE(tree(dir()), QStringList({ "arquivo.txt" }));
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image6"), Qt::LeftButton);
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
    }

    void saveXmlFolders_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("files");
        // Folders are named by month and year, 012025 for January 2025. The cancelled k2 is
        // missing even when every status was searched.
        const QStringList authorized = { "012025/" + k1 + "-Nfe.xml", "122024/" + k4 + "-Nfe.xml",
            "122024/" + k3 + "-Nfe.xml" }; // as the folder lists them
        QTest::newRow("TODAS: the authorized notes of two months") << int(Todas) << QString() << authorized;
        QTest::newRow("AUTORIZADAS, target typed with a slash at the end")
            << int(Autorizadas) << "/" << authorized;
        // With nothing to write the save still ends with the message of success.
        QTest::newRow("CANCELADAS: nothing to write") << int(Canceladas) << QString() << QStringList();
    }

    void saveXmlFolders()
    {
        QFETCH(int, status);
        QFETCH(QString, suffix);
        QFETCH(QStringList, files);
        STEP(searchAll(status));
        const int rows = dm->ClientDataSet->recordCount();
        STEP(openFolderPanel(dir() + suffix));

        // Seen from the walk's own message processing, once the first file is written.
        bool observed = false;
        bool waitShown = false;
        bool folderPanelHidden = false;
        // Starts at -2 because -1 can be a real answer, meaning no row. A value that was never
        // filled in is thus recognisable.
        int gridRowDuringWalk = -2;
        int rowDuringWalk = -2;
        if (!files.isEmpty()) {
            // The first file is that of k1, in row 0, so the action runs early in the walk. The
            // values are stored and checked later, as a failed check inside the callback would
            // only leave the callback.
            onceFileExists(dir() + QLatin1Char('/') + files.first(), [&] {
                observed = true;
                waitShown = widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible();
                folderPanelHidden = !widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible();
                gridRowDuringWalk = grid()->focusedSourceRow();
                rowDuringWalk = dm->ClientDataSet->recNo();
            });
        }
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::LeftButton);

        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Arquivos XML Salvo com Sucesso!"));
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
        QCOMPARE(tree(dir()), files);
        for (const QString& file : files) {
            const QString key = QFileInfo(file).fileName().chopped(int(qstrlen("-Nfe.xml")));
            // The note k3 has no XML, and its file is created with no bytes in it.
            QCOMPARE(readAll(dir() + QLatin1Char('/') + file), key == k3 ? QByteArray() : xmlOf(key));
        }
        if (!files.isEmpty()) {
            QVERIFY(observed);
            QVERIFY(waitShown);
            QVERIFY(folderPanelHidden);
            QVERIFY2(rowDuringWalk > 0, "the walk had moved on");
            // While the result moves from note to note the grid stays on its row, since the
            // controls are disabled for the walk. The two numbers are read at the same moment.
            QCOMPARE(gridRowDuringWalk, 0); // the grid did not follow it
        }
        QVERIFY(!dm->ClientDataSet->controlsDisabled());
        // The walk ends on the last row and the grid then catches up: row 3 of four notes, row 2
        // of the three authorised ones, row 0 of the single cancelled one.
        QCOMPARE(dm->ClientDataSet->recNo(), rows - 1);
        QTRY_COMPARE(grid()->focusedSourceRow(), rows - 1);
    }

    void saveXmlFoldersReplacesExistingFiles()
    {
        STEP(searchAll());
        QVERIFY(QDir(dir()).mkdir(QStringLiteral("012025")));
        STEP(writeFile(dir() + QStringLiteral("/012025/") + k1 + QStringLiteral("-Nfe.xml"), "OLD CONTENT"));
        STEP(writeFile(dir() + QStringLiteral("/012025/outro.txt"), "kept"));
        STEP(openFolderPanel(dir()));
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::LeftButton);
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Arquivos XML Salvo com Sucesso!"));
        QCOMPARE(readAll(dir() + QStringLiteral("/012025/") + k1 + QStringLiteral("-Nfe.xml")), xmlOf(k1));
        QCOMPARE(readAll(dir() + QStringLiteral("/012025/outro.txt")), QByteArray("kept"));
        // The replaced file, the one that was there and is kept, and the files of k3 and k4 in the
        // folder of December.
        QCOMPARE(tree(dir()).size(), 4);
    }

    void clickInTheGridDuringTheWalk()
    {
        STEP(searchAll());
        STEP(openFolderPanel(dir()));
        // The accountant clicks the last row while the first notes are being written.
        onceFileExists(dir() + QStringLiteral("/012025/") + k1 + QStringLiteral("-Nfe.xml"),
            [this] { clickGridRow(rowOfKey(k4)); });
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::LeftButton);
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Arquivos XML Salvo com Sucesso!"));
        // The click moves neither the walk nor its end: all three files are there, and the current
        // row is the last one as usual.
        QCOMPARE(tree(dir()),
            QStringList(
                { "012025/" + k1 + "-Nfe.xml", "122024/" + k4 + "-Nfe.xml", "122024/" + k3 + "-Nfe.xml" }));
        QCOMPARE(dm->ClientDataSet->recNo(), 3);
        QTRY_COMPARE(grid()->focusedSourceRow(), 3);
    }

    void saveXmlFoldersFailure_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QStringList>("filesAfter");
        QTest::addColumn<int>("stopRow"); // where the result stays; -1: closed
        // The files written before the failure stay. With a bad key the order is k1, k2, k3, the
        // bad one, k4, so the walk stops on row 3 with two files; with the month folder blocked it
        // stops already on k3, row 2.
        const QString first = "012025/" + k1 + "-Nfe.xml";
        const QString third = "122024/" + k3 + "-Nfe.xml";
        QTest::newRow("key leaving the folder") << "../../fora" << QStringList({ first, third }) << 3;
        QTest::newRow("key with a separator") << "x/y" << QStringList({ first, third }) << 3;
        QTest::newRow("month folder name taken by a file") << "file" << QStringList({ first, "122024" }) << 2;
        QTest::newRow("result closed during the walk") << "close" << QStringList({ first }) << -1;
        // The panel is open but the result is closed by choosing the company again, so the click
        // finds nothing to walk through and no file is written.
        QTest::newRow("result closed before the click") << "closed" << QStringList() << -1;
    }

    void saveXmlFoldersFailure()
    {
        QFETCH(QString, cause);
        QFETCH(QStringList, filesAfter);
        QFETCH(int, stopRow);
        // Two levels deep on purpose: from a month folder in here, ../../fora leads to "alvo",
        // which is still inside the temporary folder. A file that escaped would be found by the
        // check on "fora" below.
        const QString target = dir() + QStringLiteral("/alvo/destino");
        QVERIFY(QDir().mkpath(target));
        // The two causes with a slash are themselves the key to insert; the other causes are words
        // that the branches below compare.
        const bool badKey = cause.contains(QLatin1Char('/'));
        if (badKey) {
            // Between k3 and k4 in the walk's order.
            insertNote(cnpjA, cause, QStringLiteral("1,00"), QStringLiteral("APROVADA"), QDate(2024, 12, 29),
                QStringLiteral("10:00:00"), QStringLiteral("1"), QStringLiteral("1"), xmlOf(k1));
        }
        STEP(searchAll());
        // A file takes the name the month folder needs, so the folder cannot be created when the
        // walk reaches December.
        if (cause == QLatin1String("file"))
            STEP(writeFile(target + QStringLiteral("/122024"), QByteArray()));
        STEP(openFolderPanel(target));
        if (cause == QLatin1String("close")) {
            onceFileExists(
                target + QLatin1Char('/') + filesAfter.first(), [] { dm->ClientDataSet->close(); });
        } else if (cause == QLatin1String("closed")) {
            STEP(chooseCompany(padaria));
            QVERIFY(!dm->ClientDataSet->active());
            QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        }

        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::LeftButton);
        verifyOneBox(MessageBox::Kind::Error, falhaXmlsText);
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        QVERIFY(!dm->ClientDataSet->controlsDisabled());
        // A closed result has the record number -1; otherwise the current row stays on the note
        // that failed.
        QCOMPARE(dm->ClientDataSet->recNo(), stopRow);
        QCOMPARE(tree(target), filesAfter);
        QCOMPARE(tree(dir()).filter(QStringLiteral("fora")), QStringList());
        // Nothing may exist outside the target. When the target is empty, the empty folder itself
        // is one entry in the list, hence at least 1.
        QCOMPARE(tree(dir()).size(), qMax(filesAfter.size(), 1));

        // A new search afterwards fills the grid and follows the rows as before.
        m_boxes.clear();
        // Shows that the failure did not leave the controls disabled or the grid detached: the
        // rows arrive and a click moves the current record again.
        search(Todas, rangeFrom, rangeTo);
        QVERIFY(m_boxes.isEmpty());
        // The note with the bad key is still in the table and is listed with the four of the
        // fixture.
        const int rows = badKey ? 5 : 4;
        QCOMPARE(dm->ClientDataSet->recordCount(), rows);
        QCOMPARE(grid()->viewDataRowCount(), rows);
        STEP(clickGridRow(2));
        QTRY_COMPARE(dm->ClientDataSet->recNo(), 2);
    }
};

QTEST_MAIN(TestPrincipal)
#include "tst_principal.moc"
