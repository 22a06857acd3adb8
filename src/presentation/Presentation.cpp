#include "presentation/Presentation.h"

#include "presentation/FontFaces.h"
#include "presentation/QtTranslations.h"

void Presentation::setUp()
{
    FontFaces::installSubstitutes();
    QtTranslations::install();
}
