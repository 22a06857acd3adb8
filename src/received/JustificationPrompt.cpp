/*
 * Gets a justification from the installed handler or, without one, from a modal input box. The
 * length is checked apart: ask() returns the text as typed, and the caller has to pass it to
 * acceptable().
 */
#include "received/JustificationPrompt.h"

#include "received/ReceivedWindowMessages.h"

#include <QInputDialog>

namespace {
JustificationPrompt::Handler& handler()
{
    static JustificationPrompt::Handler installed;
    return installed;
}
}

std::optional<QString> JustificationPrompt::ask(QWidget* parent, const QString& question)
{
    if (handler())
        return handler()(question);
    QInputDialog dialog(parent);
    dialog.setWindowTitle(ReceivedWindowMessages::justificativaTitulo);
    dialog.setLabelText(question);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setAccessibleName(ReceivedWindowMessages::justificativaTitulo);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

bool JustificationPrompt::acceptable(const QString& justification)
{
    // Blanks at the ends don't count: 14 letters and three spaces measure 14 and are refused,
    // while 15 and 255 both pass.
    const qsizetype length = justification.trimmed().size();
    return length >= shortest && length <= longest;
}

void JustificationPrompt::setHandler(Handler installed)
{
    // Installing an empty Handler brings the box back.
    handler() = std::move(installed);
}
