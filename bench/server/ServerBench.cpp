// GetTasks with 1,000 / 10,000 / 50,000 tasks, GetStations with 1,000
// stations, and reading a 10,000-entry log in blocks of 500, each against an
// in-process daemon on a loopback port; the cost of one durable store write;
// unary calls in flight by the thousand against docuvaned.

#include "DaemonHost.h"
#include "DaemonLog.h"
#include "ProcessingServerCore.h"
#include "ServerDatabase.h"
#include "SqliteTaskStore.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <grpcpp/create_channel.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

namespace pb = docuvane::remoting::v1;
using namespace Daemon;

// Measures single server operations apart from each other: list and log calls over gRPC, dispatch
// through stations, store writes, and many calls in flight. Servers that are costly to fill are
// kept in function-level statics, because the benchmark library may call a function repeatedly
// while it looks for an iteration count; later calls and cases find them ready. The other cases
// build what they need on each call and drop it at the end. The cached daemons share this process,
// so its memory figure covers client and servers together, while the case with many calls runs its
// daemon as a child process.
std::unique_ptr<grpc::ClientContext> Context()
{
    auto context = std::make_unique<grpc::ClientContext>();
    context->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
    return context;
}

// A daemon with the stubs that call it. Members are destroyed in reverse order, so the stubs go
// before the host. A null host marks an entry that has not been filled yet.
struct Installation {
    std::unique_ptr<DaemonHost> host;
    std::unique_ptr<pb::ProcessingServer::Stub> server;
    std::unique_ptr<pb::BackgroundTasksManager::Stub> tasks;
};

double ResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// A stopped server (nothing is dispatched) filled through its core.
Installation& ServerWithTasks(int taskCount, int stationCount = 0)
{
    // Servers are kept by task and station count until the process ends. A std::map does not move
    // its elements, so references handed out earlier stay valid when another size is added.
    static std::map<std::pair<int, int>, Installation> installations;
    Installation& installation = installations[{taskCount, stationCount}];
    if (installation.host)
        return installation;
    DaemonOptions options;
    options.role = DR_Server;
    options.listen = QStringLiteral("127.0.0.1:0");
    options.server.name = QStringLiteral("Bench");
    options.server.startStopped = true;
    for (int i = 0; i < stationCount; ++i)
        options.server.AddStation(QStringLiteral("station-%1:47101").arg(i));
    // The station names belong to no running daemon, so automatic start is turned off for each,
    // and this has to happen before the host takes the options.
    for (auto& station : options.server.stations)
        station.set_auto_start(false);
    installation.host = std::make_unique<DaemonHost>(options);
    QString error;
    if (!installation.host->Start(error))
        qFatal("%s", qPrintable(error));
    pb::SubmitTaskRequest request;
    request.set_project_path("Projects/Invoices/2026");
    request.set_batch_name("Batch 0001");
    request.mutable_creator()->set_user_name("alice");
    request.mutable_creator()->set_domain("OFFICE");
    request.mutable_synthetic()->set_pages(20);
    // Tasks go straight into the core, which saves a gRPC round trip for each of up to 50,000. One
    // request serves them all; only the name changes.
    for (int i = 0; i < taskCount; ++i) {
        request.set_name("Task " + std::to_string(i));
        pb::Id id;
        installation.host->ServerCore()->SubmitTask(request, &id);
    }
    grpc::ChannelArguments args;
    // The default limit for a received message is 4 MB, which a list of 50,000 tasks can exceed.
    args.SetMaxReceiveMessageSize(512 * 1024 * 1024);
    auto channel = grpc::CreateCustomChannel(installation.host->Endpoint().toStdString(),
                                             grpc::InsecureChannelCredentials(), args);
    installation.server = pb::ProcessingServer::NewStub(channel);
    installation.tasks = pb::BackgroundTasksManager::NewStub(channel);
    return installation;
}

void GetTasks(benchmark::State& state)
{
    Installation& installation = ServerWithTasks(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pb::TaskList list;
        // The length is checked along with the status, so a short list cannot give a flattering
        // time. The measured time includes decoding the reply and freeing the previous one.
        if (!installation.tasks->GetTasks(Context().get(), pb::Empty(), &list).ok() ||
            list.tasks_size() != state.range(0))
            state.SkipWithError("GetTasks failed");
        benchmark::DoNotOptimize(list);
    }
    state.counters["round_trips_per_refresh"] = 1;
    // Earlier sizes stay cached in this process, so the figure for 50,000 tasks also holds the
    // servers with 1,000 and 10,000 if those cases ran before.
    state.counters["process_rss_mb"] = ResidentMegabytes();
}
BENCHMARK(GetTasks)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void GetStations(benchmark::State& state)
{
    // Zero tasks and 1,000 stations form a key of their own, so this server is never one that
    // GetTasks filled.
    Installation& installation = ServerWithTasks(0, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pb::StationList list;
        if (!installation.server->GetStations(Context().get(), pb::Empty(), &list).ok() ||
            list.stations_size() != state.range(0))
            state.SkipWithError("GetStations failed");
        benchmark::DoNotOptimize(list);
    }
    state.counters["round_trips_per_refresh"] = 1;
}
BENCHMARK(GetStations)->Arg(1000)->Unit(benchmark::kMillisecond);

// A station runs one task that writes 10,000 entries (errors and warnings
// among them); the log is then read in blocks of 500, all kinds and errors only.
void ReadLog(benchmark::State& state)
{
    // Both cases, all kinds and errors only, read the same log; the station, the server and the
    // task are set up by whichever call comes first.
    static std::unique_ptr<DaemonHost> station;
    static std::unique_ptr<DaemonHost> server;
    static std::unique_ptr<pb::BackgroundTasksManager::Stub> tasks;
    static std::string taskId;
    if (!server) {
        DaemonOptions stationOptions;
        stationOptions.role = DR_Station;
        stationOptions.listen = QStringLiteral("127.0.0.1:0");
        stationOptions.name = QStringLiteral("Bench station");
        stationOptions.executors = 1;
        station = std::make_unique<DaemonHost>(stationOptions);
        QString error;
        if (!station->Start(error))
            qFatal("%s", qPrintable(error));
        DaemonOptions options;
        options.role = DR_Server;
        options.listen = QStringLiteral("127.0.0.1:0");
        options.server.name = QStringLiteral("Bench");
        // The station had to start first: it listens on port 0, and its endpoint exists only after
        // Start.
        options.server.AddStation(station->Endpoint());
        server = std::make_unique<DaemonHost>(options);
        if (!server->Start(error))
            qFatal("%s", qPrintable(error));
        tasks = pb::BackgroundTasksManager::NewStub(
            grpc::CreateChannel(server->Endpoint().toStdString(), grpc::InsecureChannelCredentials()));
        pb::SubmitTaskRequest request;
        request.set_name("Logged");
        // The rates ask for 9,000 infos, 900 warnings and 90 errors over 9,000 pages, 9,990
        // entries together. Read in blocks of 500 that makes 20 calls for all kinds and one for
        // errors only.
        request.mutable_synthetic()->set_pages(9000);
        request.mutable_synthetic()->set_infos_per_100_pages(100);
        request.mutable_synthetic()->set_warnings_per_100_pages(10);
        request.mutable_synthetic()->set_errors_per_100_pages(1);
        pb::Id id;
        tasks->SubmitTask(Context().get(), request, &id);
        taskId = id.value();
        // The log should be complete before it is timed, so this polls until the task has
        // succeeded, for up to 3,000 rounds of at least 10 ms each, or about 30 seconds.
        for (int i = 0; i < 3000; ++i) {
            pb::Task task;
            pb::Id ask;
            ask.set_value(taskId);
            tasks->GetTask(Context().get(), ask, &task);
            if (task.state().status() == pb::TASK_STATUS_SUCCEEDED)
                break;
            QThread::msleep(10);
        }
    }
    const bool errorsOnly = state.range(0) == 1;
    int blocks = 0;
    for (auto _ : state) {
        int first = 0;
        // Reset in each iteration, so the counter reports the calls of one pass over the log and
        // not their sum.
        blocks = 0;
        for (;;) {
            pb::GetLogEntriesRequest request;
            request.set_id(taskId);
            if (errorsOnly)
                request.add_kinds(pb::LOG_KIND_ERROR);
            else
                request.set_all_kinds(true);
            request.set_first(first);
            request.set_max_count(500);
            pb::LogEntries entries;
            if (!tasks->GetLogEntries(Context().get(), request, &entries).ok()) {
                state.SkipWithError("GetLogEntries failed");
                break;
            }
            ++blocks;
            first += entries.entries_size();
            // A block that is not full marks the end of the log. A log of exactly 1,000 entries
            // therefore takes three calls, the last one empty. The 500 here has to match the count
            // asked for above; a smaller request would end the loop after its first block.
            if (entries.entries_size() < 500)
                break;
        }
    }
    state.counters["blocks"] = blocks;
}
BENCHMARK(ReadLog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Tasks per second through one server and two stations of four executors,
// on tasks of one page that take no time: the cost of dispatch and relay.
void Throughput(benchmark::State& state)
{
    std::vector<std::unique_ptr<DaemonHost>> stations;
    DaemonOptions options;
    options.role = DR_Server;
    options.listen = QStringLiteral("127.0.0.1:0");
    options.server.name = QStringLiteral("Bench");
    for (int i = 0; i < 2; ++i) {
        DaemonOptions stationOptions;
        stationOptions.role = DR_Station;
        stationOptions.listen = QStringLiteral("127.0.0.1:0");
        stationOptions.name = QStringLiteral("Station %1").arg(i);
        stationOptions.executors = 4;
        stations.push_back(std::make_unique<DaemonHost>(stationOptions));
        QString error;
        if (!stations.back()->Start(error))
            qFatal("%s", qPrintable(error));
        options.server.AddStation(stations.back()->Endpoint());
    }
    // Declared after the stations and so destroyed before them when the function returns.
    DaemonHost server(options);
    QString error;
    if (!server.Start(error))
        qFatal("%s", qPrintable(error));
    auto tasks = pb::BackgroundTasksManager::NewStub(
        grpc::CreateChannel(server.Endpoint().toStdString(), grpc::InsecureChannelCredentials()));
    QThread::msleep(300); // the stations start
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        pb::SubmitTaskRequest request;
        request.set_name("Quick");
        request.mutable_synthetic()->set_pages(1);
        // Submitting is part of the measured time. The calls go out one after another, and the
        // stations can work on the first tasks while later ones are still being sent.
        for (int i = 0; i < count; ++i) {
            pb::Id id;
            tasks->SubmitTask(Context().get(), request, &id);
        }
        for (;;) {
            pb::TaskList list;
            tasks->GetTasks(Context().get(), pb::Empty(), &list);
            int finished = 0;
            for (const pb::Task& task : list.tasks())
                finished += task.state().status() == pb::TASK_STATUS_SUCCEEDED;
            // Compared with the length of the list and not with count, because the server also
            // lists the tasks of earlier iterations: 2,000 after the first, 4,000 after the
            // second.
            if (finished == list.tasks_size())
                break;
            QThread::msleep(5);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// One stored task change: arg 1 as a client's answer waits for it (synced to
// the disk before it returns), arg 0 as progress is written (not synced).
// The folder is in the build tree's file system unless BENCH_DATA names
// another.
void StoreWrite(benchmark::State& state)
{
    // The usual temporary folder may be held in memory, where a sync costs next to nothing and the
    // two cases would look alike.
    const QString base = qEnvironmentVariable("BENCH_DATA", QCoreApplication::applicationDirPath());
    QTemporaryDir folder(base + QStringLiteral("/store-bench-XXXXXX"));
    ServerDatabase database;
    QString error;
    if (!database.Open(folder.path(), error))
        qFatal("%s", qPrintable(error));
    SqliteTaskStore store(database);
    TaskRecord record;
    record.task.set_id(std::string(16, 'x'));
    record.task.set_name("Store bench");
    record.work.set_pages(1);
    record.sequence = 1;
    if (!store.AddTask(record))
        qFatal("AddTask failed");
    // The loop changes the record that the store hands back, not the local one it was added from.
    TaskRecord& stored = *store.FindTask(record.Id());
    int progress = 0;
    for (auto _ : state) {
        // Progress runs from 1 to 99, then 0, and starts over, so each write carries a value
        // different from the last.
        stored.task.mutable_state()->set_progress(++progress % 100);
        // Both cases make the same change to the same task and differ only in the call, so the gap
        // between them is the price of the sync.
        if (!(state.range(0) ? store.TaskChangedDurably(stored) : store.TaskChanged(stored)))
            state.SkipWithError("TaskChanged failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StoreWrite)->Arg(0)->Arg(1)->ArgName("synced")->Unit(benchmark::kMicrosecond);

// Unary calls per second with arg calls in flight at once (GetTasks of 20
// tasks over 8 connections), against docuvaned as a child process: the
// build's own, or the one DOCUVANED names, so that two builds compare.
void ConcurrentCalls(benchmark::State& state)
{
    const QString program =
        qEnvironmentVariable("DOCUVANED", QCoreApplication::applicationDirPath() + QStringLiteral("/docuvaned"));
    QTemporaryDir folder;
    // The daemon is told to listen on port 0 and gets a free port from the system; it reports the
    // number through this file.
    const QString portFile = folder.filePath(QStringLiteral("port"));
    QProcess daemon;
    daemon.start(program,
                 {QStringLiteral("server"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                  QStringLiteral("--port-file"), portFile, QStringLiteral("--log-level"), QStringLiteral("error")});
    int port = 0;
    // Waits up to about 5 seconds. A missing or still empty file yields 0, which keeps the loop
    // going.
    for (int i = 0; i < 500 && port == 0; ++i) {
        QThread::msleep(10);
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly))
            port = file.readAll().trimmed().toInt();
    }
    if (port == 0)
        qFatal("%s did not start", qPrintable(program));
    const std::string target = "127.0.0.1:" + std::to_string(port);
    std::vector<std::unique_ptr<pb::BackgroundTasksManager::Stub>> stubs;
    for (int i = 0; i < 8; ++i) {
        grpc::ChannelArguments args;
        // Without a pool of its own each channel would share one connection to the daemon, and the
        // eight stubs would not spread the load.
        args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
        stubs.push_back(pb::BackgroundTasksManager::NewStub(
            grpc::CreateCustomChannel(target, grpc::InsecureChannelCredentials(), args)));
    }
    pb::SubmitTaskRequest request;
    request.set_name("Task");
    for (int i = 0; i < 20; ++i) {
        pb::Id id;
        stubs[0]->SubmitTask(Context().get(), request, &id);
    }
    // What one asynchronous call needs until it completes. gRPC writes the reply and status
    // through plain pointers, so a Call must neither move nor go away before its tag comes back.
    // Holding each by unique_ptr lets the vector grow without moving them.
    struct Call {
        grpc::ClientContext context;
        pb::TaskList reply;
        grpc::Status status;
        std::unique_ptr<grpc::ClientAsyncResponseReader<pb::TaskList>> reader;
    };
    const int count = static_cast<int>(state.range(0));
    grpc::CompletionQueue queue;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Call>> calls;
        for (int i = 0; i < count; ++i) {
            auto call = std::make_unique<Call>();
            // With 10,000 calls started at once the last ones wait behind the others, so the
            // deadline is twice that of Context().
            call->context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(60));
            // The calls go round the eight stubs in turn, so 10,000 calls put 1,250 on each
            // connection.
            call->reader =
                stubs[static_cast<size_t>(i) % stubs.size()]->AsyncGetTasks(&call->context, pb::Empty(), &queue);
            // The address of the call is its tag, which is how the loop below finds the call that
            // a completion belongs to.
            call->reader->Finish(&call->reply, &call->status, call.get());
            calls.push_back(std::move(call));
        }
        // Takes exactly as many completions as calls were started, in whatever order they arrive.
        // Only then may the vector free the calls at the end of the iteration.
        for (int i = 0; i < count; ++i) {
            void* tag = nullptr;
            bool ok = false;
            queue.Next(&tag, &ok);
            // For a client's Finish the outcome of the call is in its status; the ok flag does not
            // tell whether the call succeeded.
            if (!static_cast<Call*>(tag)->status.ok())
                state.SkipWithError("a call failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    // Read while the daemon is still running, to show how many threads it has after the load.
    QFile status(QStringLiteral("/proc/%1/status").arg(daemon.processId()));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Threads:"))
                state.counters["daemon_threads_after"] = line.mid(8).trimmed().toDouble();
        }
    }
    // A completion queue has to be shut down and then emptied until Next returns false before it
    // may be destroyed.
    queue.Shutdown();
    void* tag = nullptr;
    bool ok = false;
    while (queue.Next(&tag, &ok)) {
    }
    // Asks the daemon to end and gives it 5 seconds; the QProcess destructor kills it if it is
    // still running then.
    daemon.terminate();
    daemon.waitForFinished(5000);
}
BENCHMARK(ConcurrentCalls)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three iterations of 2,000 tasks give 6,000 items. The work is done on the daemons' threads, so
// wall time is the measure.
BENCHMARK(Throughput)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before the benchmarks run, since applicationDirPath() needs the application
    // object to locate the store folder and docuvaned.
    QCoreApplication app(argc, argv);
    DaemonLog::SetLevel(LL_Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::_Exit(0); // the daemons stay up until here; skip their orderly teardown
}
