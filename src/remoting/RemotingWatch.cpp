#include "RemotingWatch.h"

#include <QtGlobal>

#include <chrono>

namespace Remoting {

namespace {

int EnvMs(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Completion-queue tags.
void* const TagStart = reinterpret_cast<void*>(1);
void* const TagRead = reinterpret_cast<void*>(2);
void* const TagFinish = reinterpret_cast<void*>(3);

} // namespace

RemotingWatch::RemotingWatch(TStart startFn, std::function<void()> endedFn, int heartbeat, int silence)
    : start(std::move(startFn)), ended(std::move(endedFn)), heartbeatMs(heartbeat), silenceMs(silence)
{
}

RemotingWatch::~RemotingWatch()
{
    Stop();
}

int RemotingWatch::GetHeartbeatMs()
{
    return EnvMs("RAVELIN_REMOTING_HEARTBEAT_MS", 500);
}

int RemotingWatch::GetSilenceMs()
{
    return EnvMs("RAVELIN_REMOTING_WATCH_SILENCE_MS", 1800);
}

void RemotingWatch::Start()
{
    stopping = false;
    {
        std::lock_guard lock(endMutex);
        finished = false;
        serviceGone = false;
    }
    thread = std::thread([this] { Run(); });
}

void RemotingWatch::Stop()
{
    stopping = true;
    {
        std::lock_guard lock(mutex);
        if (context)
            context->TryCancel();
    }
    if (thread.joinable())
        thread.join();
}

bool RemotingWatch::WaitForServiceGone(int timeoutMs)
{
    std::unique_lock lock(endMutex);
    endChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return finished; });
    return serviceGone;
}

void RemotingWatch::Run()
{
    grpc::ClientContext streamContext;
    grpc::CompletionQueue queue;
    {
        std::lock_guard lock(mutex);
        if (stopping)
            return;
        context = &streamContext;
    }
    docuvane::remoting::v1::WatchRequest request;
    request.set_heartbeat_millis(static_cast<unsigned>(heartbeatMs));
    docuvane::remoting::v1::WatchEvent event;
    grpc::Status status;
    auto reader = start(&streamContext, request, &queue);
    reader->StartCall(TagStart);

    bool ending = false; // the stream is being taken down
    bool closed = false; // the service went away (as opposed to Stop)
    auto endStream = [&](bool serviceGone) {
        if (ending)
            return;
        ending = true;
        closed = serviceGone && !stopping;
        streamContext.TryCancel();
    };

    for (;;) {
        void* tag = nullptr;
        bool ok = false;
        const auto deadline = std::chrono::system_clock::now() + std::chrono::milliseconds(silenceMs);
        const grpc::CompletionQueue::NextStatus next = queue.AsyncNext(&tag, &ok, deadline);
        if (next == grpc::CompletionQueue::SHUTDOWN)
            break;
        if (next == grpc::CompletionQueue::TIMEOUT) {
            endStream(true); // heartbeats stopped: the service hangs or the network is gone
            continue;
        }
        if (tag == TagFinish) {
            queue.Shutdown();
            continue;
        }
        // TagStart or TagRead.
        if (ok && !ending && !stopping) {
            if (tag == TagRead && event.kind() == docuvane::remoting::v1::WatchEvent::KIND_SHUTDOWN) {
                endStream(true);
                reader->Finish(&status, TagFinish);
            } else {
                reader->Read(&event, TagRead);
            }
        } else {
            // The stream broke: the daemon died or closed it. Not cancelled
            // here, so that Finish brings the daemon's own status.
            if (!ending) {
                ending = true;
                closed = !stopping;
            }
            reader->Finish(&status, TagFinish);
        }
    }
    {
        std::lock_guard lock(mutex);
        context = nullptr;
    }
    // A service at its limit of streams refuses this one but is there: the
    // console goes on without its watch rather than taking it for gone.
    if (status.error_code() == grpc::StatusCode::RESOURCE_EXHAUSTED)
        closed = false;
    {
        std::lock_guard lock(endMutex);
        finished = true;
        serviceGone = closed && !stopping;
    }
    endChanged.notify_all();
    if (closed && !stopping && ended)
        ended();
}

} // namespace Remoting
