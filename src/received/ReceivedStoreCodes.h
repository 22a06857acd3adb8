#pragma once

#include "received/Manifestation.h"
#include "received/ReceivedDocument.h"

#include <QString>

// The words the store writes for the documents' kinds and the notes' situations: stored data outlives any
// reordering of the enums, and a row read by hand says what it is.
namespace ReceivedStoreCodes {
QString kind(ReceivedDocument::Kind kind); // "resNFe", "procNFe", "resEvento", "procEventoNFe", "ilegivel"
ReceivedDocument::Kind kindOf(const QString& code); // an unknown word reads as Unreadable
QString situation(
    ReceivedDocument::Situation situation); // "nenhuma", "resumo", "completa", "cancelada", "denegada"
ReceivedDocument::Situation situationOf(const QString& code); // an unknown word reads as None
// The manifestation by its event code ("210210"...); false for a code that is none of them.
bool manifestationOf(const QString& code, Manifestation::Type* type);
}
