#pragma once

#include <QList>
#include <QString>

class QLabel;
class QStatusBar;

// Fixed-width text panels side by side in a status bar, as the windows lay theirs out. The first panel is
// raised, the others sunken; the last one reaches to the bar's right end, as status bars on Windows draw it.
namespace StatusBarPanels {

struct Panel
{
    int width;
    QString text;
};

// Adds the panels to the bar; each is named after the bar and its index ("StatusBar1Panel0", ...).
QList<QLabel*> add(QStatusBar* bar, const QList<Panel>& panels);

// Shows a text in a panel. When it differs from the text shown, screen readers are told (the panel's name,
// its text, changed), so that the outcome of a search or a save is read out where the user is.
void setText(QLabel* panel, const QString& text);

}
