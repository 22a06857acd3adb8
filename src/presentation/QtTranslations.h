#pragma once

#include <QLocale>

// Qt's own texts (file dialogs, the edit menus of text boxes, standard buttons) in the program's language,
// whatever the workstation's locale: the program speaks Brazilian Portuguese to every user.
namespace QtTranslations {

QLocale language(); // Portuguese, Brazil

// Loads Qt's catalogues for language() from Qt's translations folder into the application object, once.
// Returns whether they are loaded; without them (the package is missing) Qt's texts stay English. The few
// texts the catalogues leave out (the file dialogs' "Folder", say) are given in Portuguese all the same.
bool install();

}
