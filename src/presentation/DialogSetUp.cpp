#include "presentation/DialogSetUp.h"

#include "components/widgets/WindowPlacement.h"
#include "presentation/FontFaces.h"

#include <QDialog>

namespace DialogSetUp {

void apply(QDialog* window, Options options)
{
    if (options.testFlag(Option::FreedOnClose))
        window->setAttribute(Qt::WA_DeleteOnClose);
    if (options.testFlag(Option::ApplicationModal))
        window->setWindowModality(Qt::ApplicationModal);
    // The forms were drawn in pixels with this face; Designer keeps point sizes only.
    window->setFont(FontFaces::font(FontFaces::MsSansSerif, 11));
    if (options.testFlag(Option::FixedSize))
        window->setFixedSize(window->size());
    if (options.testFlag(Option::OverParent) && window->parentWidget())
        window->move(window->parentWidget()->window()->geometry().center() - window->rect().center());
    else
        WindowPlacement::centreOnScreen(window);
}

}
