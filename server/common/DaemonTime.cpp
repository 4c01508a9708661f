/*
 * Converts Unix milliseconds to the wire's count and reads the steady clock, whose values mean
 * something only as differences.
 */
#include "DaemonTime.h"

#include <chrono>

#include <QDateTime>

namespace Daemon {

namespace {
// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr qint64 UnixEpochAsFileTime = 116444736000000000LL;
} // namespace

qint64 DaemonTime::Now()
{
    return FromUnixMillis(QDateTime::currentMSecsSinceEpoch());
}

qint64 DaemonTime::FromUnixMillis(qint64 millis)
{
    // A millisecond is 10000 intervals: 1000 ms gives 116444736010000000.
    return UnixEpochAsFileTime + millis * 10000;
}

qint64 DaemonTime::SteadyMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace Daemon
