// Refresh costs through the remoting module against real daemons: GetTasks of
// 1,000 to 250,000 tasks (the states read that a refresh reads),
// GetStations of 1,000 stations, and a 10,000-entry log read in blocks of 500.
// Counters: round trips per refresh (must be 1) and the list size.

#include "DaemonProcess.h"
#include "KException.h"
#include "KFactory.h"
#include "Quellar.h"
#include "RemotingDiagnostics.h"
#include "WholeListClient.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>
#include <grpcpp/create_channel.h>

#include <cstdio>
#include <map>

namespace pb = docuvane::remoting::v1;
using KObj::CArray;
using KObj::CPtr;

namespace {

template <class I> CPtr<I> Create(const char* className)
{
    return std::dynamic_pointer_cast<I>(KObj::DoCreateObject(QString::fromLatin1(className)));
}

// The benchmarks take this count before and after their loop and use the difference, which keeps
// the set-up calls out. The client must implement IRemotingDiagnostics.
KObj::int64 RoundTrips(const CPtr<KObj::CObject>& client)
{
    return std::dynamic_pointer_cast<Remoting::IRemotingDiagnostics>(client)->GetRoundTrips();
}

// Submits tasks straight through the protocol (the module has no submit call).
bool Submit(const std::string& target, int count, const pb::SyntheticWork& work)
{
    auto stub = pb::BackgroundTasksManager::NewStub(grpc::CreateChannel(target, grpc::InsecureChannelCredentials()));
    for (int i = 0; i < count; ++i) {
        pb::SubmitTaskRequest request;
        request.set_name("bench task " + std::to_string(i));
        request.set_project_path("/bench/project");
        // Groups of a hundred: tasks 0 to 99 go into batch 0, and 50,000 tasks make 500 batches.
        request.set_batch_name("batch " + std::to_string(i / 100));
        request.mutable_creator()->set_user_name("bench");
        request.set_priority(pb::TASK_PRIORITY_NORMAL);
        *request.mutable_synthetic() = work;
        pb::Id reply;
        // A ClientContext serves one call only, so each submit makes its own. The ten seconds
        // therefore count for that call, not for the whole loop.
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
        // The first failure ends the loop; tasks submitted before it stay on the server.
        if (!stub->SubmitTask(&context, request, &reply).ok())
            return false;
    }
    return true;
}

// One server daemon per task count, started on first use and kept for the run.
DaemonProcess* ServerWithTasks(int count)
{
    // Keyed by task count, so the benchmarks that ask for 10,000 tasks share one daemon and its
    // tasks. The map owns the daemon: callers get a plain pointer and must not delete it.
    static std::map<int, std::unique_ptr<DaemonProcess>> servers;
    auto& slot = servers[count];
    if (!slot) {
        slot = std::make_unique<DaemonProcess>(DaemonProcess::DR_Server);
        if (!slot->Start()) {
            std::fprintf(stderr, "%s\n", slot->GetError().toLocal8Bit().constData());
            return nullptr;
        }
        // Without stations the tasks stay pending: the list does not change under the benchmark.
        pb::SyntheticWork work;
        work.set_pages(10);
        if (!Submit(slot->GetAddress().toStdString(), count, work))
            return nullptr;
    }
    return slot.get();
}

void BM_GetTasks(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    DaemonProcess* server = ServerWithTasks(count);
    if (!server) {
        state.SkipWithError("no server");
        return;
    }
    auto tasks = Create<Quellar::IBackgroundTasksManagerClient>(Quellar::TasksManagerClientClass);
    std::dynamic_pointer_cast<Quellar::IRemotingClient>(tasks)->Connect(server->GetAddress(), 1);
    CArray<CPtr<Quellar::IBackgroundTask>> list;
    // The first list is every task (BM_GetFirstTaskList): the refreshes
    // measured here are those after it, in which nothing changed.
    tasks->GetTasks(list);
    const KObj::int64 before = RoundTrips(tasks);
    KObj::int64 read = 0;
    for (auto _ : state) {
        tasks->GetTasks(list);
        // The states a refresh reads: those the client names as changed, or
        // every one when the list may differ in any way.
        Quellar::TTaskListChanges changes;
        tasks->GetLastListChanges(changes);
        for (const auto& task : changes.whole ? list : changes.changed) {
            CPtr<Quellar::IBackgroundTaskState> taskState;
            task->GetState(taskState);
            benchmark::DoNotOptimize(taskState->GetStatus());
            ++read;
        }
    }
    state.counters["states_read_per_refresh"] = static_cast<double>(read) / static_cast<double>(state.iterations());
    state.counters["round_trips_per_refresh"] =
        static_cast<double>(RoundTrips(tasks) - before) / static_cast<double>(state.iterations());
    state.counters["tasks"] = static_cast<double>(list.size());
    std::dynamic_pointer_cast<Quellar::IRemotingClient>(tasks)->Disconnect();
}
BENCHMARK(BM_GetTasks)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);

// The first list of a client: every task comes.
void BM_GetFirstTaskList(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    DaemonProcess* server = ServerWithTasks(count);
    if (!server) {
        state.SkipWithError("no server");
        return;
    }
    CArray<CPtr<Quellar::IBackgroundTask>> list;
    for (auto _ : state) {
        state.PauseTiming();
        // A new client has no earlier list to build on, so every iteration measures a first list.
        // Creating and connecting it stay outside the timing.
        auto tasks = Create<Quellar::IBackgroundTasksManagerClient>(Quellar::TasksManagerClientClass);
        std::dynamic_pointer_cast<Quellar::IRemotingClient>(tasks)->Connect(server->GetAddress(), 1);
        state.ResumeTiming();
        tasks->GetTasks(list);
        benchmark::DoNotOptimize(list.size());
        state.PauseTiming();
        // Dropped while the timing is paused; otherwise the next GetTasks would release the old
        // tasks inside the timed part.
        list.clear();
        std::dynamic_pointer_cast<Quellar::IRemotingClient>(tasks)->Disconnect();
        state.ResumeTiming();
    }
    state.counters["tasks"] = static_cast<double>(count);
}
BENCHMARK(BM_GetFirstTaskList)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Every task's priority changed through the protocol (outside the timing),
// many calls in flight: a quarter of a million calls one after the other
// would take longer than the benchmark.
bool ChangeEveryTask(pb::BackgroundTasksManager::Stub& stub, const std::vector<std::string>& ids, int round)
{
    // Three values in turn: both readers see a change at every refresh.
    // The tasks start at normal; rounds 1 and 2 come first.
    static const pb::TaskPriority priorities[] = {pb::TASK_PRIORITY_NORMAL, pb::TASK_PRIORITY_LOW,
                                                  pb::TASK_PRIORITY_HIGH};
    struct Call {
        grpc::ClientContext context;
        pb::Empty reply;
        grpc::Status status;
        std::unique_ptr<grpc::ClientAsyncResponseReader<pb::Empty>> reader;
    };
    constexpr size_t InFlight = 256;
    grpc::CompletionQueue queue;
    size_t next = 0;
    size_t pending = 0;
    bool ok = true;
    auto start = [&] {
        auto* call = new Call;
        call->context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
        pb::SetTaskPriorityRequest request;
        request.set_id(ids[next++]);
        request.set_priority(priorities[round % 3]);
        call->reader = stub.AsyncSetTaskPriority(&call->context, request, &queue);
        call->reader->Finish(&call->reply, &call->status, call);
        ++pending;
    };
    while (next < ids.size() && pending < InFlight)
        start();
    while (pending > 0) {
        void* tag = nullptr;
        bool done = false;
        if (!queue.Next(&tag, &done))
            return false;
        std::unique_ptr<Call> call(static_cast<Call*>(tag));
        --pending;
        ok = ok && done && call->status.ok();
        if (ok && next < ids.size())
            start();
    }
    queue.Shutdown();
    void* tag = nullptr;
    bool done = false;
    while (queue.Next(&tag, &done)) {
    }
    return ok;
}

// A refresh in which every task changed: the module's GetTasks with each
// task's state read, as the tasks updater reads it (the reported time), and
// the whole-list client on the same server in the same run (counters; the
// ratio is module / whole-list client), and the plainest peer that only
// decodes the whole list (module/decoding).
void BM_EverythingChanged(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    DaemonProcess* server = ServerWithTasks(count);
    if (!server) {
        state.SkipWithError("no server");
        return;
    }
    const std::string target = server->GetAddress().toStdString();
    auto tasks = Create<Quellar::IBackgroundTasksManagerClient>(Quellar::TasksManagerClientClass);
    std::dynamic_pointer_cast<Quellar::IRemotingClient>(tasks)->Connect(server->GetAddress(), 1);
    CArray<CPtr<Quellar::IBackgroundTask>> list;
    tasks->GetTasks(list);
    std::vector<std::string> ids;
    for (const auto& task : list)
        ids.emplace_back(reinterpret_cast<const char*>(task->GetId().bytes.data()), task->GetId().bytes.size());
    WholeListClient peer(target);
    peer.Refresh();
    DecodingClient decoder(target);
    decoder.RefreshHeldChanges();
    auto stub = pb::BackgroundTasksManager::NewStub(grpc::CreateChannel(target, grpc::InsecureChannelCredentials()));

    int round = 0;
    double moduleMs = 0;
    double peerMs = 0;
    double decoderMs = 0;
    double changesDecodingMs = 0;
    double heldChangesMs = 0;
    KObj::int64 changed = 0;
    for (auto _ : state) {
        if (!ChangeEveryTask(*stub, ids, ++round)) {
            state.SkipWithError("priority call failed");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        tasks->GetTasks(list);
        for (const auto& task : list) {
            CPtr<Quellar::IBackgroundTaskState> taskState;
            task->GetState(taskState);
            benchmark::DoNotOptimize(taskState->GetStatus());
            benchmark::DoNotOptimize(taskState->GetPriority());
        }
        const double module = double(timer.nsecsElapsed()) / 1e6;
        Quellar::TTaskListChanges listChanges;
        tasks->GetLastListChanges(listChanges);
        changed += listChanges.whole ? list.size() : listChanges.changed.size();

        if (!ChangeEveryTask(*stub, ids, ++round)) {
            state.SkipWithError("priority call failed");
            break;
        }
        timer.restart();
        if (!peer.Refresh()) {
            state.SkipWithError("whole list call failed");
            break;
        }
        peerMs += double(timer.nsecsElapsed()) / 1e6;
        // Decoding costs the same whatever changed.
        timer.restart();
        if (!decoder.Refresh()) {
            state.SkipWithError("decoding client's call failed");
            break;
        }
        decoderMs += double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        if (!decoder.RefreshChanges()) {
            state.SkipWithError("decoding client's call failed");
            break;
        }
        changesDecodingMs += double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        if (!decoder.RefreshHeldChanges()) {
            state.SkipWithError("decoding client's call failed");
            break;
        }
        heldChangesMs += double(timer.nsecsElapsed()) / 1e6;
        moduleMs += module;
        state.SetIterationTime(module / 1e3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["module_ms"] = moduleMs / n;
    state.counters["wholeListClient_ms"] = peerMs / n;
    state.counters["module/wholeList"] = peerMs > 0 ? moduleMs / peerMs : 0;
    state.counters["decodingClient_ms"] = decoderMs / n;
    state.counters["module/decoding"] = decoderMs > 0 ? moduleMs / decoderMs : 0;
    // Where the module's time goes: the call and its decoding on an arena
    // (every task's changes as a client holding nothing gets them, and the
    // call the module makes: every held task changed, held tasks apart), and
    // the rest (matching ids, the tasks' updates, their allocations).
    state.counters["changesCallAndDecoding_ms"] = changesDecodingMs / n;
    state.counters["heldChangesCall_ms"] = heldChangesMs / n;
    state.counters["changed/refresh"] = static_cast<double>(changed) / n;
    state.counters["peerChanged/refresh"] = peer.Changed();
    std::dynamic_pointer_cast<Quellar::IRemotingClient>(tasks)->Disconnect();
}
BENCHMARK(BM_EverythingChanged)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(250000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_GetStations(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // The benchmark library may call this function several times while it looks for an iteration
    // count. The daemon outlives the calls, so the stations are added once, while each call
    // connects a client of its own.
    static std::unique_ptr<DaemonProcess> daemon;
    auto server = Create<Quellar::IDVProcessingServerClient>(Quellar::ServerClientClass);
    if (!daemon) {
        daemon = std::make_unique<DaemonProcess>(DaemonProcess::DR_Server);
        if (!daemon->Start()) {
            state.SkipWithError(daemon->GetError().toLocal8Bit().constData());
            return;
        }
        server->Connect(daemon->GetAddress(), 1);
        for (int i = 0; i < count; ++i)
            server->AddStation(QStringLiteral("bench-station-%1").arg(i, 4, 10, QLatin1Char('0')), 0);
    } else {
        server->Connect(daemon->GetAddress(), 1);
    }
    CArray<CPtr<Quellar::IStationInfo>> stations;
    // Read after the stations were added, so those calls do not count as trips of a refresh.
    const KObj::int64 before = RoundTrips(server);
    for (auto _ : state) {
        server->GetStations(stations);
        for (const auto& station : stations)
            benchmark::DoNotOptimize(station->GetSettings()->GetName());
    }
    state.counters["round_trips_per_refresh"] =
        static_cast<double>(RoundTrips(server) - before) / static_cast<double>(state.iterations());
    state.counters["stations"] = static_cast<double>(stations.size());
}
BENCHMARK(BM_GetStations)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ReadLog(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const int block = 500;
    // Kept between calls together with its one task, so later calls find the log already written
    // and leave the wait below at once.
    static std::unique_ptr<DaemonProcess> daemon;
    if (!daemon) {
        daemon = std::make_unique<DaemonProcess>(DaemonProcess::DR_UserService);
        if (!daemon->Start()) {
            state.SkipWithError(daemon->GetError().toLocal8Bit().constData());
            return;
        }
        pb::SyntheticWork work;
        work.set_pages(entries);
        work.set_page_millis(0);
        work.set_infos_per_100_pages(100);
        // gRPC wants the unix: scheme before a socket path, while ConnectLocal below takes the
        // address as it is.
        if (!Submit("unix:" + daemon->GetAddress().toStdString(), 1, work)) {
            state.SkipWithError("submit failed");
            return;
        }
    }
    auto tasks = Create<Quellar::IBackgroundTasksManagerClient>(Quellar::TasksManagerClientClass);
    std::dynamic_pointer_cast<Quellar::IRemotingClient>(tasks)->ConnectLocal({}, daemon->GetAddress(), 32);
    CArray<CPtr<Quellar::IBackgroundTask>> list;
    // Wait until the task has written its whole log.
    QElapsedTimer waited;
    waited.start();
    // A log still growing would give each pass a different length. The list is polled every 50 ms
    // for up to 60 seconds, and an empty list counts as not ready.
    for (;;) {
        tasks->GetTasks(list);
        CPtr<Quellar::IBackgroundTaskState> taskState;
        if (!list.isEmpty()) {
            list[0]->GetState(taskState);
            if (taskState->GetStatus() >= 3)
                break;
        }
        if (waited.elapsed() > 60000) {
            state.SkipWithError("the task did not finish");
            return;
        }
        QThread::msleep(50);
    }
    // Taken after the wait, so that its polling is not counted.
    const KObj::int64 before = RoundTrips(tasks);
    int read = 0;
    for (auto _ : state) {
        // Reset for each pass, because read is the offset of the next block and, after the loop,
        // the entry count of the last pass.
        read = 0;
        CArray<CPtr<Quellar::ITaskLogEntry>> got;
        for (;;) {
            list[0]->GetLogEntries(got, nullptr, read, block);
            read += static_cast<int>(got.size());
            // A block shorter than 500 marks the end. When the length is a multiple of 500, this
            // takes one more call that brings nothing: 10,000 entries need 20 full blocks and a
            // 21st call.
            if (got.size() < block)
                break;
        }
    }
    state.counters["entries"] = read;
    state.counters["round_trips_per_read"] =
        static_cast<double>(RoundTrips(tasks) - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadLog)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object comes first and the module next, since the benchmarks create their
    // clients by class name from the loaded module.
    QCoreApplication app(argc, argv);
    if (!KObj::LoadModule(QStringLiteral("RPCClientWrappers.dll"))) {
        std::fprintf(stderr, "cannot load RPCClientWrappers\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // A CException that leaves a benchmark ends the run here with its text and exit code 1;
    // benchmarks not yet run are left out.
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const KObj::CException& e) {
        std::fprintf(stderr, "%s\n", e.GetText().toLocal8Bit().constData());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
