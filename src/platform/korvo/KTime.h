#pragma once
// Points in time as 100-ns values since 1601-01-01 UTC (the file-time scale),
// spans in the same unit, and the replaceable clock behind tick counts and
// sleeping, so that delays and the 32-bit wrap-around can be tested without
// waiting.

#include "KTypes.h"
#include "KorvoExport.h"

class QDateTime;

namespace KObj {

class KORVO_EXPORT CTimeSpan {
public:
    constexpr CTimeSpan() = default;
    constexpr explicit CTimeSpan(int64 ticks100ns) : ticks(ticks100ns) {}
    static constexpr CTimeSpan FromMilliseconds(int64 ms) { return CTimeSpan(ms * 10000); }
    static constexpr CTimeSpan FromSeconds(int64 s) { return CTimeSpan(s * 10000000); }
    constexpr int64 GetTicks() const { return ticks; }
    constexpr int64 GetMilliseconds() const { return ticks / 10000; }
    constexpr int64 GetSeconds() const { return ticks / 10000000; }
    friend constexpr bool operator==(CTimeSpan a, CTimeSpan b) { return a.ticks == b.ticks; }
    friend constexpr auto operator<=>(CTimeSpan a, CTimeSpan b) { return a.ticks <=> b.ticks; }

private:
    int64 ticks = 0;
};

class KORVO_EXPORT CTime {
public:
    constexpr CTime() = default;
    constexpr explicit CTime(int64 ticks100ns) : value(ticks100ns) {}

    static CTime GetCurrentTime(); // through the clock
    static CTime FromDateTime(const QDateTime& dateTime);
    static CTime FromUnixMilliseconds(int64 ms);
    QDateTime ToDateTime() const; // local time
    int64 ToUnixMilliseconds() const;

    constexpr int64 GetValue() const { return value; }
    constexpr bool IsZero() const { return value == 0; }

    // Three-way comparison: negative, 0 or positive.
    static int Cmp(const CTime& a, const CTime& b);

    // strftime-like formatting in local time; "%c" is the locale's date and
    // time. The zero time formats as an empty text.
    CUnicodeString UnicodeFormat(const CUnicodeString& format) const;

    friend constexpr bool operator==(const CTime& a, const CTime& b) { return a.value == b.value; }
    friend constexpr auto operator<=>(const CTime& a, const CTime& b) { return a.value <=> b.value; }
    friend constexpr CTime operator+(const CTime& t, CTimeSpan s) { return CTime(t.value + s.GetTicks()); }
    friend constexpr CTimeSpan operator-(const CTime& a, const CTime& b) { return CTimeSpan(a.value - b.value); }

private:
    int64 value = 0;
};

inline constexpr CTime ZeroTime{};

// The clock: current time, 32-bit millisecond tick count that wraps, sleep.
class KORVO_EXPORT IClock {
public:
    virtual ~IClock();
    virtual CTime Now() = 0;
    virtual uint32 GetTickCount() = 0;
    virtual void Sleep(uint32 milliseconds) = 0;
};

KORVO_EXPORT IClock& GetClock();
// Installs a clock (tests); nullptr restores the system clock. Returns the previous one.
KORVO_EXPORT IClock* SetClock(IClock* clock);
KORVO_EXPORT uint32 GetTickCount();
KORVO_EXPORT void Sleep(uint32 milliseconds);

} // namespace KObj
