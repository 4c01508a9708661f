/*
 * Reads and sleeps go through one replaceable clock pointer, with a built-in system clock standing
 * in while that pointer is null. Times are converted between 100-ns ticks and Unix milliseconds by
 * shifting the epoch and scaling by 10,000. Formatting turns the ticks into a local QDateTime
 * first, then expands the percent codes one by one.
 */
#include "KTime.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <atomic>
#include <chrono>
#include <thread>

namespace KObj {

namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64 UnixEpochTicks = 116444736000000000LL;

class SystemClock : public IClock {
public:
    CTime Now() override
    {
        using namespace std::chrono;
        const auto sinceEpoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
        return CTime(UnixEpochTicks + sinceEpoch / 100);
    }
    uint32 GetTickCount() override
    {
        using namespace std::chrono;
        const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        // Keeps the low 32 bits, so the count wraps after about 49.7 days; unsigned subtraction of
        // two counts still gives the right distance across one wrap.
        return static_cast<uint32>(static_cast<uint64>(ms));
    }
    void Sleep(uint32 milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};

SystemClock systemClock;
std::atomic<IClock*> currentClock{nullptr};

} // namespace

IClock::~IClock() = default;

IClock& GetClock()
{
    IClock* clock = currentClock.load();
    return clock ? *clock : systemClock;
}

IClock* SetClock(IClock* clock)
{
    // The pointer is stored without ownership, so an installed clock must stay alive until it is
    // replaced.
    return currentClock.exchange(clock);
}

uint32 GetTickCount()
{
    return GetClock().GetTickCount();
}

void Sleep(uint32 milliseconds)
{
    GetClock().Sleep(milliseconds);
}

CTime CTime::GetCurrentTime()
{
    return GetClock().Now();
}

CTime CTime::FromUnixMilliseconds(int64 ms)
{
    return CTime(UnixEpochTicks + ms * 10000);
}

CTime CTime::FromDateTime(const QDateTime& dateTime)
{
    // An invalid date becomes the zero time, which UnicodeFormat shows as empty text.
    if (!dateTime.isValid())
        return ZeroTime;
    return FromUnixMilliseconds(dateTime.toMSecsSinceEpoch());
}

int64 CTime::ToUnixMilliseconds() const
{
    // One tick before 1970 gives -((1 + 9999) / 10000) = -1, where plain division would give 0;
    // -10000 ticks also give -1, and -10001 give -2.
    const int64 ticks = value - UnixEpochTicks;
    // Round towards minus infinity so that times before 1970 stay ordered.
    return ticks >= 0 ? ticks / 10000 : -((-ticks + 9999) / 10000);
}

QDateTime CTime::ToDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(ToUnixMilliseconds()).toLocalTime();
}

int CTime::Cmp(const CTime& a, const CTime& b)
{
    return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
}

namespace {
// The locale's short date and time, with the seconds every language's lists
// show alike (the short forms of some languages leave them out).
QString DateTimeWithSeconds(const QLocale& locale, const QDateTime& dt)
{
    const QString both = locale.dateTimeFormat(QLocale::ShortFormat);
    if (both.contains(u's'))
        return locale.toString(dt, both);
    QString time = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype minutes = time.indexOf(QStringLiteral("mm"));
    if (minutes < 0)
        return locale.toString(dt, locale.dateTimeFormat(QLocale::LongFormat));
    // Inserting right after the minutes keeps an AM/PM marker last: "h:mm AP" becomes "h:mm:ss
    // AP". A pattern without "mm" has already fallen back to the long format.
    time.insert(minutes + 2, QStringLiteral(":ss"));
    return locale.toString(dt, locale.dateFormat(QLocale::ShortFormat) + u' ' + time);
}
} // namespace

CUnicodeString CTime::UnicodeFormat(const CUnicodeString& format) const
{
    if (IsZero())
        return {};
    const QDateTime dt = ToDateTime();
    const QLocale locale;
    CUnicodeString result;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A lone percent sign at the end of the format has no code after it and is copied as it
        // stands.
        if (format[i] != u'%' || i + 1 >= n) {
            result += format[i];
            continue;
        }
        const QChar spec = format[++i];
        switch (spec.unicode()) {
        case 'c':
            result += DateTimeWithSeconds(locale, dt);
            break;
        case 'x':
            result += locale.toString(dt.date(), QLocale::ShortFormat);
            break;
        // The short time form is used unchanged here, so unlike %c it may lack seconds.
        case 'X':
            result += locale.toString(dt.time(), QLocale::ShortFormat);
            break;
        case 'Y':
            result += dt.toString(QStringLiteral("yyyy"));
            break;
        case 'y':
            result += dt.toString(QStringLiteral("yy"));
            break;
        case 'm':
            result += dt.toString(QStringLiteral("MM"));
            break;
        case 'd':
            result += dt.toString(QStringLiteral("dd"));
            break;
        case 'H':
            result += dt.toString(QStringLiteral("HH"));
            break;
        case 'M':
            result += dt.toString(QStringLiteral("mm"));
            break;
        case 'S':
            result += dt.toString(QStringLiteral("ss"));
            break;
        case '%':
            result += u'%';
            break;
        // An unknown code stays in the text with its percent sign, so "%Q" comes out as "%Q".
        default:
            result += u'%';
            result += spec;
            break;
        }
    }
    return result;
}

} // namespace KObj
