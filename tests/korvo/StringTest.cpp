/*
 * Pins down how text becomes int32 and boolean values and back, and how a few string helpers treat
 * case and non-ASCII letters. Value reports success through its result and stores the parsed value
 * through its second argument, so the tables pair a text with both. The tests share no state and
 * can run in any order.
 */
#include "KString.h"

#include <gtest/gtest.h>

using namespace KObj;

TEST(StringValue, ParsesRadix10Int32OrFails)
{
    struct Case {
        const char* text;
        bool ok;
        int32 value;
    } cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-17", true, -17},
        {"+5", true, 5},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"12abc", false, 0},
        {"", false, 0},
        {" 12", false, 0},
        {"12 ", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
        {"-", false, 0},
        {"1,000", false, 0},
    };
    for (const Case& c : cases) {
        // 777 stands nowhere in the table, so it reveals a write on failure: for "2147483648", one
        // above the int32 maximum, Value must return false and leave 777 in place.
        int32 value = 777;
        EXPECT_EQ(Value(QString::fromLatin1(c.text), value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 777) << c.text << ": a failure leaves the value alone";
    }
}

TEST(StringValue, BooleanTextFormRoundTrips)
{
    for (bool b : {false, true}) {
        // Starts as the opposite of b, so a Value that returned true without storing anything
        // would fail the comparison.
        bool parsed = !b;
        ASSERT_TRUE(Value(UnicodeStr(b), parsed));
        EXPECT_EQ(parsed, b);
    }
    struct Case {
        const char* text;
        bool ok;
        bool value;
    } cases[] = {
        {"TRUE", true, true},  {"False", true, false}, {"1", true, true},       {"0", true, false},
        {"yes", false, false}, {"", false, false},     {"truex", false, false}, {"2", false, false},
    };
    for (const Case& c : cases) {
        bool value = true;
        EXPECT_EQ(Value(QString::fromLatin1(c.text), value), c.ok) << c.text;
        // After a failure the content of value is left unchecked here, unlike in the int32 test.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(StringHelpers, UnicodeStrCommonPrefAndLowerCase)
{
    EXPECT_EQ(UnicodeStr(int32(-2147483647 - 1)), QStringLiteral("-2147483648"));
    EXPECT_EQ(UnicodeStr(int64(1) << 40), QStringLiteral("1099511627776"));

    EXPECT_EQ(CommonPref(QStringLiteral("station1"), QStringLiteral("station2")), 7);
    EXPECT_EQ(CommonPref(QStringLiteral("abc"), QStringLiteral("abc")), 3);
    EXPECT_EQ(CommonPref(QStringLiteral(""), QStringLiteral("abc")), 0);
    // Case counts by default, so "ABx" and "aby" share nothing; ignoring it, they share two
    // characters.
    EXPECT_EQ(CommonPref(QStringLiteral("ABx"), QStringLiteral("aby")), 0);
    EXPECT_EQ(CommonPref(QStringLiteral("ABx"), QStringLiteral("aby"), Qt::CaseInsensitive), 2);

    EXPECT_EQ(ToLower(QStringLiteral("StationType=PROC Ä")), QStringLiteral("stationtype=proc ä"));
}
