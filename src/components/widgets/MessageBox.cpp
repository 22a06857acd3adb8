/*
 * Turns a message into a modal box, or hands it to an installed handler. The functions for the
 * single kinds and generalError all end in show, which settles the caption, then looks at the one
 * shared handler slot and builds a QMessageBox when that slot is empty. Details are prepared by
 * showDetail before the box runs, since exec blocks until the user closes it.
 */
#include "components/widgets/MessageBox.h"

#include "components/core/ComponentTexts.h"
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTextEdit>

namespace {
// The box's own details field wraps its lines and takes no focus: a list of entries would run one into the
// next and could not be reached by keyboard. It is made a list of whole lines, reached by Tab, and opened.
void showDetail(QMessageBox& box, const QString& detail, const QString& name)
{
    // setDetailedText has to come first: it creates the text field and the button that the code
    // below looks for.
    box.setDetailedText(QString(detail).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    if (auto* field = box.findChild<QTextEdit*>()) {
        field->setLineWrapMode(QTextEdit::NoWrap);
        field->setFocusPolicy(Qt::StrongFocus);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        field->setAccessibleName(name);
    }
    // QMessageBox gives its details button the ActionRole, while OK has the AcceptRole, so the
    // click unfolds the details and does not close the box.
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            button->click();
    }
}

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

void MessageBox::show(Kind kind, const QString& text, QWidget* parent, const QString& caption,
    const QString& detail, const QString& detailName)
{
    const QString shownCaption = caption.isEmpty() ? MessageBox::caption(kind) : caption;
    if (testHandler()) {
        // The handler gets text and detail with their '\r' still in them; the caption is already
        // resolved.
        testHandler()(Shown { kind, text, shownCaption, detail, detailName });
        return;
    }
    const QMessageBox::Icon icon = kind == Kind::Information ? QMessageBox::Information
        : kind == Kind::Warning                              ? QMessageBox::Warning
                                                             : QMessageBox::Critical;
    QString shownText = text;
    shownText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Without a parent the active window is taken, which may itself be null.
    QMessageBox box(
        icon, shownCaption, shownText, QMessageBox::Ok, parent ? parent : QApplication::activeWindow());
    // Plain text keeps characters such as '<' in a message visible instead of having them read as
    // markup.
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty())
        showDetail(box, detail, detailName);
    box.exec();
}
