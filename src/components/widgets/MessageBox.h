#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every message box of the program goes through here: modal, one "OK" button, and one of three kinds that
// chooses icon and caption. A line break in the texts is written as '\r', as the messages are kept.
class MessageBox
{
public:
    enum class Kind { Information, Warning, Error };

    struct Shown
    {
        Kind kind;
        QString text;
        QString caption;
    };

    static void information(const QString& text, QWidget* parent = nullptr);
    static void warning(const QString& text, QWidget* parent = nullptr);
    static void error(const QString& text, QWidget* parent = nullptr);
    // An empty caption is the kind's own.
    static void show(Kind kind, const QString& text, QWidget* parent = nullptr, const QString& caption = {});
    // The application's general error report: an error box captioned with the application's title.
    static void generalError(const QString& text);

    static QString caption(Kind kind);

    // Tests install a handler: boxes are then not shown, the handler sees each one instead (and may act while
    // the box would be open). An empty handler restores the real boxes.
    using Handler = std::function<void(const Shown&)>;
    static void setHandler(Handler handler);
};
