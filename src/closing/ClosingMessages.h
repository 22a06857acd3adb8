/*
 * Holds the wording of the month closing as constants that the code fills in and joins. Texts with
 * %1, %2 or %3 are templates completed through QString::arg, so their markers must stay in step
 * with the arguments given. Singular and plural are separate constants, as the word depends on a
 * count. A leading line break or blank is part of the text, since ClosingProgress, for one,
 * appends such pieces without a separator.
 */
#pragma once

#include <QString>

// The month closing window's fixed texts, shared by the window and its tests.
namespace ClosingMessages {
inline const QString titulo = QStringLiteral("Fechamento do Mês");
inline const QString semPasta = QStringLiteral("Informe a pasta de destino.");
inline const QString pastaInexistente = QStringLiteral("A pasta de destino \"%1\" não existe.");
inline const QString semEmpresa = QStringLiteral("Marque ao menos uma empresa para o fechamento.");
inline const QString semResumo = QStringLiteral("Nenhum resumo a mostrar: faça o fechamento primeiro.");

inline const QString nenhumaVinculada = QStringLiteral("Nenhuma empresa vinculada");
// The arguments 2, 5 and marcadaVarias give "2 de 5 marcadas".
inline const QString marcadas = QStringLiteral("%1 de %2 %3"); // checked, listed, the word below
inline const QString marcadaUma = QStringLiteral("marcada");
inline const QString marcadaVarias = QStringLiteral("marcadas");
inline const QString mostradas = QStringLiteral(" (%1 %2)"); // shown by the filter, the word below
inline const QString mostradaUma = QStringLiteral("mostrada");
inline const QString mostradaVarias = QStringLiteral("mostradas");

inline const QString preparando = QStringLiteral("Preparando o fechamento de %1...");
inline const QString fechando = QStringLiteral("Fechando o mês %1...");
// The leading line break sets this below the run's own line, to which ClosingProgress::text adds
// it.
inline const QString gerandoZip = QStringLiteral("\nGerando o arquivo ZIP da empresa...");
inline const QString gerandoDanfe = QStringLiteral("\nGerando o PDF com o DANFE das notas da empresa...");

inline const QString resumoSalvoEm = QStringLiteral(" Resumo salvo em %1.");
inline const QString umaEmpresaFalhou
    = QStringLiteral("Uma empresa não pôde ser fechada: o motivo está na coluna Situação do resumo.");
inline const QString empresasFalharam
    = QStringLiteral("%1 empresas não puderam ser fechadas: o motivo está na coluna Situação do resumo.");
inline const QString planilhaFalhou = QStringLiteral("O resumo não pôde ser salvo como planilha: ");

inline const QString pastaImpressa = QStringLiteral("Pasta: ");
inline const QString semNotasRecebidas
    = QStringLiteral("O banco das notas recebidas não pôde ser aberto; o fechamento não foi feito.\n\n%1");
}
