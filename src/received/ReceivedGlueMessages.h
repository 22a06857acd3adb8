/*
 * Gives each Portuguese text as one object shared by the including sources; where a text has %1
 * and %2, whoever shows it must supply the values in that order.
 */
#pragma once

#include <QString>

// The texts of the received notes' services as the window runs them.
namespace GlueMessages {

// The certificate goes in %1 and the reason in %2.
inline const QString certificadoIlegivel = QStringLiteral("Não foi possível ler o certificado \"%1\": %2");
inline const QString senhaTitulo = QStringLiteral("Senha do Certificado");
inline const QString senhaPergunta = QStringLiteral("Senha do certificado digital \"%1\":");
inline const QString lembrarSenha = QStringLiteral("Lembrar (guardar a senha no chaveiro do sistema)");
inline const QString senhaNaoInformada
    = QStringLiteral("A senha do certificado \"%1\" não foi informada: nada foi consultado.");
inline const QString semUf = QStringLiteral(
    "A UF do escritório não está configurada ([NotasRecebidas] UF, o código de dois dígitos, por exemplo "
    "35 para São Paulo): o serviço nacional a exige em toda consulta.");
inline const QString certificadoVencido = QStringLiteral(
    "O certificado digital de %1 venceu em %2: o serviço nacional não aceita certificado vencido. Escolha o "
    "certificado novo da empresa em \"Certificado...\".");
inline const QString semCertificado = QStringLiteral("Nenhum certificado escolhido para %1.");
// It begins with "; " because it continues a line already begun: filled with 3 and 5 it ends
// "registrada para 3 de 5 notas".
inline const QString cienciaAutomatica
    = QStringLiteral("; Ciência da Operação registrada para %1 de %2 notas");
}
