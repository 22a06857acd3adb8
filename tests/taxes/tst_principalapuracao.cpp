// The window "Apuração do Mês" as the main window opens it, for the company chosen there.

#include "taxes/TfrmApuracao.h"
#include "workspace/PrincipalFixture.h"

class TestPrincipalApuracao : public PrincipalFixture
{
    Q_OBJECT

private slots:
    // F12 and the grid's menu item open it for the chosen company, a fresh window each time; without a
    // company they say so, as F3 does, and open nothing.
    void opensByKeyAndMenu()
    {
        QApplication::setActiveWindow(m_window.get());
        grid()->view()->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        STEP(pressKey(Qt::Key_F12));
        verifyOneBox(MessageBox::Kind::Warning, QStringLiteral("Empresa Não Selecionada!"));
        QCOMPARE(frmApuracao, nullptr);
        m_boxes.clear();

        STEP(chooseCompany(padaria));
        QList<QPointer<TfrmApuracao>> opened;
        QStringList captions;
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            if (frmApuracao && frmApuracao->isVisible() && !opened.contains(frmApuracao)) {
                opened << frmApuracao;
                captions << widgetByName<QLabel>(frmApuracao, "lblEmpresa")->text();
                QVERIFY(frmApuracao->isModal());
                QTest::mouseClick(widgetByName<QPushButton>(frmApuracao, "btnFechar"), Qt::LeftButton);
            }
        });
        closer.start();
        QApplication::setActiveWindow(m_window.get());
        grid()->view()->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        STEP(pressKey(Qt::Key_F12));
        QCOMPARE(opened.size(), 1);
        QApplication::setActiveWindow(m_window.get());
        auto* action = widgetByName<QAction>(m_window.get(), "ApuracaoMes1");
        action->trigger();
        QCOMPARE(opened.size(), 2);
        QVERIFY(!opened[0] && !opened[1]); // freed once closed
        // The main window's own header line, "Empresa: <CNPJ> - <name>", once.
        const QString caption = widgetByName<QLabel>(m_window.get(), "Label6")->text();
        QVERIFY2(caption.startsWith(QStringLiteral("Empresa: ")), qPrintable(caption));
        QCOMPARE(captions, QStringList({ caption, caption }));
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QVERIFY(widgetByName<QMenu>(m_window.get(), "PopupMenu1")->actions().contains(action));
        QCOMPARE(action->text(), QStringLiteral("Apuração do Mês\tF12"));
    }
};

QTEST_MAIN(TestPrincipalApuracao)
#include "tst_principalapuracao.moc"
