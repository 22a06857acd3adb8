#pragma once

#include "danfe/DanfeBatch.h"
#include "received/ReceivedStore.h"

#include <QList>
#include <QString>

class QWidget;

// The DANFE of the selected received notes in one PDF, with a progress window that counts the notes and can
// cancel. A cancelled note is stamped; a summary has no XML and is left out with its reason.
class ReceivedDanfe
{
public:
    // Throws Failure when the file cannot be written.
    static DanfeBatch::Result write(const ReceivedStore& store, const QString& recipientCnpj,
        const QList<ReceivedStore::NoteRow>& notes, const QString& fileName, QWidget* parent);
};
