#pragma once

#include <QString>

// The portal window's fixed texts and the names of the page it fills, shared by the window and its tests.
namespace PortalMessages {
inline const QString caption = QStringLiteral("Portal Nacional da Nota Fiscal Eletônica");
inline const QString consultando = QStringLiteral("Consultando Nota Fiscal --> ");

// The search page and the two elements the window works on.
inline const QString searchPath = QStringLiteral("/portal/FormularioDePesquisa.aspx");
inline const QString searchQuery = QStringLiteral("tipoconsulta=completa");
inline const QString keyElement = QStringLiteral("ctl00$ContentPlaceHolder3$chaveAcesso");
inline const QString focusElement = QStringLiteral("ctl00$ContentPlaceHolder3$intercepta");

// Failures of the page, for the general error report.
inline QString paginaNaoAbriu(const QString& address, const QString& reason)
{
    return QStringLiteral("Não foi possível abrir a página do Portal Nacional da NF-e:\r%1\r\r%2")
        .arg(address, reason);
}
// The engine's reason for a failed load, in the accountant's words where it is a common one; the engine's own
// code follows, for whoever helps.
inline QString motivoDaFalha(int code, const QString& engineText)
{
    QString reason;
    switch (code) {
    case -105: // name not resolved
    case -106: // internet disconnected
        reason = QStringLiteral("Sem conexão com a internet, ou o endereço do portal não foi encontrado.");
        break;
    case -102: // connection refused
    case -109: // address unreachable
    case -118: // connection timed out
    case -7: // timed out
    case -101: // connection reset
    case -324: // empty response
        reason = QStringLiteral("O portal não respondeu.");
        break;
    case -110: // client certificate needed
        reason = QStringLiteral("O portal pede um certificado digital.");
        break;
    default:
        if (code <= -200 && code > -300)
            reason = QStringLiteral("O certificado de segurança do portal não é válido.");
        break;
    }
    return reason.isEmpty() ? engineText : reason + QStringLiteral(" (") + engineText + QLatin1Char(')');
}

inline QString paginaDemorou(int seconds)
{
    return QStringLiteral("A página do Portal Nacional da NF-e não terminou de carregar em %1 segundos.\r"
                          "Verifique a conexão com a internet e tente novamente.")
        .arg(seconds);
}
inline QString elementoAusente(const QString& name)
{
    return QStringLiteral("A página carregada não tem o elemento \"%1\".\r"
                          "O Portal Nacional da NF-e pode estar fora do ar ou ter mudado.")
        .arg(name);
}
inline const QString carregamentoInterrompido = QStringLiteral("O carregamento da página foi interrompido.");

// The accountant's digital certificate.
inline const QString certificadoTitulo = QStringLiteral("Certificado Digital");
inline QString certificadoSenha(const QString& file)
{
    return QStringLiteral("Senha do certificado digital\n%1:").arg(file);
}
inline QString certificadoIlegivel(const QString& file, const QString& reason)
{
    return QStringLiteral("Não foi possível ler o certificado digital \"%1\":\r%2\r\r"
                          "A consulta segue sem certificado.")
        .arg(file, reason);
}
inline QString certificadoInvalido(const QString& file)
{
    return QStringLiteral("Não foi possível abrir o certificado digital \"%1\".\r"
                          "Confira a senha e se o arquivo é um certificado A1 (PKCS#12).\r\r"
                          "A consulta segue sem certificado.")
        .arg(file);
}
inline const QString escolhaCertificado = QStringLiteral("O site %1 pede um certificado digital.\n"
                                                         "Escolha o certificado a enviar:");
// The status bar's last panel.
inline const QString teclaDetalhe = QStringLiteral(" F2 - Detalhe Nota Fiscal");
}
