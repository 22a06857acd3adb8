#include "presentation/FontFaces.h"

const QList<FontFaces::Substitute>& FontFaces::substitutes()
{
    // Liberation Sans and Liberation Mono keep the advance widths of Arial and of the monospaced faces 0.6 em
    // wide (Lucida Console among them); MS Sans Serif at 11 pixels runs close to Arial. Verdana has no free
    // twin: DejaVu Sans (Bitstream Vera's family), drawn to the same wide screen proportions, comes closest.
    static const QList<Substitute> table = {
        { MsSansSerif, { QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") } },
        { Arial, { QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") } },
        { Verdana, { QStringLiteral("DejaVu Sans") } },
        { LucidaConsole, { QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono") } },
    };
    return table;
}

void FontFaces::installSubstitutes()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const Substitute& substitute : substitutes())
        QFont::insertSubstitutions(substitute.face, substitute.standIns);
}

QFont FontFaces::font(const QString& face, int pixelSize, bool bold)
{
    installSubstitutes();
    QFont font(face);
    const bool monospaced = face == LucidaConsole;
    font.setStyleHint(monospaced ? QFont::TypeWriter : QFont::SansSerif);
    font.setFixedPitch(monospaced);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont FontFaces::verdana(int pixelSize, bool bold)
{
    return font(Verdana, pixelSize, bold);
}
