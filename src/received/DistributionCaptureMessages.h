#pragma once

#include <QString>

// The capture's sentences for the window and the progress line; the times are the workstation's local time
// as "HH:mm de dd/MM/aaaa".
namespace DistributionCaptureMessages {
// %1 CNPJ or CPF, %2 the time.
inline const QString aindaNao
    = QStringLiteral("O serviço só aceita nova consulta de %1 a partir das %2: aguarde até lá.");
// %1 the time, %2 the service's xMotivo.
inline const QString bloqueada = QStringLiteral("Consultas bloqueadas pelo serviço até %1 (%2).");
// %1 the time.
inline const QString emDia = QStringLiteral("Documentos em dia. Próxima consulta a partir das %1.");
// %1 cStat, %2 xMotivo.
inline const QString recusada = QStringLiteral("O serviço recusou a consulta (%1): %2");
inline const QString cancelada
    = QStringLiteral("Consulta cancelada: o que chegou até a última resposta ficou guardado.");
// %1 the NSU asked from.
inline const QString semAvanco = QStringLiteral(
    "O serviço respondeu sem avançar além do NSU %1: a consulta parou e será retomada dali.");
inline const QString formatoHora = QStringLiteral("HH:mm 'de' dd/MM/yyyy");
}
