// Refresh cost of the tasks and stations updaters. The in-process variants
// measure the updaters' own work over hand-made remote objects (no
// transport); the daemon variants (DaemonBench.cpp) add the real remoting
// client and count round trips.

#include "BenchSupport.h"
#include "DataFakes.h"
#include "DataTestSupport.h"
#include "MonitorStationsUpdater.h"
#include "MonitorTasksUpdater.h"

#include <benchmark/benchmark.h>

#include <utility>

using namespace fakes;

namespace {

// namesChanges: the manager says what each list changed, as the remoting
// module's client does; otherwise every list may differ in any way, as with a
// manager that cannot tell.
struct FakeManager : IBackgroundTasksManagerClient {
    CArray<CPtr<IBackgroundTask>> list;
    std::vector<CPtr<FakeTask>> tasks;
    KObj::int64 calls = 0;
    bool namesChanges = false;
    CArray<CPtr<IBackgroundTask>> touched;
    TTaskListChanges lastChanges;

    explicit FakeManager(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto task = std::make_shared<FakeTask>();
            task->name = QStringLiteral("task %1").arg(i);
            task->batchName = QStringLiteral("batch");
            task->state.status = TS_Running; // running tasks are read on every refresh
            task->state.stationName = QStringLiteral("station");
            tasks.push_back(task);
            list.append(task);
        }
    }
    void Connect(const QString&, int32) override {}
    void ConnectLocal(const QString&, const QString&, int32) override {}
    void Disconnect() override {}
    void GetTasks(CArray<CPtr<IBackgroundTask>>& out) override
    {
        ++calls;
        out = list;
        lastChanges = TTaskListChanges();
        if (namesChanges) {
            lastChanges.call = KObj::uint64(calls);
            lastChanges.whole = calls == 1;
            lastChanges.changed = std::exchange(touched, {});
        }
    }
    void GetLastListChanges(TTaskListChanges& changes) const override { changes = lastChanges; }
    // Changes the progress of every step-th task.
    void Touch(int step)
    {
        for (size_t i = 0; i < tasks.size(); i += size_t(step)) {
            ++tasks[i]->state.progress;
            if (namesChanges) {
                ++tasks[i]->stateRevision;
                touched.append(tasks[i]);
            }
        }
    }
};

// range(0): task count; range(1): every n-th task changes per refresh (0:
// none); range(2): 1 when the manager names its changes.
void BM_TasksRefresh(benchmark::State& state)
{
    FakeMonitorApp app;
    const int count = int(state.range(0));
    const int step = int(state.range(1));
    auto manager = std::make_shared<FakeManager>(count);
    manager->namesChanges = state.range(2) != 0;
    // Such a manager's tasks also say when their state was replaced.
    if (manager->namesChanges)
        for (auto& task : manager->tasks)
            task->stateRevision = 1;
    MonitorTasksUpdater updater(manager);
    const size_t before = benchsupport::HeapInUse();
    updater.Refresh({});
    const size_t after = benchsupport::HeapInUse();
    const KObj::int64 callsBefore = manager->calls;
    const CArray<int32> selected{1, 2, 3};
    for (auto _ : state) {
        if (step) {
            state.PauseTiming();
            manager->Touch(step);
            state.ResumeTiming();
        }
        updater.Refresh(selected);
        benchmark::DoNotOptimize(updater.anyChange);
    }
    state.counters["calls/refresh"] = double(manager->calls - callsBefore) / double(state.iterations());
    state.counters["bytes/10k records"] = double(after - before) * 10000.0 / count;
    state.counters["tasks/s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TasksRefresh)
    ->ArgNames({"tasks", "changeEvery", "namesChanges"})
    ->ArgsProduct({{10000, 20000, 30000, 50000}, {0, 100, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Many tasks hidden (dropped while the manager still reports them): the
// hidden-id test must stay constant-time per task.
void BM_TasksRefreshMostlyHidden(benchmark::State& state)
{
    FakeClock clock;
    FakeMonitorApp app;
    const int count = int(state.range(0));
    auto manager = std::make_shared<FakeManager>(count);
    for (auto& task : manager->tasks)
        task->state.status = TS_Succeeded;
    MonitorTasksUpdater updater(manager);
    updater.Refresh({});
    clock.tick += 20000;
    updater.Refresh({});
    if (!updater.tasks.isEmpty() || updater.hiddenIds.size() != count)
        state.SkipWithError("tasks were not hidden");
    for (auto _ : state)
        updater.Refresh({});
    state.counters["hidden"] = double(updater.hiddenIds.size());
}
BENCHMARK(BM_TasksRefreshMostlyHidden)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_StationsRefresh(benchmark::State& state)
{
    auto server = std::make_shared<FakeServerClient>();
    for (int i = 0; i < state.range(0); ++i) {
        auto info = std::make_shared<FakeStationInfo>();
        info->settings->name = QStringLiteral("station %1").arg(i);
        server->stations.push_back(info);
    }
    MonitorStationsUpdater updater(server);
    updater.Refresh();
    for (auto _ : state)
        benchmark::DoNotOptimize(updater.Refresh());
}
BENCHMARK(BM_StationsRefresh)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
