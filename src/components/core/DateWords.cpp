/*
 * Turns a typed word or an ordinal with a weekday into a date counted from the day the caller
 * passes. toDate() squeezes the blanks, tries the single words, then the weekdays, then the
 * ordinals, and the first match wins. Every word is looked up through ComponentTexts at each call,
 * so a newly installed replacement counts at once.
 */
#include "components/core/DateWords.h"

#include "components/core/ComponentTexts.h"

#include <QLocale>
#include <iterator>

namespace {

// The order carries the meaning: the index plus one is the day number here and the occurrence in
// Ordinals. The texts are also lookup keys, so a changed spelling loses its replacement.
const char* const Weekdays[]
    = { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday" };
const char* const Ordinals[] = { "first", "second", "third", "fourth", "fifth", "sixth", "seventh" };

QString word(const char* builtIn)
{
    // Typed text has its blanks squeezed, so the current word must have them squeezed too, or the
    // two could never match.
    return ComponentTexts::get(QLatin1String(DateWords::Family), QLatin1String(builtIn)).simplified();
}

// An empty replacement switches the word off rather than matching an empty text.
bool matches(const QString& typed, const char* builtIn)
{
    const QString current = word(builtIn);
    return !current.isEmpty() && typed.compare(current, Qt::CaseInsensitive) == 0;
}

// 1 (Monday) to 7 (Sunday), as QDate::dayOfWeek counts; 0 when the text names no weekday.
int weekdayOf(const QString& typed)
{
    for (int day = 0; day < int(std::size(Weekdays)); ++day) {
        if (matches(typed, Weekdays[day]))
            return day + 1;
    }
    return 0;
}

QDate dayInWeek(int weekday, const QDate& today)
{
    const int firstDay = QLocale().firstDayOfWeek();
    // Adding 7 keeps the remainder from going negative. With weeks starting on Sunday (7) and
    // today a Wednesday (3), (3 - 7 + 7) % 7 goes back 3 days to Sunday; Monday (1) is then (1 - 7
    // + 7) % 7 = 1 day on.
    const QDate weekStart = today.addDays(-((today.dayOfWeek() - firstDay + 7) % 7));
    return weekStart.addDays((weekday - firstDay + 7) % 7);
}

QDate occurrenceInMonth(int ordinal, int weekday, const QDate& today)
{
    const QDate monthStart(today.year(), today.month(), 1);
    // In a month that starts on a Friday (5), the second Monday is (1 - 5 + 7) % 7 = 3 days on,
    // the 4th, plus 7, the 11th. The offset is at most 48 days, too short to reach the same month
    // a year later, so comparing months is enough.
    const QDate day = monthStart.addDays((weekday - monthStart.dayOfWeek() + 7) % 7 + 7 * (ordinal - 1));
    return day.month() == today.month() ? day : QDate();
}

// "<ordinal> <weekday>": the ordinal's current text may itself hold blanks, so it is matched as a prefix.
QDate ordinalWeekday(const QString& typed, const QDate& today)
{
    for (int ordinal = 0; ordinal < int(std::size(Ordinals)); ++ordinal) {
        const QString current = word(Ordinals[ordinal]);
        // At least one character must follow the blank, so an ordinal alone is no date.
        if (current.isEmpty() || typed.size() <= current.size() + 1
            || !typed.startsWith(current + QLatin1Char(' '), Qt::CaseInsensitive))
            continue;
        // When the rest names no weekday the loop goes on, as another ordinal's text may begin
        // with the same words.
        if (const int weekday = weekdayOf(typed.mid(current.size() + 1)))
            return occurrenceInMonth(ordinal + 1, weekday, today);
    }
    return {};
}

}

QDate DateWords::toDate(const QString& text, const QDate& today)
{
    const QString typed = text.simplified();
    if (typed.isEmpty() || !today.isValid())
        return {};
    if (matches(typed, "today") || matches(typed, "now"))
        return today;
    if (matches(typed, "yesterday"))
        return today.addDays(-1);
    if (matches(typed, "tomorrow"))
        return today.addDays(1);
    if (matches(typed, "bom"))
        return QDate(today.year(), today.month(), 1);
    if (matches(typed, "eom"))
        return QDate(today.year(), today.month(), today.daysInMonth());
    if (const int weekday = weekdayOf(typed))
        return dayInWeek(weekday, today);
    return ordinalWeekday(typed, today);
}
