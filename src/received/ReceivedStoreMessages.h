#pragma once

#include <QString>

// The embedded store's fixed texts: each failure says which store and adds the driver's own words.
namespace ReceivedStoreMessages {
// %1 the file, %2 the driver's text.
inline const QString arquivoNaoAbre = QStringLiteral("Não foi possível abrir o banco das notas recebidas "
                                                     "no arquivo \"%1\": %2");
// %1 "servidor:porta/banco", %2 the driver's text.
inline const QString servidorRecusou
    = QStringLiteral("O servidor MariaDB das notas recebidas (%1) recusou a conexão: %2");
// %1 the Qt driver's name.
inline const QString semDriver = QStringLiteral(
    "O driver %1 do Qt não está instalado: o banco das notas recebidas não pode ser aberto.");
// %1 the driver's text.
inline const QString falhaComando = QStringLiteral("Falha no banco das notas recebidas: %1");
// %1 the store's version, %2 the program's.
inline const QString versaoNova
    = QStringLiteral("O banco das notas recebidas é da versão %1, mais nova que a "
                     "deste programa (%2): atualize o programa.");
}
