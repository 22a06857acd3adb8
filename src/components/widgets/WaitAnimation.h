#pragma once

#include <QString>
#include <QWidget>

class QTimer;

// The looping "Processando" picture of the wait panels: a bar that fills block by block, frame k showing k
// blocks, one frame every Interval ms. It runs only while it is visible and animate() is true.
class WaitAnimation : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FrameCount = 12;
    static constexpr int Interval = 100;

    explicit WaitAnimation(QWidget* parent = nullptr);

    bool animate() const { return m_animate; }
    void setAnimate(bool animate);
    int frameIndex() const { return m_frame; }
    // Shows the given frame (taken modulo FrameCount) at once.
    void setFrameIndex(int index);
    // Whether the frames are advancing right now.
    bool isRunning() const;
    // A small line under the bar for long walks (e.g. "137 de 2.000"); empty shows nothing.
    QString progressText() const { return m_progressText; }
    void setProgressText(const QString& text);

    QSize sizeHint() const override;

signals:
    void frameChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void advance();
    void updateTimer();

    QTimer* m_timer;
    bool m_animate = true;
    bool m_shown = false;
    int m_frame = 0;
    QString m_progressText;
};
