// The windows the main window opens: the report, the portal, the numbering check and the month closing,
// by their function keys and the grid's menu.
#include "PrincipalFixture.h"

class TestPrincipalWindows : public PrincipalFixture
{
    Q_OBJECT

private slots:
    // F3 with a company chosen opens a fresh report window each time, modally, for the company chosen.
    void reportOpensAFreshWindowEachTime()
    {
        STEP(chooseCompany(padaria));
        QList<QPointer<TfrmRelatorio>> opened;
        QList<bool> modal;
        QTimer closer;
        closer.setInterval(10);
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
        widgetByName<QLabel>(m_window.get(), "Label6")
            ->setText(QStringLiteral("11.111.111/0001-91 - Padaria São José"));
        QString key = QStringLiteral("<não aberta>");
        QStringList copied;
        m_whileBoxOpen = [&] {
            QVERIFY(frmPortalNFE);
            key = frmPortalNFE->ChaveAcesso;
            copied = QStringList { frmPortalNFE->statusPanelText(0), frmPortalNFE->statusPanelText(1),
                frmPortalNFE->statusPanelText(2), widgetByName<QLabel>(frmPortalNFE, "lblContador")->text(),
                widgetByName<QLabel>(frmPortalNFE, "Label6")->text() };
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
        QTRY_VERIFY(QApplication::focusWidget()
            && (QApplication::focusWidget() == control
                || control->isAncestorOf(QApplication::focusWidget())));

        if (boxTakesActivation)
            m_whileBoxOpen = [] { QApplication::setActiveWindow(nullptr); };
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
        connect(&closer, &QTimer::timeout, this, [&] {
            if (frmNumeracao && frmNumeracao->isVisible() && !opened.contains(frmNumeracao)) {
                opened << frmNumeracao;
                captions << widgetByName<QLabel>(frmNumeracao, "lblEmpresa")->text();
                QVERIFY(frmNumeracao->isModal());
                widgetByName<QPushButton>(frmNumeracao, "btnVerificar")->click();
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

    // F9 and the grid's menu item open the month closing, with no company chosen.
    void monthClosingOpens()
    {
        QList<QPointer<TfrmFechamento>> opened;
        QTimer closer;
        closer.setInterval(10);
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
};

QTEST_MAIN(TestPrincipalWindows)
#include "tst_principalwindows.moc"
