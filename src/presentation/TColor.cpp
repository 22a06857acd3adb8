#include "presentation/TColor.h"

QPalette::ColorRole systemColorRole(int index)
{
    // Windows system colour indexes, each to the role that plays the same part in a Qt palette.
    switch (index) {
    case 0: // scroll bar
        return QPalette::Midlight;
    case 1: // desktop
        return QPalette::Window;
    case 2: // active caption
    case 13: // highlight
    case 27: // gradient of the active caption
    case 29: // menu highlight
        return QPalette::Highlight;
    case 3: // inactive caption
    case 28: // gradient of the inactive caption
        return QPalette::Mid;
    case 4: // menu
    case 10: // active border
    case 11: // inactive border
    case 30: // menu bar
        return QPalette::Window;
    case 5: // window
        return QPalette::Base;
    case 6: // window frame
    case 21: // 3D dark shadow
        return QPalette::Shadow;
    case 7: // menu text
        return QPalette::WindowText;
    case 8: // window text
        return QPalette::Text;
    case 9: // caption text
    case 14: // highlighted text
        return QPalette::HighlightedText;
    case 12: // application workspace
    case 16: // button shadow
        return QPalette::Dark;
    case 15: // button face
        return QPalette::Button;
    case 17: // gray text
    case 19: // inactive caption text
        return QPalette::PlaceholderText;
    case 18: // button text
        return QPalette::ButtonText;
    case 20: // 3D highlight
        return QPalette::Light;
    case 22: // 3D light
        return QPalette::Midlight;
    case 23: // info text
        return QPalette::ToolTipText;
    case 24: // info background
        return QPalette::ToolTipBase;
    case 26: // hot light
        return QPalette::Link;
    default:
        return QPalette::Window;
    }
}

QColor toQColor(TColor color, const QPalette& palette)
{
    if (isSystemColor(color))
        return palette.color(systemColorRole(color & 0xFF));
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
