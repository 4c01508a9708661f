#include "RemotingWatch.h"

#include "KException.h"

#include <QtGlobal>

#include <algorithm>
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

// The pause before the stream is opened again: doubled after every attempt
// that brought no event, up to a second.
constexpr int FirstBackoffMs = 100;
constexpr int MaxBackoffMs = 1000;

} // namespace

RemotingWatch::RemotingWatch(TStart startFn, std::function<void()> endedFn, int heartbeat, int silence, int giveUp,
                             std::shared_ptr<RemotingHealth> serviceHealth)
    : start(std::move(startFn)), ended(std::move(endedFn)), heartbeatMs(heartbeat), silenceMs(silence),
      giveUpMs(giveUp), health(std::move(serviceHealth))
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
    // The service has just answered the connect.
    lastAnswerMs = KorvoNet::SteadyNowMs();
    thread = std::thread([this] { Run(); });
}

void RemotingWatch::Stop()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
        if (context)
            context->TryCancel();
    }
    {
        // Wakes a back-off pause.
        std::lock_guard lock(endMutex);
    }
    endChanged.notify_all();
    if (thread.joinable())
        thread.join();
}

bool RemotingWatch::WaitForServiceGone(int timeoutMs)
{
    std::unique_lock lock(endMutex);
    if (finished)
        return serviceGone;
    // A service that answered lately may be restarting: that is no reason to wait.
    const KObj::int64 dueInMs = lastAnswerMs.load() + giveUpMs - KorvoNet::SteadyNowMs();
    if (dueInMs > timeoutMs)
        return false;
    endChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return finished; });
    return serviceGone;
}

void RemotingWatch::NoteAnswer()
{
    lastAnswerMs = KorvoNet::SteadyNowMs();
    if (health)
        health->NoteAnswer();
}

void RemotingWatch::Run()
{
    bool gone = false;
    int backoffMs = FirstBackoffMs;
    while (!stopping) {
        const KObj::int64 answeredBefore = lastAnswerMs.load();
        const TStreamEnd end = RunStream();
        if (end == SE_Stopped || stopping)
            break;
        // A service at its limit of streams refuses this one but is there:
        // the console goes on without its watch rather than taking it for gone.
        if (end == SE_Exhausted)
            break;
        if (end == SE_Silent && health)
            health->NoteSilence();
        if (lastAnswerMs.load() != answeredBefore)
            backoffMs = FirstBackoffMs;
        const KObj::int64 quietMs = KorvoNet::SteadyNowMs() - lastAnswerMs.load();
        if (quietMs >= giveUpMs) {
            gone = true;
            break;
        }
        std::unique_lock lock(endMutex);
        endChanged.wait_for(lock, std::chrono::milliseconds(std::min<KObj::int64>(backoffMs, giveUpMs - quietMs)),
                            [this] { return stopping.load(); });
        backoffMs = std::min(backoffMs * 2, MaxBackoffMs);
    }
    {
        std::lock_guard lock(endMutex);
        finished = true;
        serviceGone = gone && !stopping;
    }
    endChanged.notify_all();
    if (gone && !stopping && ended)
        ended();
}

RemotingWatch::TStreamEnd RemotingWatch::RunStream()
{
    grpc::ClientContext streamContext;
    grpc::CompletionQueue queue;
    docuvane::remoting::v1::WatchRequest request;
    request.set_heartbeat_millis(static_cast<unsigned>(heartbeatMs));
    docuvane::remoting::v1::WatchEvent event;
    grpc::Status status;
    std::unique_ptr<grpc::ClientAsyncReaderInterface<docuvane::remoting::v1::WatchEvent>> reader;
    {
        std::lock_guard lock(mutex);
        if (stopping)
            return SE_Stopped;
        reader = start(&streamContext, request, &queue);
        if (!reader)
            return SE_Stopped;
        context = &streamContext;
    }
    ++streams;
    reader->StartCall(TagStart);

    bool ending = false; // the stream is being taken down
    TStreamEnd end = SE_Broken;
    auto endStream = [&](TStreamEnd why) {
        if (ending)
            return;
        ending = true;
        end = why;
        streamContext.TryCancel();
    };

    for (;;) {
        void* tag = nullptr;
        bool ok = false;
        // Silent for the silence time, or the give-up time is over.
        const KObj::int64 giveUpInMs = lastAnswerMs.load() + giveUpMs - KorvoNet::SteadyNowMs();
        const auto deadline = std::chrono::system_clock::now() +
                              std::chrono::milliseconds(std::clamp<KObj::int64>(giveUpInMs, 0, silenceMs));
        const grpc::CompletionQueue::NextStatus next = queue.AsyncNext(&tag, &ok, deadline);
        if (next == grpc::CompletionQueue::SHUTDOWN)
            break;
        if (next == grpc::CompletionQueue::TIMEOUT) {
            endStream(SE_Silent); // heartbeats stopped: the service hangs or the network is gone
            continue;
        }
        if (tag == TagFinish) {
            queue.Shutdown();
            continue;
        }
        // TagStart or TagRead.
        if (ok && !ending && !stopping) {
            if (tag == TagRead) {
                NoteAnswer();
                if (event.kind() == docuvane::remoting::v1::WatchEvent::KIND_SHUTDOWN) {
                    // The service stops; it may be back at once.
                    endStream(SE_Broken);
                    reader->Finish(&status, TagFinish);
                    continue;
                }
            }
            reader->Read(&event, TagRead);
        } else {
            // The stream broke: the daemon died or closed it. Not cancelled
            // here, so that Finish brings the daemon's own status.
            ending = true;
            reader->Finish(&status, TagFinish);
        }
    }
    {
        std::lock_guard lock(mutex);
        context = nullptr;
    }
    if (stopping)
        return SE_Stopped;
    if (status.error_code() == grpc::StatusCode::RESOURCE_EXHAUSTED)
        return SE_Exhausted;
    return end;
}

} // namespace Remoting
