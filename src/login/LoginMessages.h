#pragma once

#include <QString>

// The login's fixed texts, shared by the window and its tests.
namespace LoginMessages {
inline const QString usuarioNaoInformado = QStringLiteral("Usuário não informado");
inline const QString senhaNaoInformada = QStringLiteral("Senha não informada");
inline const QString conexao = QStringLiteral(
    "Não foi Possível Conectar ao Banco de Dados!\r\rContate a Quelbor - Fone (00) 0000-0000\r\r"
    "Descrição o Erro: \r");
inline const QString invalido = QStringLiteral("Usuário e/ou Senha Inválido!");
inline const QString bloqueado = QStringLiteral(
    "A T E N Ç Ã O!\r\rUsuário Temporariamente \"BLOQUEADO\".\r\rContate a Quelbor - Fone (00) 0000-0000");
inline const QString geral = QStringLiteral("Não foi possível Executar a Operação.\r\rContate a Quelbor - "
                                            "Fone (00) 0000-0000\r\rDescrição o Erro: \r");
// The account's header, as the other windows show it: "Escritório: <office> - Funcionário: <employee>".
inline const QString cabecalhoEscritorio = QStringLiteral("Escritório: ");
inline const QString cabecalhoFuncionario = QStringLiteral(" - Funcionário: ");
}
