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
        QString detail; // the box's details: lines to read and copy one by one, never wrapped
        QString detailName; // what a screen reader calls them
    };

    static void information(const QString& text, QWidget* parent = nullptr);
    static void warning(const QString& text, QWidget* parent = nullptr);
    static void error(const QString& text, QWidget* parent = nullptr);
    // An empty caption is the kind's own. A detail (lines broken by '\r' too) shows open below the text, in a
    // field of its own named detailName that takes the focus by Tab, one entry to a line however long, to
    // select and copy.
    static void show(Kind kind, const QString& text, QWidget* parent = nullptr, const QString& caption = {},
        const QString& detail = {}, const QString& detailName = {});
    // The application's general error report: an error box captioned with the application's title.
    static void generalError(const QString& text);

    static QString caption(Kind kind);

    // Tests install a handler: boxes are then not shown, the handler sees each one instead (and may act while
    // the box would be open). An empty handler restores the real boxes.
    using Handler = std::function<void(const Shown&)>;
    static void setHandler(Handler handler);
};
