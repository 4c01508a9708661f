// The daemons' listen address: accepted forms, refusals, and the loopback
// rule that decides whether TLS is required.

#include "ListenAddress.h"

#include <gtest/gtest.h>

using Daemon::ListenAddress;

// Runs a table of address texts through the parser and checks the outcome of each: for an accepted
// text the target string and the loopback answer, for a refused one a phrase in the error.
// Accepted targets are parsed a second time, so the output form has to be valid input as well.
TEST(ListenAddressTest, ParsesAndRefuses)
{
    struct Case {
        QString text;
        bool ok;
        const char* target;   // when ok
        bool loopback;        // when ok
        const char* mentions; // when refused
    };
    const Case cases[] = {
        {QStringLiteral("127.0.0.1:47100"), true, "127.0.0.1:47100", true, ""},
        {QStringLiteral("127.3.2.1:0"), true, "127.3.2.1:0", true, ""},
        {QStringLiteral("localhost:1"), true, "localhost:1", true, ""},
        {QStringLiteral("0.0.0.0:47101"), true, "0.0.0.0:47101", false, ""},
        {QStringLiteral("station-1.office.example:65535"), true, "station-1.office.example:65535", false, ""},
        {QStringLiteral("[::1]:5000"), true, "[::1]:5000", true, ""},
        {QStringLiteral("[::]:5000"), true, "[::]:5000", false, ""},
        {QStringLiteral("host"), false, "", false, "host:port"},
        {QStringLiteral(":80"), false, "", false, "host:port"},
        {QStringLiteral("host:65536"), false, "", false, "port number"},
        {QStringLiteral("host: 80"), false, "", false, "port number"},
        {QStringLiteral("host:+80"), false, "", false, "port number"},
        {QStringLiteral("host:"), false, "", false, "port number"},
        {QStringLiteral("[::1]5000"), false, "", false, "[v6-address]:port"},
        {QStringLiteral("[zz::1]:5000"), false, "", false, "IPv6"},
        {QStringLiteral("[]:5000"), false, "", false, "IPv6"},
        {QStringLiteral("bad host:80"), false, "", false, "host name"},
        {QStringLiteral("host/x:80"), false, "", false, "host name"},
        // A NUL used to end the host where it reached inet_pton: the first
        // passed as loopback while the whole text went to gRPC.
        {QString::fromLatin1("127.0.0.1\0.evil:80", 18), false, "", false, "control character"},
        {QString::fromLatin1("[::1\0]:80", 9), false, "", false, "control character"},
        {QString::fromLatin1("host:80\0", 8), false, "", false, "control character"},
        {QStringLiteral("host\t:80"), false, "", false, "control character"},
        {QStringLiteral("host:8\n0"), false, "", false, "control character"},
        {QString::fromUtf16(u"ho\u009bst:80"), false, "", false, "control character"},
    };
    for (const Case& c : cases) {
        // Percent-encoding makes a NUL, tab or newline readable in a failure message.
        const std::string shown = c.text.toUtf8().toPercentEncoding().toStdString();
        ListenAddress address;
        QString error;
        // A wrong outcome ends the test here, since the checks below read either the address or
        // the error depending on it.
        ASSERT_EQ(ListenAddress::Parse(c.text, address, error), c.ok) << shown << ": " << error.toStdString();
        if (c.ok) {
            EXPECT_EQ(address.Target(), c.target) << shown;
            EXPECT_EQ(address.IsLoopback(), c.loopback) << shown;
            ListenAddress again;
            EXPECT_TRUE(ListenAddress::Parse(QString::fromStdString(address.Target()), again, error)) << shown;
        } else {
            // The phrase ties the refusal to its cause, so a row refused for another reason fails.
            EXPECT_TRUE(error.contains(QLatin1String(c.mentions))) << shown << ": " << error.toStdString();
        }
    }
}
