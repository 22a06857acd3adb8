/*
 * Turns a libxml2 error record into one Portuguese line, the place first and the fault after it.
 * portuguese() gets the wording from sentenceOf(), which chooses by error code and fills in the
 * names the record carries in str1 and str2. When no sentence comes back, a general one with the
 * code number takes its place. The line and column are added only as far as the record holds them,
 * and nothing is kept between calls.
 */
#include "nfe/XmlParserMessage.h"

#include <libxml/xmlerror.h>

namespace {

// A null name becomes an empty string, which some cases of sentenceOf() test to choose a wording
// without a name. The text is copied, so the result outlives the libxml2 record.
QString quotedName(const char* name)
{
    return QString::fromUtf8(name ? name : "").trimmed();
}

// The sentence for one of the errors a stored note can meet; empty when the code has none of its own.
QString sentenceOf(const xmlError& error)
{
    const QString first = quotedName(error.str1);
    const QString second = quotedName(error.str2);
    switch (error.code) {
    case XML_ERR_DOCUMENT_EMPTY:
    case XML_ERR_DOCUMENT_START:
        return QStringLiteral("o documento não começa por um elemento");
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_EXTRA_CONTENT:
        return QStringLiteral("há conteúdo depois do fim do documento");
    case XML_ERR_TAG_NOT_FINISHED:
        // Without a name in str1 the general wording is used, so the message never shows an empty
        // "<>".
        return first.isEmpty() ? QStringLiteral("o XML terminou antes do fim de um elemento")
                               : QStringLiteral("o XML terminou antes do fim do elemento <%1>").arg(first);
    // For <a></b> str1 is "a", the element still open, and str2 is "b", the end tag met. Both go
    // into a single arg() call, so text put in for one marker is never taken for the other.
    case XML_ERR_TAG_NAME_MISMATCH:
        return QStringLiteral("a marca de fim </%2> não corresponde ao elemento aberto <%1>")
            .arg(first, second);
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_LTSLASH_REQUIRED:
        return first.isEmpty() ? QStringLiteral("falta o \">\" que fecha uma marca")
                               : QStringLiteral("falta o \">\" que fecha a marca <%1>").arg(first);
    case XML_ERR_NOT_WELL_BALANCED:
        return QStringLiteral("os elementos não se fecham na ordem em que foram abertos");
    case XML_ERR_NAME_REQUIRED:
        return QStringLiteral("falta um nome válido de elemento, atributo ou entidade");
    case XML_ERR_ATTRIBUTE_REDEFINED:
        return QStringLiteral("o atributo \"%1\" aparece duas vezes no mesmo elemento").arg(first);
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
        return QStringLiteral("o atributo \"%1\" não tem valor").arg(first);
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_STRING_NOT_STARTED:
    case XML_ERR_LITERAL_NOT_STARTED:
        return QStringLiteral("um valor não está entre aspas");
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_STRING_NOT_CLOSED:
    case XML_ERR_LITERAL_NOT_FINISHED:
        return QStringLiteral("as aspas de um valor não se fecham");
    case XML_ERR_LT_IN_ATTRIBUTE:
        return QStringLiteral("há um \"<\" dentro do valor de um atributo");
    case XML_ERR_EQUAL_REQUIRED:
        return QStringLiteral("falta o \"=\" entre o nome e o valor de um atributo");
    case XML_ERR_SPACE_REQUIRED:
        return QStringLiteral("falta um espaço entre duas partes de uma marca");
    // libxml2 uses the warning code when a DTD it has not fully read might declare the entity, and
    // the error code otherwise; the reader is told the same. For &nbsp; str1 is "nbsp", and the
    // template adds the "&" and the ";".
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
        return QStringLiteral("a entidade \"&%1;\" não existe").arg(first);
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        return QStringLiteral("falta o \";\" no fim de uma referência a entidade (como \"&amp;\")");
    case XML_ERR_INVALID_CHAR:
        // The same code reports bytes that are no text in the declared encoding, quoting the bytes.
        if (first.startsWith(QLatin1String("Bytes:")))
            return QStringLiteral("há bytes que não formam texto na codificação declarada");
        // Here the character was decoded but lies outside XML's set, as the control character
        // U+0001 does.
        return QStringLiteral("há um caractere que o XML não admite");
    case XML_ERR_INVALID_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_HEX_CHARREF:
        return QStringLiteral("há uma referência a um caractere que o XML não admite");
    case XML_ERR_INVALID_ENCODING:
        return QStringLiteral("há bytes que não formam texto na codificação declarada");
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_UNKNOWN_ENCODING:
        return first.isEmpty() ? QStringLiteral("a codificação declarada não é suportada")
                               : QStringLiteral("a codificação %1 não é suportada").arg(first);
    case XML_ERR_UNKNOWN_VERSION:
    case XML_ERR_VERSION_MISSING:
        return QStringLiteral("a versão de XML declarada falta ou não é suportada");
    // One blank or empty line before <?xml is enough: the parser then takes it for a processing
    // instruction, and the target "xml" is reserved.
    case XML_ERR_RESERVED_XML_NAME:
        return QStringLiteral("a declaração <?xml ...?> não está no início do documento");
    case XML_ERR_XMLDECL_NOT_FINISHED:
        return QStringLiteral("a declaração <?xml ...?> não se fecha");
    case XML_ERR_COMMENT_NOT_FINISHED:
        return QStringLiteral("um comentário não se fecha");
    case XML_ERR_HYPHEN_IN_COMMENT:
        return QStringLiteral("há dois hífens seguidos dentro de um comentário");
    case XML_ERR_CDATA_NOT_FINISHED:
        return QStringLiteral("uma seção CDATA não se fecha");
    case XML_ERR_MISPLACED_CDATA_END:
        return QStringLiteral("a sequência \"]]>\" não pode aparecer no texto");
    case XML_ERR_PI_NOT_FINISHED:
        return QStringLiteral("uma instrução de processamento (<?...?>) não se fecha");
    case XML_ERR_NAME_TOO_LONG:
        return QStringLiteral("um nome é longo demais");
    case XML_ERR_NO_MEMORY:
        return QStringLiteral("não houve memória para ler o XML");
    default:
        break;
    }
    // The empty string tells portuguese() to use its general sentence, so a case added above must
    // not return an empty one.
    return QString();
}

} // namespace

QString XmlParserMessage::portuguese(const _xmlError& error)
{
    QString sentence = sentenceOf(error);
    // The number keeps an unlisted fault identifiable: code 200 gives "erro de sintaxe (código 200
    // do leitor de XML)".
    if (sentence.isEmpty())
        sentence = QStringLiteral("erro de sintaxe (código %1 do leitor de XML)").arg(error.code);
    QString where;
    // A line of 0 means the place is unknown; the column is then left out too, and the sentence
    // stands alone.
    if (error.line > 0) {
        where = QStringLiteral("linha %1").arg(error.line);
        // For the parser's own errors the second number is the column it stopped at.
        if (error.domain == XML_FROM_PARSER && error.int2 > 0)
            where += QStringLiteral(", coluna %1").arg(error.int2);
    }
    return where.isEmpty() ? sentence : where + QStringLiteral(": ") + sentence;
}
