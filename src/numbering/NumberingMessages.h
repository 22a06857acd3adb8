#pragma once

#include <QString>

// The numbering check's fixed texts, shared by its window, the main window and their tests.
namespace NumberingMessages {
inline const QString mesInicialMaior = QStringLiteral("Mês Inicial, Maior que o Mês Final !");
inline const QString periodoMaior = QStringLiteral("O Período NÃO Pode Ser Maior Que 12 Meses !");
inline const QString falhaVerificacao
    = QStringLiteral("Houve um erro durante a Verificação da Numeração.!\r\rComunique ao Administrador.");
inline const QString semLista = QStringLiteral("Verificação não Retornou Dados!");
inline const QString verificando = QStringLiteral("Aguarde... Verificando a Numeração...");
inline const QString titulo = QStringLiteral("Verificação da Numeração das Notas");
// The printed list's period: "Período: 01/2025 a 03/2025".
inline const QString periodo = QStringLiteral("Período: ");
inline const QString mesesAte = QStringLiteral(" a ");
}
