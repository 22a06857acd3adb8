/*
 * Makes a label act as a push button for mouse, keyboard and assistive technology, whose paths all
 * end in the clicked() signal. A mouse click takes two events, linked by a flag set on the press
 * and cleared on the release. The tool tip doubles as the accessible name.
 */
#include "components/widgets/ImageButton.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {

// Screen readers announce the picture as a button they can press, not as a still image.
class AccessibleImageButton : public QAccessibleWidget
{
public:
    explicit AccessibleImageButton(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button)
    {
    }

    QStringList actionNames() const override { return { pressAction() }; }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            static_cast<ImageButton*>(widget())->click();
    }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    // A null result tells Qt that this factory does not serve the class, so it can ask others.
    if (className == QLatin1String("ImageButton") && object && object->isWidgetType())
        return new AccessibleImageButton(static_cast<QWidget*>(object));
    return nullptr;
}

}

ImageButton::ImageButton(QWidget* parent)
    : QLabel(parent)
{
    // The static runs its initialiser once, so further buttons do not install the factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it, a click does not steal the focus from where the user was typing.
    setFocusPolicy(Qt::TabFocus);
    setAlignment(Qt::AlignCenter);
}

void ImageButton::setPicture(const QPixmap& picture)
{
    setPixmap(picture);
}

void ImageButton::click()
{
    emit clicked();
}

bool ImageButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return QLabel::event(event);
}

void ImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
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
    // Qt sends the release to the pressed widget even when the pointer has left it, hence the test
    // of the position.
    const bool inside = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // Dragging off the picture before letting go is how the user takes a press back.
    if (inside)
        emit clicked();
}

void ImageButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Repeats from a held key are accepted as well, but only the first press clicks.
        event->accept();
        if (!event->isAutoRepeat())
            emit clicked();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void ImageButton::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // One pixel in on each side: a 40 by 20 button gets a 38 by 18 frame.
    option.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
