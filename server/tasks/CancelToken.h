#pragma once
// A cancellation flag that a running job sleeps on, so that a cancel takes
// effect at once instead of after the current page.

#include <condition_variable>
#include <functional>
#include <mutex>

namespace Daemon {

class CancelToken {
public:
    void Cancel();
    bool IsCancelled() const;
    // An extra condition checked while sleeping (a client that went away).
    void SetAbortCheck(std::function<bool()> check);
    // Sleeps up to millis; false when cancelled (before or while sleeping).
    bool SleepFor(int millis);

private:
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
    std::function<bool()> abortCheck;
};

} // namespace Daemon
