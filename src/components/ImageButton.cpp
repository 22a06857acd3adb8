/*
 * Turns left-button presses and releases on a label into clicked(). A press sets m_pressed; the
 * release clears it and emits the signal if the pointer is still inside the widget. Other buttons
 * go on to QLabel.
 */
#include "components/ImageButton.h"

#include <QMouseEvent>

ImageButton::ImageButton(QWidget* parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignCenter);
}

void ImageButton::setPicture(const QPixmap& picture)
{
    setPixmap(picture);
}

void ImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // Qt sends the release to the widget that took the press, even when the pointer has left
        // it by then.
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    // The flag is read before it is cleared; a release with no press recorded here gives no click.
    const bool inside = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // Dragging off the picture before letting go is how the user takes a press back.
    if (inside)
        emit clicked();
}
