#pragma once

// The program's Portuguese words for the date words, as the date tests of the core and of the date field
// install them.

#include "components/core/ComponentTexts.h"
#include "components/core/DateWords.h"

#include <QList>
#include <QPair>
#include <QString>

inline void installPortugueseWords()
{
    const QList<QPair<QString, QString>> words = { { "today", "Hoje" }, { "Sunday", "Domingo" },
        { "Monday", "Segunda" }, { "Tuesday", "Terça" }, { "Wednesday", "Quarta" }, { "Thursday", "Quinta" },
        { "Friday", "Sexta" }, { "Saturday", "Sabado" }, { "first", "Primeiro" }, { "second", "segundos" },
        { "now", "Agora" } };
    for (const auto& [builtIn, replacement] : words)
        ComponentTexts::install(DateWords::Family, builtIn, replacement);
}
