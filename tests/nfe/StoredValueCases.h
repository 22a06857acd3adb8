/*
 * Supplies a fixed table of texts, each paired with the amount in cents and a flag that a reader
 * of stored values must produce. A row is plain data with no behaviour, and the function hands out
 * the whole list, so different tests can loop over the same expectations. The rows go from
 * ordinary decimals through blanks, signs and broken texts to rounding, the limits of the column
 * and exponents. A change to a row changes what all its readers demand at once.
 */
#pragma once

#include <QList>
#include <QString>

// Stored VALOR texts with what the notes search's cast on the server makes of them, cast(replace(VALOR, ',',
// '.') as decimal(10,2)): the cents, and whether the server reads the text without a warning. The same table
// is read by the value rule's own test and, against the server itself, by the agreement test.
struct StoredValueCase
{
    // Labels the row; it points at a string literal, so it stays valid after the list is gone.
    const char* name;
    // A QString rather than a C string, since one row begins with a NUL character, which would end
    // a C string.
    QString text;
    // Needs 64 bits: the largest amount, 99999999.99, is 9999999999 cents. Halves round away from
    // zero, so 0,005 gives 1 and -0,005 gives -1. Values beyond the limit stop at it: 99999999,995
    // would round up to 100000000.00 and gives 9999999999.
    qint64 cents;
    // False when text is left over after the number, when there is no number, or when the value
    // passes the limit. "1,2,3" becomes "1.2.3", is read as 1.2 and gives 120 with false. Decimals
    // lost to rounding and blanks around the number do not count: "1234,567" gives 123457 with
    // true.
    bool clean;
};

// Builds a new list on each call, so a caller may change its copy. It is inline because more than
// one source file may include this header.
inline QList<StoredValueCase> storedValueCases()
{
    // Written as a code point because it looks like an ordinary space in the source. Around a
    // number it counts as a blank, so that row is still read without a warning.
    const QString nbsp(QChar(0xA0));
    // An exponent is applied before rounding: "1,5e-2" is 0.015 and gives 2 cents. One without
    // digits is left over text, so "5e" gives 500 with false.
    return {
        { "vírgula", QStringLiteral("1234,56"), 123456, true },
        { "ponto", QStringLiteral("1234.56"), 123456, true },
        { "milhar com ponto", QStringLiteral("1.234,56"), 123, false }, // the second point ends the number
        { "milhar com vírgula", QStringLiteral("1,234.56"), 123, false },
        { "várias vírgulas", QStringLiteral("1,2,3"), 120, false },
        { "vazio", QString(), 0, false },
        { "brancos", QStringLiteral("   "), 0, false },
        { "letras", QStringLiteral("abc"), 0, false },
        { "número e letras", QStringLiteral("12,5 reais"), 1250, false },
        { "brancos em volta", QStringLiteral("  12,5  "), 1250, true },
        { "tabulação e quebras", QStringLiteral("\t\r\n7,5\t\n"), 750, true },
        { "espaço rígido", nbsp + QStringLiteral("7,5") + nbsp, 750, true },
        { "NUL na frente", QString(QChar(0)) + QStringLiteral("7,5"), 0, false },
        { "negativo", QStringLiteral("-5,00"), -500, true },
        { "com mais", QStringLiteral("+5"), 500, true },
        { "zero negativo", QStringLiteral("-0"), 0, true },
        { "dois sinais", QStringLiteral("--5"), 0, false },
        { "sinal e branco", QStringLiteral("- 5"), 0, false },
        { "só vírgula", QStringLiteral(","), 0, false },
        { "só sinal", QStringLiteral("-"), 0, false },
        { "sem inteiros", QStringLiteral(",5"), 50, true },
        { "sem decimais", QStringLiteral("5,"), 500, true },
        { "zeros na frente", QStringLiteral("00012,30"), 1230, true },
        { "grupo com branco", QStringLiteral("1 000"), 100, false },
        { "hexadecimal", QStringLiteral("0x10"), 0, false },
        { "dígitos árabes", QString::fromUtf8("\u0661\u0662"), 0, false },
        { "nan", QStringLiteral("nan"), 0, false },
        { "inf", QStringLiteral("inf"), 0, false },
        { "arredonda para cima", QStringLiteral("0,005"), 1, true },
        { "arredonda negativo", QStringLiteral("-0,005"), -1, true },
        { "arredonda para baixo", QStringLiteral("1,0049"), 100, true },
        { "três decimais", QStringLiteral("1234,567"), 123457, true },
        { "arredonda ao inteiro", QStringLiteral("0,995"), 100, true },
        { "o maior", QStringLiteral("99999999,99"), 9999999999, true },
        { "passa do maior", QStringLiteral("123456789"), 9999999999, false },
        { "passa ao arredondar", QStringLiteral("99999999,995"), 9999999999, false },
        { "negativo que passa", QStringLiteral("-99999999,995"), -9999999999, false },
        { "zeros e o maior", QStringLiteral("0000099999999,994"), 9999999999, true },
        { "expoente", QStringLiteral("1e3"), 100000, true },
        { "expoente com vírgula", QStringLiteral("1,5e2"), 15000, true },
        { "expoente maiúsculo", QStringLiteral("1E2"), 10000, true },
        { "expoente negativo", QStringLiteral("1,5e-2"), 2, true },
        { "expoente com mais", QStringLiteral("5e+02"), 50000, true },
        { "expoente com brancos", QStringLiteral("5e  +2"), 50000, true },
        { "expoente sem dígitos", QStringLiteral("5e"), 500, false },
        { "expoente com sinal só", QStringLiteral("5e+"), 500, false },
        { "expoente com sinal e branco", QStringLiteral("5e+ 2"), 500, false },
        { "expoente e sobra", QStringLiteral("1.5e2.3"), 15000, false },
        { "expoente que passa", QStringLiteral("1e8"), 9999999999, false },
        { "expoente enorme", QStringLiteral("1e400"), 9999999999, false },
        { "expoente enorme negativo", QStringLiteral("-1e400"), -9999999999, false },
        { "expoente minúsculo", QStringLiteral("1e-400"), 0, true },
        { "zero com expoente enorme", QStringLiteral("0e99999999999"), 0, true },
        { "ponto e expoente", QStringLiteral("5.e1"), 5000, true },
        { "só ponto e expoente", QStringLiteral(".e1"), 0, false },
        { "centavos pelo expoente", QStringLiteral("12345e-2"), 12345, true },
        { "maior pelo expoente", QStringLiteral("9999999999e-2"), 9999999999, true },
        { "decimais longos para cima", QStringLiteral("0,0050000000000000000000000000001"), 1, true },
        { "decimais longos para baixo", QStringLiteral("0,0049999999999999999999999999999"), 0, true },
    };
}
