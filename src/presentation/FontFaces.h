#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

// The windows ask for the Windows faces their pixel layout was drawn with. Where such a face is missing (on
// any system but Windows) Qt takes, in its place, a free face with the same or nearly the same widths, so a
// caption still fits the place it was given. On Windows the real faces are found first and win.
namespace FontFaces {

inline const QString MsSansSerif = QStringLiteral("MS Sans Serif");
inline const QString Arial = QStringLiteral("Arial");
inline const QString Verdana = QStringLiteral("Verdana");
inline const QString LucidaConsole = QStringLiteral("Lucida Console");

struct Substitute
{
    QString face;
    QStringList standIns; // tried in this order when the face itself is missing
};

const QList<Substitute>& substitutes();

// Registers the stand-ins with Qt. Call before the first font is used; calling it again does nothing.
void installSubstitutes();

// The face at a pixel height, with the matching generic family as the last resort. Installs the stand-ins
// first, so a window that builds its fonts through here looks the same in the program and in the tests.
QFont font(const QString& face, int pixelSize, bool bold = false);

// Verdana, the face of most of the windows' captions and grids.
QFont verdana(int pixelSize, bool bold = false);

}
