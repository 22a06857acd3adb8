#pragma once

#include <QDate>
#include <QString>

// Words a date field accepts typed in place of a date. Each word is a component text of the family
// "DateWords" (ComponentTexts), keyed by its built-in English text: "today", "now", "yesterday", "tomorrow",
// "Sunday" to "Saturday", "bom", "eom" and "first" to "seventh". A typed text matches the word's current text
// (the replacement once one is installed, so after "today" -> "Hoje" only "Hoje" means today), ignoring case
// and extra blanks.
namespace DateWords {

inline constexpr const char* Family = "DateWords";

// The date the text stands for, counted from `today`, or an invalid date when the text is no date word:
// "today"/"now" give today, "yesterday"/"tomorrow" the day before/after; a weekday word the day of that name
// in the current week (weeks start on the locale's first day of the week); "bom"/"eom" the first/last day of
// the current month; an ordinal followed by a weekday word (e.g. "first Monday") that occurrence in the
// current month, and no date when the month has no such occurrence (a fifth Monday in a month of four).
QDate toDate(const QString& text, const QDate& today);

}
