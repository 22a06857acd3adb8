// The windows when the portal's server dies (kill -9) or hangs (SIGSTOP) under them: the login check, the
// main window at rest with its account watch, the notes search, the saving of XML files into folders, the
// export of the list and the notes report. Each fault ends in the window's own outcome, for a hung server
// within the read time-out; the window stays usable, and nothing is lost: every row is there once the server
// is back, every file written is whole. One private server serves all the cases; one that kills it has it
// restarted, on the same port and with its data, before the next. Past the login check the program reaches it
// through a relay that counts the round trips it starts: that is how "it did not try again" shows, whether
// the server is dead or hung.
#include "components/core/Clock.h"
#include "components/core/MessagePump.h"
#include "components/grid/DataGrid.h"
#include "components/report/ReportEngine.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/DirectoryEdit.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/ImageButton.h"
#include "components/widgets/LookupComboBox.h"
#include "components/widgets/MessageBox.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DbError.h"
#include "database/Field.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "faults/FaultFixtures.h"
#include "login/LoginWindowChecks.h"
#include "login/TFrmLogin.h"
#include "report/TfrmRelatorio.h"
#include "support/CompanyChoice.h"
#include "support/PrivateServer.h"
#include "support/ServerRelay.h"
#include "support/TestDatabase.h"
#include "support/TestStep.h"
#include "support/WidgetByName.h"
#include "workspace/TfrmPrincipal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {
enum class Fault { Kill, Freeze };
// Where in the login the server goes: before "Entrar", once the check has reconnected (the account query),
// or while the access-log row's transaction is open.
enum class LoginMoment { BeforeTheCheck, OnceConnected, WhileTheAccessIsLogged };

// However the server fails, the window has its answer long before an accountant would give up on it.
constexpr qint64 boundMs = 15000;
constexpr int readTimeoutSeconds = 2;
constexpr int xmlPauseMs = 40;
constexpr int statusTodas = 2;

using FaultFixtures::Note;

QString dmy(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString monthFolder(const QDate& date)
{
    return date.toString(QStringLiteral("MMyyyy"));
}

QString waitedText(qint64 milliseconds)
{
    return QStringLiteral("waited %1 ms").arg(milliseconds);
}

// Texts as the accountant must read them, written out here rather than taken from the windows' own table.
const QString conexaoText = QStringLiteral(
    "Não foi Possível Conectar ao Banco de Dados!\r\rContate a Quelbor - Fone (00) 0000-0000\r\r"
    "Descrição o Erro: \r");
const QString geralText
    = QStringLiteral("Não foi possível Executar a Operação.\r\rContate a Quelbor - Fone (00) 0000-0000\r\r"
                     "Descrição o Erro: \r");
const QString falhaBuscaText
    = QStringLiteral("Houve um erro durante o Processamento.!\r\rComunique ao Administrador.");
const QString buscandoText = QStringLiteral("  Aguarde... Buscando Dados... ");
const QString falhaRelatorioText = QStringLiteral("Houve um Erro Durante o Processamento!\r\rErro: ");
const QString arquivoSalvoEmText = QStringLiteral("Arquivo Salvo com Sucesso em ");
const QString conexaoPerdidaText
    = QStringLiteral("Desculpe, Houve um Erro Durante Sua Conexão!\rFaça Novamente o Login");
const QString xmlsSalvosText = QStringLiteral("Arquivos XML Salvo com Sucesso!");
}

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(LoginMoment)

class TestWindowFaults : public QObject
{
    Q_OBJECT

private:
    // The two faults every moment is tried with.
    static void faultRows()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("killed") << Fault::Kill;
        QTest::newRow("frozen") << Fault::Freeze;
    }

    PrivateServer m_server;
    ServerRelay m_relay;
    QTemporaryDir m_settingsDir;
    QList<MessageBox::Shown> m_boxes;
    int m_terminations = 0;
    QList<int> m_previewRows; // the rows of each report preview shown
    std::unique_ptr<TfrmPrincipal> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;

    // A program stuck on the frozen server for good is freed by its thawing at the bound, and then shows as
    // an answer that came too late.
    bool inflict(Fault fault)
    {
        return fault == Fault::Kill ? m_server.kill() : m_server.freeze(int(boundMs));
    }

    // The outcome shows a hung server only while it stays hung: nothing else may have continued it.
    void verifyStillFrozen(Fault fault)
    {
        if (fault == Fault::Freeze)
            QVERIFY2(m_server.allThreadsStopped(), "the server went on during the freeze");
    }

    void bringServerBack()
    {
        if (m_server.frozen())
            QVERIFY(m_server.thaw());
        if (!m_server.running())
            QVERIFY2(m_server.restart(), qPrintable(m_server.lastOutput()));
    }

    // Not one connection opened nor one statement sent since before: the program did not try again.
    void verifyNoRoundTripSince(const ServerRelay::Count& before) { verifyRoundTripsSince(before, 0); }

    void verifyRoundTripsSince(const ServerRelay::Count& before, int expected)
    {
        const ServerRelay::Count now = m_relay.count();
        QVERIFY2(now.roundTrips() - before.roundTrips() == expected,
            qPrintable(
                QStringLiteral("%1 round trips expected; the program opened %2 connections and made %3 "
                               "requests")
                    .arg(expected)
                    .arg(now.connections - before.connections)
                    .arg(now.requests - before.requests)));
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const MessageBox::Shown& box : m_boxes)
            texts << box.text;
        return texts;
    }

    static QStringList expectedKeys()
    {
        QStringList keys;
        for (const Note& note : FaultFixtures::notesInRange())
            keys << note.key;
        return keys;
    }

    static QStringList resultKeys()
    {
        QStringList keys;
        for (int row = 0; row < dm->ClientDataSet->recordCount(); ++row)
            keys << dm->ClientDataSet->cell(row, dm->ClientDataSetCHAVE->index()).toString();
        return keys;
    }

    // Read on a session of its own, apart from the program's.
    void countAccessLogRows(int& rows)
    {
        Connection session;
        session.setParams(m_server.appParams());
        DataSet count(session);
        count.setCommandText(QStringLiteral("select count(*) as N from LOG_CONTADOR"));
        try {
            count.open();
            rows = int(count.fieldByName(QStringLiteral("N")).asInteger());
        } catch (const DbError& error) {
            QFAIL(qPrintable(error.message()));
        }
    }

    // As the program starts: the login, then the main window, then the accountant's company.
    void logIn()
    {
        TFrmLogin login;
        login.show();
        LoginWindowChecks::typeCredentials(login, FaultFixtures::login, FaultFixtures::password);
        widgetByName<QPushButton>(&login, "btnSpbLogin")->click();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join(QLatin1Char('|'))));
        QVERIFY(dm->Logado);
        QVERIFY(!login.isVisible());
    }

    void openMainWindow()
    {
        STEP(logIn());
        m_window = std::make_unique<TfrmPrincipal>();
        frmPrincipal = m_window.get();
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        STEP(chooseCompany());
    }

    void chooseCompany()
    {
        STEP(::chooseCompany(m_window.get(), FaultFixtures::company, 1));
        QCOMPARE(m_window->CnpjEmpresa, QStringLiteral("11.111.111/0001-91"));
    }

    void search()
    {
        widgetByName<QComboBox>(m_window.get(), "ComboBox1")->setCurrentIndex(statusTodas);
        widgetByName<DateEdit>(m_window.get(), "DateEdit1")->setDate(FaultFixtures::rangeFrom);
        widgetByName<DateEdit>(m_window.get(), "DateEdit2")->setDate(FaultFixtures::rangeTo);
        widgetByName<QPushButton>(m_window.get(), "cxButton1")->click();
    }

    void searchFindsEveryNote()
    {
        m_boxes.clear();
        search();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join(QLatin1Char('|'))));
        QCOMPARE(resultKeys(), expectedKeys());
        QCOMPARE(
            widgetByName<DataGrid>(m_window.get(), "cxgrd1")->viewDataRowCount(), int(expectedKeys().size()));
    }

    // The search's failure: its box, an empty grid, the inputs as they were and the window ready for more.
    void verifyFailedSearch()
    {
        QCOMPARE(boxTexts(), QStringList { falhaBuscaText });
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QVERIFY(!dm->ClientDataSet->active());
        QCOMPARE(widgetByName<DataGrid>(m_window.get(), "cxgrd1")->viewDataRowCount(), 0);
        QCOMPARE(m_window->statusPanelText(1), buscandoText);
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
        QVERIFY(widgetByName<QPushButton>(m_window.get(), "cxButton1")->isEnabled());
        QCOMPARE(widgetByName<QComboBox>(m_window.get(), "ComboBox1")->currentIndex(), statusTodas);
        QCOMPARE(widgetByName<DateEdit>(m_window.get(), "DateEdit1")->date(), FaultFixtures::rangeFrom);
        QCOMPARE(widgetByName<DateEdit>(m_window.get(), "DateEdit2")->date(), FaultFixtures::rangeTo);
    }

    void exportTo(QRadioButton* format, const QString& path)
    {
        format->click();
        FileDialog::queueAnswer(path);
        m_boxes.clear();
        widgetByName<QPushButton>(m_window.get(), "cxButton4")->click();
        QCOMPARE(boxTexts(), QStringList { arquivoSalvoEmText + path });
    }

    void verifyFailedReport(TfrmRelatorio* dialog)
    {
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Warning);
        QVERIFY2(m_boxes[0].text.startsWith(falhaRelatorioText), qPrintable(m_boxes[0].text));
        QVERIFY2(m_boxes[0].text.size() > falhaRelatorioText.size(), "the failure's own text is missing");
        QCOMPARE(m_previewRows.size(), 1); // only the run before the fault
        QVERIFY(!dm->ClientDataSet3->active());
        QVERIFY(!widgetByName<QFrame>(dialog, "Panel1")->isVisible());
        QVERIFY(dialog->isVisible());
        QVERIFY(widgetByName<QPushButton>(dialog, "cxButton3")->isEnabled());
    }

private slots:
    void initTestCase()
    {
        QUELBOR_REQUIRE_DATABASE();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Clock::setFixedForTests(QDateTime(FaultFixtures::rangeTo, QTime(12, 0)));
        QVERIFY2(m_server.start(), qPrintable(m_server.lastOutput()));
        QVERIFY2(m_server.exec(FaultFixtures::portalRows()), qPrintable(m_server.lastOutput()));
        QVERIFY(m_relay.start(m_server.appParams().port));

        // The program finds the server through its own settings file, as a deployment does: at the relay.
        QVERIFY(m_settingsDir.isValid());
        ConnectionParams throughRelay = m_server.appParams();
        throughRelay.port = m_relay.port();
        const QString settingsFile = FaultFixtures::writeSettings(
            m_settingsDir.path(), throughRelay, readTimeoutSeconds, xmlPauseMs);
        QVERIFY(!settingsFile.isEmpty());
        Settings::setCurrent(Settings::loadFrom(settingsFile));
        QCOMPARE(Settings::current().port, m_relay.port());
        QCOMPARE(Settings::current().readTimeoutSeconds, readTimeoutSeconds);
        dm = new Tdm(this);

        MessageBox::setHandler([this](const MessageBox::Shown& box) { m_boxes << box; });
        ReportEngine::setPreviewHandler(
            [this](ReportPreview&) { m_previewRows << dm->ClientDataSet3->recordCount(); });
    }

    void init()
    {
        dm->ConectaSite->close();
        dm->ConectaSite->setParams(ConnectionParams::fromSettings(Settings::current()));
        for (DataSet* data : { dm->ClientDataSet, dm->QryManut, dm->qryEmpresa, dm->ClientDataSet3 })
            data->close();
        dm->Logado = false;
        dm->UsuarioLogado.clear();
        dm->CabecalhoContador.clear();
        m_boxes.clear();
        m_previewRows.clear();
        m_terminations = 0;
        MessagePump::setTerminateHandler([this] { ++m_terminations; });
        FileDialog::clearAnswers();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        delete frmRelatorio;
        m_window.reset();
        dm->ConectaSite->close();
        bringServerBack();
        m_dir.reset();
    }

    void cleanupTestCase()
    {
        ReportEngine::setPreviewHandler({});
        MessagePump::setTerminateHandler({});
    }

    // ---- Login

    void loginCheck_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<LoginMoment>("moment");
        QTest::addColumn<QString>("message");
        const QString& conexao = conexaoText;
        const QString& geral = geralText;
        QTest::newRow("killed before the check") << Fault::Kill << LoginMoment::BeforeTheCheck << conexao;
        QTest::newRow("frozen before the check") << Fault::Freeze << LoginMoment::BeforeTheCheck << conexao;
        QTest::newRow("killed once connected") << Fault::Kill << LoginMoment::OnceConnected << geral;
        QTest::newRow("frozen once connected") << Fault::Freeze << LoginMoment::OnceConnected << geral;
        QTest::newRow("killed while the access is logged")
            << Fault::Kill << LoginMoment::WhileTheAccessIsLogged << geral;
        QTest::newRow("frozen while the access is logged")
            << Fault::Freeze << LoginMoment::WhileTheAccessIsLogged << geral;
    }

    // The check's reconnect, its account query or the access-log row meets a dead or hung server: the
    // window's message with the client library's own words after it, no access logged, and the window ready
    // for another attempt, which logs in once the server is back.
    void loginCheck()
    {
        QFETCH(Fault, fault);
        QFETCH(LoginMoment, moment);
        QFETCH(QString, message);
        // Straight to the server: the relay would take the connection a dead server refuses, and the check
        // would meet a dropped connection instead of a refused one.
        ConnectionParams direct = dm->ConectaSite->params();
        direct.port = m_server.appParams().port;
        dm->ConectaSite->setParams(direct);
        int logged = 0;
        STEP(countAccessLogRows(logged));

        TFrmLogin window;
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bool inflicted = false;
        if (moment == LoginMoment::BeforeTheCheck) {
            inflicted = inflict(fault);
        } else {
            FaultFixtures::onceWhen(
                &window,
                [&window, moment] {
                    return widgetByName<QFrame>(&window, "Panel1")->isVisible()
                        && dm->ConectaSite->connected()
                        && (moment == LoginMoment::OnceConnected || dm->ConectaSite->inTransaction());
                },
                [&] { inflicted = inflict(fault); });
        }
        LoginWindowChecks::typeCredentials(window, FaultFixtures::login, FaultFixtures::password);
        QElapsedTimer clock;
        clock.start();
        widgetByName<QPushButton>(&window, "btnSpbLogin")->click();
        const qint64 waited = clock.elapsed();

        QVERIFY(inflicted);
        STEP(verifyStillFrozen(fault));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QVERIFY2(m_boxes[0].text.startsWith(message), qPrintable(m_boxes[0].text));
        QVERIFY2(m_boxes[0].text.size() > message.size(), "the client library's words are missing");
        QVERIFY2(waited < boundMs, qPrintable(waitedText(waited)));
        STEP(LoginWindowChecks::verifyReadyAndEmpty(window));
        QCOMPARE(m_terminations, 0); // the accountant may try again

        STEP(bringServerBack());
        int loggedAfterFault = 0;
        STEP(countAccessLogRows(loggedAfterFault));
        QCOMPARE(loggedAfterFault, logged);
        m_boxes.clear();
        LoginWindowChecks::typeCredentials(window, FaultFixtures::login, FaultFixtures::password);
        widgetByName<QPushButton>(&window, "btnSpbLogin")->click();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join(QLatin1Char('|'))));
        QVERIFY(dm->Logado);
        QVERIFY(!window.isVisible());
        int loggedAfterLogin = 0;
        STEP(countAccessLogRows(loggedAfterLogin));
        QCOMPARE(loggedAfterLogin, logged + 1);
    }

    // ---- Notes search

    void searchFault_data() { faultRows(); }

    // The server goes while the search runs: the search's failure box, an empty grid and a window that takes
    // the next search, which fails the same way without going back to the server. The program never
    // reconnects by itself: once the server is back, the account watch's next tick says the connection is
    // gone and ends the program, and the new login it asks for finds every note again.
    void searchFault()
    {
        QFETCH(Fault, fault);
        STEP(openMainWindow());
        STEP(searchFindsEveryNote());

        bool inflicted = false;
        FaultFixtures::onceWhen(
            m_window.get(), [this] { return widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible(); },
            [&] { inflicted = inflict(fault); });
        m_boxes.clear();
        QElapsedTimer clock;
        clock.start();
        search();
        const qint64 waited = clock.elapsed();
        QVERIFY(inflicted);
        STEP(verifyStillFrozen(fault));
        STEP(verifyFailedSearch());
        QVERIFY2(waited < boundMs, qPrintable(waitedText(waited)));

        m_boxes.clear();
        const ServerRelay::Count afterTheFault = m_relay.count();
        search();
        STEP(verifyFailedSearch());
        STEP(verifyNoRoundTripSince(afterTheFault));

        QCOMPARE(m_terminations, 0);
        STEP(bringServerBack());
        m_boxes.clear();
        m_window->Timer1Timer();
        QCOMPARE(boxTexts(), QStringList { conexaoPerdidaText });
        QCOMPARE(m_terminations, 1);
        STEP(verifyNoRoundTripSince(afterTheFault));

        m_window.reset();
        m_boxes.clear();
        STEP(openMainWindow());
        STEP(searchFindsEveryNote());
    }

    // ---- Notes report

    void reportFault_data() { faultRows(); }

    // The server goes while the report's query runs: the report's failure box with the failure's text, no
    // preview, the wait panel gone and the dialog open for another run, which ends the same way without going
    // back to the server; the dialog still closes and frees itself.
    void reportFault()
    {
        QFETCH(Fault, fault);
        STEP(openMainWindow());
        QPointer<TfrmRelatorio> dialog = new TfrmRelatorio(
            m_window->CnpjEmpresa, widgetByName<QLabel>(m_window.get(), "Label6")->text());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        widgetByName<QComboBox>(dialog, "ComboBox1")->setCurrentIndex(0);
        widgetByName<DateEdit>(dialog, "DateEdit1")->setText(dmy(FaultFixtures::rangeFrom));
        widgetByName<DateEdit>(dialog, "DateEdit2")->setText(dmy(FaultFixtures::rangeTo));
        widgetByName<QPushButton>(dialog, "cxButton3")->click();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join(QLatin1Char('|'))));
        int authorized = 0;
        for (const Note& note : FaultFixtures::notesInRange())
            authorized += note.tipo == QLatin1String("APROVADA") ? 1 : 0;
        QCOMPARE(m_previewRows, QList<int> { authorized });

        bool inflicted = false;
        FaultFixtures::onceWhen(
            dialog, [dialog] { return widgetByName<QFrame>(dialog, "Panel1")->isVisible(); },
            [&] { inflicted = inflict(fault); });
        QElapsedTimer clock;
        clock.start();
        widgetByName<QPushButton>(dialog, "cxButton3")->click();
        const qint64 waited = clock.elapsed();
        QVERIFY(inflicted);
        STEP(verifyStillFrozen(fault));
        STEP(verifyFailedReport(dialog));
        QVERIFY2(waited < boundMs, qPrintable(waitedText(waited)));

        m_boxes.clear();
        const ServerRelay::Count afterTheFault = m_relay.count();
        widgetByName<QPushButton>(dialog, "cxButton3")->click();
        STEP(verifyFailedReport(dialog));
        STEP(verifyNoRoundTripSince(afterTheFault));

        QCOMPARE(m_terminations, 0);
        widgetByName<QPushButton>(dialog, "cxButton4")->click();
        QTRY_VERIFY(!dialog);
        QCOMPARE(frmRelatorio, nullptr);
    }

    // ---- Export of the list

    void exportWithoutTheServer_data() { faultRows(); }

    // The export writes the rows the search already fetched: with the server dead or hung each format is
    // written without a word to the server, byte for byte as before the fault, and the result stays as it
    // was.
    void exportWithoutTheServer()
    {
        QFETCH(Fault, fault);
        STEP(openMainWindow());
        STEP(searchFindsEveryNote());
        const QList<std::pair<QRadioButton*, QString>> formats {
            { widgetByName<QRadioButton>(m_window.get(), "RadioButton3"), "lista.xls" },
            { widgetByName<QRadioButton>(m_window.get(), "RadioButton4"), "lista.html" },
            { widgetByName<QRadioButton>(m_window.get(), "rb3"), "lista.txt" }
        };
        const QString before = m_dir->filePath(QStringLiteral("antes"));
        const QString after = m_dir->filePath(QStringLiteral("depois"));
        QVERIFY(QDir().mkpath(before) && QDir().mkpath(after));
        for (const auto& [format, name] : formats)
            STEP(exportTo(format, before + QLatin1Char('/') + name));

        QVERIFY(inflict(fault));
        const ServerRelay::Count afterTheFault = m_relay.count();
        for (const auto& [format, name] : formats) {
            STEP(exportTo(format, after + QLatin1Char('/') + name));
            STEP(verifyNoRoundTripSince(afterTheFault));
            const QByteArray written = FaultFixtures::readAll(after + QLatin1Char('/') + name);
            QVERIFY(!written.isEmpty());
            QCOMPARE(written, FaultFixtures::readAll(before + QLatin1Char('/') + name));
        }
        STEP(verifyStillFrozen(fault));
        QCOMPARE(FaultFixtures::tree(after),
            QStringList(
                { QStringLiteral("lista.html"), QStringLiteral("lista.txt"), QStringLiteral("lista.xls") }));
        QCOMPARE(resultKeys(), expectedKeys());
    }

    // ---- XML files into month folders

    void xmlFolderSaving_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("watchTicks");
        QTest::newRow("killed, the watch ticks during the walk") << Fault::Kill << true;
        QTest::newRow("frozen, the watch ticks during the walk") << Fault::Freeze << true;
        QTest::newRow("killed, the watch quiet") << Fault::Kill << false;
    }

    // The walk writes from the rows already fetched and needs no server: one lost after the first file takes
    // no note away and leaves no partial or temporary file. The account watch ticking meanwhile shows its
    // message and ends the program's message loop; the walk's files are whole all the same. The watch's
    // query is the one round trip of the whole save.
    void xmlFolderSaving()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, watchTicks);
        STEP(openMainWindow());
        STEP(searchFindsEveryNote());
        const QString target = m_dir->path();
        widgetByName<QPushButton>(m_window.get(), "cxButton5")->click();
        QVERIFY(widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        widgetByName<DirectoryEdit>(m_window.get(), "DirectoryEdit1")->setText(target);

        QStringList files;
        QString firstFile;
        for (const Note& note : FaultFixtures::notesInRange()) {
            if (note.tipo != QLatin1String("APROVADA"))
                continue;
            files << monthFolder(note.date) + QLatin1Char('/') + note.key + QStringLiteral("-Nfe.xml");
            if (firstFile.isEmpty())
                firstFile = target + QLatin1Char('/') + files.last();
        }
        files.sort();

        bool inflicted = false;
        FaultFixtures::onceWhen(
            m_window.get(), [firstFile] { return QFileInfo::exists(firstFile); },
            [&] {
                inflicted = inflict(fault);
                if (watchTicks)
                    QMetaObject::invokeMethod(
                        widgetByName<QTimer>(m_window.get(), "Timer1"), "timeout", Qt::QueuedConnection);
            });
        const auto save = [this] {
            QTest::mouseClick(widgetByName<ImageButton>(m_window.get(), "Image5"), Qt::LeftButton);
        };
        const ServerRelay::Count beforeTheSave = m_relay.count();
        QElapsedTimer clock;
        clock.start();
        if (watchTicks) {
            MessagePump::setTerminateHandler({});
            QCOMPARE(FaultFixtures::runApplicationLoop(save, int(boundMs)), 0);
        } else {
            save();
        }
        const qint64 waited = clock.elapsed();

        QVERIFY(inflicted);
        STEP(verifyStillFrozen(fault));
        QStringList boxes;
        if (watchTicks)
            boxes << conexaoPerdidaText;
        boxes << xmlsSalvosText;
        QCOMPARE(boxTexts(), boxes);
        STEP(verifyRoundTripsSince(beforeTheSave, watchTicks ? 1 : 0));
        QCOMPARE(FaultFixtures::tree(target), files);
        for (const QString& file : std::as_const(files)) {
            const QString key = QFileInfo(file).fileName().chopped(int(qstrlen("-Nfe.xml")));
            QCOMPARE(FaultFixtures::readAll(target + QLatin1Char('/') + file), FaultFixtures::xmlOf(key));
        }
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel1")->isVisible());
        QVERIFY(!widgetByName<QFrame>(m_window.get(), "Panel3")->isVisible());
        QVERIFY(!dm->ClientDataSet->controlsDisabled());
        QVERIFY2(waited < boundMs, qPrintable(waitedText(waited)));
    }

    // ---- Main window at rest

    void accountWatchAtRest_data() { faultRows(); }

    // The main window idle when the server goes: the account watch's next tick shows its message and the
    // application's message loop ends; the window and the session then go as the entry routine lets them,
    // without a word to the server.
    void accountWatchAtRest()
    {
        QFETCH(Fault, fault);
        STEP(openMainWindow());
        QVERIFY(inflict(fault));
        MessagePump::setTerminateHandler({});
        widgetByName<QTimer>(m_window.get(), "Timer1")
            ->start(50); // the watch's pace, shortened from its 30 seconds

        QElapsedTimer clock;
        clock.start();
        const int exitCode = FaultFixtures::runApplicationLoop([] {}, int(boundMs));
        const qint64 waited = clock.elapsed();
        STEP(verifyStillFrozen(fault));
        QCOMPARE(exitCode, 0);
        QCOMPARE(boxTexts(), QStringList { conexaoPerdidaText });
        QCOMPARE(m_boxes[0].kind, MessageBox::Kind::Error);
        QVERIFY2(waited < boundMs, qPrintable(waitedText(waited)));

        const ServerRelay::Count afterTheWatch = m_relay.count();
        m_window.reset();
        QCOMPARE(frmPrincipal, nullptr);
        dm->ConectaSite->close();
        STEP(verifyNoRoundTripSince(afterTheWatch));
    }
};

QTEST_MAIN(TestWindowFaults)
#include "tst_windowfaults.moc"
