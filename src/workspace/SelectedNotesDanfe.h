#pragma once

#include "danfe/DanfeBatch.h"

#include <QList>
#include <QString>

class DataSet;
class QWidget;

// The DANFE of the rows the user picked in the notes result, written into one PDF while a progress window
// counts the notes and offers to cancel. The window that asks for it says what came of it.
class SelectedNotesDanfe
{
public:
    // rows index the result's own rows (not the grid's sorted or filtered view). Throws Failure when the file
    // cannot be written.
    static DanfeBatch::Result write(
        const DataSet& result, const QList<int>& rows, const QString& fileName, QWidget* parent);
};
