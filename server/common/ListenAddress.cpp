/*
 * Splits a listen address into host and port, checks both and writes them back in the form gRPC
 * binds. Brackets select IPv6; without them the text must have exactly one colon. Host and port
 * are stored once the checks have passed. IsLoopback judges the stored text and resolves no names,
 * so a name other than localhost does not count even if it leads to 127.0.0.1.
 */
#include "ListenAddress.h"

#include <arpa/inet.h>

#include <cstring>

namespace Daemon {

namespace {

// Letters, digits, '-', '.', '_': a host name or an IPv4 address. Anything
// else (a NUL above all, which would end the text early where it reaches a C
// string) could make the loopback check and the address gRPC binds disagree.
bool IsHostName(const QString& host)
{
    // 253 characters is the longest host name DNS allows in text form.
    if (host.size() > 253 || host.startsWith(u'.') || host.startsWith(u'-'))
        return false;
    for (QChar c : host) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                             c == u'-' || c == u'.' || c == u'_';
        if (!allowed)
            return false;
    }
    return true;
}

// Decimal 0..65535, digits only: no sign, no spaces.
bool ParsePort(const QString& text, int& port)
{
    // Five digits keep toInt in range: 99999 converts and then fails the limit below. Leading
    // zeros pass, so "00080" is 80.
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    port = text.toInt();
    return port <= 65535;
}

} // namespace

bool ListenAddress::Parse(const QString& text, ListenAddress& address, QString& error)
{
    for (QChar c : text) {
        // Tested before the parts are looked at, because the later errors quote the text.
        if (c.category() == QChar::Other_Control) {
            error = QStringLiteral("The listen address contains a control character (U+%1)")
                        .arg(c.unicode(), 4, 16, QLatin1Char('0'));
            return false;
        }
    }
    QString hostText;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        // In "[::1]:47100" close is 4, so the host is the 3 characters from 1, "::1", and the port
        // text starts at 6.
        const int close = text.indexOf(QLatin1String("]:"));
        if (close < 0) {
            error = QStringLiteral("\"%1\" is not [v6-address]:port").arg(text);
            return false;
        }
        hostText = text.mid(1, close - 1);
        portText = text.mid(close + 2);
        address.ipv6 = true;
    } else {
        const int colon = text.lastIndexOf(QLatin1Char(':'));
        // The first test covers a missing colon and an empty host. A second colon means an
        // unbracketed IPv6 address, where host and port cannot be told apart.
        if (colon <= 0 || text.count(QLatin1Char(':')) != 1) {
            error = QStringLiteral("\"%1\" is not host:port").arg(text);
            return false;
        }
        hostText = text.left(colon);
        portText = text.mid(colon + 1);
    }
    int port = 0;
    if (!ParsePort(portText, port)) {
        error = QStringLiteral("\"%1\" is not a port number (0 to 65535)").arg(portText);
        return false;
    }
    in6_addr parsed6{};
    // Only an IPv6 literal may stand in brackets: "[localhost]:80" fails here.
    if (address.ipv6 && inet_pton(AF_INET6, hostText.toLatin1().constData(), &parsed6) != 1) {
        error = QStringLiteral("\"%1\" is not an IPv6 address").arg(hostText);
        return false;
    }
    if (hostText.isEmpty()) {
        error = QStringLiteral("\"%1\" has no host").arg(text);
        return false;
    }
    if (!address.ipv6 && !IsHostName(hostText)) {
        error = QStringLiteral("\"%1\" is not a host name or IPv4 address").arg(hostText);
        return false;
    }
    address.host = hostText;
    address.port = port;
    return true;
}

bool ListenAddress::IsLoopback() const
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = host.toLatin1();
    in_addr parsed4{};
    if (inet_pton(AF_INET, text.constData(), &parsed4) == 1)
        return (ntohl(parsed4.s_addr) >> 24) == 127;
    in6_addr parsed6{};
    return inet_pton(AF_INET6, text.constData(), &parsed6) == 1 &&
           std::memcmp(&parsed6, &in6addr_loopback, sizeof parsed6) == 0;
}

std::string ListenAddress::Target() const
{
    // A host that passed Parse holds no percent sign, so the second arg cannot hit a marker inside
    // it.
    const QString text =
        ipv6 ? QStringLiteral("[%1]:%2").arg(host).arg(port) : QStringLiteral("%1:%2").arg(host).arg(port);
    return text.toStdString();
}

} // namespace Daemon
