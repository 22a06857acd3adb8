// Bad input at every door of the program, as the accountant types or pastes it and as the portal database
// holds it: one table per family of inputs, each row what goes in, where it goes and what must come out.
// Nothing may crash, nothing stored may be lost or changed on its way to a screen or a file, nothing may
// leave the folder it is written to, and every refusal is one of the program's Portuguese messages.
#include "components/core/Clock.h"
#include "components/core/GridViewModel.h"
#include "components/core/MessagePump.h"
#include "components/grid/DataGrid.h"
#include "components/grid/GridTreeView.h"
#include "components/report/ReportEngine.h"
#include "components/report/ReportPreview.h"
#include "components/report/ReportWriters.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/DirectoryEdit.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/ImageButton.h"
#include "components/widgets/LookupComboBox.h"
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/Field.h"
#include "database/Tdm.h"
#include "login/LoginWindowChecks.h"
#include "login/TFrmLogin.h"
#include "nfe/NoteFiles.h"
#include "numbering/TfrmNumeracao.h"
#include "portal/PortalTestServer.h"
#include "portal/TestCertificates.h"
#include "portal/TfrmPortalNFE.h"
#include "presentation/Presentation.h"
#include "report/TfrmRelatorio.h"
#include "support/CompanyChoice.h"
#include "support/FolderTree.h"
#include "support/TestDatabase.h"
#include "support/TestStep.h"
#include "support/WidgetByName.h"
#include "workspace/TfrmPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// The fixtures fit together. The digits of this CNPJ stand inside both keys below, the keys hold
// 000000012 and 000000013 for the note numbers 12 and 13, and insertNote and insertCompany both
// write this CNPJ, so that the notes belong to the company the tests choose.
const QString cnpj = QStringLiteral("11.111.111/0001-91");
const QString padaria = QStringLiteral("Padaria São José");
const QString goodKey = QStringLiteral("35250111111111000191550010000000121000000012");
const QString otherKey = QStringLiteral("35250111111111000191550010000000131000000013");
// The day must lie between rangeFrom and rangeTo, or the searches and the report list nothing.
// noteMonth must follow any change to it, being the same day's month and year (012025), the name
// of the folder the XML files go into.
const QDate noteDay(2025, 1, 5);
const QDate rangeFrom(2025, 1, 1);
const QDate rangeTo(2025, 1, 10);
const QString noteMonth = QStringLiteral("012025");
// Texts as the accountant must read them, written out here rather than taken from the windows' own table.
const QString invalidoText = QStringLiteral("Usuário e/ou Senha Inválido!");
// Compared whole by verifyOneBox, so the two carriage returns and the odd punctuation are part of
// what is expected.
const QString falhaBuscaText
    = QStringLiteral("Houve um erro durante o Processamento.!\r\rComunique ao Administrador.");
const QString arquivoSalvoText = QStringLiteral("Arquivo Salvo com Sucesso!");
const QString arquivoSalvoEmText = QStringLiteral("Arquivo Salvo com Sucesso em ");
const QString xmlsSalvosText = QStringLiteral("Arquivos XML Salvo com Sucesso!");
const QString falhaSalvarXmlsText = QStringLiteral(
    "Desculpe, houve um erro durante o Processamento!\r\rContate o Administrador - Quelbor - (00) 0000-0000");
// Bytes written as a literal, NUL bytes included.
template <qsizetype N> QByteArray bytes(const char (&text)[N])
{
    // The length is given because a QByteArray made from a bare pointer stops at the first NUL. N
    // counts the literal's closing NUL, which is left out: "\0\0\x01\xff" has N = 5 and gives 4
    // bytes.
    return QByteArray(text, N - 1);
}

// Holds a NUL, a control byte and 0xff, which can't occur in UTF-8. A save that treats the
// document as a C string cuts it at the NUL, and one that passes it through text changes the 0xff,
// so a comparison of the whole file catches both.
const QByteArray smallXml = bytes("<?xml version=\"1.0\"?>\n<nfeProc>\0\x01\xff<a/></nfeProc>\n");

// Any value as a statement literal, whatever it holds: a text as its UTF-8 bytes, converted by the server;
// bytes as they are; a day; or NULL.
QString literal(const QVariant& value)
{
    // Asked before the types, since a QVariant without a value has none to choose by. In Qt 6 a
    // QVariant holding an empty or null QString is not null itself, so it goes on to the text case
    // below and is not stored as NULL.
    if (value.isNull())
        return QStringLiteral("NULL");
    // Bytes get no character set conversion; going through the text case would turn 0xff into
    // something else before it reached the XML column.
    if (value.typeId() == QMetaType::QByteArray)
        return TestDatabase::hexLiteral(value.toByteArray());
    if (value.typeId() == QMetaType::QDate)
        return QLatin1Char('\'') + value.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    return QStringLiteral("convert(%1 using utf8mb4)")
        .arg(TestDatabase::hexLiteral(value.toString().toUtf8()));
}

// One row of DETALHE_NOTA; every column may be changed, a null QVariant stores NULL.
struct Note
{
    // The defaults make a note that an ordinary search and the report both list: approved, dated
    // inside the range, with number 12. A test changes just the field it is about. The fields are
    // QVariants, not strings, so that each can also be NULL or raw bytes.
    QVariant chave = goodKey;
    QVariant valor = QStringLiteral("10,00");
    QVariant tipo = QStringLiteral("APROVADA");
    QVariant data = noteDay;
    QVariant hora = QStringLiteral("10:00:00");
    QVariant protocolo = QStringLiteral("135250000000001");
    QVariant numero = QStringLiteral("12");
    QVariant recibo = QStringLiteral("351000000000001");
    QVariant xml = smallXml;
};

void insertNote(const Note& note)
{
    // All ten values go into one arg call, which replaces the markers in a single pass. Chained
    // calls would search the values already put in for further markers.
    TestDatabase::exec(
        QStringLiteral("insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, "
                       "RECIBO, XML) values (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
            .arg(literal(cnpj), literal(note.chave), literal(note.valor), literal(note.tipo),
                literal(note.data), literal(note.hora), literal(note.protocolo), literal(note.numero),
                literal(note.recibo), literal(note.xml)));
}

// Accounts differ in id, login and password alone. Account 1 is made by init() for every test, and
// insertCompany links the company to that id, so further accounts need other ids.
void insertAccount(int id, const QString& login, const QString& password)
{
    TestDatabase::exec(QStringLiteral(
        "insert into PORTAL_CONTADOR (id_codigo, LOGIN, SENHA, NOME_CONTADOR, ESCRITORIO, CPF, "
        "CNPJ, SITUACAO) values (%1, %2, %3, 'Maria da Conceição', 'Escritório Central', "
        "'123.456.789-09', '11.222.333/0001-81', 'ATIVO')")
                           .arg(QString::number(id), literal(login), literal(password)));
}

// The company of the notes, linked to account 1, under the given name.
void insertCompany(const QString& name)
{
    // Two statements in one call: the company and its link to account 1. Without the link the
    // company would not be among those of MARIA, and chooseCompany would have nothing to choose.
    TestDatabase::exec(QStringLiteral(
        "insert into CADASTRO (CNPJ_CPF, NOME_CLIENTE, FONE, INSCR_ESTADUAL, ENDERECO, NUMERO, "
        "BAIRRO, CIDADE, UF, CEP) values (%1, %2, '(11) 3456-7890', 'isento', 'Rua das Flores', "
        "'12', 'Centro', 'São Paulo', 'SP', '01001-000');"
        "insert into VINCULO (id_contador, CNP_EMPRESA) values (1, %1)")
                           .arg(literal(cnpj), literal(name)));
}

// Everything the portal tables hold, so that a test can tell that nothing was changed or lost.
QString portalContents()
{
    // XML is taken as its md5, which keeps the row texts short. LOG_CONTADOR is left out, since a
    // successful login adds a row there; the credentials test counts that table on its own.
    const char* const tables[][2] = {
        { "PORTAL_CONTADOR", "id_codigo, LOGIN, SENHA, NOME_CONTADOR, ESCRITORIO, CPF, CNPJ, SITUACAO" },
        { "VINCULO", "id_contador, CNP_EMPRESA" },
        { "CADASTRO",
            "CNPJ_CPF, NOME_CLIENTE, FONE, INSCR_ESTADUAL, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP" },
        { "DETALHE_NOTA",
            "id_nota, CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, RECIBO, md5(XML)" },
    };
    QStringList parts;
    for (const auto& [table, columns] : tables) {
        // Each value as its bytes: the tables' character set and the functions' results do not mix.
        QStringList values;
        for (const QString& column : QString::fromLatin1(columns).split(QStringLiteral(", ")))
            values << QStringLiteral("hex(%1)").arg(column);
        // The separator 0x1f can't occur in hexadecimal digits, so two neighbouring values can't
        // run together and look like another pair. concat_ws skips NULL but keeps an empty text as
        // an empty piece, which tells the two apart.
        const QString row = QStringLiteral("concat_ws(0x1f, %1)").arg(values.join(QStringLiteral(", ")));
        // Rows are sorted by their own text, so the order in which the server returns them doesn't
        // matter. An empty table makes group_concat, and with it the whole concat, NULL, which
        // becomes an empty part here.
        parts << TestDatabase::scalar(
            QStringLiteral("select concat(count(*), ':', md5(group_concat(%2 order by %2 separator 0x1e))) "
                           "from quelbor.%1")
                .arg(QLatin1String(table), row))
                     .toString();
    }
    return parts.join(QLatin1Char('|'));
}

// A file that can't be opened gives a text no test expects, so the comparison that follows fails
// and shows the reason.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<não abre>");
}

QByteArray digest(const QByteArray& bytes)
{
    // Hexadecimal so that a failed comparison of a document of 64 MiB prints 64 characters instead
    // of the document.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The tests count on relative paths, on a folder with files in it showing through its files alone,
// and on an empty folder being listed with a slash at its end, as in "alvo/destino/".
QStringList tree(const QString& folder)
{
    return FolderTree::of(folder);
}

// What a label draws is its text as written: no markup from the data may format it, hide part of it or load
// a picture into it.
bool drawnAsWritten(const QLabel* label)
{
    // An AutoText label decides by mightBeRichText whether to format, so the same question is
    // asked about its present text: "<b>negrito</b>" fails in such a label and passes in a
    // PlainText one. Labels set to rich text or Markdown fail whatever they hold.
    return label->textFormat() == Qt::PlainText
        || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

// A text as a reader of a layout finds it: control characters as blanks, runs of blanks as one.
QString collapsed(QString text)
{
    // The text came by value, so the loop changes this copy alone. Control characters are replaced
    // first because simplified() merges white space but leaves others, such as 0x01, in place.
    // "A\tB\t\tC" becomes "A B C".
    for (QChar& c : text) {
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    return text.simplified();
}

// A text as one line of the fixed-width text file holds it.
QString oneLine(QString text)
{
    // The pair goes first, so that it gives one blank; replacing \n and \r on their own would give
    // two. "linha 1\r\nlinha 2" becomes "linha 1 linha 2". Tabs stay as they are.
    return text.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

// A text as a cell of the HTML list reads once its line breaks are shown.
QString htmlLines(QString text)
{
    // As in oneLine, the pair must go before the lone \r, or each Windows line break would count
    // as two.
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// The cells of the exported HTML list, decoded. A cell that holds markup of its own (anything but the line
// breaks the list writes) fails the test: stored text must arrive as text.
QStringList htmlCells(const QByteArray& html)
{
    // The lazy match ends at the nearest closing tag, and the option lets a cell run over several
    // lines, which the default dot would not allow.
    static const QRegularExpression cell(
        QStringLiteral("<td[^>]*>(.*?)</td>"), QRegularExpression::DotMatchesEverythingOption);
    QStringList cells;
    auto it = cell.globalMatch(QString::fromUtf8(html));
    while (it.hasNext()) {
        QString text = it.next().captured(1);
        // The list's own line breaks are taken back before the check for markup, which would
        // otherwise refuse them.
        text.replace(QLatin1String("<br>"), QLatin1String("\n"));
        // Must come before the entities are decoded: up to here a < can be markup only, afterwards
        // it may be stored text. The one entry returned matches no expected cell and shows the
        // offending text when the test fails.
        if (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('>')))
            return { QStringLiteral("<markup in a cell: %1>").arg(text) };
        // &amp; is decoded last. A stored "&lt;b&gt;" is written as "&amp;lt;b&amp;gt;"; decoding
        // the ampersand first would make "&lt;" out of it and the next step "<", so that a correct
        // list would look wrong.
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&#39;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        cells << text;
    }
    return cells;
}

// The texts of a report saved as HTML, read as the XML it is.
QStringList reportHtmlTexts(const QByteArray& html)
{
    QStringList texts;
    // An XML reader is strict where a browser is lenient: an unescaped & or an unclosed tag ends
    // the reading with an error. readElementText also reports an error when it meets a child
    // element, so markup from the data can't pass as text.
    QXmlStreamReader reader(html);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("div")
            && reader.attributes().value(QLatin1String("class")).startsWith(QLatin1String("t ")))
            texts << reader.readElementText();
    }
    // Texts read before the error are thrown away in favour of a message that matches nothing, so
    // half a file never counts as a good one.
    if (reader.hasError())
        return { QStringLiteral("<not XML: %1>").arg(reader.errorString()) };
    return texts;
}

QString pythonWithXlrd()
{
    // The system's interpreter is tried first because a Debian package installs its modules for
    // that one; a python3 found earlier on the PATH may not see them. findExecutable gives an
    // empty text when it finds nothing, hence the check below.
    for (const QString& python :
        { QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3")) }) {
        if (python.isEmpty() || !QFile::exists(python))
            continue;
        QProcess probe;
        probe.start(python, { QStringLiteral("-c"), QStringLiteral("import xlrd") });
        // A crash can leave an exit code of 0, so both the status and the code are looked at. When
        // no interpreter can import xlrd the function returns an empty text.
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0)
            return python;
    }
    return {};
}

// Every cell of a workbook's first sheet as xlrd reads it, as text.
QStringList xlsCells(const QString& path)
{
    // Static, so the interpreters are probed once per run and not for every workbook. A missing
    // xlrd is returned as a cell, which makes the test fail with that message instead of passing
    // unseen.
    static const QString python = pythonWithXlrd();
    if (python.isEmpty())
        return { QStringLiteral("<python3 with xlrd not found: install the Debian package python3-xlrd>") };
    QProcess process;
    // The cells travel as JSON because they may hold line breaks, tabs or quotes that would break
    // a format of lines. json.dumps escapes everything beyond ASCII, so the output doesn't depend
    // on the console's encoding. They come row by row, from left to right.
    process.start(python,
        { QStringLiteral("-c"),
            QStringLiteral("import sys, json, xlrd\n"
                           "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                           "print(json.dumps([str(s.cell_value(r, c)) for r in range(s.nrows) "
                           "for c in range(s.ncols)]))\n"),
            path });
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return { QStringLiteral("<xlrd: %1>").arg(QString::fromUtf8(process.readAllStandardError())) };
    QStringList cells;
    const QJsonArray array = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    for (const QJsonValue& value : array)
        cells << value.toString();
    return cells;
}

// The text a tool reads out of a file (pdftotext, unrtf).
QString toolText(const QString& program, const QStringList& arguments)
{
    // waitForFinished is also false when the program could not be started, so a tool that isn't
    // installed ends in the failure text too, with nothing after the colon.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The portal page as the page itself sees it.
const char* const portalReadBack = R"JS((function () {
    var keys = document.getElementsByName('ctl00$ContentPlaceHolder3$chaveAcesso');
    var next = document.getElementsByName('ctl00$ContentPlaceHolder3$intercepta');
    return {
        key: keys.length > 0 ? keys[0].value : null,
        focused: document.activeElement === next[0],
        touched: (document.body !== null && document.body.hasAttribute('data-pwned'))
            || document.title !== 'Consulta Completa'
            || window.pwned !== undefined
    };
})())JS";

// What openPortal brings back. The other fields mean something only when filled is true; it stays
// false when the window was closed by a message box or by the time limit.
struct PortalPage
{
    bool filled = false;
    QString key;
    bool touched = false;
    QString statusText;
    bool statusDrawnAsWritten = false;
};

// The first two go through the test tables as int, whose columns need no type registered with Qt.
// The values of Status are positions in the main window's ComboBox1, so their order must follow
// that list.
enum LoginOutcome { Refused, LoggedIn };
enum Entry { Typed, Pasted, Set };
enum Status { Autorizadas = 0, Canceladas = 1, Todas = 2 };

}

// Drives the real windows through the globals they use themselves (dm, frmPrincipal, frmPortalNFE,
// frmRelatorio, frmNumeracao). initTestCase sets up once what all tests share, init gives each an
// empty portal with account 1 and a new folder, and cleanup removes the windows. Message boxes and
// reports are gathered by handlers in m_boxes and m_reports, which the tests check after each
// action and clear before the next. A failed check inside a helper leaves that helper only.
class TestBadInputs : public QObject
{
    Q_OBJECT

public:
    // The portal window's browser reads the tests' certificate database when it starts.
    static void initMain() { TestCertificates::setUp(); }

private:
    // Filled by the handler set in initTestCase. It grows until somebody clears it, so a test that
    // has checked a box must clear the list before the next action it checks.
    QList<MessageBox::Shown> m_boxes;
    int m_terminations = 0;
    // The server lives through the whole run, since its address is in the settings. The folder and
    // the two windows below are made anew for each test.
    std::unique_ptr<PortalTestServer> m_portal;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFrmLogin> m_login;
    std::unique_ptr<TfrmPrincipal> m_window;
    // Documents stored by value by the preview handler, so they can still be read after the
    // preview that showed them is gone.
    QList<ReportDocument> m_reports;

    QString dir() const { return m_dir->path(); }
    // Needs the window made by openWorkspace; asked for again each time, as every test has its own
    // window.
    DataGrid* grid() const { return widgetByName<DataGrid>(m_window.get(), "cxgrd1"); }

    QString boxTexts() const
    {
        QStringList texts;
        for (const MessageBox::Shown& box : m_boxes)
            texts << box.text;
        return texts.join(QStringLiteral(" | "));
    }

    void verifyOneBox(MessageBox::Kind kind, const QString& text)
    {
        // The number comes first: it guards the index below and, on failure, prints the texts of
        // all the boxes. The list is not cleared here.
        QVERIFY2(m_boxes.size() == 1, qPrintable(boxTexts()));
        QCOMPARE(int(m_boxes[0].kind), int(kind));
        QCOMPARE(m_boxes[0].text, text);
    }

    // Holds for everything since the list was last cleared, not for the last action alone.
    void verifyNoBox() { QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts())); }

    // Into an edit as the accountant would put it there.
    void enter(QLineEdit* edit, const QString& text, Entry entry)
    {
        // Emptied first, so that what the edit holds afterwards comes from this entry alone and
        // not from an earlier one or a text remembered by the window.
        edit->clear();
        switch (entry) {
        case Typed:
            edit->setFocus();
            // Sends one key event per character, so the edit's key filter sees each of them;
            // "a1b2" typed into the note number leaves "12".
            QTest::keyClicks(edit, text);
            break;
        case Pasted:
            QApplication::clipboard()->setText(text);
            edit->setFocus();
            // The focus change is waited for, so that Ctrl+V reaches an edit that has become
            // active. A paste passes by the filter for single keys, which is how letters get into
            // the note number.
            QTRY_COMPARE(QApplication::focusWidget(), edit);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            break;
        case Set:
            // Goes past both keyboard and clipboard; what still applies is what the edit does to
            // any text, such as its maximum length.
            edit->setText(text);
            break;
        }
    }

    // ---- The main window, as the login leaves it for account 1

    void openWorkspace()
    {
        // dm lives through the whole run, so a result left open by the previous test would still
        // be there for the new window.
        dm->ConectaSite->close();
        dm->ClientDataSet->close();
        dm->QryManut->close();
        // Sets by hand what a successful login leaves in dm, so the tests of this window need no
        // login window. The names match account 1 as insertAccount writes it.
        dm->Logado = true;
        dm->UsuarioLogado = QStringLiteral("MARIA");
        dm->CabecalhoContador
            = QStringLiteral("Escritório: Escritório Central - Funcionário: Maria da Conceição");
        m_window = std::make_unique<TfrmPrincipal>();
        // The global is set here because no application start does it. cleanup() checks that it is
        // null again once the window has been destroyed.
        frmPrincipal = m_window.get();
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Comes last and fills the list of companies from the database, so accounts, companies and
        // links must be stored before openWorkspace is called.
        dm->openLinkedCompanies(dm->UsuarioLogado);
    }

    // The member hides the free function of the same name; without the :: the call would find only
    // this member, which takes one argument, and would not compile.
    void chooseCompany(const QString& name) { ::chooseCompany(m_window.get(), name); }

    // The number goes in by setText, past any filter. A test about how the number is entered must
    // fill the form itself, as noteNumber does.
    void search(int status = Todas, const QString& number = QString())
    {
        widgetByName<QComboBox>(m_window.get(), "ComboBox1")->setCurrentIndex(status);
        widgetByName<DateEdit>(m_window.get(), "DateEdit1")->setDate(rangeFrom);
        widgetByName<DateEdit>(m_window.get(), "DateEdit2")->setDate(rangeTo);
        widgetByName<QLineEdit>(m_window.get(), "Edit1")->setText(number);
        widgetByName<QPushButton>(m_window.get(), "cxButton1")->click();
    }

    // The company chosen, its notes of the range searched: the result open.
    void openResult(const QString& company = padaria)
    {
        // The company and its notes must be in the database by now, and m_boxes must be empty, or
        // the check for no box reports an old one.
        STEP(openWorkspace());
        STEP(chooseCompany(company));
        search();
        verifyNoBox();
        QVERIFY(dm->ClientDataSet->active());
    }

    QString keyAt(int row) const
    {
        // Reads the cell by its row, leaving the current record where it is; the summary and the
        // single save depend on that record.
        return dm->ClientDataSet->cell(row, dm->ClientDataSetCHAVE->index()).toString();
    }

    QStringList resultKeys() const
    {
        QStringList keys;
        for (int row = 0; row < dm->ClientDataSet->recordCount(); ++row)
            keys << keyAt(row);
        return keys;
    }

    // The first row when a key occurs twice, and -1 when it isn't listed, which gridText and
    // selectNote look for.
    int rowOfKey(const QString& key) const { return resultKeys().indexOf(key); }

    // The text the grid shows in the field's column on the row of the key.
    QString gridText(const QString& key, const QString& field) const
    {
        // The position in the result serves as the source row of the grid's model, so this holds
        // whatever column is shown where. The "<no row>" below is also what the table of
        // noteValues expects for a note outside the period.
        const int row = rowOfKey(key);
        if (row < 0)
            return QStringLiteral("<no row>");
        GridViewModel* model = grid()->viewModel();
        return model->displayText(row, model->sourceColumnOfField(field));
    }

    void selectNote(const QString& key)
    {
        const int row = rowOfKey(key);
        QVERIFY(row >= 0);
        // Moving the focused row must carry the dataset's current record with it. That is waited
        // for because the summary and the single save work on the current record, and would
        // otherwise take another note.
        grid()->setFocusedSourceRow(row);
        QTRY_COMPARE(dm->ClientDataSet->recNo(), row);
    }

    // The focus in the grid, the window active again: the test platform leaves no window active once a modal
    // one has closed.
    void focusGrid()
    {
        QApplication::setActiveWindow(m_window.get());
        grid()->view()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), grid()->view());
    }

    // The note summary for the current note, by F2 from the grid.
    void openSummary()
    {
        STEP(focusGrid());
        // The key is sent to the grid's inner view, since that is the widget that holds the focus.
        QTest::keyClick(grid()->view(), Qt::Key_F2);
        verifyNoBox();
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
    }

    // The single save of the current note's XML, the accountant confirming the name proposed in the folder.
    void saveNoteConfirmingTheProposal(QString& proposed)
    {
        // The proposal is known once the dialog asks: a first click learns it and cancels.
        FileDialog::queueAnswer(QString());
        // The name comes back through the parameter because QCOMPARE and QVERIFY leave a function
        // without a value, so a function holding them must return void.
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::LeftButton);
        proposed = FileDialog::lastSaveRequest().fileName;
        QCOMPARE(FileDialog::lastSaveRequest().defaultSuffix, QStringLiteral("xml"));
        verifyNoBox();
        // The window asks anew on the second click, so a second answer is needed. It is built from
        // the proposal itself: a proposal such as "../x" would lead out of the folder, which
        // accessKeys checks for right after this call.
        FileDialog::queueAnswer(dir() + QLatin1Char('/') + proposed + QStringLiteral(".xml"));
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image2"), Qt::LeftButton);
    }

    void saveIntoMonthFolders(const QString& target)
    {
        // Needs an open result. The first button shows the panel with the folder, and the click on
        // Image5 starts the saving; it is over when this returns, so the caller can check the box
        // and the files at once.
        widgetByName<QPushButton>(m_window.get(), "cxButton5")->click();
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        widgetByName<DirectoryEdit>(m_window.get(), "DirectoryEdit1")->setText(target);
        QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::LeftButton);
    }

    void exportList(const char* radio, const QString& name)
    {
        // The radio button picks the format (rb3 text, RadioButton4 HTML, RadioButton3 workbook),
        // not the extension in the name. The box must quote the full path chosen. Clearing m_boxes
        // at the end lets a test export several lists in a row.
        m_window->findChild<QRadioButton*>(QString::fromLatin1(radio))->click();
        FileDialog::queueAnswer(dir() + QLatin1Char('/') + name);
        widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
        verifyOneBox(MessageBox::Kind::Information, arquivoSalvoEmText + dir() + QLatin1Char('/') + name);
        m_boxes.clear();
    }

    // F3 with the chosen company: the report of the range's authorized notes, as its preview would show it.
    void runReport()
    {
        m_reports.clear();
        STEP(focusGrid());
        bool opened = false;
        // Queued before the key is sent, because F3 opens a modal window and keyClick doesn't
        // return until that has closed. The timer fires in the modal window's own event loop and
        // works it from there.
        QTimer::singleShot(0, this, [&] {
            opened = frmRelatorio != nullptr;
            if (!opened)
                return;
            widgetByName<QComboBox>(frmRelatorio, "ComboBox1")->setCurrentIndex(0);
            widgetByName<DateEdit>(frmRelatorio, "DateEdit1")
                ->setText(rangeFrom.toString(QStringLiteral("dd/MM/yyyy")));
            widgetByName<DateEdit>(frmRelatorio, "DateEdit2")
                ->setText(rangeTo.toString(QStringLiteral("dd/MM/yyyy")));
            // Both clicks happen inside the timer's call. Between them they must hand a report to
            // the preview handler, where a test expects one, and close the window, or keyClick
            // below would never return.
            widgetByName<QPushButton>(frmRelatorio, "cxButton3")->click();
            widgetByName<QPushButton>(frmRelatorio, "cxButton4")->click();
        });
        QTest::keyClick(grid()->view(), Qt::Key_F3);
        QVERIFY(opened);
        // The global must be null once the window is gone, or the next F3 would find a dangling
        // pointer.
        QCOMPARE(frmRelatorio, nullptr);
    }

    // One text per band of the type, over all reports and pages in order; item is the position
    // within the band. In the detail band 0 is the key, 1 the value and 7 the receipt; in the
    // summary band 2 is the total and 4 the number of notes.
    QStringList reportBandTexts(ReportBandType type, int item) const
    {
        QStringList texts;
        for (const ReportDocument& document : m_reports) {
            for (const ReportPage& page : document.pages) {
                for (const ReportPlacedBand& band : page.bands) {
                    if (band.type != type)
                        continue;
                    QStringList bandTexts;
                    for (const ReportItem& reportItem : band.items)
                        bandTexts << reportItem.text;
                    // value() gives an empty text for a band with fewer items, so a missing item
                    // shows up as a wrong text and not as a crash.
                    texts << bandTexts.value(item);
                }
            }
        }
        return texts;
    }

    // The portal window opened from the grid's pop-up menu for the current note, read once it has typed the
    // key into the page, then closed.
    void openPortal(PortalPage& page)
    {
        // Shared with the page's answers, which may come after this function has returned.
        struct Poll
        {
            // True while an answer from the page is awaited, so that the timer doesn't send a
            // second question every 50 ms.
            bool reading = false;
            PortalPage page;
        };
        auto poll = std::make_shared<Poll>();
        QTimer timer;
        timer.setInterval(50);
        QElapsedTimer clock;
        clock.start();
        // clock may be held by reference, since the timer is a local of the same function and
        // can't fire after it is gone; poll is held by value for the answers that can.
        connect(&timer, &QTimer::timeout, this, [this, poll, &clock] {
            TfrmPortalNFE* window = frmPortalNFE;
            if (!window || poll->reading)
                return;
            // Closing the window is the only way out of the trigger() below, which blocks while it
            // is open. A box or 30 seconds without success therefore end the wait here, with
            // filled still false for the caller to check.
            if (!m_boxes.isEmpty() || clock.elapsed() > 30000) {
                window->close();
                return;
            }
            poll->reading = true;
            // Asked in the page's own world: a script that had run from the key would set
            // window.pwned there, and an isolated world has its own globals and would not see it.
            widgetByName<QWebEngineView>(window, "WebBrowser1")
                ->page()
                ->runJavaScript(QString::fromLatin1(portalReadBack), QWebEngineScript::MainWorld,
                    [poll, alive = QPointer<TfrmPortalNFE>(window)](const QVariant& result) {
                        // Released before anything else, so that an answer which comes too early
                        // lets the next tick ask again.
                        poll->reading = false;
                        const QVariantMap map = result.toMap();
                        // The key is in once the focus has moved on, the last step of the typing.
                        if (!alive || !map.value(QStringLiteral("focused")).toBool()
                            || widgetByName<QFrame>(alive, "Panel1")->isVisible())
                            return;
                        poll->page.filled = true;
                        poll->page.key = map.value(QStringLiteral("key")).toString();
                        poll->page.touched = map.value(QStringLiteral("touched")).toBool();
                        const auto* status = alive->findChild<QLabel*>(QStringLiteral("StatusBar1Panel1"));
                        poll->page.statusText = status ? status->text() : QStringLiteral("<no panel>");
                        poll->page.statusDrawnAsWritten = status && drawnAsWritten(status);
                        // Done after everything has been read, as the labels go with the window.
                        // It ends the modal loop and so lets trigger() return.
                        alive->close();
                    });
        });
        timer.start();
        widgetByName<QAction>(m_window.get(), "DetalheNotaFiscalEletrnica1")->trigger();
        timer.stop();
        page = poll->page;
        QCOMPARE(frmPortalNFE, nullptr);
    }

private slots:
    void initTestCase()
    {
        // Stands first, before anything below needs the database.
        QUELBOR_REQUIRE_DATABASE();
        // Amounts and dates are compared as Brazilian texts, such as 1,23 and 05/01/2025, so the
        // result must not depend on the machine's own locale.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Presentation::setUp();
        // Noon of rangeTo, so that whatever the windows work out from today falls in the notes'
        // period on every run.
        Clock::setFixedForTests(QDateTime(QDate(2025, 1, 10), QTime(12, 0, 0)));
        // Started before the settings are made, which take their portal address from it.
        m_portal = std::make_unique<PortalTestServer>();
        Settings settings = TestDatabase::appSettings();
        // Without the pause between files the many saves of these tests take no longer than the
        // writing itself.
        settings.xmlSavePauseMs = 0;
        settings.portalHost = m_portal->host();
        settings.portalWaitSeconds = 30;
        Settings::setCurrent(settings);
        // Made once and owned by the test object; the tests reset the parts of it they use.
        dm = new Tdm(this);
        MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box; });
        // Counts requests to end the program instead of letting one end the test run; cleanup()
        // requires that there were none.
        MessagePump::setTerminateHandler([this] { ++m_terminations; });
        ReportEngine::setPreviewHandler([this](ReportPreview& preview) { m_reports << preview.document(); });
    }

    // The handler writes into m_reports of this object, so it is taken away while the object still
    // exists.
    void cleanupTestCase() { ReportEngine::setPreviewHandler({}); }

    void init()
    {
        // Empties the portal tables first; account 1 must be there before insertCompany links a
        // company to it. The boxes are cleared after that, so each test starts its count at zero.
        TestDatabase::resetPortal();
        insertAccount(1, QStringLiteral("MARIA"), QStringLiteral("SEGREDO"));
        m_boxes.clear();
        m_terminations = 0;
        m_reports.clear();
        FileDialog::clearAnswers();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        // Runs after a failed test too, when the portal window may still be open; deleting a null
        // pointer does nothing in the usual case. The windows go before the folder they may have
        // files in.
        delete frmPortalNFE;
        m_login.reset();
        m_window.reset();
        QCOMPARE(frmPrincipal, nullptr);
        // Nothing a test did may end the program.
        QCOMPARE(m_terminations, 0);
        FileDialog::clearAnswers();
        m_dir.reset();
    }

    // ---- Login and password, as typed, pasted or set into the login window

    void credentials_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("loginHeld"); // what the edits hold once the text is in
        QTest::addColumn<QString>("passwordHeld");
        QTest::addColumn<int>("outcome");

        // A QString made from a char literal ends at the first NUL, so the rows join it in as a
        // character of its own.
        const QChar nul(0);
        auto refused = [](const char* name, const QString& login, const QString& password, Entry entry,
                           const QString& loginHeld, const QString& passwordHeld) {
            QTest::newRow(name) << login << password << int(entry) << loginHeld << passwordHeld
                                << int(Refused);
        };
        // For inputs the edits keep unchanged, so they must be in upper case already and no longer
        // than 15 characters for the login and 10 for the password. "';DELETE FROM V" is exactly
        // 15 long.
        auto same = [&](const char* name, const QString& login, const QString& password, Entry entry) {
            refused(name, login, password, entry, login, password);
        };
        same("SQL: always-true condition in the login", "' OR '1'='1", "X", Set);
        same("SQL: always-true condition in the password", "MARIA", "' OR ''='", Set);
        same("SQL: the rest of the statement commented out", "MARIA'-- ", "ERRADA", Set);
        same("SQL: the rest commented out with #", "MARIA'#", "ERRADA", Set);
        same("SQL: a second statement", "';DELETE FROM V", "X", Set);
        same("SQL: union", "' UNION SELECT ", "X", Set);
        same("backslash before a quote", "MARIA\\' OR 1#", "X", Set);
        // Taken as patterns the two would match MARIA and SEGREDO, so a comparison with LIKE would
        // let this login in.
        same("percent and underscore are no patterns", "MARI_", "SEGRED%", Set);
        same("tab pasted inside the login", "MA\tRIA", "SEGREDO", Pasted);
        same("line break pasted after the login", "MARIA\n", "SEGREDO", Pasted);
        same("carriage return pasted after the login", "MARIA\r", "SEGREDO", Pasted);
        same("NUL pasted inside the login", QStringLiteral("MARIA") + nul + QStringLiteral("X"), "SEGREDO",
            Pasted);
        same("NUL pasted after the password", "MARIA", QStringLiteral("SEGREDO") + nul, Pasted);
        same("control character before the login", QStringLiteral("\x01MARIA"), "SEGREDO", Pasted);
        same("escape character in the password", "MARIA", QStringLiteral("SEGR\x1b"), Pasted);
        same("login of blanks only", "   ", "SEGREDO", Set);
        // An account MARIA with this password exists. If the conversion to the table's character
        // set simply dropped the sign, the login would match it.
        same("character the account table cannot hold", QStringLiteral("MARIA✓"), "SEGREDO", Pasted);
        same("password with a character the table cannot hold", "MARIA", QStringLiteral("SEGREDO✓"), Pasted);
        // Byte 0x80 is the euro sign in Windows-1252, so a conversion by bytes would read this
        // character as another one.
        same("control code Windows turns into a sign", QStringLiteral("MARIA\u0080"), "SEGREDO", Pasted);
        same("character beyond 16 bits", QStringLiteral("MARIA😀"), "SEGREDO", Pasted);
        // Account 5 holds the password SENHA12345X, of 11 characters. The edit keeps SENHA12345,
        // which is not that password, so the account must stay closed and not be opened by a
        // comparison of beginnings.
        refused("password of 11 pasted keeps 10", "LONGA", "senha12345x", Pasted, "LONGA", "SENHA12345");
        refused("1000 characters pasted keep 15", QString(1000, QLatin1Char('a')), "b", Pasted,
            QString(15, QLatin1Char('A')), "B");
        // The 15 characters grow to 17 in upper case, STRASSESTRASSESTR, since each ß becomes SS.
        // The limit must hold for the result, which leaves STRASSESTRASSES.
        refused("ß grows when upper-cased and is cut at 15", QStringLiteral("straßestraßestr"), "x", Pasted,
            QStringLiteral("STRASSESTRASSES"), "X");

        auto loggedIn = [](const char* name, const QString& login, const QString& password, Entry entry,
                            const QString& loginHeld, const QString& passwordHeld) {
            QTest::newRow(name) << login << password << int(entry) << loginHeld << passwordHeld
                                << int(LoggedIn);
        };
        loggedIn("quotes and backslashes of a real account", "O'BRIEN\\", "A'B\"C\\D", Set, "O'BRIEN\\",
            "A'B\"C\\D");
        loggedIn("lower case pasted", "maria", "segredo", Pasted, "MARIA", "SEGREDO");
        // The 15 letters left are the login of account 3. Account 4 has all 16 letters and another
        // password, so a login by the uncut text would be refused.
        loggedIn("16 typed characters keep 15", "abcdefghijklmnop", "1234567890", Typed, "ABCDEFGHIJKLMNO",
            "1234567890");
        loggedIn("16 pasted characters keep 15", "abcdefghijklmnop", "12345678901", Pasted, "ABCDEFGHIJKLMNO",
            "1234567890");
        loggedIn("accents and the euro sign", QStringLiteral("josé€"), QStringLiteral("ção"), Pasted,
            QStringLiteral("JOSÉ€"), QStringLiteral("ÇÃO"));
    }

    void credentials()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, entry);
        QFETCH(QString, loginHeld);
        QFETCH(QString, passwordHeld);
        QFETCH(int, outcome);

        // Stored before the snapshot below, which would otherwise differ by them. Each is there
        // for rows of the table: 2 for quotes, 3 and 4 for the cut login, 5 for the cut password,
        // 6 for characters beyond ASCII.
        insertAccount(2, QStringLiteral("O'BRIEN\\"), QStringLiteral("A'B\"C\\D"));
        insertAccount(3, QStringLiteral("ABCDEFGHIJKLMNO"), QStringLiteral("1234567890"));
        insertAccount(4, QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("OUTRA"));
        insertAccount(5, QStringLiteral("LONGA"), QStringLiteral("SENHA12345X"));
        insertAccount(6, QStringLiteral("JOSÉ€"), QStringLiteral("ÇÃO"));
        insertCompany(padaria);
        const QString before = portalContents();

        // Earlier tests leave dm connected and logged in, and a refusal could then not be told
        // from a login that had worked before.
        dm->ConectaSite->close();
        dm->Logado = false;
        dm->UsuarioLogado.clear();
        dm->CabecalhoContador.clear();
        m_login = std::make_unique<TFrmLogin>();
        m_login->show();
        QApplication::setActiveWindow(m_login.get());
        QVERIFY(QTest::qWaitForWindowActive(m_login.get()));

        STEP(enter(widgetByName<QLineEdit>(m_login.get(), "cxtxtdtLogin"), login, Entry(entry)));
        STEP(enter(widgetByName<QLineEdit>(m_login.get(), "cxtxtdtSenha"), password, Entry(entry)));
        // Checked before the click, since a refusal empties both edits. A wrong outcome can then
        // be traced to the edit or to the query.
        QCOMPARE(widgetByName<QLineEdit>(m_login.get(), "cxtxtdtLogin")->text(), loginHeld);
        QCOMPARE(widgetByName<QLineEdit>(m_login.get(), "cxtxtdtSenha")->text(), passwordHeld);
        widgetByName<QPushButton>(m_login.get(), "btnSpbLogin")->click();

        // A refusal must also leave the window ready for another try and write nothing to the
        // access log.
        if (outcome == Refused) {
            verifyOneBox(MessageBox::Kind::Error, invalidoText);
            STEP(LoginWindowChecks::verifyReadyAndEmpty(*m_login));
            QCOMPARE(TestDatabase::count(QStringLiteral("LOG_CONTADOR")), 0);
        } else {
            verifyNoBox();
            QVERIFY(dm->Logado);
            QVERIFY(!m_login->isVisible());
            QCOMPARE(dm->UsuarioLogado, loginHeld);
            // The access log keeps the login exactly as it was typed.
            QCOMPARE(TestDatabase::count(QStringLiteral("LOG_CONTADOR")), 1);
            QCOMPARE(
                TestDatabase::scalar(QStringLiteral("select USUARIO from quelbor.LOG_CONTADOR")).toString(),
                loginHeld);
        }
        // Holds for both outcomes: neither a login nor an injected statement may touch the
        // accounts, links, companies or notes.
        QCOMPARE(portalContents(), before);
    }

    // ---- The note number of the search, pasted past the key filter

    void noteNumber_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QStringList>("found"); // the keys listed; a refusal when it holds "falha"
        // A refusal is kept apart from an empty list: the first is a failure box with no result
        // open, the second a search that ran and found nothing.
        const QStringList refused { QStringLiteral("falha") };
        const QStringList twelve { goodKey };
        auto row
            = [](const char* name, const QString& input, Entry entry, const QString& held,
                  const QStringList& found) { QTest::newRow(name) << input << int(entry) << held << found; };
        row("letters typed are dropped", "a1b2", Typed, "12", twelve);
        row("a letter pasted", "1a", Pasted, "1a", refused);
        row("sign and digits", "+-12", Pasted, "+-12", refused);
        // A sign that makes a proper number is taken: +12 finds note 12, and -12 in the next row
        // is searched for and finds nothing, while +-12 is refused.
        row("plus sign", "+12", Pasted, "+12", twelve);
        row("minus sign", "-12", Pasted, "-12", {});
        // Five characters are kept, so the search is for 12345, which no note has.
        row("a huge number is cut to five digits", "123456789012345678901234567890", Pasted, "12345", {});
        // Must find nothing. Taken as no number at all, as an empty edit is, it would list both
        // notes.
        row("zeros only", "00000", Pasted, "00000", {});
        row("exponent", "1e3", Pasted, "1e3", refused);
        row("decimal comma", "1,5", Pasted, "1,5", refused);
        row("blank inside", "1 2", Pasted, "1 2", refused);
        row("tab inside", "1\t2", Pasted, "1\t2", refused);
        row("line break inside", "1\n2", Pasted, "1\n2", refused);
        row("NUL inside", QStringLiteral("1") + QChar(0) + QStringLiteral("2"), Pasted,
            QStringLiteral("1") + QChar(0) + QStringLiteral("2"), refused);
        row("Arabic-Indic digits", QStringLiteral("١٢"), Pasted, QStringLiteral("١٢"), refused);
        row("full-width digits", QStringLiteral("１２"), Pasted, QStringLiteral("１２"), refused);
        // The cut to five characters leaves "1 OR ", which is no number and is refused before it
        // can widen the search.
        row("SQL", "1 OR 1=1", Pasted, "1 OR ", refused);
        row("quote", "12'", Pasted, "12'", refused);
    }

    void noteNumber()
    {
        QFETCH(QString, input);
        QFETCH(int, entry);
        QFETCH(QString, held);
        QFETCH(QStringList, found);
        insertCompany(padaria);
        insertNote(Note {});
        Note other;
        // The second note shows whether the number filters at all: a search that ignored it would
        // list two keys where the table expects one or none.
        other.chave = otherKey;
        other.numero = QStringLiteral("13");
        insertNote(other);

        STEP(openWorkspace());
        STEP(chooseCompany(padaria));
        widgetByName<DateEdit>(m_window.get(), "DateEdit1")->setDate(rangeFrom);
        widgetByName<DateEdit>(m_window.get(), "DateEdit2")->setDate(rangeTo);
        // The form is filled here and not by search(), which would put the number in with setText
        // and so skip the typing and pasting this test is about.
        STEP(enter(widgetByName<QLineEdit>(m_window.get(), "Edit1"), input, Entry(entry)));
        QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "Edit1")->text(), held);
        widgetByName<QPushButton>(m_window.get(), "cxButton1")->click();

        // After a failure no result may stay open and no old rows may show in the grid, while the
        // number stays in its edit for correction.
        if (found == QStringList { QStringLiteral("falha") }) {
            verifyOneBox(MessageBox::Kind::Error, falhaBuscaText);
            QVERIFY(!dm->ClientDataSet->active());
            QCOMPARE(grid()->viewDataRowCount(), 0);
            QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
            QCOMPARE(widgetByName<QLineEdit>(m_window.get(), "Edit1")->text(), held);
            // The accountant searches again.
            m_boxes.clear();
            // A good number afterwards proves that the failed search left the connection and the
            // window fit for use.
            search(Todas, QStringLiteral("13"));
            verifyNoBox();
            QCOMPARE(resultKeys(), QStringList { otherKey });
        } else {
            verifyNoBox();
            QCOMPARE(resultKeys(), found);
            QCOMPARE(m_window->statusPanelText(1),
                found.isEmpty() ? QStringLiteral(" Busca Efetuada Com Sucesso - Não Retornou Dados.")
                                : QStringLiteral(" Busca Efetuada Com Sucesso - Total de Registros: 00001"));
        }
    }

    // ---- Access keys as the notes hold them: file names, the summary and the portal's page

    void accessKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("fileName"); // the key can name the note's file in its month folder
        const QChar nul(0);
        QTest::newRow("44 digits") << goodKey << true;
        QTest::newRow("parent folders") << QStringLiteral("../../../fora/x") << false;
        QTest::newRow("absolute path") << QStringLiteral("/etc/passwd") << false;
        QTest::newRow("backslashes") << QStringLiteral("..\\..\\fora") << false;
        // Harmless as a file name because it never stands alone: the file becomes "..-Nfe.xml", an
        // ordinary name. The same holds for the single dot in the next row.
        QTest::newRow("two dots alone") << QStringLiteral("..") << true;
        QTest::newRow("one dot alone") << QStringLiteral(".") << true;
        QTest::newRow("NUL before a path")
            << QStringLiteral("3525") + nul + QStringLiteral("/../../x") << false;
        QTest::newRow("line break") << QStringLiteral("3525\n0111") << false;
        QTest::newRow("double quotes") << QStringLiteral("\"3525\"") << false;
        // Quotes, blanks and semicolons mean something to a shell but not to the file system, so
        // the key is taken. The rows expected to be refused hold a slash, a backslash, a NUL, a
        // line break, a double quote or angle brackets.
        QTest::newRow("single quotes and a shell command") << QStringLiteral("'; rm -rf ~; '") << true;
        QTest::newRow("end of script") << QStringLiteral("</script><script>window.pwned=1</script>") << false;
        QTest::newRow("markup") << QStringLiteral("<b>negrito</b>") << false;
        QTest::newRow("55 characters, the column's width")
            << QStringLiteral("3525011111111100019155001000000012100000001299999999999") << true;
        // File names are limited in bytes, not characters: each of these takes 3 in UTF-8, so with
        // "-Nfe.xml" the name has 55 * 3 + 8 = 173 bytes, under the usual 255.
        QTest::newRow("55 characters beyond ASCII") << QString(55, QChar(0x20AC)) << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("blanks") << QStringLiteral("   ") << true;
        QTest::newRow("dollar and tilde") << QStringLiteral("$HOME~") << true;
    }

    void accessKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, fileName);
        insertCompany(padaria);
        Note note;
        note.chave = key;
        insertNote(note);
        // Two levels deep so that an escape lands where the test can see it. From
        // alvo/destino/012025 the key "../../../fora/x" leads up to dir() itself and would leave
        // fora/x-Nfe.xml there, which the listing of the whole folder below would show.
        const QString target = dir() + QStringLiteral("/alvo/destino");
        QVERIFY(QDir().mkpath(target));

        STEP(openResult());
        QCOMPARE(resultKeys(), QStringList { key });
        QCOMPARE(gridText(key, QStringLiteral("CHAVE")), key);

        // The summary shows the key as it is.
        STEP(openSummary());
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblChave")->text(), QStringLiteral("CHAVE: ") + key);
        QVERIFY(drawnAsWritten(widgetByName<QLabel>(m_window.get(), "lblChave")));
        QVERIFY(!widgetByName<QLabel>(m_window.get(), "lblChaveAnalise")->text().isEmpty());

        // The single save proposes a name that stays in the folder; confirmed, the XML lands there whole.
        QString proposed;
        STEP(saveNoteConfirmingTheProposal(proposed));
        // The month folders may refuse a key, but the single save must always offer a usable name,
        // whatever the key holds.
        QVERIFY2(NoteFiles::isPlainFileName(proposed + QStringLiteral(".xml")), qPrintable(proposed));
        verifyOneBox(MessageBox::Kind::Information, arquivoSalvoText);
        m_boxes.clear();
        const QString saved = proposed + QStringLiteral(".xml");
        QCOMPARE(readAll(dir() + QLatin1Char('/') + saved), smallXml);

        // The month folders take the key as the file name, or refuse it; nothing goes outside the target.
        STEP(saveIntoMonthFolders(target));
        // A refusal must leave the target quite empty, without even a month folder made in
        // advance.
        if (fileName) {
            verifyOneBox(MessageBox::Kind::Information, xmlsSalvosText);
            const QString file = noteMonth + QLatin1Char('/') + key + QStringLiteral("-Nfe.xml");
            QCOMPARE(tree(target), QStringList { file });
            QCOMPARE(readAll(target + QLatin1Char('/') + file), smallXml);
        } else {
            verifyOneBox(MessageBox::Kind::Error, falhaSalvarXmlsText);
            QCOMPARE(tree(target), QStringList {});
        }
        m_boxes.clear();
        // What was meant to be there is taken off the list, and anything left is a stray file or
        // folder. removeOne does nothing for an entry that isn't listed: the file is missing after
        // a refusal, and the empty target is listed only then.
        QStringList everything = tree(dir());
        everything.removeOne(saved);
        everything.removeOne(QStringLiteral("alvo/destino/") + noteMonth + QLatin1Char('/') + key
            + QStringLiteral("-Nfe.xml"));
        everything.removeOne(QStringLiteral("alvo/destino/"));
        QCOMPARE(everything, QStringList {});

        // The portal's page gets the key as data: typed in whole, nothing of it run.
        PortalPage page;
        STEP(openPortal(page));
        verifyNoBox();
        QVERIFY(page.filled);
        // The page's script reads the field back, so this compares what the page really received,
        // with quotes, line breaks and markup still in it.
        QCOMPARE(page.key, key);
        QVERIFY(!page.touched);
        QCOMPARE(page.statusText, QStringLiteral("Consultando Nota Fiscal --> ") + key);
        QVERIFY(page.statusDrawnAsWritten);
    }

    // ---- Texts as the database stores them, on the screen, in the exported lists and in the report

    void storedTexts_data()
    {
        // One text serves as both the company's name and the note's key, so each row goes through
        // every label, list and report format at once.
        QTest::addColumn<QString>("text");
        QTest::newRow("HTML markup") << QStringLiteral("<b>negrito</b> & <i>itálico</i>");
        QTest::newRow("a script ending the cell") << QStringLiteral("</td></tr><script>alert(1)</script>");
        // Tells one escaping from two or none: written without escaping, "&lt;b&gt;" would read as
        // "<b>".
        QTest::newRow("entities") << QStringLiteral("&lt;b&gt; &amp;amp; &#39; &nbsp;");
        QTest::newRow("a picture") << QStringLiteral("<img src=\"file:///etc/passwd\">");
        QTest::newRow("RTF control words") << QStringLiteral("{\\rtf1\\ansi\\b NEGRITO}\\par \\'e9\\u8364?");
        QTest::newRow("RTF braces and a backslash at the end") << QStringLiteral("}}} {{{ \\");
        QTest::newRow("tabs") << QStringLiteral("A\tB\t\tC");
        // All three kinds of line break, because each format treats them in its own way; the
        // comparisons below allow for that through oneLine, htmlLines and collapsed.
        QTest::newRow("line breaks") << QStringLiteral("linha 1\r\nlinha 2\nlinha 3\rfim");
        QTest::newRow("Windows characters beyond Latin-1")
            << QStringLiteral("€ “aspas” ‘x’ — – … ™ Œ œ Š š Ÿ ƒ ‰");
        QTest::newRow("Latin-1 accents") << QStringLiteral("Ação São José ÑÇßÿ ½ ° ª º ¿");
        QTest::newRow("quotes and backslashes") << QStringLiteral("\"aspas\" 'simples' \\n \\\\ \\t");
        QTest::newRow("spreadsheet formula") << QStringLiteral("=HYPERLINK(\"http://x\";\"y\")");
        // A text put in by an earlier arg call would have its %1 replaced by the next one, so this
        // row catches messages built up in chained calls.
        QTest::newRow("place markers") << QStringLiteral("%1 %2 %n %s %%");
    }

    void storedTexts()
    {
        QFETCH(QString, text);
        const QString name = text.left(50);
        insertCompany(name);
        Note note;
        note.chave = text;
        insertNote(note);
        Note other;
        other.chave = otherKey;
        // An hour before the default 10:00:00, which puts this note second in the grid and in the
        // report; the expected lists rely on that order.
        other.hora = QStringLiteral("09:00:00");
        insertNote(other);

        // The company's name in the labels and the note's key in the grid, as stored.
        STEP(openWorkspace());
        STEP(chooseCompany(name));
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "Label6")->text(),
            QStringLiteral("Empresa: ") + cnpj + QStringLiteral(" - ") + name);
        for (const QLabel* label : { widgetByName<QLabel>(m_window.get(), "Label6"),
                 widgetByName<QLabel>(m_window.get(), "LBLEmitente"),
                 widgetByName<QLabel>(m_window.get(), "lblDoc"),
                 widgetByName<QLabel>(m_window.get(), "LblEnd") })
            QVERIFY2(drawnAsWritten(label), qPrintable(label->objectName()));
        // F7: the numbering check names the company as stored too.
        QString numberingCompany;
        bool numberingDrawnAsWritten = false;
        // As in runReport, the timer is queued before the key because the window is modal. If it
        // doesn't open, numberingCompany stays empty and the comparison with Label6 fails.
        QTimer::singleShot(0, this, [&] {
            if (!frmNumeracao)
                return;
            numberingCompany = widgetByName<QLabel>(frmNumeracao, "lblEmpresa")->text();
            numberingDrawnAsWritten = drawnAsWritten(widgetByName<QLabel>(frmNumeracao, "lblEmpresa"));
            widgetByName<QPushButton>(frmNumeracao, "btnFechar")->click();
        });
        QTest::keyClick(widgetByName<LookupComboBox>(m_window.get(), "cxLookupComboBox1"), Qt::Key_F7);
        QCOMPARE(frmNumeracao, nullptr);
        QCOMPARE(numberingCompany, widgetByName<QLabel>(m_window.get(), "Label6")->text());
        QVERIFY(numberingDrawnAsWritten);

        search();
        verifyNoBox();
        QCOMPARE(resultKeys(), QStringList({ text, otherKey }));
        QCOMPARE(gridText(text, QStringLiteral("CHAVE")), text);
        STEP(selectNote(text));
        STEP(openSummary());
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblChave")->text(), QStringLiteral("CHAVE: ") + text);
        QVERIFY(drawnAsWritten(widgetByName<QLabel>(m_window.get(), "lblChave")));

        // The three lists keep every character.
        STEP(exportList("rb3", QStringLiteral("lista.txt")));
        const QString plain = QString::fromUtf8(readAll(dir() + QStringLiteral("/lista.txt")));
        QVERIFY2(plain.contains(oneLine(text)), qPrintable(plain));
        // One line of headings and two of notes. A line break from the stored text that got into
        // the file would raise the count.
        QCOMPARE(plain.count(QStringLiteral("\r\n")), 3);
        STEP(exportList("RadioButton4", QStringLiteral("lista.html")));
        const QStringList cells = htmlCells(readAll(dir() + QStringLiteral("/lista.html")));
        QVERIFY2(cells.contains(htmlLines(text)), qPrintable(cells.join(QLatin1Char('|'))));
        STEP(exportList("RadioButton3", QStringLiteral("lista.xls")));
        const QStringList sheet = xlsCells(dir() + QStringLiteral("/lista.xls"));
        // The workbook is compared without any allowance: a cell must give the text back with its
        // tabs and line breaks.
        QVERIFY2(sheet.contains(text), qPrintable(sheet.join(QLatin1Char('|'))));

        // The report shows the key and the company as stored, and its four files keep them.
        STEP(runReport());
        verifyNoBox();
        QCOMPARE(m_reports.size(), 1);
        QCOMPARE(reportBandTexts(ReportBandType::Detail, 0), QStringList({ text, otherKey }));
        const ReportDocument& report = m_reports[0];
        // The writers take the first and last page counted from 0, so this covers the whole
        // report.
        const int last = report.pageCount() - 1;
        const QString htmlPath = dir() + QStringLiteral("/relatorio.html");
        ReportWriters::save(report, ReportWriters::Format::Html, htmlPath, 0, last);
        const QStringList htmlTexts = reportHtmlTexts(readAll(htmlPath));
        bool keyInHtml = false;
        bool titleInHtml = false;
        for (const QString& shown : htmlTexts) {
            // The key has an item of its own and must match whole, while the company's name is
            // part of a longer line and need only be contained.
            keyInHtml = keyInHtml || collapsed(shown) == collapsed(text);
            titleInHtml = titleInHtml || collapsed(shown).contains(collapsed(name));
        }
        QVERIFY2(keyInHtml && titleInHtml, qPrintable(htmlTexts.join(QLatin1Char('|'))));

        const QString rtfPath = dir() + QStringLiteral("/relatorio.rtf");
        ReportWriters::save(report, ReportWriters::Format::Rtf, rtfPath, 0, last);
        // unrtf writes what it reads as HTML, characters beyond ASCII as entities.
        QTextDocument rtfRead;
        rtfRead.setHtml(toolText(QStringLiteral("unrtf"), { QStringLiteral("--html"), rtfPath }));
        const QString rtfText = collapsed(rtfRead.toPlainText());
        QVERIFY2(rtfText.contains(collapsed(text)), qPrintable(rtfText));

        const QString pdfPath = dir() + QStringLiteral("/relatorio.pdf");
        ReportWriters::save(report, ReportWriters::Format::Pdf, pdfPath, 0, last);
        // The PDF's fonts draw some letter pairs as one ligature (fi): the text reads the same once they are
        // taken apart again.
        const QString pdfText
            = collapsed(toolText(QStringLiteral("pdftotext"), { pdfPath, QStringLiteral("-") })
                            .normalized(QString::NormalizationForm_KC));
        QVERIFY2(
            pdfText.contains(collapsed(text.normalized(QString::NormalizationForm_KC))), qPrintable(pdfText));

        const QString xlsPath = dir() + QStringLiteral("/relatorio.xls");
        ReportWriters::save(report, ReportWriters::Format::Xls, xlsPath, 0, last);
        bool keyInSheet = false;
        for (const QString& cell : xlsCells(xlsPath))
            keyInSheet = keyInSheet || collapsed(cell) == collapsed(text);
        QVERIFY2(keyInSheet, qPrintable(xlsCells(xlsPath).join(QLatin1Char('|'))));
    }

    // ---- XML documents: NUL bytes and a large one, through the summary and both saves

    void xmlDocuments_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QByteArray>("unit"); // repeated `repeat` times between prefix and suffix
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("NUL bytes inside") << "<nfeProc>" << bytes("\0\0\x01\xff") << 3 << "</nfeProc>";
        QTest::newRow("nothing but NUL bytes") << "" << QByteArray(1, '\0') << 1024 << "";
        QTest::newRow("a single NUL byte") << "" << QByteArray(1, '\0') << 1 << "";
        // The unit has 10 bytes: a NUL, the three of <a>, the three of the euro sign, then a NUL,
        // 0x01 and 0xff. The division gives 6710886, and one more makes 67108870 bytes, 6 above 64
        // MiB before prefix and suffix are added.
        QTest::newRow("64 MiB with NUL bytes")
            << "<?xml version=\"1.0\"?><nfeProc>" << bytes("\0<a>\xe2\x82\xac\0\x01\xff")
            << (64 * 1024 * 1024 / 10 + 1) << "</nfeProc>";
    }

    void xmlDocuments()
    {
        QFETCH(QString, prefix);
        QFETCH(QByteArray, unit);
        QFETCH(int, repeat);
        QFETCH(QString, suffix);
        insertCompany(padaria);
        Note note;
        // Left NULL here and filled by the update below, which needs no condition because this is
        // the only note in the table.
        note.xml = QVariant();
        insertNote(note);
        // Built by the server, so that the statement stays small whatever the document's size.
        TestDatabase::exec(QStringLiteral("update DETALHE_NOTA set XML = concat(%1, repeat(%2, %3), %4)")
                               .arg(literal(prefix.toUtf8()), literal(unit), QString::number(repeat),
                                   literal(suffix.toUtf8())));
        const QByteArray expected = prefix.toUtf8() + unit.repeated(repeat) + suffix.toUtf8();
        // Makes sure of the test's own data first: repeat() gives NULL when the result is beyond
        // the server's max_allowed_packet, and the length would then read as 0. Later checks would
        // blame the program for it.
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select length(XML) from DETALHE_NOTA")).toLongLong(),
            qint64(expected.size()));
        const QByteArray expectedDigest = digest(expected);

        STEP(openResult());
        QCOMPARE(resultKeys(), QStringList { goodKey });
        // Checked in the open result before any saving, so a later difference must come from the
        // save and not from the loading.
        QCOMPARE(digest(dm->ClientDataSetXML->asBytes()), expectedDigest);
        STEP(openSummary());
        QCOMPARE(
            widgetByName<QLabel>(m_window.get(), "lblChave")->text(), QStringLiteral("CHAVE: ") + goodKey);

        QString proposed;
        STEP(saveNoteConfirmingTheProposal(proposed));
        QCOMPARE(proposed, goodKey + QStringLiteral("-Nfe"));
        verifyOneBox(MessageBox::Kind::Information, arquivoSalvoText);
        m_boxes.clear();
        QCOMPARE(
            digest(readAll(dir() + QLatin1Char('/') + proposed + QStringLiteral(".xml"))), expectedDigest);

        const QString target = dir() + QStringLiteral("/alvo");
        QVERIFY(QDir().mkpath(target));
        STEP(saveIntoMonthFolders(target));
        verifyOneBox(MessageBox::Kind::Information, xmlsSalvosText);
        QCOMPARE(digest(readAll(target + QLatin1Char('/') + noteMonth + QLatin1Char('/') + goodKey
                     + QStringLiteral("-Nfe.xml"))),
            expectedDigest);
        // The result is as it was.
        QCOMPARE(digest(dm->ClientDataSetXML->asBytes()), expectedDigest);
    }

    // ---- Values, days and receipts outside their domains: grid, lists, summary, report totals

    void noteValues_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QVariant>("recibo");
        QTest::addColumn<QString>("gridValue"); // "<no row>" when the note is not listed
        QTest::addColumn<QString>("summaryValue");
        QTest::addColumn<QString>("reportValue"); // empty when the report does not list it
        QTest::addColumn<QString>("reportTotal");
        QTest::addColumn<QString>("reportCount");
        // The usual day and receipt for the rows about something else. In the first row the server
        // reads 1.234.56 as 1.234, rounded to two places as 1,23, while the report takes the
        // stored text for no number and adds 0,00 to the other note's 100,00.
        const QVariant day = noteDay;
        const QVariant recibo = QStringLiteral("351000000000001");
        const QVariant null;
        // The other note of each row is worth 100,00.
        QTest::newRow("value with a thousands point")
            << QVariant(QStringLiteral("1.234,56")) << day
            << recibo
            // The search converts it as the server casts "1.234.56": up to the second point.
            << "1,23"
            << "VALOR: R$ 1,23"
            << "0,00"
            << "100,00"
            << "002";
        QTest::newRow("value of letters") << QVariant(QStringLiteral("abc")) << day << recibo << "0,00"
                                          << "VALOR: R$ 0,00"
                                          << "0,00"
                                          << "100,00"
                                          << "002";
        QTest::newRow("empty value") << QVariant(QString(QLatin1String(""))) << day << recibo << "0,00"
                                     << "VALOR: R$ 0,00"
                                     << "0,00"
                                     << "100,00"
                                     << "002";
        // The grid leaves a NULL value blank, unlike letters or an empty text, which it shows as
        // 0,00. The summary and the report print 0,00 for all of them.
        QTest::newRow("null value") << null << day << recibo << ""
                                    << "VALOR: R$ 0,00"
                                    << "0,00"
                                    << "100,00"
                                    << "002";
        QTest::newRow("a comma alone") << QVariant(QStringLiteral(",")) << day << recibo << "0,00"
                                       << "VALOR: R$ 0,00"
                                       << "0,00"
                                       << "100,00"
                                       << "002";
        // A negative value is a number like any other and lowers the total: 100,00 - 10,50 =
        // 89,50.
        QTest::newRow("negative value") << QVariant(QStringLiteral("-10,50")) << day << recibo << "-10,50"
                                        << "VALOR: R$ -10,50"
                                        << "-10,50"
                                        << "89,50"
                                        << "002";
        // NULL fits no comparison with the period's two days, so neither the search nor the report
        // takes the note, and its 50,00 is missing from the total and from the count.
        QTest::newRow("null day: in no period")
            << QVariant(QStringLiteral("50,00")) << null << recibo << "<no row>"
            << ""
            << ""
            << "100,00"
            << "001";
        QTest::newRow("null receipt") << QVariant(QStringLiteral("50,00")) << day << null << "50,00"
                                      << "VALOR: R$ 50,00"
                                      << "50,00"
                                      << "150,00"
                                      << "002";
        // Both at once, to show that one NULL doesn't spoil the reading of the columns after it.
        QTest::newRow("null value and receipt") << null << day << null << ""
                                                << "VALOR: R$ 0,00"
                                                << "0,00"
                                                << "100,00"
                                                << "002";
    }

    void noteValues()
    {
        QFETCH(QVariant, valor);
        QFETCH(QVariant, data);
        QFETCH(QVariant, recibo);
        QFETCH(QString, gridValue);
        QFETCH(QString, summaryValue);
        QFETCH(QString, reportValue);
        QFETCH(QString, reportTotal);
        QFETCH(QString, reportCount);
        insertCompany(padaria);
        Note bad;
        bad.valor = valor;
        bad.data = data;
        bad.recibo = recibo;
        insertNote(bad);
        Note other;
        other.chave = otherKey;
        other.valor = QStringLiteral("100,00");
        // Puts this note after the one under test, so that the latter, when listed, is row 0 of
        // the grid, the lists and the report.
        other.hora = QStringLiteral("09:00:00");
        insertNote(other);

        STEP(openResult());
        const bool listed = gridValue != QLatin1String("<no row>");
        QCOMPARE(resultKeys(), listed ? QStringList({ goodKey, otherKey }) : QStringList { otherKey });
        QCOMPARE(gridText(goodKey, QStringLiteral("VALOR")), gridValue);
        QCOMPARE(gridText(otherKey, QStringLiteral("VALOR")), QStringLiteral("100,00"));
        if (listed) {
            // A NULL receipt turns into an empty text on both sides, so the grid and the summary
            // must show nothing after the label.
            QCOMPARE(gridText(goodKey, QStringLiteral("RECIBO")), recibo.toString());
            STEP(selectNote(goodKey));
            STEP(openSummary());
            QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblValor")->text(), summaryValue);
            QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblRecibo")->text(),
                QStringLiteral("RECIBO: ") + recibo.toString());
        }

        // The lists carry what the grid shows.
        STEP(exportList("rb3", QStringLiteral("lista.txt")));
        const QString plain = QString::fromUtf8(readAll(dir() + QStringLiteral("/lista.txt")));
        // The line of headings plus one for each note listed.
        QCOMPARE(plain.count(QStringLiteral("\r\n")), listed ? 3 : 2);
        STEP(exportList("RadioButton4", QStringLiteral("lista.html")));
        const QStringList cells = htmlCells(readAll(dir() + QStringLiteral("/lista.html")));
        const int columns = grid()->visibleColumns().size();
        // The headings must not be among these cells: the count is the visible columns times the
        // notes listed.
        QCOMPARE(cells.size(), columns * (listed ? 2 : 1));
        if (listed) {
            // Looked up in the visible columns, whose order the HTML list follows. The note under
            // test is the first row, so this position among all the cells is its value.
            const int valueColumn
                = grid()->visibleColumns().indexOf(grid()->columnOfField(QStringLiteral("VALOR")));
            QCOMPARE(cells.value(valueColumn), gridValue);
        }

        // The report prints every note of the period; a value that does not read as a number prints and
        // adds 0,00, but still counts.
        STEP(runReport());
        verifyNoBox();
        QCOMPARE(m_reports.size(), 1);
        const QStringList values = reportBandTexts(ReportBandType::Detail, 1);
        // An empty expectation stands for a note the report must leave out, not for an empty text
        // in it.
        QCOMPARE(values,
            reportValue.isEmpty() ? QStringList { QStringLiteral("100,00") }
                                  : QStringList({ reportValue, QStringLiteral("100,00") }));
        // A note outside the period has no detail band, so the first one would then belong to the
        // other note.
        if (listed)
            QCOMPARE(reportBandTexts(ReportBandType::Detail, 7).value(0), recibo.toString());
        QCOMPARE(reportBandTexts(ReportBandType::Summary, 2), QStringList { reportTotal });
        QCOMPARE(reportBandTexts(ReportBandType::Summary, 4), QStringList { reportCount });
    }
};

// The macro calls the class's initMain() before it builds the application, which is early enough
// for the certificate setup the browser reads at its start.
QTEST_MAIN(TestBadInputs)
#include "tst_badinputs.moc"
