// Thousands of open Watch streams, or of unary calls in flight, cost the
// daemon no thread each; the other calls keep being answered meanwhile, and
// a stream past the daemon's limit is refused with a readable reason.

#include "ServerTestSupport.h"
#include "WatchHub.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/support/channel_arguments.h>

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Counts threads as entries of a /proc task directory, before a heavy load and again under it, and
// expects the number to grow by fewer than 40. The first test opens 3000 streams against a daemon
// in this same process, so its count includes the client side too. That is why the streams share
// one completion queue, which is polled by the calling thread. The second test sends 10000 unary
// calls to a child process and samples that process's threads while they run.
int ThreadCount()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Streams opened asynchronously on a few connections: the test's own side
// holds no thread per stream either.
class Watchers {
public:
    Watchers(const std::string& target, int connections)
    {
        for (int i = 0; i < connections; ++i) {
            grpc::ChannelArguments args;
            // Channels with the same target and arguments may share a connection through the
            // global subchannel pool. A pool for each channel makes the number of channels the
            // number of connections.
            args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
            stubs.push_back(pb::BackgroundTasksManager::NewStub(
                grpc::CreateCustomChannel(target, grpc::InsecureChannelCredentials(), args)));
        }
    }
    // The order matters: cancelling lets outstanding operations complete, Shutdown bars new ones,
    // and Next returns false only once the queue is empty. A completion queue must be drained
    // before it is destroyed, and the streams have to live until then because their operations
    // point into them.
    ~Watchers()
    {
        for (auto& stream : streams)
            stream->context.TryCancel();
        queue.Shutdown();
        void* tag = nullptr;
        bool ok = false;
        while (queue.Next(&tag, &ok)) {
        }
    }

    // Opens count streams and waits for each one's first event (or its end);
    // returns how many got an event.
    int Open(int count, int timeoutMs)
    {
        for (int i = 0; i < count; ++i) {
            auto stream = std::make_unique<Stream>();
            pb::WatchRequest request;
            request.set_heartbeat_millis(60000);
            // The stream is not in the vector yet, so streams.size() is the index it is about to
            // get. It selects the stub in turn and goes into the tag.
            stream->reader = stubs[streams.size() % stubs.size()]->PrepareAsyncWatch(&stream->context, request, &queue);
            stream->reader->StartCall(Tag(streams.size(), 0));
            streams.push_back(std::move(stream));
        }
        int pending = count;
        int events = 0;
        const auto deadline = std::chrono::system_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Each stream moves through steps: 0 started, 1 first event read, 2 finished. It leaves
        // the count either at step 1 with an event or at step 2 without one. No second Read is
        // issued, so a counted stream simply stays open.
        while (pending > 0) {
            void* tag = nullptr;
            bool ok = false;
            // At the deadline the loop gives up, and the caller sees fewer events than it asked
            // for.
            if (queue.AsyncNext(&tag, &ok, deadline) != grpc::CompletionQueue::GOT_EVENT)
                break;
            const size_t index = reinterpret_cast<uintptr_t>(tag) >> 2;
            const int step = static_cast<int>(reinterpret_cast<uintptr_t>(tag) & 3);
            Stream& stream = *streams[index];
            if (step == 0 && ok) {
                stream.reader->Read(&stream.event, Tag(index, 1));
            } else if (step == 1 && ok) {
                ++events;
                --pending;
            } else if (step != 2) {
                // A failed start or read says only that the stream is over, so Finish is called to
                // collect its status. The stream stays pending until that completes as step 2.
                stream.reader->Finish(&stream.status, Tag(index, 2));
            } else {
                --pending; // ended without an event
            }
        }
        return events;
    }

    // Opens one more stream and returns how it ended, waiting for its end.
    grpc::Status OpenRefused(int timeoutMs)
    {
        auto stub = stubs.front().get();
        grpc::ClientContext context;
        // The call blocks, so the deadline bounds the wait when neither an event nor an end
        // arrives.
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(timeoutMs));
        pb::WatchRequest request;
        auto reader = stub->Watch(&context, request);
        pb::WatchEvent event;
        const bool got = reader->Read(&event);
        if (got)
            context.TryCancel();
        // If an event came after all, the stream was accepted. OK is returned then, so that a
        // caller expecting a refusal fails.
        return got ? grpc::Status(grpc::StatusCode::OK, "an event came") : reader->Finish();
    }

private:
    // gRPC writes into event and status while operations are under way. Each Stream is therefore
    // allocated on its own and keeps its address when the vector grows.
    struct Stream {
        grpc::ClientContext context;
        std::unique_ptr<grpc::ClientAsyncReader<pb::WatchEvent>> reader;
        pb::WatchEvent event;
        grpc::Status status;
    };
    // The step takes the low two bits and the index the rest. Index 5 at step 1 gives 5 * 4 + 1 =
    // 21, and Open gets back 21 >> 2 = 5 and 21 & 3 = 1.
    static void* Tag(size_t index, int step) { return reinterpret_cast<void*>((index << 2) | step); }

    std::vector<std::unique_ptr<pb::BackgroundTasksManager::Stub>> stubs;
    std::vector<std::unique_ptr<Stream>> streams;
    grpc::CompletionQueue queue;
};

TEST(WatchStreamsTest, ThousandsOfStreamsKeepTheThreadCountFlatAndTheLimitRefusesMore)
{
    constexpr int Streams = 3000;
    Daemon::DaemonOptions options = ServerOptions();
    // The limit equals the number of streams the test opens, so the next one is the first to be
    // refused.
    options.maxWatchStreams = Streams;
    InProcessDaemon server(options);
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    Client client(server.Target());
    Watchers watchers(server.Target(), 8);

    // Warm up: the connections, the daemon's pools and the first stream.
    ASSERT_EQ(watchers.Open(8, 10000), 8);
    EXPECT_EQ(client.State(), pb::SERVER_STATE_STARTED);
    // Counted after the warm-up, so threads that any first call or stream starts do not pass as
    // growth.
    const int before = ThreadCount();

    ASSERT_EQ(watchers.Open(Streams - 8, 60000), Streams - 8);
    // The daemon's own count confirms that the streams are still open, not just that each once
    // delivered an event.
    ASSERT_EQ(server.Host().WatcherCount(), Streams);
    const int after = ThreadCount();
    std::printf("threads with 8 streams: %d, with %d streams: %d\n", before, Streams, after);
    // 2992 more streams were opened since the first count, so even one thread for every hundred
    // would stay within this bound, but one for each would not.
    EXPECT_LT(after - before, 40) << "threads grew from " << before << " to " << after;

    // The console's calls are still served, within their usual deadline.
    const auto started = std::chrono::steady_clock::now();
    pb::ServerStateReply state;
    EXPECT_TRUE(client.server->GetServerState(Client::Context(2000).get(), pb::Empty(), &state).ok());
    EXPECT_EQ(client.Tasks().size(), 0u);
    std::printf(
        "GetServerState and GetTasks with %d streams open: %lld ms\n", Streams,
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));

    // All 3000 places are taken, so this stream is one too many. Its refusal must state the limit
    // in words.
    const grpc::Status refused = watchers.OpenRefused(5000);
    EXPECT_EQ(refused.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED) << refused.error_message();
    EXPECT_NE(refused.error_message().find("3000 watch streams open, its limit"), std::string::npos)
        << refused.error_message();
}

TEST(WatchStreamsTest, TenThousandConcurrentCallsAreServedOnABoundedPool)
{
    constexpr int Calls = 10000;
    // A daemon of its own: only its threads are counted.
    ChildDaemon server(QStringLiteral("server"), {"--log-level", "error"});
    ASSERT_TRUE(server.Start()) << server.Output().toStdString();
    const QString tasks = QStringLiteral("/proc/%1/task").arg(server.ProcessId());
    // Reads the child's directory, so the test's own threads, the sampler among them, are left
    // out.
    const auto threads = [&tasks] {
        return static_cast<int>(QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    };
    Client client(server.Target());
    for (int i = 0; i < 20; ++i)
        client.Submit(QStringLiteral("task %1").arg(i));
    std::vector<std::unique_ptr<pb::BackgroundTasksManager::Stub>> stubs;
    for (int i = 0; i < 8; ++i) {
        grpc::ChannelArguments args;
        args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
        stubs.push_back(pb::BackgroundTasksManager::NewStub(
            grpc::CreateCustomChannel(server.Target(), grpc::InsecureChannelCredentials(), args)));
    }
    EXPECT_EQ(client.Tasks().size(), 20u); // warm: the connections and the daemon's pools
    // Holds everything one call needs until it completes. Its address is also the tag, so it must
    // not move or be freed before then.
    struct Call {
        grpc::ClientContext context;
        pb::TaskList reply;
        grpc::Status status;
        std::unique_ptr<grpc::ClientAsyncResponseReader<pb::TaskList>> reader;
    };
    const int before = threads();
    std::atomic<int> peak{before};
    std::atomic<bool> done{false};
    // The sampler looks about every 2 ms, so the peak is the highest count it saw; a shorter spike
    // can pass unseen. It alone writes peak while the calls run.
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), threads());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    grpc::CompletionQueue queue;
    std::vector<std::unique_ptr<Call>> calls;
    for (int i = 0; i < Calls; ++i) {
        auto call = std::make_unique<Call>();
        call->context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(60));
        call->reader = stubs[static_cast<size_t>(i) % stubs.size()]->AsyncGetTasks(&call->context, pb::Empty(), &queue);
        // The tag is the Call itself. Moving the unique_ptr into the vector on the next line
        // leaves that address unchanged.
        call->reader->Finish(&call->reply, &call->status, call.get());
        calls.push_back(std::move(call));
    }
    int answered = 0;
    for (int i = 0; i < Calls; ++i) {
        void* tag = nullptr;
        bool ok = false;
        // Next waits without a deadline of its own; the 60 seconds set on each call make sure that
        // every one completes, answered or not.
        ASSERT_TRUE(queue.Next(&tag, &ok));
        const Call* call = static_cast<const Call*>(tag);
        // Only an OK status with all 20 tasks counts as answered, so calls that were refused,
        // timed out or came back short show up in the final comparison.
        answered += call->status.ok() && call->reply.tasks_size() == 20;
    }
    // The flag must be set before the join, since the sampler loops until it sees it.
    done = true;
    sampler.join();
    queue.Shutdown();
    void* tag = nullptr;
    bool ok = false;
    while (queue.Next(&tag, &ok)) {
    }
    std::printf("threads before %d concurrent calls: %d, at most during them: %d\n", Calls, before, peak.load());
    EXPECT_EQ(answered, Calls);
    EXPECT_LT(peak - before, 40) << "threads grew from " << before << " to " << peak;
}

} // namespace
