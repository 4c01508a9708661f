/*
 * Runs each Watch stream on the thread of its own call and ends them together at shutdown. Serve
 * and Shutdown share a flag and a watcher count under one mutex, and one condition variable
 * signals both ways: Shutdown wakes the streams, and each ending stream wakes Shutdown. The flag
 * is never cleared, so a stream asked for later gets just the SHUTDOWN event.
 */
#include "WatchHub.h"

#include "DaemonLog.h"
#include "DaemonTime.h"

#include <algorithm>
#include <chrono>

namespace Daemon {

WatchHub::WatchHub(std::string id) : instanceId(std::move(id))
{
}

grpc::Status WatchHub::Serve(grpc::ServerContext* context, const pb::WatchRequest* request,
                             grpc::ServerWriter<pb::WatchEvent>* writer)
{
    // Zero means the client named no interval. Others are clamped: 20 becomes 100 and 90000
    // becomes 60000.
    const int heartbeat = request->heartbeat_millis() == 0
                              ? 1000
                              : static_cast<int>(std::clamp<quint32>(request->heartbeat_millis(), 100, 60000));
    auto event = [this](pb::WatchEvent::Kind kind) {
        pb::WatchEvent result;
        result.set_kind(kind);
        result.set_instance_id(instanceId);
        result.set_time(DaemonTime::Now());
        return result;
    };

    std::unique_lock lock(mutex);
    if (shuttingDown) {
        lock.unlock();
        writer->Write(event(pb::WatchEvent::KIND_SHUTDOWN));
        return grpc::Status::OK;
    }
    ++watchers;
    bool shutdownSeen = false;
    for (;;) {
        // A write can block on a slow client, so the mutex is released around it; otherwise one
        // client would hold up the other streams and Shutdown.
        lock.unlock();
        const bool written = writer->Write(event(pb::WatchEvent::KIND_HEARTBEAT));
        lock.lock();
        if (!written || context->IsCancelled())
            break;
        // Wake every 200 ms at least to notice a client that went away.
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(heartbeat);
        while (!shuttingDown && std::chrono::steady_clock::now() < due && !context->IsCancelled())
            changed.wait_for(lock, std::min<std::chrono::steady_clock::duration>(due - std::chrono::steady_clock::now(),
                                                                                 std::chrono::milliseconds(200)));
        if (shuttingDown) {
            shutdownSeen = true;
            break;
        }
        if (context->IsCancelled())
            break;
    }
    lock.unlock();
    if (shutdownSeen)
        writer->Write(event(pb::WatchEvent::KIND_SHUTDOWN));
    // The count drops after the last write, so a count of zero tells Shutdown that no counted
    // stream still has its event to send.
    lock.lock();
    --watchers;
    changed.notify_all();
    DaemonLog::Debug(QStringLiteral("Watch ended%1").arg(shutdownSeen ? QStringLiteral(" with SHUTDOWN") : QString()));
    return grpc::Status::OK;
}

void WatchHub::Shutdown(int waitMillis)
{
    std::unique_lock lock(mutex);
    shuttingDown = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::milliseconds(waitMillis), [this] { return watchers == 0; });
}

int WatchHub::WatcherCount() const
{
    std::lock_guard lock(mutex);
    return watchers;
}

} // namespace Daemon
