// The whole console's resident size with 50,000 tasks in its tasks view: the
// application object and its frame start against a server of that many
// tasks, the user opens the tasks node and the refresh timer fires twice.
// Everything the process holds counts (Qt, the resource module, the frame's
// other views), as a user's process monitor shows it; at 100 tasks, what
// the console costs before its tasks. range(1): 0 every task pending, 1 a
// realistic mix (finished tasks kept with their times and station, some
// running); then once more after the finished tasks' records have detached
// (rssDetached_MiB). Also the cost of F5 when nothing changed.

#include "BenchGuiMain.h"
#include "BenchSupport.h"
#include "ConsoleStart.h"
#include "RavelinCommands.h"
#include "TaskData.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void BM_ConsoleMemory(benchmark::State& state)
{
    const int count = int(state.range(0));
    benchsupport::FilledServer server;
    if (!server.Start(count, state, benchsupport::MixArgument(state, 1)))
        return;
    for (auto _ : state) {
        std::unique_ptr<CRavelinApp> app = consolebench::StartConsole(server.daemon.GetAddress());
        QApplication::processEvents();
        consolebench::OpenTasksNode(*app);
        QApplication::processEvents();
        for (int i = 0; i < 2; ++i) {
            app->GetFrame().OnTimer(REFRESH_TIMER_ID);
            QApplication::processEvents();
        }
        if (!consolebench::ShowsEveryTask(*app, count))
            state.SkipWithError("the console does not show every task");
        state.counters["rss_MiB"] = benchsupport::ResidentMiB();
        // Finished tasks detach at their fifth update in a finished state
        // (the first fill was the first) and cache the first page of their
        // log then: the console as it stays, and the tick that paid for it.
        double longestTick = 0;
        for (int i = 2; i < TaskData::DetachAfterFinishedUpdates; ++i) {
            QElapsedTimer tick;
            tick.start();
            app->GetFrame().OnTimer(REFRESH_TIMER_ID);
            QApplication::processEvents();
            longestTick = std::max(longestTick, double(tick.nsecsElapsed()) / 1e6);
        }
        state.counters["rssDetached_MiB"] = benchsupport::ResidentMiB();
        state.counters["longestLaterTick_ms"] = longestTick;
        app->OnAppExit();
        app.reset();
    }
}
BENCHMARK(BM_ConsoleMemory)
    ->ArgNames({"tasks", "mix"})
    ->Args({100, 0})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Args({250000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// F5 in the whole console showing range(0) tasks in its tasks view, nothing
// changed on the server: wall time and the process's CPU time (every thread:
// the refresh's work runs on a worker) per F5.
void BM_ConsoleRefresh(benchmark::State& state)
{
    const int count = int(state.range(0));
    benchsupport::FilledServer server;
    if (!server.Start(count, state))
        return;
    std::unique_ptr<CRavelinApp> app = consolebench::StartConsole(server.daemon.GetAddress());
    QApplication::processEvents();
    consolebench::OpenTasksNode(*app);
    for (int i = 0; i < 2; ++i) {
        app->GetFrame().ExecuteCommand(ID_ZOL_REFRESH);
        QApplication::processEvents();
    }
    if (!consolebench::ShowsEveryTask(*app, count))
        state.SkipWithError("the console does not show every task");
    double cpuMs = 0;
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuMs();
        QElapsedTimer wall;
        wall.start();
        app->GetFrame().ExecuteCommand(ID_ZOL_REFRESH);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        cpuMs += ProcessCpuMs() - cpuBefore;
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["processCpu_ms"] = cpuMs / double(state.iterations());
    app->OnAppExit();
    app.reset();
}
BENCHMARK(BM_ConsoleRefresh)
    ->ArgName("tasks")
    ->Arg(10000)
    ->Arg(250000)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunGuiBenchmarks(argc, argv);
}
