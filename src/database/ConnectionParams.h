#pragma once

#include <QString>

struct Settings;

// Where and as whom a Connection logs in. When socket is set it is used instead of host and port.
// Holds the password: never print or log an instance.
struct ConnectionParams
{
    // How the session is protected with TLS:
    //   Off             never;
    //   Preferred       when the server offers it, without checking its certificate;
    //   Required        always, without checking the certificate (a server without TLS is refused);
    //   VerifyCa        always, with a certificate signed by tlsCaFile's authority;
    //   VerifyIdentity  as VerifyCa, and issued for the host name connected to.
    // Invalid stands for a mode the settings spelt wrong: the connection refuses to open.
    enum class TlsMode { Off, Preferred, Required, VerifyCa, VerifyIdentity, Invalid };

    QString host;
    int port = 3306;
    QString socket;
    QString database = QStringLiteral("quelbor");
    QString user;
    QString password;
    int connectTimeoutSeconds = 10;
    // A server that stops answering in the middle of a statement fails it after this long.
    int readTimeoutSeconds = 30;
    TlsMode tlsMode = TlsMode::Preferred;
    QString tlsCaFile;
    // What kept the settings file from being read, in the user's words: the connection refuses to open.
    QString settingsProblem;

    static ConnectionParams fromSettings(const Settings& settings);
    // "DESATIVADO", "PREFERIDO", "OBRIGATORIO", "VERIFICAR_CA", "VERIFICAR_IDENTIDADE", without regard to
    // case or surrounding blanks; an empty text is the default. Anything else is Invalid.
    static TlsMode tlsModeFromText(const QString& text);
};
