#pragma once

class QWidget;

// Where a window opens: the windows are centred on the screen, as their forms ask.
namespace WindowPlacement {
void centreOnScreen(QWidget* window);
}
