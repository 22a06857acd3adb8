/*
 * Gets a secret either from the installed handler or from a modal QInputDialog with a masked edit.
 * Cancelling gives nullopt, while accepting an empty edit gives an empty string, so callers can
 * tell the two apart.
 */
#include "components/widgets/PasswordPrompt.h"

#include <QInputDialog>
#include <QLineEdit>

namespace {
PasswordPrompt::Handler& handler()
{
    static PasswordPrompt::Handler h;
    return h;
}
}

std::optional<QString> PasswordPrompt::ask(QWidget* parent, const Request& request)
{
    if (handler())
        return handler()(request);

    QInputDialog dialog(parent);
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(request.label);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString typed = dialog.textValue();
    // The text is copied out first, since this empties the edit.
    dialog.setTextValue(QString());
    return typed;
}

void PasswordPrompt::setHandler(Handler h)
{
    handler() = std::move(h);
}
