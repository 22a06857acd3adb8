#pragma once

#include "login/LoginMessages.h"

#include <QString>

// The main window's fixed texts, shared by the window and its tests.
namespace WorkspaceMessages {
// Company list and account watch
inline const QString usuarioNaoEncontrado = QStringLiteral("Usuário Logado no Sistema Não Encontrado!");
inline const QString consultaEfetuada = QStringLiteral("Consulta Efetuada Com Sucesso!");
// The \r characters are part of the text: one ends a line and two leave a blank line. An exact
// comparison fails against a copy written with \n.
inline const QString falhaAtualizarEmpresas
    = QStringLiteral("Não foiPossível Atualizar Empresas!\r\rContate Administrador!");
inline const QString conexaoPerdida
    = QStringLiteral("Desculpe, Houve um Erro Durante Sua Conexão!\rFaça Novamente o Login");
// A reference to the login text, not a second copy, so a change there shows up here as well.
inline const QString& bloqueado = LoginMessages::bloqueado; // the same account rule as at login
// Differs from empresaNaoSelecionada only in the capital N of "Não", so an exact comparison tells
// the two apart.
inline const QString empresaNaoSelecionadaF3 = QStringLiteral("Empresa Não Selecionada!");

// Notes search
inline const QString empresaNaoSelecionada = QStringLiteral("Empresa não Selecionada!");
inline const QString dataInicialNaoInformada = QStringLiteral("Data Inicial Não Informada!");
inline const QString dataFinalNaoInformada = QStringLiteral("Data Final Não Informada!");
inline const QString dataInicialMaior = QStringLiteral("Data Inicial, Maior que a Data Final !");
// The limit of 15 days is spelled out in the text, so a change of the limit has to change this
// line too.
inline const QString intervaloMaior = QStringLiteral("Intervalo de Datas NÃO Pode Ser Maior Que 15 Dias !");
inline const QString falhaBusca
    = QStringLiteral("Houve um erro durante o Processamento.!\r\rComunique ao Administrador.");
inline const QString buscando = QStringLiteral("  Aguarde... Buscando Dados... ");
inline const QString buscaSemDados = QStringLiteral(" Busca Efetuada Com Sucesso - Não Retornou Dados.");
// Ends in a colon and a space because the count is meant to follow, as in "Total de Registros:
// 12".
inline const QString buscaComDados = QStringLiteral(" Busca Efetuada Com Sucesso - Total de Registros: ");

// Note summary and single XML save
inline const QString nenhumRegistro = QStringLiteral("Nenhum Registro Selecionado!");
inline const QString notaCancelada = QStringLiteral("Não Permitido.\r\rNota Fiscal Eletrônica CANCELADA");
inline const QString arquivoSalvo = QStringLiteral("Arquivo Salvo com Sucesso!");
inline const QString notaSemXml = QStringLiteral("Esta nota não tem o XML armazenado no portal.");

// DANFE of the selected notes
inline const QString salvarDanfeSelecionadas = QStringLiteral("Salvar DANFE das Notas Selecionadas");
inline const QString filtroPdf = QStringLiteral("Arquivos PDF (*.pdf)|*.pdf");
inline const QString danfeSelecionadas = QStringLiteral("DANFE das Notas Selecionadas");
// %1 the notes done, %2 all the selected
inline const QString montandoDanfe = QStringLiteral("Montando o DANFE %1 de %2...");

// Authenticity of the result's XML
inline const QString verificarAutenticidade = QStringLiteral("Verificar Autenticidade dos XML");
// %1 the notes checked, %2 all the result's
inline const QString verificandoXml = QStringLiteral("Verificando o XML %1 de %2...");

// Export of the result list
inline const QString consultaSemDados = QStringLiteral("Consulta não Retornou Dados!");

// XML files into month folders
inline const QString diretorioInvalido = QStringLiteral("Diretório Inválido ou Não Existe!");
inline const QString xmlsSalvos = QStringLiteral("Arquivos XML Salvo com Sucesso!");
inline const QString falhaSalvarXmls = QStringLiteral(
    "Desculpe, houve um erro durante o Processamento!\r\rContate o Administrador - Quelbor - (00) 0000-0000");
}
