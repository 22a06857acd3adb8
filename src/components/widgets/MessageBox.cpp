/*
 * Turns a text and a kind into one modal message box. The shortcuts all end in show(), which
 * settles the caption and then either hands the message to the installed handler or builds a
 * QMessageBox and waits in exec() until the user closes it. The handler sits in one function-local
 * static, so it stays in force for every caller until setHandler() replaces it.
 */
#include "components/widgets/MessageBox.h"

#include "components/core/ComponentTexts.h"
#include <QApplication>
#include <QMessageBox>

namespace {
MessageBox::Handler& testHandler()
{
    static MessageBox::Handler handler;
    return handler;
}
}

void MessageBox::information(const QString& text, QWidget* parent)
{
    show(Kind::Information, text, parent);
}
void MessageBox::warning(const QString& text, QWidget* parent)
{
    show(Kind::Warning, text, parent);
}
void MessageBox::error(const QString& text, QWidget* parent)
{
    show(Kind::Error, text, parent);
}

QString MessageBox::caption(Kind kind)
{
    switch (kind) {
    case Kind::Information:
        return ComponentTexts::get(QStringLiteral("MessageBox"), QStringLiteral("Information"));
    case Kind::Warning:
        return ComponentTexts::get(QStringLiteral("MessageBox"), QStringLiteral("Warning"));
    case Kind::Error:
        return ComponentTexts::get(QStringLiteral("MessageBox"), QStringLiteral("Error"));
    }
    return {};
}

void MessageBox::setHandler(Handler handler)
{
    testHandler() = std::move(handler);
}

void MessageBox::generalError(const QString& text)
{
    show(Kind::Error, text, nullptr, QCoreApplication::applicationName());
}

void MessageBox::show(Kind kind, const QString& text, QWidget* parent, const QString& caption)
{
    const QString shownCaption = caption.isEmpty() ? MessageBox::caption(kind) : caption;
    if (testHandler()) {
        // The handler gets the text as passed, any '\r' still in it, but the caption already
        // settled.
        testHandler()(Shown { kind, text, shownCaption });
        return;
    }
    const QMessageBox::Icon icon = kind == Kind::Information ? QMessageBox::Information
        : kind == Kind::Warning                              ? QMessageBox::Warning
                                                             : QMessageBox::Critical;
    QString shownText = text;
    shownText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(
        icon, shownCaption, shownText, QMessageBox::Ok, parent ? parent : QApplication::activeWindow());
    // Left to itself Qt guesses the format, and a text that looks like HTML would be rendered as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
