#pragma once

#include <QString>

// The fixed texts of the window "Apuração do Mês", shared by the window, its lists and its tests.
namespace ApuracaoMessages {
inline const QString titulo = QStringLiteral("Apuração do Mês");
inline const QString semApuracao = QStringLiteral("Nenhuma lista a mostrar: calcule a apuração primeiro.");
inline const QString listaVazia
    = QStringLiteral("A lista \"%1\" está vazia: não há o que salvar ou imprimir.");
inline const QString falhaApuracao = QStringLiteral("A apuração do mês %1 não pôde ser feita:\r\r%2");
inline const QString semNotasRecebidas
    = QStringLiteral("O banco das notas recebidas não pôde ser aberto; a apuração não foi feita.\r\r%1");

inline const QString preparando = QStringLiteral("Preparando a apuração de %1...");
inline const QString lendo = QStringLiteral("Apurando o mês %1: %2 notas lidas...");
inline const QString calculando = QStringLiteral("Apurando o mês %1...");

// The status line after a run: notes, items, checks; then what was left out or stopped.
inline const QString resultado = QStringLiteral("%1, %2, %3 com falha."); // the counts below
inline const QString nota = QStringLiteral("%1 nota");
inline const QString notas = QStringLiteral("%1 notas");
inline const QString item = QStringLiteral("%1 item");
inline const QString itens = QStringLiteral("%1 itens");
inline const QString verificacao = QStringLiteral("%1 verificação");
inline const QString verificacoes = QStringLiteral("%1 verificações");
inline const QString canceladaFora = QStringLiteral(" 1 nota cancelada ficou fora das somas.");
inline const QString canceladasFora = QStringLiteral(" %1 notas canceladas ficaram fora das somas.");
inline const QString interrompida
    = QStringLiteral(" Cancelada: os números são parciais, só das notas lidas até o cancelamento.");

inline const QString empresa = QStringLiteral("Empresa: ");
inline const QString mesImpresso = QStringLiteral("Mês ");
inline const QString abaVerificacoes = QStringLiteral("Verificações (%1)");

// The rows of the month's totals, under their first column's caption.
inline const QString linhaMes = QStringLiteral("Apuração");
inline const QString totalMes = QStringLiteral("Total do mês");
inline const QString vendas = QStringLiteral("Vendas e demais finalidades (1 a 4)");
inline const QString notasCredito = QStringLiteral("Notas de crédito");
inline const QString notasDebito = QStringLiteral("Notas de débito");
}
