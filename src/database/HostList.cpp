/*
 * Turns a comma-separated host setting into an ordered list of names and ports, checking the
 * spelling without resolving or contacting anything. parse() splits the text and passes each
 * trimmed entry to parseEntry(), which separates name and port and checks both. The outcome is
 * either at least one host or no hosts and a problem text for the user; one bad entry rejects the
 * whole list.
 */
#include "database/HostList.h"

#include <QRegularExpression>

#include <arpa/inet.h>

namespace {
// Writes port only on success, so the caller's default survives a refusal. Zero is refused, and so
// is a leading plus sign, which toInt() would accept.
bool parsePort(const QString& text, int& port)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > 65535 || text.startsWith(u'+'))
        return false;
    port = value;
    return true;
}

// A name the client library could resolve: letters, digits, dots, hyphens and underscores.
bool isIpv6Address(const QString& text)
{
    // inet_pton needs 16 bytes to write the address to; only its verdict is used.
    unsigned char address[16];
    return inet_pton(AF_INET6, text.toLatin1().constData(), address) == 1;
}

bool isHostName(const QString& name)
{
    // The first and last characters may not be a dot or hyphen, so "db-" fails while "db-1", a
    // single letter and a dotted IPv4 address pass.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_.-]*[A-Za-z0-9_])?$"));
    return pattern.match(name).hasMatch();
}
}

QString HostList::Host::label() const
{
    // Brackets keep the address apart from the port: "::1" with 3306 shows as "[::1]:3306".
    const QString shown = name.contains(u':') ? QStringLiteral("[%1]").arg(name) : name;
    return QStringLiteral("%1:%2").arg(shown).arg(port);
}

HostList HostList::parse(const QString& text, int defaultPort)
{
    HostList list;
    // No host at all leaves the choice to the client library (the local server), as it always did.
    if (text.trimmed().isEmpty()) {
        list.m_hosts.append(Host { QString(), defaultPort });
        return list;
    }
    // Empty parts are kept, so "a,,b" and a trailing comma are reported rather than skipped.
    const QStringList entries = text.split(u',');
    for (const QString& raw : entries) {
        const QString entry = raw.trimmed();
        Host host;
        if (!parseEntry(entry, defaultPort, host)) {
            list.m_hosts.clear();
            list.m_problem = entry.isEmpty()
                ? QStringLiteral("Configuração inválida: HostName tem um servidor vazio entre vírgulas.")
                : QStringLiteral("Configuração inválida: \"%1\" em HostName não é um servidor "
                                 "(use host ou host:porta, IPv6 entre colchetes, separados por vírgulas).")
                      .arg(entry);
            return list;
        }
        list.m_hosts.append(host);
    }
    return list;
}

// May leave host partly filled when it returns false; parse() then drops it.
bool HostList::parseEntry(const QString& entry, int defaultPort, Host& host)
{
    if (entry.isEmpty())
        return false;
    QString portText;
    if (entry.startsWith(u'[')) {
        const qsizetype close = entry.indexOf(u']');
        if (close < 0)
            return false;
        // For "[::1]:3307" the bracket closes at 4, so the name is the 3 characters "::1" and the
        // rest is ":3307".
        host.name = entry.mid(1, close - 1);
        const QString rest = entry.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return false;
        if (!rest.isEmpty())
            portText = rest.mid(1);
        if (!isIpv6Address(host.name))
            return false;
        // A colon with nothing after it is refused instead of falling back to the default port.
        if (!rest.isEmpty() && portText.isEmpty())
            return false;
    } else {
        // An IPv6 address without brackets would read as a host and a port: it must be bracketed.
        if (entry.count(u':') > 1)
            return false;
        const qsizetype colon = entry.indexOf(u':');
        host.name = colon < 0 ? entry : entry.left(colon);
        if (colon >= 0) {
            portText = entry.mid(colon + 1);
            if (portText.isEmpty())
                return false;
        }
        if (!isHostName(host.name))
            return false;
    }
    // The default goes in first, and parsePort() replaces it only when a port was written.
    host.port = defaultPort;
    return portText.isEmpty() || parsePort(portText, host.port);
}
