#pragma once

#include <QString>

// The month's taxes analysis' fixed texts: its groups' names and the sentences of its checks, shared by the
// analysis, the window and the tests. Figures are filled in as "1.234,56".
namespace TaxAnalysisMessages {
inline const QString grupoMes = QStringLiteral("Mês");
inline const QString grupoVendas = QStringLiteral("Notas de finalidade 1 a 4");
inline const QString grupoCredito = QStringLiteral("Notas de crédito");
inline const QString grupoDebito = QStringLiteral("Notas de débito");
inline const QString semCodigo = QStringLiteral("(sem código)");
// The CST group: ICMS CST or CSOSN, then the IBS/CBS CST and cClassTrib when the item has them.
inline const QString grupoCst = QStringLiteral("%1 / %2 / %3");

// A note total against its items' sum: the field, the items' sum, the note's total.
inline const QString totalDifere = QStringLiteral("Soma dos itens %1 %2 difere do total da nota %3");
// An item's tax: the tax, the base, the rate, the value expected, the value written.
inline const QString impostoDifere
    = QStringLiteral("%1 do item: base %2 × alíquota %3% dá %4, a nota informa %5");
// ... with its deferral subtracted: the same and the deferred value.
inline const QString impostoDiferidoDifere
    = QStringLiteral("%1 do item: base %2 × alíquota %3% menos o diferimento %4 dá %5, a nota informa %6");
inline const QString cfopSaida = QStringLiteral("saída");
inline const QString cfopEntrada = QStringLiteral("entrada");
// The CFOP, the note's direction (above) and what is wrong with it.
inline const QString cfopNaoCabe = QStringLiteral("CFOP %1 não corresponde à nota: %2");
inline const QString cfopDirecao = QStringLiteral("uma nota de %1 (tpNF %2) usa CFOP iniciado por %3");
inline const QString cfopDestino = QStringLiteral("destino %1 (idDest %2) usa CFOP iniciado por %3");
inline const QString destinoInterno = QStringLiteral("interno");
inline const QString destinoInterestadual = QStringLiteral("interestadual");
inline const QString destinoExterior = QStringLiteral("exterior");
// The regime's CRT and the month from which the group is required ("01/2026").
inline const QString semGrupoReforma
    = QStringLiteral("Nota sem o grupo IBSCBS, obrigatório para o regime CRT %1 desde %2");
inline const QString itemSemGrupoReforma
    = QStringLiteral("Item sem o grupo IBSCBS, obrigatório para o regime CRT %1 desde %2");
inline const QString canceladaFora = QStringLiteral("Nota cancelada: fora da apuração");
inline const QString ilegivelFora = QStringLiteral("XML ilegível, nota fora da apuração: %1");
inline const QString semXmlFora = QStringLiteral("Nota autorizada sem XML armazenado: fora da apuração");
inline const QString numeroInvalido = QStringLiteral("o campo %1 não é um número (\"%2\")");
}
