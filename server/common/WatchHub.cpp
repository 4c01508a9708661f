#include "WatchHub.h"

#include "DaemonLog.h"
#include "DaemonTime.h"
#include "RequestRules.h"

#include <algorithm>
#include <vector>

namespace Daemon {

namespace {

constexpr std::chrono::milliseconds HeartbeatSlack(20);

} // namespace

// One open stream. Its fields belong to the hub's mutex; StartWrite and Finish
// are called without it, at most one write outstanding, Finish once.
class WatchHub::Watcher : public grpc::ServerWriteReactor<pb::WatchEvent> {
public:
    Watcher(WatchHub& owner, int heartbeat) : hub(owner), heartbeatMillis(heartbeat) {}

    // Called by the hub with its mutex held: what to do next, if anything.
    enum TAction { A_None, A_Write, A_Finish };
    TAction Next(Clock::time_point now)
    {
        if (finished || writing)
            return A_None;
        if (cancelled || failed || shutdownSent) {
            finished = true;
            return A_Finish;
        }
        if (hub.shuttingDown) {
            event = hub.Event(pb::WatchEvent::KIND_SHUTDOWN);
            shutdownSent = true;
            writing = true;
            return A_Write;
        }
        // Heartbeats due within the slack go out together: the timer wakes at
        // most about fifty times a second however many streams are open.
        if (now + HeartbeatSlack < due)
            return A_None;
        event = hub.Event(pb::WatchEvent::KIND_HEARTBEAT);
        due = now + std::chrono::milliseconds(heartbeatMillis);
        writing = true;
        return A_Write;
    }
    void Act(TAction action)
    {
        if (action == A_Write)
            StartWrite(&event);
        else if (action == A_Finish)
            Finish(grpc::Status::OK);
    }

    void OnWriteDone(bool ok) override
    {
        TAction action = A_None;
        {
            std::lock_guard lock(hub.mutex);
            writing = false;
            failed = failed || !ok;
            // A stream that ended or saw SHUTDOWN finishes at once; the next
            // heartbeat is the timer's.
            if (failed || shutdownSent || cancelled)
                action = Next(Clock::now());
        }
        // After a Finish this reactor may be gone at once: only the hub is used.
        WatchHub& owner = hub;
        Act(action);
        owner.changed.notify_all();
    }
    void OnCancel() override
    {
        TAction action = A_None;
        {
            std::lock_guard lock(hub.mutex);
            cancelled = true;
            action = Next(Clock::now());
        }
        Act(action);
    }
    void OnDone() override
    {
        hub.Ended(this);
        delete this;
    }

    // Whether the timer may have something to do for it at due.
    bool Waiting() const { return !writing && !finished; }

    Clock::time_point due;

private:
    WatchHub& hub;
    const int heartbeatMillis;
    pb::WatchEvent event; // untouched while a write is outstanding
    bool writing = false;
    bool finished = false;
    bool cancelled = false;
    bool failed = false;
    bool shutdownSent = false;
};

// A stream that is answered at once: refused, or SHUTDOWN for a daemon that stops.
class WatchHub::Refusal : public grpc::ServerWriteReactor<pb::WatchEvent> {
public:
    explicit Refusal(const grpc::Status& status) { Finish(status); }
    explicit Refusal(pb::WatchEvent last) : event(std::move(last))
    {
        StartWriteAndFinish(&event, grpc::WriteOptions(), grpc::Status::OK);
    }
    void OnDone() override { delete this; }

private:
    pb::WatchEvent event;
};

WatchHub::WatchHub(std::string id, int streams) : instanceId(std::move(id)), maxStreams(streams)
{
    timer = std::thread([this] { TimerLoop(); });
}

WatchHub::~WatchHub()
{
    {
        std::lock_guard lock(mutex);
        stopTimer = true;
    }
    changed.notify_all();
    timer.join();
}

pb::WatchEvent WatchHub::Event(pb::WatchEvent::Kind kind) const
{
    pb::WatchEvent result;
    result.set_kind(kind);
    result.set_instance_id(instanceId);
    result.set_time(DaemonTime::Now());
    return result;
}

grpc::ServerWriteReactor<pb::WatchEvent>* WatchHub::Serve(grpc::CallbackServerContext*, const pb::WatchRequest* request)
{
    const int heartbeat = request->heartbeat_millis() == 0
                              ? 1000
                              : static_cast<int>(std::clamp<quint32>(request->heartbeat_millis(), 100, 60000));
    std::unique_lock lock(mutex);
    if (shuttingDown) {
        lock.unlock();
        return new Refusal(Event(pb::WatchEvent::KIND_SHUTDOWN));
    }
    if (static_cast<int>(watchers.size()) >= maxStreams) {
        lock.unlock();
        DaemonLog::Warning(QStringLiteral("A watch stream was refused: %1 are open, the limit").arg(maxStreams));
        return new Refusal(RequestRules::Fail(
            grpc::StatusCode::RESOURCE_EXHAUSTED,
            QStringLiteral("The service has %1 watch streams open, its limit; close other consoles or connections "
                           "and try again")
                .arg(maxStreams)));
    }
    auto* watcher = new Watcher(*this, heartbeat);
    watchers.insert(watcher);
    // The first heartbeat goes out at once.
    const Watcher::TAction action = watcher->Next(Clock::now());
    lock.unlock();
    watcher->Act(action);
    changed.notify_all();
    return watcher;
}

void WatchHub::TimerLoop()
{
    std::unique_lock lock(mutex);
    while (!stopTimer) {
        const Clock::time_point now = Clock::now();
        std::vector<std::pair<Watcher*, Watcher::TAction>> actions;
        Clock::time_point next = now + std::chrono::seconds(1);
        for (Watcher* watcher : watchers) {
            const Watcher::TAction action = watcher->Next(now);
            if (action != Watcher::A_None)
                actions.emplace_back(watcher, action);
            if (watcher->Waiting())
                next = std::min(next, watcher->due);
        }
        if (!actions.empty()) {
            // A watcher is deleted only after its Finish, which is ours to call:
            // the ones collected here stay valid.
            lock.unlock();
            for (const auto& [watcher, action] : actions)
                watcher->Act(action);
            lock.lock();
            continue;
        }
        changed.wait_until(lock, std::max(next, now + std::chrono::milliseconds(1)));
    }
}

void WatchHub::Ended(Watcher* watcher)
{
    {
        std::lock_guard lock(mutex);
        watchers.erase(watcher);
    }
    changed.notify_all();
    DaemonLog::Debug(QStringLiteral("Watch ended"));
}

void WatchHub::Shutdown(int waitMillis)
{
    std::unique_lock lock(mutex);
    shuttingDown = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::milliseconds(waitMillis), [this] { return watchers.empty(); });
}

int WatchHub::WatcherCount() const
{
    std::lock_guard lock(mutex);
    return static_cast<int>(watchers.size());
}

} // namespace Daemon
