/*
 * Carries a cancellation from one thread to the one doing the work, which can wait in SleepFor and
 * be woken early.
 */
#include "CancelToken.h"

#include <algorithm>
#include <chrono>

namespace Daemon {

void CancelToken::Cancel()
{
    {
        std::lock_guard lock(mutex);
        cancelled = true;
    }
    wake.notify_all();
}

bool CancelToken::IsCancelled() const
{
    std::lock_guard lock(mutex);
    return cancelled;
}

void CancelToken::SetAbortCheck(std::function<bool()> check)
{
    std::lock_guard lock(mutex);
    abortCheck = std::move(check);
}

bool CancelToken::SleepFor(int millis)
{
    using namespace std::chrono;
    // The end is fixed once, so early wake-ups do not lengthen the sleep: 120 ms is waited as
    // about 50, 50 and 20. A negative time counts as zero.
    const auto end = steady_clock::now() + milliseconds(std::max(0, millis));
    std::unique_lock lock(mutex);
    for (;;) {
        if (cancelled || (abortCheck && abortCheck()))
            return false;
        const auto now = steady_clock::now();
        if (now >= end)
            return true;
        // Wake at least every 50 ms to look at the abort check.
        wake.wait_for(lock, std::min<steady_clock::duration>(end - now, milliseconds(50)));
    }
}

} // namespace Daemon
