// Address parsing: every accepted form and the rejected ones.

#include "RemotingAddress.h"

#include <gtest/gtest.h>

using Remoting::RemotingAddress;

TEST(RemotingAddress, AcceptedForms)
{
    struct Case {
        const char* text;
        const char* target;  // with default port 47100
        bool secure = false; // https: asks for TLS
    };
    const Case cases[] = {
        {"server1", "server1:47100"},
        {"  server1  ", "server1:47100"},
        {"server1:5000", "server1:5000"},
        {"http://server1", "server1:47100"},
        {"HTTPS://server1:443/", "server1:443", true},
        {"10.0.0.7:65535", "10.0.0.7:65535"},
        {"[::1]:5000", "[::1]:5000"},
        {"[::1]", "[::1]:47100"},
        {"http://[fe80::1]:80", "[fe80::1]:80"},
        {"https://[fe80::1]", "[fe80::1]:47100", true},
        {"::1", "[::1]:47100"},
        {"proc-station_2.example.org", "proc-station_2.example.org:47100"},
    };
    for (const Case& c : cases) {
        const RemotingAddress address = RemotingAddress::Parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(address.IsValid()) << c.text << ": " << address.GetError().toStdString();
        EXPECT_EQ(address.GetTarget(47100).toStdString(), c.target) << c.text;
        EXPECT_EQ(address.IsSecure(), c.secure) << c.text;
        // The target is what gRPC and the error texts get: it must parse to itself.
        const RemotingAddress again = RemotingAddress::Parse(address.GetTarget(47100));
        ASSERT_TRUE(again.IsValid()) << c.text << ": " << again.GetError().toStdString();
        // The target already has a port, so the default of 1 must not show; a port lost on the way
        // would turn "server1:47100" into "server1:1".
        EXPECT_EQ(again.GetTarget(1), address.GetTarget(47100)) << c.text;
    }
}

// Ports must lie in 1 to 65535, so "server:0" and "server:65536" mark both edges, and signs are
// refused even before a number in range, as in "server:+80". Brackets are for IPv6 addresses only,
// hence "[server]:80".
TEST(RemotingAddress, RejectedForms)
{
    const char* cases[] = {
        "",
        "   ",
        "http://",
        "ftp://server",
        "server:",
        "server:0",
        "server:65536",
        "server:12ab",
        "server:-1",
        "server:+80",
        "[::1",
        "[::1]x",
        "[server]:80",
        "server/path",
        "user@server",
        "serv er",
        "server:80:90",
        "-server",
        "1:2:3:zz",
        "server?x=1",
        "unix:/tmp/x.sock",
    };
    for (const char* text : cases) {
        const RemotingAddress address = RemotingAddress::Parse(QString::fromLatin1(text));
        EXPECT_FALSE(address.IsValid()) << "accepted: \"" << text << "\"";
        // An error text must be there exactly when the address is invalid.
        EXPECT_EQ(address.IsValid(), address.GetError().isEmpty()) << text;
    }
}

// A NUL ends the text early where it reaches a C string (inet_pton), so
// "[::\0]" used to pass as "::"; no control character belongs in an address.
TEST(RemotingAddress, RefusesNulAndControlCharacters)
{
    // The explicit length keeps the characters after the NUL: "[::\0]" has five, and without the 5
    // the string would end after "[::".
    const QString cases[] = {
        QString::fromLatin1("[::\0]", 5),
        QString::fromLatin1("::\0]", 4),
        QString::fromLatin1("[::1\0garbage]:5000", 18),
        QString::fromLatin1("::1\0", 4),
        QString::fromLatin1("server\0evil", 11),
        QString::fromLatin1("server:80\0", 10),
        QStringLiteral("ser\tver"),
        QStringLiteral("server:8\n0"),
        QStringLiteral("ser\x7fver"),
        QStringLiteral("\x1b[31mserver"),
        QStringLiteral("https://ser\rver"),
        QString::fromUtf16(u"ser\u0085ver"), // C1 control (NEL)
    };
    for (const QString& text : cases) {
        const RemotingAddress address = RemotingAddress::Parse(text);
        // Percent encoding makes the control characters visible in the failure message; a tab
        // shows as %09.
        EXPECT_FALSE(address.IsValid()) << "accepted: " << text.toUtf8().toPercentEncoding().toStdString();
        // The reason is checked as well, because some of these texts could be refused on other
        // grounds, such as "::\0]" for its stray bracket.
        EXPECT_TRUE(address.GetError().contains(QLatin1String("control character")))
            << address.GetError().toStdString();
    }
}
