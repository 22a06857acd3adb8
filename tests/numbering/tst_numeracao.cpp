// The numbering check against the real portal database: its statement and what it reads, and its window
// with the months, the list, the status line, the saved and the printed list.
#include "components/core/Clock.h"
#include "components/grid/DataGrid.h"
#include "components/report/ReportEngine.h"
#include "components/report/ReportPreview.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/ParamParser.h"
#include "database/Tdm.h"
#include "nfe/AccessKey.h"
#include "numbering/NumberingGapQuery.h"
#include "numbering/TfrmNumeracao.h"
#include "support/TestDatabase.h"
#include "support/WidgetByName.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The same digits, without punctuation, stand inside each key that keyOf builds.
const QString cnpjA = QStringLiteral("11.111.111/0001-91");
const QString caption = QStringLiteral("Empresa: 11.111.111/0001-91 - Padaria São José");

// Builds a key of 43 digits and appends its check digit. The fields are padded to fixed widths, so
// series 1 and number 1200 on 1 October 2026 give 35, 2610, the company's 14 digits, 55, 001,
// 000001200 and 112345678. A wider value would not be cut and would shift whatever follows it.
QString keyOf(int model, int series, qint64 number, const QDate& day)
{
    const QString first43 = QStringLiteral("35") + day.toString(QStringLiteral("yyMM"))
        + QStringLiteral("11111111000191") + QStringLiteral("%1").arg(model, 2, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(series, 3, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0')) + QStringLiteral("112345678");
    return first43 + QString::number(AccessKey::checkDigitOf(first43));
}

// Takes the company, the key and the number separately, so a test can store a row whose company
// column disagrees with its key. The values go into the statement unescaped: they must hold no
// quote.
void insertNote(
    const QString& cnpj, const QString& key, const QString& tipo, const QDate& day, const QString& number)
{
    TestDatabase::exec(
        QStringLiteral("insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, "
                       "NUMERO, RECIBO) values ('%1', '%2', '1,00', '%3', '%4', '10:00:00', '1', "
                       "'%5', '1')")
            .arg(cnpj, key, tipo, day.toString(Qt::ISODate), number));
}

void insertNote(
    int model, int series, qint64 number, const QDate& day, const QString& tipo = QStringLiteral("APROVADA"))
{
    insertNote(cnpjA, keyOf(model, series, number, day), tipo, day, QString::number(number));
}

// Company A from October to December 2026: series 1 of the NF-e with gaps right after its first number and
// right before its last, a cancelled note and a number stored twice; series 2 without a fault; and notes the
// check must not see: outside the months, of another company, of a key that differs only in case.
void insertFixtures()
{
    const QDate oct(2026, 10, 1);
    const QDate nov(2026, 11, 30);
    const QDate dec(2026, 12, 16);
    insertNote(55, 1, 1200, oct);
    insertNote(55, 1, 1203, oct);
    // The cancelled note still uses up its number: left out, 1204 would show as missing between
    // 1203 and 1205.
    insertNote(55, 1, 1204, nov, QStringLiteral("CANCELADA"));
    insertNote(55, 1, 1205, nov);
    insertNote(55, 1, 1205, nov);
    insertNote(55, 1, 1206, dec);
    insertNote(55, 1, 1210, dec);
    insertNote(55, 2, 7, oct);
    insertNote(55, 2, 8, dec);
    // Counted by mistake, this note would become the first of series 1 and turn 1101 to 1199 into
    // missing numbers; the one below would do the same after 1210.
    insertNote(55, 1, 1100, QDate(2026, 9, 30)); // the day before the first month
    insertNote(55, 1, 1300, QDate(2027, 1, 1)); // the day after the last month
    // The key still carries company A's digits, so only the company column tells this row apart.
    // Were it counted, 1201 would drop out of the missing numbers.
    insertNote(QStringLiteral("22.222.222/0001-91"), keyOf(55, 1, 1201, oct), QStringLiteral("APROVADA"), oct,
        QStringLiteral("1201"));
    // The company differs from A's by a trailing blank alone, which an SQL comparison that pads
    // blanks takes as equal. Were it counted, 1202 would no longer be missing.
    insertNote(QStringLiteral("11.111.111/0001-91 "), keyOf(55, 1, 1202, oct), QStringLiteral("APROVADA"),
        oct, QStringLiteral("1202"));
}
}

// Each test gets a fresh database state and a new window. What the window shows in message boxes
// and in the print preview is caught by handlers and kept in the members below, so nothing waits
// for a user and the tests can compare texts.
class TestNumeracao : public QObject
{
    Q_OBJECT

private:
    QList<MessageBox::Shown> m_boxes;
    std::unique_ptr<TfrmNumeracao> m_window;
    QStringList m_printedTexts;

    // Gives the displayed text of a whole row, formatting included, so a single comparison covers
    // the nine columns.
    QStringList row(int index) const
    {
        QStringList cells;
        const QStandardItemModel* model = m_window->listModel();
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(index, column).data().toString();
        return cells;
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        // The months the window proposes follow the clock: fixed in December 2026, they are
        // 10/2026 and 12/2026 and match the fixtures in whatever month the tests run.
        Clock::setFixedForTests(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59)));
        Settings::setCurrent(TestDatabase::appSettings());
        dm = new Tdm(this);
        MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box; });
        // Flattens the report to its text items, page by page and band by band. The list is
        // emptied first, so it holds the texts of the latest preview only.
        ReportEngine::setPreviewHandler([this](ReportPreview& preview) {
            m_printedTexts.clear();
            for (const ReportPage& page : preview.document().pages) {
                for (const ReportPlacedBand& band : page.bands) {
                    for (const ReportItem& item : band.items) {
                        if (item.kind == ReportItem::Kind::Text)
                            m_printedTexts << item.text;
                    }
                }
            }
        });
    }

    // The handler captures this object, so it is taken out before the object goes away.
    void cleanupTestCase() { ReportEngine::setPreviewHandler({}); }

    void init()
    {
        TestDatabase::resetPortal();
        insertFixtures();
        // Every test starts with the connection closed, so the code under test cannot lean on one
        // that an earlier test left open.
        dm->ConectaSite->close();
        m_boxes.clear();
        FileDialog::clearAnswers();
        m_window = std::make_unique<TfrmNumeracao>(*dm->ConectaSite, cnpjA, caption);
        // The unique_ptr owns the window. If closing also deleted it, the reset in cleanup would
        // delete it a second time.
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        m_window.reset();
        // The global pointer must be null once the window is destroyed, or it would dangle into
        // the next test.
        QCOMPARE(frmNumeracao, nullptr);
    }

    void statementPreparesWithTheProgramsAccount()
    {
        DataSet query(*dm->ConectaSite);
        query.setCommandText(NumberingGapQuery::statement());
        // The company twice (the exact comparison), then the period: every value bound.
        QCOMPARE(ParamParser::parse(NumberingGapQuery::statement()).names,
            QStringList({ "CNPJ", "CNPJ", "DATAI", "DATAF" }));
        try {
            // Set once although the statement names it twice: the one value has to reach both
            // places.
            query.paramByName(QStringLiteral("CNPJ")).setAsString(cnpjA);
            query.paramByName(QStringLiteral("DATAI")).setAsDate(QDate(2026, 10, 1));
            query.paramByName(QStringLiteral("DATAF")).setAsDate(QDate(2026, 12, 31));
            query.open();
        } catch (const std::exception& failure) {
            // Turns the exception into a failure of this test that shows the database's own
            // message.
            QFAIL(failure.what());
        }
        QCOMPARE(query.fieldCount(), 3);
        // Seven rows of series 1, the repeated 1205 counted twice, and two of series 2. The four
        // other fixtures fall outside the period or the company.
        QCOMPARE(query.recordCount(), 9);
    }

    // Only the months count, not the days: 31 May to 1 May is one valid month, while 31 December
    // 2025 to 1 December 2026 is less than a year in days but touches thirteen months and is
    // refused. The result is kept as an int so that the column and the value compared with it have
    // the same type.
    void periodChecks_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("check");
        QTest::newRow("one month") << QDate(2026, 5, 31) << QDate(2026, 5, 1)
                                   << int(NumberingGapQuery::Check::Passed);
        QTest::newRow("twelve months")
            << QDate(2026, 1, 15) << QDate(2026, 12, 1) << int(NumberingGapQuery::Check::Passed);
        QTest::newRow("thirteen months")
            << QDate(2025, 12, 31) << QDate(2026, 12, 1) << int(NumberingGapQuery::Check::TooManyMonths);
        QTest::newRow("last before first")
            << QDate(2026, 6, 1) << QDate(2026, 5, 31) << int(NumberingGapQuery::Check::LastBeforeFirst);
    }

    void periodChecks()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QTEST(int(NumberingGapQuery::check(first, last)), "check");
        // A leap year, where a fixed 28 days for February would lose the notes of the 29th.
        QCOMPARE(NumberingGapQuery::lastDayOf(QDate(2024, 2, 10)), QDate(2024, 2, 29));
    }

    void texts()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Verificação da Numeração das Notas"));
        QCOMPARE(
            widgetByName<QPushButton>(m_window.get(), "btnVerificar")->text(), QStringLiteral("Verificar"));
        QCOMPARE(
            widgetByName<QPushButton>(m_window.get(), "btnSalvar")->text(), QStringLiteral("Salvar Lista"));
        QCOMPARE(
            widgetByName<QPushButton>(m_window.get(), "btnImprimir")->text(), QStringLiteral("Imprimir"));
        QCOMPARE(widgetByName<QPushButton>(m_window.get(), "btnFechar")->text(), QStringLiteral("Fechar"));
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblEmpresa")->text(), caption);
        QCOMPARE(
            m_window->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Mês inicial:"));
        QCOMPARE(
            m_window->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Mês final:"));
        QStringList captions;
        for (int column = 0; column < widgetByName<DataGrid>(m_window.get(), "grdNumeracao")->columnCount();
             ++column)
            captions << widgetByName<DataGrid>(m_window.get(), "grdNumeracao")->column(column).caption();
        QCOMPARE(captions,
            QStringList({ "Modelo", "Série", "Primeiro", "Último", "Notas", "Canceladas", "Faltam",
                "Números faltantes", "Repetidos" }));
        // The last three months, this one included.
        QCOMPARE(widgetByName<QDateEdit>(m_window.get(), "edtMesInicial")->text(), QStringLiteral("10/2026"));
        QCOMPARE(widgetByName<QDateEdit>(m_window.get(), "edtMesFinal")->text(), QStringLiteral("12/2026"));
        // No status before the first check, so an unchecked period cannot be taken for one without
        // faults.
        QVERIFY(widgetByName<QLabel>(m_window.get(), "lblSituacao")->text().isEmpty());
    }

    void checkListsTheSeries()
    {
        QTest::mouseClick(widgetByName<QPushButton>(m_window.get(), "btnVerificar"), Qt::LeftButton);
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(m_window->listModel()->rowCount(), 2);
        // Series 1 runs from 1200 to 1210. The seven notes include both copies of 1205; 1201,
        // 1202, 1207, 1208 and 1209 make the five missing, and neighbouring missing numbers are
        // joined into ranges.
        QCOMPARE(row(0),
            QStringList({ "NF-e (55)", "1", "1.200", "1.210", "7", "1", "5", "1.201 a 1.202, 1.207 a 1.209",
                "1.205 (2 vezes)" }));
        // 7 and 8 follow each other although their notes are two months apart: the sequence goes
        // by number, not by date.
        QCOMPARE(row(1), QStringList({ "NF-e (55)", "2", "7", "8", "2", "0", "0", "", "" }));
        // A repeated number counts once here, however many copies it has.
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblSituacao")->text(),
            QStringLiteral("Falhas na numeração: 5 números faltando, 1 número repetido"));
        QCOMPARE(m_window->periodText(), QStringLiteral("10/2026 a 12/2026"));
    }

    // Narrows the period over the same fixtures until each form of the status line has appeared:
    // only missing numbers, only a repeated one, no fault, and no notes at all.
    void noFaultSaysSo()
    {
        // December alone holds 1206 and 1210 of series 1 and the single 8 of series 2. The
        // sequence starts at the first number within the period, so the earlier gap does not
        // count.
        widgetByName<QDateEdit>(m_window.get(), "edtMesInicial")->setDate(QDate(2026, 12, 1));
        widgetByName<QPushButton>(m_window.get(), "btnVerificar")->click();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblSituacao")->text(),
            QStringLiteral("Falhas na numeração: 3 números faltando")); // 1.207 a 1.209 within December
        // November holds 1204 and two copies of 1205, hence a repetition without a gap.
        widgetByName<QDateEdit>(m_window.get(), "edtMesInicial")->setDate(QDate(2026, 11, 1));
        widgetByName<QDateEdit>(m_window.get(), "edtMesFinal")->setDate(QDate(2026, 11, 1));
        widgetByName<QPushButton>(m_window.get(), "btnVerificar")->click();
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblSituacao")->text(),
            QStringLiteral("Falhas na numeração: 1 número repetido"));
        // The limit removes just one of the two identical rows, leaving 1204 and 1205 once each.
        // The next click must read the database again to see it.
        TestDatabase::exec(QStringLiteral("delete from DETALHE_NOTA where NUMERO = '1205' limit 1"));
        widgetByName<QPushButton>(m_window.get(), "btnVerificar")->click();
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblSituacao")->text(),
            QStringLiteral("Nenhuma falha na numeração"));
        // A period without notes has a text of its own, apart from the one for no fault, and opens
        // no message box.
        widgetByName<QDateEdit>(m_window.get(), "edtMesInicial")->setDate(QDate(2026, 3, 1));
        widgetByName<QDateEdit>(m_window.get(), "edtMesFinal")->setDate(QDate(2026, 3, 1));
        widgetByName<QPushButton>(m_window.get(), "btnVerificar")->click();
        QCOMPARE(widgetByName<QLabel>(m_window.get(), "lblSituacao")->text(),
            QStringLiteral("Nenhuma nota no período"));
        QCOMPARE(m_window->listModel()->rowCount(), 0);
        QVERIFY(m_boxes.isEmpty());
    }

    void periodRefused_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("text");
        QTest::newRow("last before first")
            << QDate(2026, 12, 1) << QDate(2026, 11, 1) << "Mês Inicial, Maior que o Mês Final !";
        QTest::newRow("thirteen months")
            << QDate(2025, 12, 1) << QDate(2026, 12, 1) << "O Período NÃO Pode Ser Maior Que 12 Meses !";
    }

    void periodRefused()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, text);
        widgetByName<QDateEdit>(m_window.get(), "edtMesInicial")->setDate(first);
        widgetByName<QDateEdit>(m_window.get(), "edtMesFinal")->setDate(last);
        widgetByName<QPushButton>(m_window.get(), "btnVerificar")->click();
        // The count is compared first because a failed comparison leaves the test, which keeps the
        // indexing below within the list.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Warning);
        QCOMPARE(m_boxes[0].text, text);
        QCOMPARE(m_window->listModel()->rowCount(), 0);
    }

    // A check that fails leaves no list of an earlier period behind, which would pass for this one.
    void failedCheckClearsTheList()
    {
        widgetByName<QPushButton>(m_window.get(), "btnVerificar")->click();
        QCOMPARE(m_window->listModel()->rowCount(), 2);
        // With the table renamed the statement fails while the connection itself still works.
        TestDatabase::exec(QStringLiteral("rename table DETALHE_NOTA to DETALHE_NOTA_FORA"));
        widgetByName<QPushButton>(m_window.get(), "btnVerificar")->click();
        // Renamed back before any comparison: a failed one would leave the test at once, with the
        // table still missing.
        TestDatabase::exec(QStringLiteral("rename table DETALHE_NOTA_FORA to DETALHE_NOTA"));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QCOMPARE(m_boxes[0].text,
            QStringLiteral(
                "Houve um erro durante a Verificação da Numeração.!\r\rComunique ao Administrador."));
        QCOMPARE(m_window->listModel()->rowCount(), 0);
        QVERIFY(widgetByName<QLabel>(m_window.get(), "lblSituacao")->text().isEmpty());
        // Emptied so that the first box is the one from the save button, which must find no list
        // left to save.
        m_boxes.clear();
        widgetByName<QPushButton>(m_window.get(), "btnSalvar")->click();
        QCOMPARE(m_boxes.value(0).text, QStringLiteral("Verificação não Retornou Dados!"));
    }

    // No check has run in this window, so both buttons must refuse with the same message. The
    // boxes are emptied in each pass to tell one button's answer from the other's.
    void saveAndPrintNeedAList()
    {
        for (QPushButton* button : { widgetByName<QPushButton>(m_window.get(), "btnSalvar"),
                 widgetByName<QPushButton>(m_window.get(), "btnImprimir") }) {
            m_boxes.clear();
            button->click();
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].text, QStringLiteral("Verificação não Retornou Dados!"));
        }
    }

    void saveTheList()
    {
        QTemporaryDir dir;
        widgetByName<QPushButton>(m_window.get(), "btnVerificar")->click();
        widgetByName<QRadioButton>(m_window.get(), "rbTexto")->setChecked(true);
        // The answer is queued before the click, as the save asks for a file name while the click
        // is handled. The name has no extension: the window must add .txt for the chosen format.
        FileDialog::queueAnswer(dir.path() + QStringLiteral("/numeracao"));
        widgetByName<QPushButton>(m_window.get(), "btnSalvar")->click();
        QCOMPARE(FileDialog::lastSaveRequest().filter, QStringLiteral("Arquivos Texto | *.txt"));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text,
            QStringLiteral("Arquivo Salvo com Sucesso em ") + dir.path() + QStringLiteral("/numeracao.txt"));
        QFile file(dir.path() + QStringLiteral("/numeracao.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Lines end in CR LF. The first is the header and the second is series 1; value() gives an
        // empty text if a line is absent, so a short file fails the checks instead of indexing
        // past the end.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        QVERIFY2(lines.value(0).startsWith(QStringLiteral("Modelo")), qPrintable(lines.value(0)));
        QVERIFY2(lines.value(1).contains(QStringLiteral("1.201 a 1.202, 1.207 a 1.209")),
            qPrintable(lines.value(1)));
        QVERIFY2(lines.value(1).contains(QStringLiteral("1.205 (2 vezes)")), qPrintable(lines.value(1)));
    }

    // The preview handler has filled the texts by the time the click returns. Each expected text
    // must be a whole item of the report, not a part of one, and the missing ranges must come out
    // uncut.
    void printTheList()
    {
        widgetByName<QPushButton>(m_window.get(), "btnVerificar")->click();
        widgetByName<QPushButton>(m_window.get(), "btnImprimir")->click();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(m_printedTexts.contains(QStringLiteral("Verificação da Numeração das Notas")));
        QVERIFY(m_printedTexts.contains(caption));
        QVERIFY(m_printedTexts.contains(QStringLiteral("Período: 10/2026 a 12/2026")));
        QVERIFY(m_printedTexts.contains(QStringLiteral("1.201 a 1.202, 1.207 a 1.209")));
        QVERIFY(m_printedTexts.contains(
            QStringLiteral("Falhas na numeração: 5 números faltando, 1 número repetido")));
    }
};

// Widgets need a QApplication, which this macro creates, unlike the variant without a GUI.
QTEST_MAIN(TestNumeracao)
#include "tst_numeracao.moc"
