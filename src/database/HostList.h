#pragma once

#include <QList>
#include <QString>

// The servers [ConectaSite] HostName names, in the order they are tried: "host[:port]" entries separated by
// commas, an IPv6 address in brackets ("[::1]:3307"); an entry without a port takes the default port. A
// blank text is one host without a name: the client library's local server.
class HostList
{
public:
    struct Host
    {
        QString name; // without brackets
        int port = 3306;
        // As the user would write it back: "10.0.0.1:3306", "[::1]:3307".
        QString label() const;
        bool operator==(const Host& other) const = default;
    };

    // The hosts of text, or an empty list and problem() naming the first entry that is not a host.
    static HostList parse(const QString& text, int defaultPort);

    const QList<Host>& hosts() const { return m_hosts; }
    QString problem() const { return m_problem; }

private:
    static bool parseEntry(const QString& entry, int defaultPort, Host& host);

    QList<Host> m_hosts;
    QString m_problem;
};
