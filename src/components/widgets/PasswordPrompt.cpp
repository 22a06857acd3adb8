/*
 * Runs a modal password dialog and returns what was typed, or nullopt if it was not accepted. Each
 * of the two questions first looks at a handler slot of its own and, if that is filled, returns
 * the handler's answer without creating a dialog. Otherwise the text is copied out of the accepted
 * dialog and the edit is emptied before the function returns.
 */
#include "components/widgets/PasswordPrompt.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
PasswordPrompt::Handler& handler()
{
    static PasswordPrompt::Handler h;
    return h;
}

PasswordPrompt::RememberingHandler& rememberingHandler()
{
    static PasswordPrompt::RememberingHandler h;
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
    // Accepting an empty edit gives an empty string, which differs from the nullopt of a cancel.
    // The copy must be taken before the edit is emptied.
    const QString typed = dialog.textValue();
    dialog.setTextValue(QString());
    return typed;
}

void PasswordPrompt::setHandler(Handler h)
{
    handler() = std::move(h);
}

std::optional<PasswordPrompt::Answer> PasswordPrompt::askRemembering(
    QWidget* parent, const Request& request, const QString& rememberText)
{
    // The handler gets the request alone; rememberText does not reach it.
    if (rememberingHandler())
        return rememberingHandler()(request);

    // The dialog sits on the stack and owns the widgets created below, so they are freed with it
    // on either return.
    QDialog dialog(parent);
    dialog.setWindowTitle(request.title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(request.label, &dialog);
    label->setWordWrap(true);
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("edtSenha"));
    edit->setEchoMode(QLineEdit::Password);
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    edit->setAccessibleName(request.label);
    label->setBuddy(edit);
    auto* remember = new QCheckBox(rememberText, &dialog);
    remember->setObjectName(QStringLiteral("chkLembrar"));
    remember->setAccessibleName(rememberText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The button box only emits signals; without these two connections OK and Cancel would not
    // close the dialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(remember);
    layout->addWidget(buttons);
    edit->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    Answer answer { edit->text(), remember->isChecked() };
    edit->clear();
    return answer;
}

void PasswordPrompt::setRememberingHandler(RememberingHandler h)
{
    rememberingHandler() = std::move(h);
}
