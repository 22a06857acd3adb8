#pragma once

#include <QLabel>

// A picture that acts as a button: a hand cursor over it, and clicked() when the left button is released over
// it after being pressed there. It takes no focus. The hint is the tool tip.
class ImageButton : public QLabel
{
    Q_OBJECT

public:
    explicit ImageButton(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};
