/*
 * Translates between the enums of the received documents and the words stored for them, by
 * searching small constant tables from the top. Kinds and situations use one table for both
 * directions, so a word written is read back as the value it came from. Manifestations have only a
 * list of candidates here, since their codes come from Manifestation::code.
 */
#include "received/ReceivedStoreCodes.h"

#include <array>
#include <utility>

namespace {
using Kind = ReceivedDocument::Kind;
using Situation = ReceivedDocument::Situation;

// A kind without a row here would be written as "ilegivel" and come back as Unreadable. Changing a
// word makes rows stored with the old one read as Unreadable too.
const std::array<std::pair<Kind, const char*>, 5> kinds { {
    { Kind::NoteSummary, "resNFe" },
    { Kind::FullNote, "procNFe" },
    { Kind::EventSummary, "resEvento" },
    { Kind::FullEvent, "procEventoNFe" },
    { Kind::Unreadable, "ilegivel" },
} };

const std::array<std::pair<Situation, const char*>, 5> situations { {
    { Situation::None, "nenhuma" },
    { Situation::Summary, "resumo" },
    { Situation::Complete, "completa" },
    { Situation::Cancelled, "cancelada" },
    { Situation::Denied, "denegada" },
} };

// A type left out of this list is not recognised by manifestationOf, even if Manifestation::code
// knows it.
const std::array<Manifestation::Type, 4> manifestations { Manifestation::Type::Awareness,
    Manifestation::Type::Confirmation, Manifestation::Type::Unknown, Manifestation::Type::NotPerformed };
}

QString ReceivedStoreCodes::kind(ReceivedDocument::Kind kind)
{
    for (const auto& [value, code] : kinds) {
        if (value == kind)
            return QString::fromLatin1(code);
    }
    return QStringLiteral("ilegivel");
}

ReceivedDocument::Kind ReceivedStoreCodes::kindOf(const QString& code)
{
    for (const auto& [value, word] : kinds) {
        if (code == QLatin1String(word))
            return value;
    }
    return Kind::Unreadable;
}

QString ReceivedStoreCodes::situation(ReceivedDocument::Situation situation)
{
    for (const auto& [value, code] : situations) {
        if (value == situation)
            return QString::fromLatin1(code);
    }
    // A null text, which situationOf reads back as None.
    return {};
}

ReceivedDocument::Situation ReceivedStoreCodes::situationOf(const QString& code)
{
    for (const auto& [value, word] : situations) {
        if (code == QLatin1String(word))
            return value;
    }
    return Situation::None;
}

bool ReceivedStoreCodes::manifestationOf(const QString& code, Manifestation::Type* type)
{
    // *type is written only on a match, so the caller's value stays as it was when the result is
    // false.
    for (const Manifestation::Type candidate : manifestations) {
        if (Manifestation::code(candidate) == code) {
            *type = candidate;
            return true;
        }
    }
    return false;
}
