/*
 * Holds the Portuguese sentences for faults in the XML exchanged with the services, from a
 * request's values through the answer's envelope to the compressed documents inside it, and for
 * the manifestation's limits. Texts that quote a value are functions; fixed ones are inline
 * variables, a single object shared by all the source files that include the header. The ranges
 * named in the sentences are plain text: nothing here checks them, so a limit changed in the
 * checking code must be changed here as well.
 */
#pragma once

#include <QString>

// The Portuguese texts of the national services' XML: the requests refused before they are sent, the answers
// that are not the service's, and why a received document could not be decoded or read.
namespace ServiceXmlMessages {

// Requests
inline QString documentoInvalido(const QString& document)
{
    return QStringLiteral("O CNPJ ou CPF \"%1\" não é válido: o CNPJ tem 14 caracteres e o CPF 11 dígitos")
        .arg(document);
}
inline const QString ambienteInvalido = QStringLiteral("O ambiente deve ser 1 (produção) ou 2 (homologação)");
// The code is taken as text, so a value that is no number can be quoted just as it was given.
inline QString ufInvalida(const QString& uf)
{
    return QStringLiteral("O código da UF \"%1\" não é válido: são dois dígitos, como 35").arg(uf);
}
// The upper end has 15 digits, far beyond a 32-bit int, hence qint64.
inline QString nsuInvalido(qint64 nsu)
{
    return QStringLiteral("O NSU %1 não é válido: vai de 0 a 999999999999999").arg(nsu);
}
// Says characters and not digits because the key contains the issuer's CNPJ, which may have
// letters.
inline QString chaveInvalida(const QString& key)
{
    return QStringLiteral("A chave de acesso \"%1\" não é válida: são 44 caracteres").arg(key);
}

// Answers
inline QString falhaSoap(const QString& reason)
{
    // SoapAnswer passes an empty reason when the Fault carries none; the sentence then ends with a
    // stand-by wording and not with a bare colon.
    return QStringLiteral("O serviço respondeu com uma falha: %1")
        .arg(reason.isEmpty() ? QStringLiteral("sem motivo informado") : reason);
}
// From SoapAnswer, detail gives the line, the column and the parser's own words.
inline QString respostaIlegivel(const QString& detail)
{
    return QStringLiteral("A resposta do serviço não pôde ser lida: %1").arg(detail);
}
// Used both for a root that is not an Envelope and for an envelope without the expected answer
// element.
inline QString respostaSemElemento(const QString& element)
{
    return QStringLiteral("A resposta não é a do serviço: não traz o elemento %1").arg(element);
}
// Only the first 40 characters are quoted, so a 5000-character value does not fill the message.
// The single arg() call keeps a %1 or %2 inside the received text from being expanded.
inline QString campoInvalido(const QString& element, const QString& text)
{
    return QStringLiteral("A resposta do serviço traz %1 inválido: \"%2\"").arg(element, text.left(40));
}
// Concerns the envelope; documentoComDoctype below is its counterpart for a document carried
// inside.
inline const QString respostaComDoctype = QStringLiteral(
    "A resposta do serviço tem uma declaração DOCTYPE, que o serviço nunca envia; ela não foi lida");
inline const QString respostaNaoUtf8 = QStringLiteral("A resposta do serviço não está em UTF-8");

// The received documents (docZip)
inline const QString base64Invalido
    = QStringLiteral("O conteúdo recebido não é base64 válido e não pôde ser decodificado");
inline const QString docZipVazio = QStringLiteral("O documento recebido está vazio");
inline QString gzipInvalido(const QString& detail)
{
    return QStringLiteral("O conteúdo recebido não é um gzip válido (%1)").arg(detail);
}
// Too few bytes here, too many in gzipComSobra: two faults told apart because the first suggests a
// cut transfer.
inline const QString gzipTruncado
    = QStringLiteral("O gzip recebido está truncado: termina antes do fim do documento");
inline const QString gzipComSobra
    = QStringLiteral("O gzip recebido tem bytes a mais depois do fim do documento");
// Here the limit is quoted in bytes, unlike the answer's limit in ServiceConnectionMessages, which
// is given in MiB.
inline QString descompactadoGrandeDemais(qsizetype limit)
{
    return QStringLiteral("O documento descompactado passaria de %1 bytes, o limite de um XML; a "
                          "descompactação parou aí e ele não foi lido")
        .arg(limit);
}
inline QString naoXml(const QString& detail)
{
    return QStringLiteral("O documento recebido não é um XML bem formado (%1)").arg(detail);
}
inline const QString documentoComDoctype
    = QStringLiteral("O documento recebido tem uma declaração DOCTYPE, que nenhum documento fiscal tem; ele "
                     "não foi lido");
inline QString esquemaDesconhecido(const QString& schema)
{
    return QStringLiteral("O esquema \"%1\" do documento recebido não é conhecido").arg(schema);
}
// root is what the document turned out to be and schema what the service announced; swapping the
// arguments would reverse the sentence.
inline QString raizDiferente(const QString& root, const QString& schema)
{
    return QStringLiteral("O documento recebido é um %1, mas o serviço o declarou como %2").arg(root, schema);
}
inline QString foraDoNamespace(const QString& root)
{
    return QStringLiteral("O elemento %1 do documento recebido não está no namespace da NF-e").arg(root);
}
inline const QString semChave = QStringLiteral("O documento recebido não traz uma chave de acesso válida");
inline QString campoDoDocumento(const QString& element)
{
    return QStringLiteral("O documento recebido não traz %1 válido").arg(element);
}
// The value is quoted as text, since it may be anything, even empty.
inline QString situacaoDesconhecida(const QString& situation)
{
    return QStringLiteral("O resumo traz a situação \"%1\", que não é 1, 2 nem 3").arg(situation);
}
inline QString protocoloNaoAutoriza(const QString& status)
{
    // An empty status reads "(nenhuma)", so the sentence does not show a gap.
    return QStringLiteral("O protocolo da nota traz a situação %1, que não é de nota autorizada nem denegada")
        .arg(status.isEmpty() ? QStringLiteral("(nenhuma)") : status);
}
inline QString destinadoAOutro(const QString& asking)
{
    return QStringLiteral("A nota está destinada a outro CNPJ: %1 não é o destinatário nem está entre os "
                          "autorizados a obter o XML")
        .arg(asking);
}
// Takes the raw text and not a number, since the text may not be a number at all; it is cut at 40
// characters.
inline QString nsuDoDocumento(const QString& text)
{
    return QStringLiteral("O documento recebido traz o NSU inválido \"%1\"").arg(text.left(40));
}

// Manifestation
inline const QString loteVazio = QStringLiteral("Escolha ao menos uma nota para a manifestação");
// The parameters come in the opposite order to the sentence: loteGrandeDemais(25, 20) must read
// "no máximo 20 notas; foram escolhidas 25", so largest fills %1 and count %2.
inline QString loteGrandeDemais(int count, int largest)
{
    return QStringLiteral("Um lote de manifestação leva no máximo %1 notas; foram escolhidas %2")
        .arg(largest)
        .arg(count);
}
// length is the length found: a text of 14 characters gives "tem 14".
inline QString justificativaTamanho(int length)
{
    return QStringLiteral(
        "A justificativa da \"Operação não Realizada\" deve ter de 15 a 255 caracteres; tem %1")
        .arg(length);
}
inline const QString justificativaControle
    = QStringLiteral("A justificativa tem um caractere de controle, que o serviço não aceita");
// Same upper end as the NSU, but starting at 1: zero is no lot number.
inline QString loteInvalido(qint64 lot)
{
    return QStringLiteral("O número do lote %1 não é válido: vai de 1 a 999999999999999").arg(lot);
}
// The upper end keeps the sequence within two digits.
inline QString sequenciaInvalida(int sequence)
{
    return QStringLiteral("O número de sequência do evento %1 não é válido: vai de 1 a 99").arg(sequence);
}
inline const QString semRetornoDaNota
    = QStringLiteral("A resposta do serviço não trouxe o retorno do evento desta nota");

}
