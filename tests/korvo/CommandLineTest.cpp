/*
 * Checks, from tables, how a command line is split into arguments and how one argument is matched
 * against a switch name. A row holds an input with its full expected result, and the input is
 * streamed into the failure message so that the failing row can be told apart. The last test
 * covers the minimum length that IsSwitch takes, which the table leaves at -1.
 */
#include "KCommandLine.h"

#include <gtest/gtest.h>

using namespace KObj;

// Backslashes count as escapes only in front of a quote: three and a quote give one backslash and
// a literal quote, two and a quote give one backslash and open a quoted run, while a\\b keeps
// both. Inside quotes a doubled quote yields one, and an empty pair of quotes still makes an empty
// argument.
TEST(ParseCommandLine, SplitsWithWindowsQuoting)
{
    struct Case {
        const char* line;
        QStringList args;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"ravelin", {"ravelin"}},
        {"ravelin  /a   b\tc", {"ravelin", "/a", "b", "c"}},
        {R"("C:\Program Files\x.exe" arg)", {R"(C:\Program Files\x.exe)", "arg"}},
        {R"(p "a b" c)", {"p", "a b", "c"}},
        {R"(p a"b c"d)", {"p", "ab cd"}},
        {R"(p \"a)", {"p", "\"a"}},
        {R"(p \\"a b")", {"p", "\\a b"}},
        {R"(p \\\"a)", {"p", "\\\"a"}},
        {R"(p a\\b)", {"p", "a\\\\b"}},
        {R"(p "a""b")", {"p", "a\"b"}},
        {R"(p "")", {"p", ""}},
        {R"(p "unterminated arg)", {"p", "unterminated arg"}},
        {R"(C:\dir\p.exe /x:"a b")", {R"(C:\dir\p.exe)", "/x:a b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCommandLine(QString::fromUtf8(c.line)), c.args) << c.line;
}

TEST(IsSwitch, AcceptsTheConventionalForms)
{
    struct Case {
        const char* arg;
        bool is;
        const char* value;
    } cases[] = {
        {"/stationtype:proc", true, "proc"},
        {"-stationtype:proc", true, "proc"},
        {"-stationtype=proc", true, "proc"},
        {"--stationtype=proc", true, "proc"},
        {"--stationtype:proc", true, "proc"},
        {"/StationType:Proc", true, "Proc"}, // the name in any case; the value as given
        {"/stationtype", true, ""},
        {"/stationtype:", true, ""},
        {"/stationtype:a:b=c", true, "a:b=c"},
        {"stationtype:proc", false, ""},
        {"/stationtypes:proc", false, ""},
        {"/station:proc", false, ""},
        {"/:proc", false, ""},
        {"/", false, ""},
        {"---stationtype:proc", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // The preset text shows that a matching switch without a value, such as /stationtype,
        // empties the variable instead of leaving it alone. After a mismatch the variable is not
        // looked at.
        CUnicodeString value = QStringLiteral("untouched");
        EXPECT_EQ(IsSwitch(QString::fromUtf8(c.arg), QStringLiteral("stationType"), &value, -1), c.is) << c.arg;
        if (c.is) {
            EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.arg;
        }
    }
}

TEST(IsSwitch, AbbreviationNeedsTheMinimumLength)
{
    CUnicodeString value;
    // With a minimum of 2, "st" passes as a prefix, "s" is too short, and "sx" is long enough but
    // no prefix of the name.
    EXPECT_TRUE(IsSwitch(QStringLiteral("/st:x"), QStringLiteral("stationType"), &value, 2));
    EXPECT_EQ(value, QStringLiteral("x"));
    EXPECT_FALSE(IsSwitch(QStringLiteral("/s:x"), QStringLiteral("stationType"), &value, 2));
    EXPECT_FALSE(IsSwitch(QStringLiteral("/sx:x"), QStringLiteral("stationType"), &value, 2));
    EXPECT_TRUE(IsSwitch(QStringLiteral("/stationtype"), QStringLiteral("stationType"), nullptr, 2));
}
