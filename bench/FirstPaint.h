#pragma once

// Notices the first time a window is painted: the moment a user sees it.

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>

class FirstPaint : public QObject
{
public:
    // Calls `painted` once, with the window, when a top-level widget is first painted. Watches every
    // object when installed on the application.
    explicit FirstPaint(std::function<void(QWidget*)> painted, QObject* parent = nullptr)
        : QObject(parent)
        , m_painted(std::move(painted))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_done && event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) {
                m_done = true;
                m_painted(widget);
            }
        }
        return QObject::eventFilter(watched, event);
    }

    void rearm() { m_done = false; }

private:
    std::function<void(QWidget*)> m_painted;
    bool m_done = false;
};
