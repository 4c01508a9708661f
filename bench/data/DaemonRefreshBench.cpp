// Refresh cost through the real remoting client against a reference server
// daemon filled by its workload generator: time and round trips per
// refresh, and the memory the records and their remote objects take.

#include "BenchSupport.h"
#include "DaemonProcess.h"
#include "DaemonTestSupport.h"
#include "DataTestSupport.h"
#include "MonitorParser.h"
#include "MonitorStationsUpdater.h"
#include "MonitorTasksUpdater.h"

#include <benchmark/benchmark.h>

namespace {

// range(0): tasks; range(1): every n-th record's task gets a new priority
// before each refresh (0: nothing changes).
void BM_DaemonTasksRefresh(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int step = int(state.range(1));
    benchsupport::FilledServer server;
    if (!server.Start(count, state))
        return;
    auto client = server.ConnectTasksClient();
    // The baseline is taken once the server and the client exist, so the growth up to after covers
    // the updater, its records and what the first list adds to the client.
    const size_t before = benchsupport::HeapInUse();
    {
        // In a block of its own, so that the updater is gone before the client and the server are
        // torn down.
        MonitorTasksUpdater updater(client);
        updater.Refresh({});
        const size_t after = benchsupport::HeapInUse();
        if (updater.tasks.size() != count)
            state.SkipWithError("the manager did not report every task");

        // Built after the first refresh because it takes its tasks from the updater: with step
        // 100, every hundredth of 10,000 records, so 100 tasks change per round.
        benchsupport::PriorityFlipper changing(benchsupport::EveryNthTask(updater, step));
        KObj::int64 trips = 0;
        for (auto _ : state) {
            changing.Flip(state);
            // Read after Flip, so that calls it makes through this client do not count as trips of
            // the refresh.
            const KObj::int64 tripsBefore = daemontest::RoundTrips(client);
            updater.Refresh({});
            trips += daemontest::RoundTrips(client) - tripsBefore;
            // With step 0 nothing is meant to change, so the check applies to the other cases.
            // Without it a lost change would pass for a fast refresh.
            if (step && !updater.anyChange)
                state.SkipWithError("no change seen");
        }
        state.counters["roundTrips/refresh"] = double(trips) / double(state.iterations());
        // Scaled to 10,000 records so that runs of different sizes compare: a growth of 50 MB with
        // 50,000 tasks gives 10 MB.
        state.counters["bytes/10k records"] = double(after - before) * 10000.0 / count;
    }
}
BENCHMARK(BM_DaemonTasksRefresh)
    ->ArgNames({"tasks", "changeEvery"})
    ->Args({10000, 0})
    ->Args({10000, 100})
    ->Args({10000, 1})
    ->Args({50000, 0})
    ->Args({50000, 100})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
// Every task changed: 50,000 priority calls between refreshes, so fewer rounds.
BENCHMARK(BM_DaemonTasksRefresh)
    ->ArgNames({"tasks", "changeEvery"})
    ->Args({50000, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_DaemonStationsRefresh(benchmark::State& state)
{
    // Declared first and so destroyed last, after the updater, the client and the daemon below.
    TempSettingsHome home;
    FakeMonitorApp app;
    DaemonProcess server(DaemonProcess::DR_Server, {QStringLiteral("--log-level"), QStringLiteral("warning")});
    if (!server.Start()) {
        state.SkipWithError(server.GetError().toStdString().c_str());
        return;
    }
    auto client = KObj::CreateObjectAs<Quellar::IDVProcessingServerClient>(Quellar::ServerClientClass);
    client->Connect(server.GetAddress(), GetRemotingProtocol(0));
    for (int i = 0; i < state.range(0); ++i)
        client->AddStation(QStringLiteral("station-%1.example:47101").arg(i), 0);
    // The first refresh takes in the new stations before the timing, so the loop measures
    // refreshes of a list already known.
    MonitorStationsUpdater updater(client);
    updater.Refresh();
    KObj::int64 trips = 0;
    for (auto _ : state) {
        const KObj::int64 tripsBefore = daemontest::RoundTrips(client);
        benchmark::DoNotOptimize(updater.Refresh());
        trips += daemontest::RoundTrips(client) - tripsBefore;
    }
    state.counters["roundTrips/refresh"] = double(trips) / double(state.iterations());
    state.counters["stations"] = double(updater.stations.size());
}
BENCHMARK(BM_DaemonStationsRefresh)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
