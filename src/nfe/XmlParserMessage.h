#pragma once

#include <QString>

struct _xmlError;

// libxml2 reports in English; the accountant reads Portuguese. What the parser found wrong, said in
// Portuguese from its error code (the names it quotes kept), with the line and column where it stopped. A
// code without a sentence of its own gets a general one, still with the line and column: the library's own
// text is never passed on.
namespace XmlParserMessage {
// "linha 3, coluna 14: o XML terminou antes do fim do elemento <infNFe>".
QString portuguese(const _xmlError& error);
}
