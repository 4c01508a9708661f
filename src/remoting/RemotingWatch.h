#pragma once
// The background thread that keeps a service's Watch stream open. The stream
// ends with a SHUTDOWN event on a clean stop, with an error when the daemon
// dies, and falls silent when it hangs. None of these is the end of the
// service yet: a service that restarts is back within moments, so the watch
// opens the stream again, with a back-off that grows to a second. Only when
// the service has not answered for the give-up time does the watch end and
// call its ended callback once (from its own thread). Stop ends the watch
// without it.

#include "RemotingHealth.h"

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
    // Starts one stream; null when there is nothing to watch any more.
    using TStart = std::function<std::unique_ptr<grpc::ClientAsyncReaderInterface<docuvane::remoting::v1::WatchEvent>>(
        grpc::ClientContext*, const docuvane::remoting::v1::WatchRequest&, grpc::CompletionQueue*)>;

    // heartbeatMs: asked of the daemon; silenceMs: how long without any event
    // counts as a silent service; giveUpMs: how long without any answer
    // counts as a service that is gone. health hears of every event and of
    // every silence.
    RemotingWatch(TStart start, std::function<void()> ended, int heartbeatMs, int silenceMs, int giveUpMs,
                  std::shared_ptr<RemotingHealth> health);
    ~RemotingWatch();
    RemotingWatch(const RemotingWatch&) = delete;
    RemotingWatch& operator=(const RemotingWatch&) = delete;

    void Start();
    // Cancels the stream and joins the thread; the ended callback is not called.
    void Stop();

    // True when the watch has ended because the service is gone; waits up to
    // timeoutMs for that only when the give-up time runs out within it.
    bool WaitForServiceGone(int timeoutMs);

    // Streams opened so far (the first one and every reconnection).
    int GetStreamCount() const { return streams.load(); }

    // RAVELIN_REMOTING_HEARTBEAT_MS / RAVELIN_REMOTING_WATCH_SILENCE_MS, or the defaults.
    static int GetHeartbeatMs();
    static int GetSilenceMs();

private:
    enum TStreamEnd {
        SE_Stopped,   // Stop, or nothing to watch
        SE_Broken,    // an error or a SHUTDOWN event
        SE_Silent,    // no event for the silence time
        SE_Exhausted, // the service refused the stream: at its limit of streams
    };

    void Run();
    TStreamEnd RunStream();
    void NoteAnswer();

    TStart start;
    std::function<void()> ended;
    int heartbeatMs;
    int silenceMs;
    int giveUpMs;
    std::shared_ptr<RemotingHealth> health;
    std::thread thread;
    std::mutex mutex;
    grpc::ClientContext* context = nullptr;
    std::atomic<bool> stopping{false};
    std::atomic<KObj::int64> lastAnswerMs{0};
    std::atomic<int> streams{0};
    std::mutex endMutex;
    std::condition_variable endChanged;
    bool finished = false;
    bool serviceGone = false;
};

} // namespace Remoting
