#pragma once

#include "received/ReceivedDocument.h"

// What the store knows of one note from the documents seen so far, in whatever order they came, and the
// situation that follows from it: a cancellation, by event or by the note's own situation, outlasts any
// later summary or note; a whole note's XML and fields are never replaced by a summary's.
struct ReceivedNoteState
{
    using Situation = ReceivedDocument::Situation;

    Situation noteSituation = Situation::None; // as the latest note document said
    bool cancelled = false;
    qint64 fullNsu = 0; // the document holding the whole nfeProc; 0 when only a summary came

    // Takes the document in; true when its issuer, number, value and dates become the note's.
    bool apply(const ReceivedDocument& document);
    Situation situation() const;

    static bool concernsNote(const ReceivedDocument& document); // a readable document with a key
    static bool isCancellation(
        const ReceivedDocument& document); // tpEvento 110111, or 110112 by substitution
};
