#pragma once

#include <QString>
#include <QStringView>

// The Brazilian way of writing what an NF-e holds, as a DANFE prints it. Numbers are worked on as the decimal
// text the document stores, digit by digit, so "0.10" prints "0,10" and "1234567890123.45" loses no cent.
// A text that is not what a function expects comes back as it was: the reader of the DANFE sees it unchanged
// rather than a guess.
class NfeFormat
{
public:
    // A decimal text ("-1234.5", digits with an optional point and sign) with thousands grouped by '.' and a
    // decimal comma: at least minDecimals decimals, padded with zeros; beyond maxDecimals rounded half away
    // from zero. ("1234.5", 2, 2) -> "1.234,50"; ("2.50000", 0, 4) -> "2,5"; ("0.00005", 0, 4) -> "0,0001".
    static QString decimal(QStringView text, int minDecimals, int maxDecimals);
    static QString money(QStringView text) { return decimal(text, 2, 2); } // "1.234,50"
    static QString quantity(QStringView text) { return decimal(text, 0, 4); } // up to four decimals

    // True for digits with at most one point between digits and an optional leading minus ("12", "0.50").
    static bool isDecimal(QStringView text);

    // A CNPJ (14 characters, digits or the alphanumeric kind) as "11.111.111/0001-91", a CPF (11 digits) as
    // "123.456.789-09"; anything else as it is.
    static QString document(QStringView text);
    // Eight digits as "01310-100".
    static QString postalCode(QStringView text);
    // The 44 characters of an access key in groups of four, separated by blanks.
    static QString accessKey(QStringView text);
    // A note's number as the DANFE shows it, nine digits grouped by three: "1234" -> "000.001.234".
    static QString noteNumber(QStringView text);
};
