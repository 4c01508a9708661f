/*
 * Checks time conversion, comparison and formatting, and that the process clock can be swapped.
 * FakeClock goes in through SetClock, after which the free functions GetTickCount and Sleep and
 * CTime::GetCurrentTime must all answer from it, so time moves only when Sleep is called. The fake
 * lives on the test's stack, so the previous clock has to be put back before the test returns.
 */
#include "KTime.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace KObj;

namespace {

class FakeClock : public IClock {
public:
    CTime Now() override { return now; }
    uint32 GetTickCount() override { return ticks; }
    void Sleep(uint32 milliseconds) override
    {
        ticks += milliseconds; // wraps like the real count
        now = now + CTimeSpan::FromMilliseconds(milliseconds);
    }
    CTime now = CTime::FromUnixMilliseconds(1000);
    // Only 256 ticks below the 32-bit wrap, so a short Sleep crosses it.
    uint32 ticks = 0xFFFFFF00u;
};

} // namespace

TEST(Time, HundredNanosecondsSince1601)
{
    EXPECT_EQ(CTime::FromUnixMilliseconds(0).GetValue(), 116444736000000000LL);
    const QDateTime moment(QDate(2026, 12, 18), QTime(10, 11, 12, 345), Qt::UTC);
    const CTime t = CTime::FromDateTime(moment);
    EXPECT_EQ(t.ToUnixMilliseconds(), moment.toMSecsSinceEpoch());
    EXPECT_EQ(t.ToDateTime(), moment);
    // One millisecond before the Unix epoch must come back as -1, not be clipped or rounded to 0.
    EXPECT_EQ(CTime::FromUnixMilliseconds(-1).ToUnixMilliseconds(), -1);
    // An invalid QDateTime maps to ZeroTime.
    EXPECT_EQ(CTime::FromDateTime(QDateTime()), ZeroTime);
    EXPECT_TRUE(ZeroTime.IsZero());

    const CTime later = t + CTimeSpan::FromSeconds(90);
    EXPECT_EQ((later - t).GetMilliseconds(), 90000);
    EXPECT_EQ(CTime::Cmp(t, later), -1);
    EXPECT_EQ(CTime::Cmp(later, t), 1);
    EXPECT_EQ(CTime::Cmp(t, t), 0);
    // Far apart values compare without overflow.
    EXPECT_EQ(CTime::Cmp(CTime(INT64_MIN), CTime(INT64_MAX)), -1);
}

TEST(Time, FormatsInLocalTime)
{
    // The tests run in UTC.
    const CTime t = CTime::FromDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
    // "%%" gives one percent sign, "%y" the two-digit year, and the unknown "%q" stays as written.
    EXPECT_EQ(t.UnicodeFormat(QStringLiteral("%Y-%m-%d %H:%M:%S %% %y %q")),
              QStringLiteral("2026-03-04 05:06:07 % 26 %q"));
    EXPECT_FALSE(t.UnicodeFormat(QStringLiteral("%c")).isEmpty());
    // The layout of "%c" is left open; "26" is found whether the year has two digits or four.
    EXPECT_TRUE(t.UnicodeFormat(QStringLiteral("%c")).contains(QStringLiteral("26")));
    EXPECT_EQ(ZeroTime.UnicodeFormat(QStringLiteral("%c")), QString());
}

TEST(Clock, IsReplaceableAndTheTickCountWraps)
{
    const CTime before = CTime::GetCurrentTime();
    EXPECT_LE(CTime::Cmp(before, CTime::GetCurrentTime()), 0);
    EXPECT_GT(before.ToUnixMilliseconds(),
              CTime::FromDateTime(QDateTime(QDate(2020, 1, 1), QTime(), Qt::UTC)).ToUnixMilliseconds());

    FakeClock fake;
    IClock* previous = SetClock(&fake);
    EXPECT_EQ(&GetClock(), &fake);
    const uint32 start = GetTickCount();
    Sleep(0x200);
    EXPECT_EQ(GetTickCount(), 0x100u);
    // Unsigned subtraction works modulo 2^32: 0x100 - 0xFFFFFF00 gives 0x200, the time slept.
    EXPECT_EQ(uint32(GetTickCount() - start), 0x200u); // elapsed survives the wrap
    EXPECT_EQ(CTime::GetCurrentTime(), CTime::FromUnixMilliseconds(1000 + 0x200));
    EXPECT_EQ(SetClock(previous), &fake);
    EXPECT_NE(&GetClock(), &fake);
}
