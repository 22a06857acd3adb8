#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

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

    // Where IpLocal learns the machine's addresses: the system's resolver and network interfaces, or a test's
    // stand-ins for them.
    struct AddressSource
    {
        struct Resolution
        {
            QList<QHostAddress> addresses; // in the resolver's order, of every family
            QString failure; // the resolver's own words when the name could not be resolved, null otherwise
        };
        std::function<Resolution(const QString& hostName)> resolve;
        // The addresses of the interfaces that are up, running and not loopback, in the system's order.
        std::function<QList<QHostAddress>()> activeInterfaceAddresses;

        static AddressSource system();
    };

    // The workstation's address on its network, as "192.168.0.10": the first IPv4 address the resolver gives
    // for the local host name that is neither loopback nor link-local; else the first such address of the
    // active interfaces; else a link-local address, the resolver's before the interfaces'; else the
    // resolver's first loopback address; else "127.0.0.1". Throws Failure when the local host name cannot be
    // read or resolved. Processes pending window messages once.
    static QString IpLocal();
    // The same for the given host name.
    static QString IpLocal(const QString& hostName, const AddressSource& source = AddressSource::system());

    // The public address as the echo service of Settings::current().echoHost reports it. Never throws.
    static QString IpExterno();
    // GETs "http://<echoHost>/" (echoHost may carry ":port") and keeps only the digits and full stops of the
    // body, in order. When the request fails (no connection, unknown host, an error status, or no data for
    // readTimeoutMs while waiting for the answer) the result is the HTTP client's own message instead.
    // Processes pending window messages once before returning. Never throws.
    static QString IpExterno(const QString& echoHost, int readTimeoutMs = 3000);
};
