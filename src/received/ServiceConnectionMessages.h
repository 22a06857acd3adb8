/*
 * Builds the Portuguese sentences that ServiceCertificate and SoapTransport put into their
 * Failures, along with those about the keyring. Each function only fills values into a fixed text;
 * deciding which fault happened is left to the caller. They are inline because the header is
 * included by several source files, which would otherwise define them twice.
 */
#pragma once

#include <QDate>
#include <QString>

// The texts the user reads about the certificates, the connection to the national services and the keyring:
// one place, so the wording stays the same wherever a fault is told.
namespace ServiceConnectionMessages {

inline QString wrongPassword(const QString& file)
{
    return QStringLiteral("A senha não abre o certificado %1. Confira a senha e tente de novo.").arg(file);
}
// why is the system's text when the file does not open, or OpenSSL's when its contents cannot be
// parsed. Both values go in with one arg() call, so a %2 inside a file name is not taken for a
// place marker.
inline QString unreadableFile(const QString& file, const QString& why)
{
    return QStringLiteral("Não foi possível ler o certificado %1: %2").arg(file, why);
}
// Covers both a file too large to be a certificate and one that does not decode as PKCS#12.
inline QString notPkcs12(const QString& file)
{
    return QStringLiteral("O arquivo %1 não é um certificado A1 (PKCS#12, .pfx ou .p12).").arg(file);
}
inline QString noKey(const QString& file)
{
    return QStringLiteral("O certificado %1 não traz a chave privada: escolha o arquivo .pfx completo, "
                          "exportado com a chave.")
        .arg(file);
}
// Checked after noKey, so a file with neither reports the key.
inline QString noCertificate(const QString& file)
{
    return QStringLiteral("O arquivo %1 não traz o certificado da chave privada.").arg(file);
}
inline QString expired(const QDate& day)
{
    return QStringLiteral("Certificado vencido em %1").arg(day.toString(QStringLiteral("dd/MM/yyyy")));
}
// The day is written with leading zeros: 1 July 2025 reads 01/07/2025.
inline QString expiresSoon(const QDate& day)
{
    return QStringLiteral("Certificado vence em %1").arg(day.toString(QStringLiteral("dd/MM/yyyy")));
}

inline QString plainHttpRefused(const QString& url)
{
    return QStringLiteral("O endereço %1 não é seguro: o serviço só é consultado por https.").arg(url);
}
// SoapTransport passes the URL's authority as host, so a port written in the URL shows up too, as
// in host:8443.
inline QString connectionRefused(const QString& host)
{
    return QStringLiteral("O serviço em %1 recusou a conexão (fora do ar ou endereço errado).").arg(host);
}
inline QString hostNotFound(const QString& host)
{
    return QStringLiteral("O endereço do serviço %1 não foi encontrado. Confira a conexão com a internet.")
        .arg(host);
}
// why may hold several reasons joined by commas.
inline QString serviceNotTrusted(const QString& host, const QString& why)
{
    return QStringLiteral("O certificado do serviço em %1 não é confiável (%2): a consulta não foi feita.")
        .arg(host, why);
}
inline QString handshakeRefused(const QString& host)
{
    return QStringLiteral(
        "O serviço em %1 recusou a conexão segura: o certificado da empresa não foi aceito.")
        .arg(host);
}
inline QString timedOut(const QString& host, int seconds)
{
    // The singular needs its own sentence.
    if (seconds == 1)
        return QStringLiteral("O serviço em %1 não respondeu em 1 segundo.").arg(host);
    return QStringLiteral("O serviço em %1 não respondeu em %2 segundos.").arg(host).arg(seconds);
}
inline QString cancelled()
{
    return QStringLiteral("Consulta cancelada.");
}
// limit is in bytes and the division drops the remainder: 5242880 reads as 5 MiB, and so does
// 6000000.
inline QString answerTooLarge(qint64 limit)
{
    return QStringLiteral("A resposta do serviço passou de %1 MiB e foi recusada.")
        .arg(limit / (1024 * 1024));
}
inline QString httpStatus(int status, const QString& reason)
{
    // The reason, which the server chose, goes in last, so a % in it is not expanded.
    return QStringLiteral("O serviço respondeu com o erro HTTP %1 %2, sem uma resposta SOAP.")
        .arg(status)
        .arg(reason)
        .trimmed();
}
inline QString networkFault(const QString& host, const QString& why)
{
    return QStringLiteral("Falha na comunicação com o serviço em %1: %2").arg(host, why);
}
// The same text serves a file that does not open and one without any PEM certificate.
inline QString badAuthority(const QString& file)
{
    return QStringLiteral("O arquivo %1 (AutoridadeServico) não traz um certificado PEM legível.").arg(file);
}

// Tells the user to type the password at each query, whereas keyringFault below only reports a
// refused access.
inline QString keyringUnavailable(const QString& why)
{
    return QStringLiteral(
        "O chaveiro da estação não está disponível (%1): a senha não foi guardada nem lida. "
        "Digite a senha a cada consulta.")
        .arg(why);
}
inline QString keyringFault(const QString& why)
{
    return QStringLiteral("O chaveiro da estação recusou o acesso à senha (%1).").arg(why);
}

}
