/*
 * Words the refusal of an oversized XML, with both sizes grouped in bytes and the limit also in
 * MiB (16777216 >> 20 is 16).
 */
#include "nfe/StoredXmlLimit.h"

#include "nfe/NfeFormat.h"

QString StoredXmlLimit::tooLarge(qsizetype size)
{
    const auto grouped = [](qsizetype value) { return NfeFormat::decimal(QString::number(value), 0, 0); };
    return QStringLiteral(
        "O XML tem %1 bytes, acima do limite de %2 bytes (%3 MiB); nenhuma NF-e chega perto "
        "disso e ele não foi lido")
        .arg(grouped(size), grouped(largestBytes), QString::number(largestBytes >> 20));
}
