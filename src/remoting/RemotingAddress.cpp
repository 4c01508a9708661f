/*
 * Takes a typed address apart from the outside in: surrounding spaces, the scheme, one trailing
 * slash, then the host and port in one of three forms (bracketed IPv6, bare IPv6, host name). A
 * failed parse returns a cleared object that carries only the error text. GetTarget puts the parts
 * together again and adds the brackets and the default port where they are needed.
 */
#include "RemotingAddress.h"

#include <arpa/inet.h>

namespace Remoting {

namespace {

// NUL and the other control characters never belong in an address; a NUL
// would also cut the text short where it reaches a C string.
bool HasControlChar(const QString& text)
{
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

bool IsIpv6(const QString& text)
{
    // inet_pton reads a C string, which is why Parse refuses control characters before it gets
    // here. A literal with a zone, such as fe80::1%eth0, is not accepted.
    const QByteArray latin = text.toLatin1();
    in6_addr parsed{};
    return !text.isEmpty() && text.size() < 64 && inet_pton(AF_INET6, latin.constData(), &parsed) == 1;
}

bool IsHostNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' ||
           c == u'_';
}

bool IsHostName(const QString& host)
{
    if (host.isEmpty() || host.size() > 253 || host.startsWith(u'.') || host.startsWith(u'-'))
        return false;
    for (QChar c : host)
        if (!IsHostNameChar(c))
            return false;
    return true;
}

// Decimal 1..65535, digits only (no sign, no spaces).
int ParsePort(const QString& text)
{
    // Five digits at most keep toInt far from overflow: "99999" converts and then fails the range
    // test. Zero can stand for failure because it is not a valid port.
    if (text.isEmpty() || text.size() > 5)
        return 0;
    // isDigit also accepts digits of other scripts, so the second test limits them to ASCII.
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > 127)
            return 0;
    const int value = text.toInt();
    return value >= 1 && value <= 65535 ? value : 0;
}

} // namespace

RemotingAddress RemotingAddress::Parse(const KObj::CUnicodeString& text)
{
    RemotingAddress result;
    QString rest = text.trimmed();
    // Starts again from an empty object, so that a host or secure flag already found does not
    // remain beside the error.
    auto fail = [&](const QString& why) {
        result = RemotingAddress();
        result.error = why;
        return result;
    };
    if (rest.isEmpty())
        return fail(QStringLiteral("the address is empty"));
    if (HasControlChar(rest))
        return fail(QStringLiteral("the address contains a control character"));

    const qsizetype schemeEnd = rest.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        // Lower case is for comparing only; the error text quotes the scheme as it was typed.
        const QString scheme = rest.left(schemeEnd).toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return fail(QStringLiteral("the scheme \"%1\" is not supported").arg(rest.left(schemeEnd)));
        rest = rest.mid(schemeEnd + 3);
        result.secure = scheme == QLatin1String("https");
    }
    if (rest.endsWith(u'/'))
        rest.chop(1);
    if (rest.isEmpty())
        return fail(QStringLiteral("the address has no host"));
    if (rest.contains(u'/') || rest.contains(u'@') || rest.contains(u'?') || rest.contains(u'#'))
        return fail(QStringLiteral("an address is a host with an optional port, without a path or user"));

    QString portText;
    bool hasPortSeparator = false;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return fail(QStringLiteral("the IPv6 address lacks its closing bracket"));
        // For "[::1]:8080" the closing bracket is at index 4, so the host is the three characters
        // "::1" and the text after it is ":8080".
        result.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':'))
                return fail(QStringLiteral("unexpected text after the IPv6 address"));
            hasPortSeparator = true;
            portText = after.mid(1);
        }
        if (!IsIpv6(result.host))
            return fail(QStringLiteral("\"%1\" is not an IPv6 address").arg(result.host));
        result.ipv6 = true;
    } else if (rest.count(u':') > 1) {
        // A bare IPv6 literal; without brackets it cannot carry a port.
        if (!IsIpv6(rest))
            return fail(QStringLiteral("\"%1\" is not a valid address").arg(rest));
        result.host = rest;
        result.ipv6 = true;
    } else {
        const qsizetype colon = rest.indexOf(u':');
        if (colon >= 0) {
            hasPortSeparator = true;
            portText = rest.mid(colon + 1);
            result.host = rest.left(colon);
        } else {
            result.host = rest;
        }
        if (!IsHostName(result.host))
            return fail(QStringLiteral("\"%1\" is not a valid host name").arg(result.host));
    }
    // The separator is remembered apart from the text, so "host:" is an error and does not
    // silently get the default port.
    if (hasPortSeparator) {
        result.port = ParsePort(portText);
        if (result.port == 0)
            return fail(QStringLiteral("\"%1\" is not a port number (1 to 65535)").arg(portText));
    }
    return result;
}

KObj::CUnicodeString RemotingAddress::GetTarget(int defaultPort) const
{
    const int usedPort = port != 0 ? port : defaultPort;
    const QString shownHost = ipv6 ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1:%2").arg(shownHost).arg(usedPort);
}

} // namespace Remoting
