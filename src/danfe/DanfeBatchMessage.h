#pragma once

#include "components/widgets/MessageBox.h"
#include "danfe/DanfeBatch.h"

#include <QString>

class QWidget;

// The message closing a DANFE batch: where the PDF went, and each note left out on a line of its own, "key —
// reason", in the box's details, where the list is read and copied whole.
namespace DanfeBatchMessage {

struct Message
{
    MessageBox::Kind kind = MessageBox::Kind::Information;
    QString text;
    QString detail; // one line per note left out; empty when none was
};

Message of(const DanfeBatch::Result& result, const QString& fileName);

// What a screen reader calls the list.
inline const QString detailName = QStringLiteral("Notas deixadas de fora");

// Shows it, unless the run was cancelled (the user knows then).
void show(const DanfeBatch::Result& result, const QString& fileName, QWidget* parent);

}
