#pragma once
// Detached helper threads that a daemon part starts (station connections,
// task streams) and waits for before it is destroyed.

#include <condition_variable>
#include <functional>
#include <mutex>

namespace Daemon {

class ThreadTracker {
public:
    ~ThreadTracker();
    void Start(std::function<void()> work);
    // Waits until every started thread has ended.
    void WaitAll();

private:
    std::mutex mutex;
    std::condition_variable done;
    int active = 0;
};

} // namespace Daemon
