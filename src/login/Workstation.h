#pragma once

#include <QString>

// Identifies the workstation for the access log written at every successful login: its computer name, its
// local address and the public address under which it reaches the internet. Nothing is cached; every call
// asks the system (or the echo service) anew. All run on the user-interface thread.
class Workstation
{
public:
    // The computer's short name: the host name up to its first '.', at most 15 characters (what a NetBIOS
    // name holds). The empty text when the system will not tell. Never fails.
    static QString NomeMaquina();
    // The same shortening applied to a given host name.
    static QString NomeMaquina(const QString& hostName);

    // The first IPv4 address the resolver gives for the local host name, as "192.168.0.10". Throws Failure
    // when the name cannot be read or resolved, or has no IPv4 address. Processes pending window messages
    // once.
    static QString IpLocal();
    // The same for the given host name.
    static QString IpLocal(const QString& hostName);

    // The public address as the echo service of Settings::current().echoHost reports it. Never throws.
    static QString IpExterno();
    // GETs "http://<echoHost>/" (echoHost may carry ":port") and keeps only the digits and full stops of the
    // body, in order. When the request fails (no connection, unknown host, an error status, or no data for
    // readTimeoutMs while waiting for the answer) the result is the HTTP client's own message instead.
    // Processes pending window messages once before returning. Never throws.
    static QString IpExterno(const QString& echoHost, int readTimeoutMs = 3000);
};
