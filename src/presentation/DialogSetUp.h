#pragma once

#include <QFlags>

class QDialog;

// What every window but the main one does as it is built, in one place: the program's base font, freeing
// itself once closed, and its place on opening (centred on the screen, or over its parent's window).
namespace DialogSetUp {

enum class Option {
    FreedOnClose = 0x1, // the window deletes itself once closed; its opener forgets it
    ApplicationModal = 0x2,
    FixedSize = 0x4, // the form's size, which the user cannot change
    OverParent = 0x8, // centred over its parent's window when it has one, else on the screen
};
Q_DECLARE_FLAGS(Options, Option)

// Call after the form is set up (and after any size of the window's own), so the window is centred at its
// size.
void apply(QDialog* window, Options options);

}

Q_DECLARE_OPERATORS_FOR_FLAGS(DialogSetUp::Options)
