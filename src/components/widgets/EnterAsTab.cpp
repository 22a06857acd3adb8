#include "components/widgets/EnterAsTab.h"

#include "components/widgets/ImageButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

EnterAsTab* EnterAsTab::install(QWidget* window)
{
    return new EnterAsTab(window);
}

// Key presses go to the focused control directly, so only the application sees them all before it does.
EnterAsTab::EnterAsTab(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    qApp->installEventFilter(this);
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_window)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    QWidget* focused = QApplication::focusWidget();
    if (watched != focused || !focused || focused->window() != m_window->window()
        || QApplication::activePopupWidget())
        return false;

    if (auto* button = qobject_cast<QPushButton*>(focused)) {
        button->click();
    } else if (auto* radio = qobject_cast<QRadioButton*>(focused)) {
        radio->click();
    } else if (auto* picture = qobject_cast<ImageButton*>(focused)) {
        picture->click();
    } else {
        // The window itself walks the tab chain, exactly as for a Tab typed into a control that passes it on.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(focused->window(), &tab);
    }
    return true;
}
