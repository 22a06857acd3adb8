/*
 * Reports notes and items lacking the reform group once the issuer's regime requires it on the
 * note's issue day.
 */
#include "taxes/ReformGroupCheck.h"

#include "taxes/ReformSchedule.h"
#include "taxes/TaxAnalysisMessages.h"
#include "taxes/TaxCheckOf.h"

QList<TaxCheck> ReformGroupCheck::of(const TaxNote& note, const TaxItem* items, qsizetype count)
{
    QList<TaxCheck> checks;
    if (!ReformSchedule::required(note.crt, note.issued))
        return checks;
    const QString since = ReformSchedule::requiredFrom(note.crt).toString(QStringLiteral("MM/yyyy"));
    // When no item has the group, one check for the whole note replaces one per item. If only the
    // second of three items lacks it, the loop below reports that item alone.
    if (!note.hasReformGroup) {
        checks.append(taxCheckOf(TaxCheck::Kind::ReformGroupMissing, note, 0,
            TaxAnalysisMessages::semGrupoReforma.arg(note.crt, since)));
        return checks;
    }
    for (qsizetype i = 0; i < count; ++i) {
        if (!items[i].hasIbsCbs)
            checks.append(taxCheckOf(TaxCheck::Kind::ReformGroupMissing, note, items[i].nItem,
                TaxAnalysisMessages::itemSemGrupoReforma.arg(note.crt, since)));
    }
    return checks;
}
