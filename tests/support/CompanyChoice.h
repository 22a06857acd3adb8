#pragma once

#include "components/widgets/LookupComboBox.h"
#include "support/WidgetByName.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTest>
#include <QTreeView>

// The main window's company chosen as the accountant does it: the list opened, the row with `name` in any of
// its columns made current and taken with Return. The focus then is back in the window. With `listRows` at 0
// or more, the open list must hold exactly that many companies. Run it through STEP: a failed check ends the
// calling test.
inline void chooseCompany(QWidget* mainWindow, const QString& name, int listRows = -1)
{
    LookupComboBox* box = widgetByName<LookupComboBox>(mainWindow, "cxLookupComboBox1");
    box->showList();
    QVERIFY(box->isListShown());
    QTreeView* list = box->listView();
    const QAbstractItemModel* model = list->model();
    if (listRows >= 0)
        QCOMPARE(model->rowCount(), listRows);
    int found = -1;
    for (int row = 0; row < model->rowCount() && found < 0; ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->index(row, column).data().toString() == name)
                found = row;
        }
    }
    QVERIFY2(found >= 0, qPrintable(name));
    list->setCurrentIndex(model->index(found, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!box->isListShown());
    QCOMPARE(box->text(), name);
    // The test platform, unlike a desktop, leaves no window active once the list has gone.
    QApplication::setActiveWindow(mainWindow);
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == mainWindow);
}
