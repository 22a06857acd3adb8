#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Asks the justification of an "Operação não Realizada" in a small modal box. Tests install a handler that
// answers instead of the box.
class JustificationPrompt
{
public:
    static constexpr int shortest = 15;
    static constexpr int longest = 255;

    // The typed text, or nothing when the user cancelled.
    static std::optional<QString> ask(QWidget* parent, const QString& question);
    // Whether the text, trimmed, is of an accepted length.
    static bool acceptable(const QString& justification);

    using Handler = std::function<std::optional<QString>(const QString& question)>;
    static void setHandler(Handler handler);
};
