#pragma once

class QWidget;

// Our one look for the main window: navy header bands with white bold Verdana captions, frames with bold
// captions, buttons with a gradient, light text boxes and a light status bar, on a pale window face.
//
// apply() styles the window and every control it holds at that moment, through the window's style sheet
// (which it takes over): call it once the controls exist, and again after adding controls that should take
// the look. A control whose dynamic property "tag" is 99, and everything inside it, keeps its plain look.
namespace SkinStyle {

inline constexpr int PlainTag = 99;

void apply(QWidget* window);

// Marks a header band (navy, no outline). The labels inside it, or a label marked itself because it lies over
// a band without being its child, get the white bold Verdana 12-pixel caption. Call before apply().
void setBand(QWidget* widget);

}
