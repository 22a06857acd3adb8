#pragma once

#include <QDate>
#include <QString>

// A month as the windows show it and the user types it, "MM/AAAA".
namespace MonthText {

// The oldest year a month may be typed with: there were no electronic notes before it.
constexpr int firstYear = 2000;

QString of(const QDate& date); // "12/2026"
// The month's first day; invalid when the text is not a month of firstYear or later.
QDate parse(const QString& text);
// Why a typed month cannot be worked on, for the user; empty when it can: chosen is parse()'s answer, and a
// month that has not begun on today is refused.
QString problemOf(const QDate& chosen, const QDate& today);

}
