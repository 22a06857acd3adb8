#pragma once

#include <QStringView>
#include <QtGlobal>

// A note's VALOR as the portal stores it: a text, "1234,56" as the register writes it, at times "1234.56" or
// worse. Everything the program reads it for, beyond the search's grid and the notes report, reads it here,
// as the notes search has the server read it, cast(replace(VALOR, ',', '.') as decimal(10,2)), whatever the
// workstation's locale says: every comma is a decimal point; blanks in front are skipped; the longest number
// at the start is taken (a sign, digits with one point, an exponent) and the rest left over; the value is
// rounded half away from zero to cents and held within ±99.999.999,99. A text with no number in front
// reads as 0.
namespace StoredValue {

struct Reading
{
    qint64 cents = 0;
    // The text is one number from end to end (blanks around it aside) that fits: the server reads it
    // without a warning. "1.234,56", "12 x", "" and "123456789" are read, but not cleanly.
    bool clean = false;

    bool operator==(const Reading&) const = default;
};

Reading read(QStringView stored);

// The value in reais, as the search gives it.
double amountOf(QStringView stored);

}
