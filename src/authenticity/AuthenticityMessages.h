#pragma once

#include <QString>

// The authenticity check's fixed texts, shared by its window and its tests. Saving the verdict list answers
// as saving the main window's list does.
namespace AuthenticityMessages {
inline const QString listaSemDados = QStringLiteral("Consulta não Retornou Dados!");

// The text below the verdict list: the note's key, then each check by its name, its outcome and its
// sentence.
inline const QString chaveDaNota = QStringLiteral("Chave ");
inline const QString confere = QStringLiteral("confere");
inline const QString naoConfere = QStringLiteral("não confere");
inline const char* const nomesDasVerificacoes[] = { "Assinatura digital", "Grupo assinado",
    "Protocolo de autorização", "Certificado digital", "Dados do banco" }; // in the verdict's order
}
