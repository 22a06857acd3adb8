#pragma once

// What the main window's tests against the real portal database share: the portal's companies and notes,
// the window opened afresh for each test with the linked companies listed, the message boxes caught, and the
// steps an accountant takes (choose a company, search, click a row, press a key). Each test program derives
// from it with the tests of one feature.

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

const QString cnpjA = QStringLiteral("11.111.111/0001-91"); // Padaria São José: the notes below
const QString cnpjB
    = QStringLiteral("ab.222.222/0001-91"); // Açougue Araújo: small letters, nulls in the register
const QString cnpjC = QStringLiteral("33.333.333/0001-91"); // Loja Sem Notas

const QString padaria = QStringLiteral("Padaria São José");
const QString acougue = QStringLiteral("Açougue Araújo");
const QString loja = QStringLiteral("Loja Sem Notas");

// The notes of company A between rangeFrom and rangeTo, newest first.
const QString k1
    = QStringLiteral("35250111111111000191550010000000121000000012"); // Jan 2025, APROVADA, nº 00012
const QString k2
    = QStringLiteral("35250111111111000191550010000000131000000013"); // Jan 2025, CANCELADA, recibo "-"
const QString k3
    = QStringLiteral("35241211111111000191550010000000111000000011"); // Dec 2024, recibo "-", XML null
const QString k4 = QStringLiteral("35241211111111000191550010000000101000000010"); // Dec 2024, recibo null

// Keys whose check digits hold (those above do not), of company A and of another company, stored with the
// number of their key or another one; and one too short to be a key.
const QString kValid = QStringLiteral("35250111111111000191550010000000141000000140"); // nº 14
const QString kOtherCompany = QStringLiteral("35250122222222000191550010000000151000000155"); // nº 15
const QString kOtherNumber
    = QStringLiteral("35250111111111000191550010000000161000000160"); // nº 16, stored 17
const QString kShort = QStringLiteral("3525011111111100019155001");

const QDate rangeFrom(2024, 12, 25);
const QDate rangeTo(2025, 1, 8);

enum Status { Autorizadas = 0, Canceladas = 1, Todas = 2 };

// Texts as the accountant must read them, kept apart from the window's own table on purpose.
const QString bloqueadoText = QStringLiteral(
    "A T E N Ç Ã O!\r\rUsuário Temporariamente \"BLOQUEADO\".\r\rContate a Quelbor - Fone (00) 0000-0000");
const QString conexaoText
    = QStringLiteral("Desculpe, Houve um Erro Durante Sua Conexão!\rFaça Novamente o Login");
const QString falhaBuscaText
    = QStringLiteral("Houve um erro durante o Processamento.!\r\rComunique ao Administrador.");
const QString buscandoText = QStringLiteral("  Aguarde... Buscando Dados... ");
const QString semDadosText = QStringLiteral(" Busca Efetuada Com Sucesso - Não Retornou Dados.");
const QString comDadosText = QStringLiteral(" Busca Efetuada Com Sucesso - Total de Registros: ");
const QString falhaXmlsText = QStringLiteral(
    "Desculpe, houve um erro durante o Processamento!\r\rContate o Administrador - Quelbor - (00) 0000-0000");

// The stored XML: NUL bytes, a byte that is no UTF-8 and UTF-8 text, all to be written as they are.
inline QByteArray xmlOf(const QString& key)
{
    QByteArray bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeProc>");
    bytes += key.toLatin1();
    bytes += QByteArray("\0\0\x01\xff", 4);
    bytes += QStringLiteral("São José").toUtf8();
    bytes += "</nfeProc>\n";
    return bytes;
}

inline QString quoted(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    QString text = value.toString();
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

inline void insertNote(const QString& cnpj, const QString& chave, const QString& valor, const QString& tipo,
    const QDate& data, const QString& hora, const QString& numero, const QVariant& recibo,
    const QVariant& xml)
{
    const QString xmlValue
        = xml.isNull() ? QStringLiteral("NULL") : TestDatabase::hexLiteral(xml.toByteArray());
    TestDatabase::exec(
        QStringLiteral(
            "insert into DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO, RECIBO, "
            "XML) values (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
            .arg(quoted(cnpj), quoted(chave), quoted(valor), quoted(tipo), quoted(data.toString(Qt::ISODate)),
                quoted(hora), quoted(QStringLiteral("1") + numero), quoted(numero), quoted(recibo),
                xmlValue));
}

inline void insertFixtures()
{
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
    insertNote(cnpjA, k1, QStringLiteral("1234,5"), QStringLiteral("APROVADA"), QDate(2025, 1, 5),
        QStringLiteral("10:00:00"), QStringLiteral("00012"), QStringLiteral("351000000000001"), xmlOf(k1));
    // Never part of a search over company A and the range above.
    insertNote(cnpjA, QStringLiteral("FORA-DO-PERIODO"), QStringLiteral("1,00"), QStringLiteral("APROVADA"),
        QDate(2024, 11, 20), QStringLiteral("10:00:00"), QStringLiteral("12"), QStringLiteral("1"),
        xmlOf(k1));
    insertNote(cnpjA, QStringLiteral("DENEGADA-1"), QStringLiteral("1,00"), QStringLiteral("DENEGADA"),
        QDate(2025, 1, 6), QStringLiteral("10:00:00"), QStringLiteral("12"), QStringLiteral("1"), xmlOf(k1));
    insertNote(cnpjB, QStringLiteral("OUTRA-EMPRESA"), QStringLiteral("1,00"), QStringLiteral("APROVADA"),
        QDate(2025, 1, 5), QStringLiteral("10:00:00"), QStringLiteral("12"), QStringLiteral("1"), xmlOf(k1));
}

inline QString dmy(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<não abre>");
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline QStringList tree(const QString& folder)
{
    return FolderTree::of(folder);
}

// Lets the file system refuse to grow any file past a few bytes, as a full disk would, until it goes.
class SmallFileLimit
{
public:
    SmallFileLimit()
    {
        m_ok = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = 8;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~SmallFileLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

}

class PrincipalFixture : public QObject
{
    Q_OBJECT

protected:
    QList<MessageBox::Shown> m_boxes;
    int m_terminations = 0;
    std::function<void()> m_whileBoxOpen; // what happens while a box would be open
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmPrincipal> m_window;

    DataGrid* grid() const { return widgetByName<DataGrid>(m_window.get(), "cxgrd1"); }
    QString dir() const { return m_dir->path(); }

    void chooseCompany(const QString& name) { ::chooseCompany(m_window.get(), name); }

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
        chooseCompany(padaria);
        search(status, rangeFrom, rangeTo);
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QVERIFY(dm->ClientDataSet->active());
    }

    QString keyAt(int sourceRow) const
    {
        return dm->ClientDataSet->cell(sourceRow, dm->ClientDataSetCHAVE->index()).toString();
    }

    int rowOfKey(const QString& key) const
    {
        for (int row = 0; row < dm->ClientDataSet->recordCount(); ++row) {
            if (keyAt(row) == key)
                return row;
        }
        return -1;
    }

    QStringList resultKeys() const
    {
        QStringList keys;
        for (int row = 0; row < dm->ClientDataSet->recordCount(); ++row)
            keys << keyAt(row);
        return keys;
    }

    QStringList gridKeys() const
    {
        QStringList keys;
        for (int dataRow = 0; dataRow < grid()->viewDataRowCount(); ++dataRow)
            keys << keyAt(grid()->sourceRowAtViewDataRow(dataRow));
        return keys;
    }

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

    void selectNote(const QString& key)
    {
        const int row = rowOfKey(key);
        QVERIFY(row >= 0);
        clickGridRow(row);
        QTRY_COMPARE(dm->ClientDataSet->recNo(), row);
    }

    void pressKey(Qt::Key key)
    {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClick(focused, key);
    }

    void verifyOneBox(MessageBox::Kind kind, const QString& text)
    {
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(int(m_boxes[0].kind), int(kind));
        QCOMPARE(m_boxes[0].text, text);
    }

    // The summary panel opened for the current note, by F2 from the grid.
    void openSummary()
    {
        grid()->view()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), grid()->view());
        pressKey(Qt::Key_F2);
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel2")->isVisible());
    }

    void openFolderPanel(const QString& target)
    {
        widgetByName<QPushButton>(m_window.get(), "cxButton5")->click();
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        widgetByName<DirectoryEdit>(m_window.get(), "DirectoryEdit1")->setText(target);
    }

    // Runs `action` once, from the walk's own message processing, as soon as the file exists.
    void onceFileExists(const QString& path, std::function<void()> action)
    {
        auto* timer = new QTimer(m_window.get());
        timer->setInterval(0);
        connect(timer, &QTimer::timeout, timer, [timer, path, action = std::move(action)] {
            if (!QFileInfo::exists(path))
                return;
            timer->stop();
            action();
        });
        timer->start();
    }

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

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // One moment for the whole run, a second before midnight: the window and the checks read one day.
        Clock::setFixedForTests(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59)));
        Settings settings = TestDatabase::appSettings();
        settings.xmlSavePauseMs = 0;
        Settings::setCurrent(settings);
        dm = new Tdm(this);
        MessageBox::setHandler([this](const MessageBox::Shown& box) {
            m_boxes << box;
            if (m_whileBoxOpen)
                m_whileBoxOpen();
        });
        MessagePump::setTerminateHandler([this] { ++m_terminations; });
    }

    void init()
    {
        TestDatabase::resetPortal();
        insertFixtures();
        // A fresh session for each test: some end the previous one from the server's side.
        dm->ConectaSite->close();
        dm->ClientDataSet->close();
        dm->QryManut->close();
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
        frmPrincipal = m_window.get();
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The linked companies, as the login leaves them.
        m_boxes.clear();
        m_window->SpeedButton1Click();
        verifyOneBox(MessageBox::Kind::Information, QStringLiteral("Consulta Efetuada Com Sucesso!"));
        QCOMPARE(dm->qryEmpresa->recordCount(), 3);
        m_boxes.clear();
    }

    void cleanup()
    {
        m_window.reset();
        QCOMPARE(frmPrincipal, nullptr);
        FileDialog::clearAnswers();
        m_dir.reset();
    }
};
