// The window "Apuração do Mês" over the real analysis of a month on the private server: a company's three
// sales of January 2026 and a cancelled one, their sums known by construction, shown in the month's lines,
// saved and printed as the same texts.
#include "TaxNoteXml.h"
#include "components/core/Clock.h"
#include "components/core/GridViewModel.h"
#include "components/grid/DataGrid.h"
#include "components/report/ReportEngine.h"
#include "components/report/ReportPreview.h"
#include "components/report/ReportProgressDialog.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/MessageBox.h"
#include "database/Settings.h"
#include "support/TestDatabase.h"
#include "support/WidgetByName.h"
#include "taxes/TfrmApuracao.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace TaxNoteXml;

namespace {

// The same company in two spellings: the punctuated one fills the CNPJ column and opens the
// window, the bare digits go into the note's issuer and key. Change them together.
const QString company = QStringLiteral("11.111.111/0001-91");
const QString companyDigits = QStringLiteral("11111111000191");

// n times 10,00 at 18%: ICMS n × 1,80, IBS UF n × 0,01, CBS n × 0,09.
Note tenTimes(qint64 number, const QDate& day, int n)
{
    Note note;
    note.issuerCnpj = companyDigits;
    note.number = QString::number(number);
    note.day = day;
    note.key = keyOf(companyDigits, number, day);
    // The taxes are added up from n copies of one unit's figure, so the expected sums follow from
    // n alone: n = 3 gives 30.00 at 18.00 with three times 1.80, or 5.40.
    Item sold = item(QString::number(n * 10) + QStringLiteral(".00"), QStringLiteral("18.00"),
        sumOf(QStringList(n, QStringLiteral("1.80"))));
    sold.reform = reform(sold.vProd, sumOf(QStringList(n, QStringLiteral("0.01"))), QStringLiteral("0.00"),
        sumOf(QStringList(n, QStringLiteral("0.09"))));
    note.items = { sold };
    return note;
}

// VALOR is '0,00' in each row, so a month's sum of 60,00 can only come from the XML. %6 stands
// without quotes because the XML goes in as a hex literal, which keeps its own quotes out of the
// statement.
QString rowSql(const Note& note, const QString& status)
{
    return QStringLiteral(
        "insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, "
        "RECIBO, XML) values ('%1', '%2', '0,00', '%3', '%4', '10:00:00', '1', '%5', '1', %6)")
        .arg(company, note.key, status, note.day.toString(Qt::ISODate), note.number,
            TestDatabase::hexLiteral(xmlOf(note)));
}

QString readText(const QString& path)
{
    QFile file(path);
    // A file that won't open gives a text holding none of the figures, so the caller's search
    // fails with the figure named.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<não abre>");
}

}

class TestApuracaoServidor : public QObject
{
    Q_OBJECT

private:
    // Filled by the handler set in initTestCase and emptied before each test, so a test can tell
    // by the count which step brought up a box.
    QList<MessageBox::Shown> m_boxes;
    QStringList m_printedTexts;
    QTemporaryDir m_dir;

    // The column is found by its field name, so moving columns in the grid doesn't break the
    // tests. The default role is read, which is the text the grid displays.
    static QString cell(DataGrid* grid, int row, const char* field)
    {
        const int column = grid->columnOfField(QLatin1String(field));
        return grid->viewModel()->data(grid->viewModel()->index(row, column)).toString();
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        QVERIFY(m_dir.isValid());
        // The expected texts have decimal commas; fixing the default locale keeps the machine's
        // own from deciding them.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // No test picks a month in the window, yet January's notes are expected: they depend on
        // this date in February.
        Clock::setFixedForTests(QDateTime(QDate(2026, 2, 10), QTime(9, 0)));
        Settings settings = TestDatabase::appSettings();
        // A path in the fresh temporary directory, where no test creates such a file.
        settings.receivedStoreFile = m_dir.filePath(QStringLiteral("sem-recebidas.sqlite"));
        Settings::setCurrent(settings);
        MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box; });
        ReportEngine::setPreviewHandler([this](ReportPreview& preview) {
            // Emptied on each preview, so the list holds the last printed report only, each placed
            // text as an entry of its own.
            m_printedTexts.clear();
            for (const ReportPage& page : preview.document().pages) {
                for (const ReportPlacedBand& band : page.bands) {
                    for (const ReportItem& placed : band.items) {
                        if (placed.kind == ReportItem::Kind::Text)
                            m_printedTexts << placed.text;
                    }
                }
            }
        });
    }

    void init()
    {
        m_boxes.clear();
        m_printedTexts.clear();
        TestDatabase::resetPortal();
        // The days take in the month's last one, the 31st. The cancelled note is made large on
        // purpose: were it counted, the month would show 1.060,00 and not 60,00.
        TestDatabase::exec(
            QStringList({ rowSql(tenTimes(1, QDate(2026, 1, 2), 1), QStringLiteral("APROVADA")),
                            rowSql(tenTimes(2, QDate(2026, 1, 15), 2), QStringLiteral("APROVADA")),
                            rowSql(tenTimes(3, QDate(2026, 1, 31), 3), QStringLiteral("APROVADA")),
                            rowSql(tenTimes(4, QDate(2026, 1, 20), 100), QStringLiteral("CANCELADA")) })
                .join(QStringLiteral(";\n")));
    }

    void cleanupTestCase()
    {
        // Both handlers capture this object and write to its members, so they are taken away
        // before it is gone.
        ReportEngine::setPreviewHandler({});
        MessageBox::setHandler({});
        Clock::setFixedForTests(QDateTime());
    }

    // Qt Test runs only slots returning void, so this helper isn't taken for a test although it
    // stands among the private slots.
    std::unique_ptr<TfrmApuracao> openWindow()
    {
        const ConnectionParams server = TestDatabase::appParams();
        // The parameters are captured by value, since the window calls this function after
        // openWindow has returned.
        auto window = std::make_unique<TfrmApuracao>(company, QStringLiteral("Padaria São José"),
            [server](const MonthTaxRun::Request& request, const MonthTaxRun::Progress& progress) {
                return MonthTaxRun::onOwnSession(server, request, progress);
            });
        // The unique_ptr owns the window; if closing deleted it too, it would be destroyed twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window;
    }

    // "Calcular" reads January from the server: the month's line holds the sums made by construction, and
    // the saved file and the printed list carry the very texts of the grid.
    void monthFromTheServer()
    {
        const std::unique_ptr<TfrmApuracao> opened = openWindow();
        TfrmApuracao& window = *opened;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(widgetByName<QPushButton>(&window, "btnCalcular"), Qt::LeftButton);
        // The message may be worked out even when the check passes, so the first box is read only
        // if there is one.
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QCOMPARE(window.taxes().notes.size(), 3);
        QCOMPARE(widgetByName<DataGrid>(&window, "grdItens")->viewDataRowCount(), 3);

        auto* lines = widgetByName<DataGrid>(&window, "grdMes");
        const QStringList month { cell(lines, 0, "GRUPO"), cell(lines, 0, "NOTAS"), cell(lines, 0, "VPROD"),
            cell(lines, 0, "ICMS"), cell(lines, 0, "IBS_UF"), cell(lines, 0, "CBS") };
        // The notes have n = 1, 2 and 3, six units in all: 6 × 10,00 = 60,00, 6 × 1,80 = 10,80, 6
        // × 0,01 = 0,06 and 6 × 0,09 = 0,54.
        QCOMPARE(month, QStringList({ "Total do mês", "3", "60,00", "10,80", "0,06", "0,54" }));
        const QString status = widgetByName<QLabel>(&window, "lblSituacao")->text();
        // Only the two ends of the sentence are held; what stands between them is left free.
        QVERIFY2(status.startsWith(QStringLiteral("3 notas, 3 itens, "))
                && status.endsWith(QStringLiteral(" 1 nota cancelada ficou fora das somas.")),
            qPrintable(status));

        auto* tabs = widgetByName<QTabWidget>(&window, "tabListas");
        const int index = tabs->indexOf(widgetByName<QWidget>(&window, "tabMes"));
        // The month's list is brought to the front before saving and printing, as both are
        // expected to carry its figures.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        QTest::mouseClick(widgetByName<QRadioButton>(&window, "rbTexto"), Qt::LeftButton);
        const QString path = m_dir.filePath(QStringLiteral("mes.txt"));
        // The answer has to be queued before the click, because the save runs inside it.
        FileDialog::queueAnswer(path);
        QTest::mouseClick(widgetByName<QPushButton>(&window, "btnSalvar"), Qt::LeftButton);
        QCOMPARE(m_boxes.size(), 1);
        QTest::mouseClick(widgetByName<QPushButton>(&window, "btnImprimir"), Qt::LeftButton);
        const QString saved = readText(path);
        // The label and the note count are skipped, a lone "3" being too easy to find. In the file
        // a figure may be part of a longer text; in print it must be a whole placed text.
        for (const QString& figure : month.mid(2)) {
            QVERIFY2(saved.contains(figure), qPrintable(figure));
            QVERIFY2(m_printedTexts.contains(figure), qPrintable(figure));
        }
    }

    // "Cancelar" clicked on the progress window as the month's notes arrive stops the real analysis after
    // the note being read: a part of the month shows, said to be partial.
    void cancelWhileTheMonthIsRead()
    {
        constexpr int monthNotes = 300;
        QStringList rows;
        // Numbers start at 10 to stay clear of the four notes from init. The day runs from 1 to
        // 28, so it exists in January: 27 gives the 28th, 28 gives the 1st.
        for (int number = 10; number < 10 + monthNotes; ++number)
            rows << rowSql(tenTimes(number, QDate(2026, 1, 1 + number % 28), 1), QStringLiteral("APROVADA"));
        TestDatabase::exec(rows.join(QStringLiteral(";\n")));
        const std::unique_ptr<TfrmApuracao> window = openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTimer clicker;
        // A zero interval fires whenever the event loop turns. The timer must start before
        // "Calcular" is clicked, since that click returns only when the analysis is over.
        clicker.setInterval(0);
        connect(&clicker, &QTimer::timeout, this, [&] {
            auto* progress = window->findChild<ReportProgressDialog*>(QStringLiteral("frmApuracaoProgresso"));
            if (!progress || !progress->isVisible())
                return;
            // Stopped before the click, so that events handled during it can't bring a second one.
            clicker.stop();
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
        });
        clicker.start();
        QTest::mouseClick(widgetByName<QPushButton>(window.get(), "btnCalcular"), Qt::LeftButton);
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QVERIFY(window->taxes().cancelled);
        // The click comes as the first note is read: that note is kept, none after it.
        QCOMPARE(window->taxes().notes.size(), 1);
        QVERIFY(widgetByName<QLabel>(window.get(), "lblSituacao")
                    ->text()
                    .endsWith(QStringLiteral(
                        "Cancelada: os números são parciais, só das notas lidas até o cancelamento.")));
        // After a cancel the window must be ready for another calculation.
        QVERIFY(widgetByName<QPushButton>(window.get(), "btnCalcular")->isEnabled());
    }
};

// The tests show and click real widgets, so they need the main that sets up a GUI application.
QTEST_MAIN(TestApuracaoServidor)
#include "tst_apuracaoservidor.moc"
