/*
 * Looks a purpose code up by its position in a fixed table of words.
 */
#include "taxes/TaxPurpose.h"

#include <array>

QString TaxPurpose::words(const QString& finNFe)
{
    static const std::array<QString, 6> names { QStringLiteral("Normal"), QStringLiteral("Complementar"),
        QStringLiteral("Ajuste"), QStringLiteral("Devolução"), QStringLiteral("Crédito"),
        QStringLiteral("Débito") };
    bool number = false;
    const int code = finNFe.trimmed().toInt(&number);
    // "4" picks names[3], "Devolução"; "0", "7" or "abc" come back unchanged.
    if (!number || code < 1 || code > int(names.size()))
        return finNFe;
    return names.at(code - 1);
}
