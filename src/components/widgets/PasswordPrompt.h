#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Asks for a secret in a small modal box whose edit never shows what is typed. The answer is handed over
// once and kept nowhere. Tests install a handler that answers instead of the box.
class PasswordPrompt
{
public:
    struct Request
    {
        QString title;
        QString label;
    };

    // The typed text, or nothing when the user cancelled.
    static std::optional<QString> ask(QWidget* parent, const Request& request);

    // While a handler is set no box is shown: the handler sees the request and answers it.
    using Handler = std::function<std::optional<QString>(const Request&)>;
    static void setHandler(Handler handler);

    // The same box with a check box (rememberText, unticked at first) for the user to say whether the secret
    // may be kept, by whoever asks, where it belongs.
    struct Answer
    {
        QString secret;
        bool remember = false;
    };
    static std::optional<Answer> askRemembering(
        QWidget* parent, const Request& request, const QString& rememberText);
    using RememberingHandler = std::function<std::optional<Answer>(const Request&)>;
    static void setRememberingHandler(RememberingHandler handler);
};
