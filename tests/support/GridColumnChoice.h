#pragma once

#include "components/grid/DataGrid.h"
#include "components/grid/GridCustomizationForm.h"

#include <QListWidget>
#include <QTest>

// A hidden column shown as the user shows it: the grid's customisation form, the caption's line ticked, the
// form closed. Run it through STEP: a failed check ends the calling test.
inline void showColumnByCustomization(DataGrid* grid, const QString& caption, int column)
{
    grid->showCustomization();
    auto* form = grid->findChild<GridCustomizationForm*>();
    QVERIFY(form);
    const QList<QListWidgetItem*> items = form->columnList()->findItems(caption, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0]->checkState(), Qt::Unchecked);
    items[0]->setCheckState(Qt::Checked);
    QTRY_VERIFY(grid->isColumnVisible(column));
    form->close();
}
