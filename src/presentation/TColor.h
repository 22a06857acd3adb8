#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

// A colour as the forms store it: a non-negative value is 00BBGGRR (red in the lowest byte); a negative value
// names a system colour by the index in its lowest byte and takes its value from the palette when it is used.
using TColor = qint32;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlack = 0;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWindow = TColor(0xFF000005u);
inline constexpr TColor clBtnFace = TColor(0xFF00000Fu);

inline constexpr bool isSystemColor(TColor color)
{
    return color < 0;
}

// The palette role that stands for a system colour index (the lowest byte of a negative TColor).
QPalette::ColorRole systemColorRole(int index);

// The colour to paint with: a system colour is read from the palette (current colour group); of any other
// value only the lowest three bytes count, so clNone comes out white.
QColor toQColor(TColor color, const QPalette& palette);
