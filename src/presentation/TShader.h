#pragma once

#include "presentation/TColor.h"

#include <QFrame>
#include <QString>

class QPainter;

// A borderless panel painted with a linear gradient in 128 bands, optionally split in two halves each with
// its own gradient, with its caption drawn over it. Labels and other children sit on it as on any panel.
class TShader : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(TColor FromColor READ fromColor WRITE setFromColor)
    Q_PROPERTY(TColor ToColor READ toColor WRITE setToColor)
    Q_PROPERTY(TColor FromColorMirror READ fromColorMirror WRITE setFromColorMirror)
    Q_PROPERTY(TColor ToColorMirror READ toColorMirror WRITE setToColorMirror)
    Q_PROPERTY(quint16 Steps READ steps WRITE setSteps)
    Q_PROPERTY(bool Direction READ direction WRITE setDirection)
    Q_PROPERTY(QString Version READ version WRITE setVersion)
    Q_PROPERTY(bool Locked READ locked WRITE setLocked)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(Qt::Alignment Alignment READ alignment WRITE setAlignment)

public:
    static constexpr int Bands = 128;

    explicit TShader(QWidget* parent = nullptr);

    TColor fromColor() const { return m_fromColor; }
    void setFromColor(TColor color);
    TColor toColor() const { return m_toColor; }
    void setToColor(TColor color);
    // clNone as the mirror's start colour means a single gradient over the whole panel.
    TColor fromColorMirror() const { return m_fromColorMirror; }
    void setFromColorMirror(TColor color);
    TColor toColorMirror() const { return m_toColorMirror; }
    void setToColorMirror(TColor color);
    // Kept for the forms that set it; the picture always uses Bands bands.
    quint16 steps() const { return m_steps; }
    void setSteps(quint16 steps);
    // false: from the top edge down; true: from the left edge to the right.
    bool direction() const { return m_direction; }
    void setDirection(bool leftToRight);
    // The version text of GetVersionNumber(); a write is accepted and ignored.
    QString version() const;
    void setVersion(const QString& ignored);
    bool locked() const { return m_locked; }
    void setLocked(bool locked);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // Only the horizontal part counts (left, right or centre); the caption is always vertically centred.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // 0x01030000: the bytes, most significant first, are the four parts of the version.
    virtual quint32 GetVersionNumber() const;

    // Fills rect with Bands solid bands running from `from` toward `to` (which is never quite reached), along
    // the width when leftToRight, else along the height. System colours are resolved through palette.
    static void paintGradient(QPainter* painter, const QRect& rect, TColor from, TColor to, bool leftToRight,
        const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <typename T> void assign(T& member, const T& value);
    void paintBackground(QPainter* painter, const QRect& rect) const;
    void paintCaption(QPainter* painter, const QRect& rect) const;

    TColor m_fromColor = clBlue;
    TColor m_toColor = clBlack;
    TColor m_fromColorMirror = clNone;
    TColor m_toColorMirror = clNone;
    quint16 m_steps = 20;
    bool m_direction = false;
    bool m_locked = false;
    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
};
