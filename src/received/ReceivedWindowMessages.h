/*
 * Holds the window's Portuguese texts as inline constants, so that every source including the
 * header shares one definition of each. Texts with %1, %2 and so on are templates to be filled
 * with QString::arg, which replaces the lowest number first; the values must therefore be given in
 * the order of the numbers. Some limits are written into the wording itself and have to agree with
 * the code that applies them.
 */
#pragma once

#include <QString>

// The fixed texts of the window "Notas Recebidas", shared by the window and its tests.
namespace ReceivedWindowMessages {
inline const QString titulo = QStringLiteral("Notas Recebidas");
inline const QString escritorio = QStringLiteral("Escritório");

// The certificate's notice in the companies' list.
inline const QString semCertificado = QStringLiteral("Sem certificado");
inline const QString certificadoValido = QStringLiteral("Válido até %1");
inline const QString certificadoProtegido
    = QStringLiteral("Protegido por senha: a validade aparece depois da primeira consulta");
// The 30 days are part of the text and not a placeholder, so the rule that picks this notice must
// use the same number.
inline const QString certificadoVencendo = QStringLiteral("Vence em %1 (menos de 30 dias)");
inline const QString certificadoVencido = QStringLiteral("Vencido em %1");
inline const QString certificadoIlegivel = QStringLiteral("Não pôde ser lido: %1");
inline const QString nuncaConsultado = QStringLiteral("Nunca consultado");
inline const QString consultaLivre = QStringLiteral("Já pode consultar");
inline const QString situacaoConsulta = QStringLiteral("%1 - %2"); // cStat - xMotivo

inline const QString escolhaCertificado = QStringLiteral("Certificado Digital A1");
// Labels and patterns alternate between bars, and spaces separate the patterns of one label. Qt's
// own file dialogs expect ";;" between filters, so this form needs a dialog call that understands
// it.
inline const QString filtroCertificado
    = QStringLiteral("Certificado A1 (*.pfx *.p12)|*.pfx *.p12|Todos os arquivos (*.*)|*.*");
inline const QString semEmpresaAtual = QStringLiteral("Selecione na lista a empresa do certificado.");
inline const QString semEmpresaMarcada = QStringLiteral("Marque na lista as empresas a consultar.");
// Starts in lower case, so it reads as the end of a line that already names something, not as a
// sentence of its own.
inline const QString semCertificadoConsulta
    = QStringLiteral("sem certificado: escolha-o em \"Certificado...\"");
// %2 is the position and %3 the total, as in "(2 de 5)".
inline const QString consultando = QStringLiteral("Consultando %1 (%2 de %3)...");
inline const QString consultaCancelada = QStringLiteral("Cancelada");
inline const QString consultaNaoFeita = QStringLiteral("Não consultada: cancelada antes");
inline const QString resultadoConsulta = QStringLiteral("Resultado da consulta:");

// The documents.
inline const QString periodoInvalido = QStringLiteral("Informe um período válido: a data inicial não pode "
                                                      "ser posterior à final.");
// The limit comes in as a value, so changing it leaves this text alone.
inline const QString periodoLongo = QStringLiteral("O período pode ter no máximo %1 dias.");
inline const QString semEmpresaPesquisa
    = QStringLiteral("Selecione na lista a empresa cujas notas pesquisar.");
inline const QString semNotas = QStringLiteral("Nenhuma nota recebida no período.");
// Total first, then its two parts: 12, 9 and 3 give "12 notas recebidas: 9 completas, 3 só com o
// resumo."
inline const QString notasEncontradas
    = QStringLiteral("%1 notas recebidas: %2 completas, %3 só com o resumo.");
inline const QString semSelecao = QStringLiteral("Selecione na lista as notas.");
inline const QString umaNota = QStringLiteral("Selecione uma só nota para salvar o XML.");
inline const QString soResumo = QStringLiteral("Só o resumo da nota está disponível; registre a Ciência da "
                                               "Operação para receber a nota completa.");
// The plural of soResumo, for a selection in which no note has its whole XML.
inline const QString soResumos
    = QStringLiteral("Das notas selecionadas, só o resumo está disponível; registre "
                     "a Ciência da Operação para receber as notas completas.");
inline const QString salvarXml = QStringLiteral("Salvar XML");
inline const QString filtroXml = QStringLiteral("Arquivo XML (*.xml)|*.xml");
inline const QString xmlSalvo = QStringLiteral("XML salvo em %1");
inline const QString escolhaPasta = QStringLiteral("Pasta dos XML");
inline const QString xmlsSalvos = QStringLiteral("%1 XML salvos em %2.");
// The leading line breaks set this apart as a paragraph to append to another message, such as
// xmlsSalvos; xmlsRecusados is built the same way.
inline const QString xmlsSoResumo = QStringLiteral("\r\r%1 notas só com o resumo ficaram de fora.");
inline const QString xmlsRecusados = QStringLiteral("\r\r%1 notas com chave que não serve de nome de arquivo "
                                                    "ficaram de fora.");
inline const QString salvarDanfe = QStringLiteral("DANFE das Notas Selecionadas");
inline const QString filtroPdf = QStringLiteral("Arquivo PDF (*.pdf)|*.pdf");
inline const QString montandoDanfe = QStringLiteral("Montando o DANFE da nota %1 de %2...");
inline const QString verificando = QStringLiteral("Verificando o XML da nota %1 de %2...");
inline const QString listaVazia = QStringLiteral("Pesquise as notas antes de salvar ou imprimir a lista.");

// The manifestations.
inline const QString justificativaTitulo = QStringLiteral("Operação não Realizada");
// The range of 15 to 255 is spelled out here and again in justificativaCurta, so both texts and
// the check behind them must change together. Here %1 is the number of notes; there it is the
// length typed, so 12 characters end in "a digitada tem 12."
inline const QString justificativaPergunta
    = QStringLiteral("Justificativa (de 15 a 255 caracteres) para as %1 notas selecionadas:");
inline const QString justificativaCurta
    = QStringLiteral("A justificativa deve ter de 15 a 255 caracteres; a digitada tem %1.");
// %2 counts the registered notes and %3 those asked for, so a partial success shows as "3 de 4".
inline const QString manifestacaoFeita = QStringLiteral("%1: %2 de %3 notas registradas.");
inline const QString manifestacaoDetalhe = QStringLiteral("Respostas por chave");
}
