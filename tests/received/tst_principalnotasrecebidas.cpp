// The window "Notas Recebidas" as the main window opens it, over the portal's linked companies.

#include "received/TfrmNotasRecebidas.h"
#include "workspace/PrincipalFixture.h"

#include <QTreeWidget>

class TestPrincipalNotasRecebidas : public PrincipalFixture
{
    Q_OBJECT

private slots:
    // F11 and the grid's menu item open it with no company chosen: the linked companies and the office.
    void opensByKeyAndMenu()
    {
        Settings settings = Settings::current();
        settings.receivedStoreFile = dir() + QStringLiteral("/recebidas.sqlite");
        Settings::setCurrent(settings);
        // Guarded pointers: a window deleted after closing leaves a null entry, so a later one at
        // the same address still counts as new.
        QList<QPointer<TfrmNotasRecebidas>> opened;
        QStringList companies;
        // Polling from the event loop reads and closes the window even if the call that opened it
        // returns only after the closing.
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            if (frmNotasRecebidas && frmNotasRecebidas->isVisible() && !opened.contains(frmNotasRecebidas)) {
                opened << frmNotasRecebidas;
                auto* list = widgetByName<QTreeWidget>(frmNotasRecebidas, "lstEmpresas");
                // Cleared for each window, so the names compared come from one opening and do not
                // add up.
                companies.clear();
                for (int row = 0; row < list->topLevelItemCount(); ++row)
                    companies << list->topLevelItem(row)->text(1);
                frmNotasRecebidas->close();
            }
        });
        closer.start();
        // The key goes to the widget with the focus, so the window is activated and the grid
        // focused before F11 is pressed.
        QApplication::setActiveWindow(m_window.get());
        grid()->view()->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        STEP(pressKey(Qt::Key_F11));
        QTRY_COMPARE(opened.size(), 1);
        // The order counts too: the linked companies first, the office last.
        QCOMPARE(companies, (QStringList { padaria, loja, acougue, QStringLiteral("Escritório") }));
        QApplication::setActiveWindow(m_window.get());
        widgetByName<QAction>(m_window.get(), "NotasRecebidas1")->trigger();
        QTRY_COMPARE(opened.size(), 2);
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        auto* action = widgetByName<QAction>(m_window.get(), "NotasRecebidas1");
        QVERIFY(widgetByName<QMenu>(m_window.get(), "PopupMenu1")->actions().contains(action));
        // Qt menus show what follows the tab in the shortcut column.
        QCOMPARE(action->text(), QStringLiteral("Notas Recebidas\tF11"));
    }
};

QTEST_MAIN(TestPrincipalNotasRecebidas)
#include "tst_principalnotasrecebidas.moc"
