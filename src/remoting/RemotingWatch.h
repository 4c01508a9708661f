#pragma once
// The background thread that keeps a service's Watch stream open. The stream
// ends with a SHUTDOWN event on a clean stop, with an error when the daemon
// dies, and falls silent when it hangs; in each case the watch calls its
// ended callback once (from its own thread). Stop ends the watch without it.

#include "docuvane_remoting_v1.grpc.pb.h"

#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Remoting {

class RemotingWatch {
public:
    using TStart = std::function<std::unique_ptr<grpc::ClientAsyncReaderInterface<docuvane::remoting::v1::WatchEvent>>(
        grpc::ClientContext*, const docuvane::remoting::v1::WatchRequest&, grpc::CompletionQueue*)>;

    // heartbeatMs: asked of the daemon; silenceMs: how long without any event
    // counts as a dead service.
    RemotingWatch(TStart start, std::function<void()> ended, int heartbeatMs, int silenceMs);
    ~RemotingWatch();
    RemotingWatch(const RemotingWatch&) = delete;
    RemotingWatch& operator=(const RemotingWatch&) = delete;

    void Start();
    // Cancels the stream and joins the thread; the ended callback is not called.
    void Stop();

    // Waits up to timeoutMs for the watch to end; true when it ended because
    // the service went away.
    bool WaitForServiceGone(int timeoutMs);

    // RAVELIN_REMOTING_HEARTBEAT_MS / RAVELIN_REMOTING_WATCH_SILENCE_MS, or the defaults.
    static int GetHeartbeatMs();
    static int GetSilenceMs();

private:
    void Run();

    TStart start;
    std::function<void()> ended;
    int heartbeatMs;
    int silenceMs;
    std::thread thread;
    std::mutex mutex;
    grpc::ClientContext* context = nullptr;
    std::atomic<bool> stopping{false};
    std::mutex endMutex;
    std::condition_variable endChanged;
    bool finished = false;
    bool serviceGone = false;
};

} // namespace Remoting
