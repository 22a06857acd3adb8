/*
 * Judges the first digit of an item's CFOP twice, once against the note's tpNF and once against
 * its idDest. Each code is turned into a string of allowed digits, where an empty string means the
 * code is unknown and that test is skipped. The faults found are joined into a single check, so an
 * item yields at most one.
 */
#include "taxes/CfopFitCheck.h"

#include "taxes/TaxAnalysisMessages.h"
#include "taxes/TaxCheckOf.h"

namespace {

// The first digits a CFOP may begin with, and the words of the note's side.
QString directionDigits(const QString& tpNF)
{
    if (tpNF == QLatin1String("0"))
        return QStringLiteral("123");
    if (tpNF == QLatin1String("1"))
        return QStringLiteral("567");
    return QString();
}

QString destinationDigits(const QString& idDest)
{
    if (idDest == QLatin1String("1"))
        return QStringLiteral("15");
    if (idDest == QLatin1String("2"))
        return QStringLiteral("26");
    if (idDest == QLatin1String("3"))
        return QStringLiteral("37");
    return QString();
}

QString destinationName(const QString& idDest)
{
    if (idDest == QLatin1String("1"))
        return TaxAnalysisMessages::destinoInterno;
    if (idDest == QLatin1String("2"))
        return TaxAnalysisMessages::destinoInterestadual;
    return TaxAnalysisMessages::destinoExterior;
}

}

std::optional<TaxCheck> CfopFitCheck::of(const TaxNote& note, const TaxItem& item)
{
    // An empty CFOP gives a null character, which no digit string contains, so it fails each test
    // that applies.
    const QChar first = item.CFOP.isEmpty() ? QChar() : item.CFOP.front();
    QStringList faults;
    const QString direction = directionDigits(note.tpNF);
    if (!direction.isEmpty() && !direction.contains(first))
        faults << TaxAnalysisMessages::cfopDirecao.arg(note.tpNF == QLatin1String("0")
                ? TaxAnalysisMessages::cfopEntrada
                : TaxAnalysisMessages::cfopSaida,
            note.tpNF, QString(first));
    const QString destination = destinationDigits(note.idDest);
    // With tpNF 1, idDest 2 and CFOP 5102, the 5 passes "567" but not "26", so only this fault is
    // reported.
    if (!destination.isEmpty() && !destination.contains(first))
        faults << TaxAnalysisMessages::cfopDestino.arg(
            destinationName(note.idDest), note.idDest, QString(first));
    if (faults.isEmpty())
        return std::nullopt;
    return taxCheckOf(TaxCheck::Kind::CfopDoesNotFit, note, item.nItem,
        TaxAnalysisMessages::cfopNaoCabe.arg(item.CFOP, faults.join(QStringLiteral("; "))));
}
