#include "presentation/Presentation.h"

#include "presentation/FontFaces.h"
#include "presentation/PortugueseComponentTexts.h"
#include "presentation/QtTranslations.h"

void Presentation::setUp()
{
    FontFaces::installSubstitutes();
    QtTranslations::install();
    // Message boxes and failures speak Portuguese from the login on, before any grid exists.
    PortugueseComponentTexts::install();
}
