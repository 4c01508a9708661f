#pragma once
// The Watch streams of one daemon: a heartbeat at the asked interval while the
// daemon runs, and a SHUTDOWN event to every watcher before it stops.

#include "docuvane_remoting_v1.grpc.pb.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace Daemon {

namespace pb = docuvane::remoting::v1;

class WatchHub {
public:
    explicit WatchHub(std::string instanceId);

    const std::string& GetInstanceId() const { return instanceId; }
    grpc::Status Serve(grpc::ServerContext* context, const pb::WatchRequest* request,
                       grpc::ServerWriter<pb::WatchEvent>* writer);
    // Sends SHUTDOWN to every watcher and waits up to waitMillis for them to end.
    void Shutdown(int waitMillis);
    int WatcherCount() const;

private:
    const std::string instanceId;
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool shuttingDown = false;
    int watchers = 0;
};

} // namespace Daemon
