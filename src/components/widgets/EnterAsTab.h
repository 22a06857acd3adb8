#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Makes Enter work as Tab in one window: a key press of Enter (or Return) is seen before the focused control;
// on a push button or radio button it clicks it, on any other control it moves the focus to the next control
// in tab order. Either way the Enter goes no further. Popups (an open drop-down list, a calendar) and other
// windows keep their own Enter.
class EnterAsTab : public QObject
{
    Q_OBJECT

public:
    // Starts the behaviour for the window; it ends with the window.
    static EnterAsTab* install(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterAsTab(QWidget* window);

    QPointer<QWidget> m_window;
};
