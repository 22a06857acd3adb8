#pragma once

#include <QString>

// The authenticity check's fixed texts, shared by its window and its tests. Saving the verdict list answers
// as saving the main window's list does.
namespace AuthenticityMessages {
inline const QString listaSemDados = QStringLiteral("Consulta não Retornou Dados!");
inline const QString arquivoSalvoEm = QStringLiteral("Arquivo Salvo com Sucesso em ");
}
