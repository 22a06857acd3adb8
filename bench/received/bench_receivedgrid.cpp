// The window "Notas Recebidas" over the stored notes of one company: from the click on "Pesquisar" (the
// store's notes() read from SQLite, the grid's model filled, its columns fitted) until the grid is painted,
// against the main window's notes search of the same notes (the program's search into its data module from
// the private server, the main grid over it, painted). Both windows show the same notes (the same keys, dates
// and times, each note at a moment of its own): the received window from the oldest, the main grid from the
// newest, so the keys one shows are the other's in reverse order, compared in every run. Needs the private
// server (scripts/bench starts it and sets the variables the test support reads).

#include "BenchNotes.h"
#include "BenchTable.h"

#include "components/core/Clock.h"
#include "components/grid/GridTreeView.h"
#include "components/widgets/DateEdit.h"
#include "received/ReceivedNotesModel.h"
#include "received/ReceivedServices.h"
#include "received/ReceivedStore.h"
#include "received/TfrmNotasRecebidas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>

namespace {

const QString recipient = QStringLiteral("11111111000191");
const QString issuer = QStringLiteral("22333444000105");
// Two days of seconds: note n is issued at second n * 7919 of them (a prime, so every note has a moment of
// its own and the storage order is not the shown one).
constexpr int periodSeconds = 2 * 86400;

// The company's notes in the portal, issued at those moments, with small XML documents.
void loadPortal(int count)
{
    TestDatabase::resetPortal();
    const QString moment = QStringLiteral("(seq * 7919 mod %1)").arg(periodSeconds);
    TestDatabase::exec(
        QStringLiteral("insert into quelbor.DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, "
                       "NUMERO, RECIBO, XML) "
                       "select '%1', concat('352503', '%2', '55001', lpad(seq, 9, '0'), '1', "
                       "lpad(seq, 8, '0'), '0'), concat(seq mod 100000, ',', lpad(seq mod 100, 2, '0')), "
                       "'APROVADA', date '%3' + interval (%4 div 86400) day, sec_to_time(%4 mod 86400), "
                       "lpad(seq, 15, '1'), seq, lpad(seq, 15, '2'), concat('<nfeProc>', seq, '</nfeProc>') "
                       "from seq_1_to_%5")
            .arg(BenchNotes::company, issuer, BenchNotes::firstDay.toString(Qt::ISODate), moment)
            .arg(count));
}

QByteArray summaryXml(const ReceivedDocument& note)
{
    return QStringLiteral("<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>%1"
                          "</chNFe><CNPJ>%2</CNPJ><xNome>%3</xNome><dhEmi>%4</dhEmi><vNF>%5</vNF>"
                          "<cSitNFe>1</cSitNFe></resNFe>")
        .arg(note.key, note.issuerCnpj, note.issuerName, note.issuedAt.toString(Qt::ISODate), note.value)
        .toUtf8();
}

// The same notes as received summaries, read back from the portal so that both hold the very same ones.
void loadStore(ReceivedStore& store)
{
    BenchNotes::PlainConnection plain;
    BenchNotes::PlainResult rows;
    BenchNotes::plainRead(plain.handle,
        QByteArray("select CHAVE, DATA, HORA, NUMERO, VALOR from DETALHE_NOTA order by NUMERO"), rows);
    QList<ReceivedDocument> part;
    for (size_t row = 0; row < rows.rows(); ++row) {
        ReceivedDocument note;
        note.nsu = qint64(row) + 1;
        note.schema = QStringLiteral("resNFe_v1.01");
        note.kind = ReceivedDocument::Kind::NoteSummary;
        note.key = QString::fromStdString(rows.at(row, 0));
        note.issuerCnpj = issuer;
        note.issuerName = QStringLiteral("Fornecedor Teste Ltda");
        note.number = QString::fromStdString(rows.at(row, 3));
        note.value = QString::fromStdString(rows.at(row, 4)).replace(QLatin1Char(','), QLatin1Char('.'));
        note.issuedAt = QDateTime(QDate::fromString(QString::fromStdString(rows.at(row, 1)), Qt::ISODate),
            QTime::fromString(QString::fromStdString(rows.at(row, 2)), Qt::ISODate), QTimeZone(-3 * 3600));
        note.situation = ReceivedDocument::Situation::Summary;
        note.xml = summaryXml(note);
        note.received = note.xml.toBase64();
        part.append(note);
        if (part.size() == 50 || row + 1 == rows.rows()) {
            store.storeDocuments(recipient, part);
            part.clear();
        }
    }
}

// Nothing of the services is asked for by a search.
class NoServices : public ReceivedServices
{
public:
    CertificateInfo certificateInfo(const QString&) override { return {}; }
    CaptureResult capture(
        const Recipient&, const std::function<bool()>&, const std::function<void(const QString&)>&) override
    {
        return {};
    }
    QList<Manifestation::Answer> manifest(
        const Recipient&, Manifestation::Type, const QStringList&, const QString&) override
    {
        return {};
    }
};

template <typename Widget> Widget* child(QWidget* window, const char* name)
{
    Widget* found = window->findChild<Widget*>(QLatin1String(name));
    if (!found)
        throw Failure(QStringLiteral("the window has no %1").arg(QLatin1String(name)));
    return found;
}

// The received window as a user opens it, the period of the notes typed in.
struct ReceivedWindow
{
    explicit ReceivedWindow(ReceivedStore& store)
        : window(
            new TfrmNotasRecebidas(services, store, { { recipient, QStringLiteral("Empresa"), {}, false } }))
    {
        child<DateEdit>(window, "edtInicio")->setDate(BenchNotes::firstDay);
        child<DateEdit>(window, "edtFim")->setDate(BenchNotes::firstDay.addDays(14));
        window->show();
        grid = child<DataGrid>(window, "grdNotas");
        search = child<QPushButton>(window, "btnPesquisar");
    }
    ~ReceivedWindow() { delete window; }

    double run()
    {
        return BenchTable::elapsedMs([&] {
            QTest::mouseClick(search, Qt::LeftButton);
            grid->view()->viewport()->repaint();
        });
    }

    QStringList shownKeys() const
    {
        const auto* model = window->findChild<ReceivedNotesModel*>();
        QStringList keys;
        for (int row = 0; row < grid->viewDataRowCount(); ++row)
            keys << model->row(grid->sourceRowAtViewDataRow(row)).key;
        return keys;
    }

    NoServices services;
    TfrmNotasRecebidas* window;
    DataGrid* grid = nullptr;
    QPushButton* search = nullptr;
};

// The main window's search into its data module and grid, the grid painted.
struct MainSearch
{
    MainSearch()
        : shown(module)
    {
    }

    double run()
    {
        module.ClientDataSet->close();
        return BenchTable::elapsedMs([&] {
            NotesSearch::prepare(*module.ClientDataSet, BenchNotes::searchInput());
            module.ClientDataSet->open();
            shown.grid.view()->viewport()->repaint();
        });
    }

    QStringList shownKeys()
    {
        const int key = module.ClientDataSet->findField(QStringLiteral("CHAVE"))->index();
        QStringList keys;
        for (int row = 0; row < shown.grid.viewDataRowCount(); ++row)
            keys << module.ClientDataSet->cell(shown.grid.sourceRowAtViewDataRow(row), key).toString();
        return keys;
    }

    Tdm module;
    BenchNotes::NotesGrid shown;
};

bool measure(int count, bool judged, const QString& folder)
{
    loadPortal(count);
    ReceivedStore::Location location;
    location.sqliteFile = folder + QStringLiteral("/grid-%1.sqlite").arg(count);
    QFile::remove(location.sqliteFile);
    ReceivedStore store(location);
    loadStore(store);
    ReceivedWindow received(store);
    MainSearch main;
    QStringList receivedKeys, mainKeys;
    const BenchTable::Medians m = BenchTable::alternate(
        [&] {
            const double ms = received.run();
            receivedKeys = received.shownKeys();
            return ms;
        },
        [&] {
            const double ms = main.run();
            mainKeys = main.shownKeys();
            return ms;
        });
    std::reverse(mainKeys.begin(), mainKeys.end());
    const QString name
        = QStringLiteral("received notes' window: Pesquisar until painted, %1 notes, vs the main "
                         "search")
              .arg(BenchTable::rowsText(count));
    const bool same = receivedKeys.size() == count && receivedKeys == mainKeys;
    return BenchTable::ratioRow(
        name, m, 1.5, judged, BenchTable::compared(name, QStringLiteral("keys"), same));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::fprintf(stderr, "bench_receivedgrid: needs the private server; run scripts/bench\n");
        return 1;
    }
    // Judged at 100,000 notes in the quick run too, as the main grid's benchmark is: at 10,000 the grid's
    // painting and column fitting, the same for any number of notes, decide the ratio. Loading them takes
    // seconds.
    const int judged = 100000;
    const std::vector<int> sizes { 10000, 100000 };
    const QString base = qEnvironmentVariable("QUELBOR_BENCH_DIR", QDir::tempPath());
    QTemporaryDir folder(base + QStringLiteral("/received-grid.XXXXXX"));
    bool allOk = true;
    try {
        Settings::setCurrent(TestDatabase::appSettings());
        // The window opens on the current month; the period is typed in.
        Clock::setFixedForTests(QDateTime(BenchNotes::firstDay.addDays(20), QTime(12, 0), Qt::UTC));
        for (const int size : sizes)
            allOk = measure(size, size == judged, folder.path()) && allOk;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_receivedgrid: %s\n", qPrintable(failure.message()));
        return 1;
    }
    return allOk ? 0 : 1;
}
