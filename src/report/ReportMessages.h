#pragma once

#include <QString>

// The report window's fixed texts, shared by the window and its tests. "Iicial" is how the system has always
// written it.
namespace ReportMessages {
inline const QString dataInicialInvalida = QStringLiteral("Data Inicial Inválida!");
inline const QString dataFinalInvalida = QStringLiteral("Data Final Inválida!");
inline const QString dataInicialMaior = QStringLiteral("Data Iicial Maior que Data Final!");
inline const QString semDados = QStringLiteral("Relatório Não Retornou Dados!");
inline const QString falha = QStringLiteral("Houve um Erro Durante o Processamento!\r\rErro: ");
inline const QString tituloPrefixo = QStringLiteral("Notas Fiscais Eletrônicas - ");
}
