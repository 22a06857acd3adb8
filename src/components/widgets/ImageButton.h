#pragma once

#include <QLabel>

// A picture that acts as a button: a hand cursor over it, and clicked() when the left button is released over
// it after being pressed there, or when Space or Enter is pressed while it has the focus. It is reached with
// Tab, shows a focus frame, and assistive technology sees a button named by its hint (the tool tip).
class ImageButton : public QLabel
{
    Q_OBJECT

public:
    explicit ImageButton(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);

public slots:
    void click();

signals:
    void clicked();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
};
