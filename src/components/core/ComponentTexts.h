#pragma once

#include <QString>

// The built-in texts of our components (grid, filter dialogs, editors) can be replaced at run time, so the
// program shows them in its own language. A component asks for each text by key, giving its built-in English
// text; it gets the installed replacement when there is one (possibly empty), the built-in text otherwise.
//
// A key is the text's family, a slash and its built-in English text, e.g. "FilterOperator/like",
// "GridGroupByBox/Drag a column header here to group by that column". Families keep apart the texts that read
// the same but show in different places ("FilterControl/AND", the builder's group operator, and
// "CustomFilter/AND", the custom filter dialog's radio button).
namespace ComponentTexts {

QString get(const QString& family, const QString& builtIn);

// Installs (or overwrites) the replacement of one text. Nothing removes a replacement during a run.
void install(const QString& family, const QString& builtIn, const QString& replacement);

// Forgets every replacement: for tests, which need the built-in texts back.
void resetForTests();

}
