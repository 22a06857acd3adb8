/*
 * Moves a window so that its centre meets that of its screen's available area.
 */
#include "components/widgets/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

void WindowPlacement::centreOnScreen(QWidget* window)
{
    if (const QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}
