/*
 * Folds documents one at a time into what is known of a note, then derives its situation on
 * demand. apply() changes the state and situation() only reads it, so the strongest fact wins
 * whatever the order of arrival.
 */
#include "received/ReceivedNoteState.h"

namespace {
using Kind = ReceivedDocument::Kind;
}

bool ReceivedNoteState::apply(const ReceivedDocument& document)
{
    // Set before the switch, since an event returns false there yet may cancel; no path clears it.
    if (document.situation == Situation::Cancelled || isCancellation(document))
        cancelled = true;
    switch (document.kind) {
    case Kind::FullNote:
        fullNsu = document.nsu;
        noteSituation = document.situation;
        return true;
    case Kind::NoteSummary:
        // With full NSU 7 held, summary 9 changes nothing further here.
        if (fullNsu != 0)
            return false;
        noteSituation = document.situation;
        return true;
    case Kind::EventSummary:
    case Kind::FullEvent:
    case Kind::Unreadable:
        return false;
    }
    return false;
}

ReceivedDocument::Situation ReceivedNoteState::situation() const
{
    if (cancelled)
        return Situation::Cancelled;
    if (noteSituation == Situation::Denied)
        return Situation::Denied;
    if (fullNsu != 0)
        return Situation::Complete;
    return noteSituation == Situation::None ? Situation::None : Situation::Summary;
}

bool ReceivedNoteState::concernsNote(const ReceivedDocument& document)
{
    return document.kind != Kind::Unreadable && !document.key.isEmpty();
}

bool ReceivedNoteState::isCancellation(const ReceivedDocument& document)
{
    return (document.kind == Kind::EventSummary || document.kind == Kind::FullEvent)
        && (document.eventType == QLatin1String("110111") || document.eventType == QLatin1String("110112"));
}
