/*
 * Counts running threads so that the destructor can wait for the last one. The count rises before
 * the thread starts, so WaitAll cannot miss it.
 */
#include "ThreadTracker.h"

#include "DaemonLog.h"

#include <exception>
#include <thread>

namespace Daemon {

ThreadTracker::~ThreadTracker()
{
    WaitAll();
}

void ThreadTracker::Start(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex);
        ++active;
    }
    std::thread([this, work = std::move(work)] {
        try {
            work();
        } catch (const std::exception& error) {
            DaemonLog::Error(QStringLiteral("A helper thread failed: %1").arg(QString::fromUtf8(error.what())));
        }
        // Notified under the lock: WaitAll cannot return, and the members go away, before
        // notify_all is done.
        std::lock_guard lock(mutex);
        --active;
        done.notify_all();
    }).detach();
}

void ThreadTracker::WaitAll()
{
    std::unique_lock lock(mutex);
    done.wait(lock, [this] { return active == 0; });
}

} // namespace Daemon
