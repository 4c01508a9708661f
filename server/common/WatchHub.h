#pragma once
// The Watch streams of one daemon: a heartbeat at the asked interval while the
// daemon runs, and a SHUTDOWN event to every watcher before it stops. Streams
// are gRPC callback reactors; one timer thread serves all of them, so open
// streams cost no thread each. At most maxStreams are open at once; a stream
// past that is refused with RESOURCE_EXHAUSTED.

#include "docuvane_remoting_v1.grpc.pb.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace Daemon {

namespace pb = docuvane::remoting::v1;

class WatchHub {
public:
    // maxStreams: DaemonOptions::maxWatchStreams (--max-watch-streams).
    WatchHub(std::string instanceId, int maxStreams);
    ~WatchHub();
    WatchHub(const WatchHub&) = delete;
    WatchHub& operator=(const WatchHub&) = delete;

    const std::string& GetInstanceId() const { return instanceId; }
    grpc::ServerWriteReactor<pb::WatchEvent>* Serve(grpc::CallbackServerContext* context,
                                                    const pb::WatchRequest* request);
    // Sends SHUTDOWN to every watcher and waits up to waitMillis for them to end.
    void Shutdown(int waitMillis);
    int WatcherCount() const;

private:
    class Watcher;
    class Refusal;
    using Clock = std::chrono::steady_clock;

    pb::WatchEvent Event(pb::WatchEvent::Kind kind) const;
    void TimerLoop();
    void Ended(Watcher* watcher);

    const std::string instanceId;
    const int maxStreams;
    mutable std::mutex mutex;
    std::condition_variable changed; // the timer thread and Shutdown wait on it
    bool shuttingDown = false;
    bool stopTimer = false;
    std::set<Watcher*> watchers;
    std::thread timer;
};

} // namespace Daemon
