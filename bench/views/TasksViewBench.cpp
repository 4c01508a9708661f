// A tasks-view update against a reference server daemon with 10,000 and
// 50,000 tasks: nothing changed, one task in a hundred changed, every task
// changed. Measured on the GUI thread: the whole Update (the refresh's
// remote call included; the reported time is that of the Update alone, the
// guiThreadCpu_ms counter the GUI thread's own CPU time in it), the view's
// own share of it, the rows it touched and the remote round trips per update.

#include "BenchGuiMain.h"
#include "BenchSupport.h"
#include "DaemonProcess.h"
#include "DaemonTestSupport.h"
#include "DataTestSupport.h"
#include "KFactory.h"
#include "MonitorParser.h"
#include "MonitorTasksUpdater.h"
#include "TasksViewWindow.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

// Counts what the view's model reports: rewritten cells' rows, inserted and
// removed rows, sorts.
struct TouchCounter {
    explicit TouchCounter(Gadra::CListModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& a, const QModelIndex& b) { touched += b.row() - a.row() + 1; });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) { touched += last - first + 1; });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first, int last) { touched += last - first + 1; });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, [this] { ++sorts; });
    }
    KObj::int64 touched = 0;
    KObj::int64 sorts = 0;
};

// range(0): tasks; range(1): every n-th task gets a new priority before each
// update (0: nothing changes).
void BM_TasksViewUpdate(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int step = int(state.range(1));
    benchsupport::FilledServer server;
    if (!server.Start(count, state))
        return;
    auto client = server.ConnectTasksClient();
    MonitorTasksUpdater updater(client);

    TasksViewWindow window;
    CBackgroundTasksView& view = window.view;
    view.Update(nullptr, &updater, nullptr);
    view.Sort(view.GetColumnIndex(CBackgroundTasksView::COL_NAME), false, true);
    // The first records' arrival is a change of its own: measured from the
    // update after it.
    view.Update(nullptr, &updater, nullptr);
    QApplication::processEvents();
    if (view.GetItemCount() != count)
        state.SkipWithError("the view does not show every task");

    benchsupport::PriorityFlipper changing(benchsupport::EveryNthTask(updater, step));
    TouchCounter counter(view.GetModel());
    KObj::int64 trips = 0;
    double refreshMs = 0;
    double guiCpuMs = 0;
    for (auto _ : state) {
        changing.Flip(state);
        const KObj::int64 tripsBefore = daemontest::RoundTrips(client);
        QElapsedTimer wall;
        const double cpuBefore = benchsupport::ThreadCpuMs();
        wall.start();
        view.Update(nullptr, &updater, nullptr);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        guiCpuMs += benchsupport::ThreadCpuMs() - cpuBefore;
        trips += daemontest::RoundTrips(client) - tripsBefore;

        // The refresh alone, outside the measured time, for the view's share.
        state.PauseTiming();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        updater.Refresh({});
        refreshMs += double(timer.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["roundTrips/update"] = double(trips) / n;
    state.counters["rowsTouched/update"] = double(counter.touched) / n;
    state.counters["sorts/update"] = double(counter.sorts) / n;
    state.counters["refreshAlone_ms"] = refreshMs / n;
    state.counters["guiThreadCpu_ms"] = guiCpuMs / n;
}
BENCHMARK(BM_TasksViewUpdate)
    ->ArgNames({"tasks", "changeEvery"})
    ->Args({10000, 0})
    ->Args({10000, 100})
    ->Args({10000, 1})
    ->Args({50000, 0})
    ->Args({50000, 100})
    ->Args({100000, 0})
    ->Args({250000, 0})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Every task changed: 50,000 priority calls between updates, so fewer rounds.
BENCHMARK(BM_TasksViewUpdate)
    ->ArgNames({"tasks", "changeEvery"})
    ->Args({50000, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What the process holds with the tasks view showing range(0) tasks, as the
// console does: resident size before the server is read and after the view
// has its rows and two more refreshes. range(1): 0 every task pending, 1 a
// realistic mix.
void BM_TasksViewMemory(benchmark::State& state)
{
    const int count = int(state.range(0));
    benchsupport::FilledServer server;
    if (!server.Start(count, state, benchsupport::MixArgument(state, 1)))
        return;
    TasksViewWindow window;
    CBackgroundTasksView& view = window.view;
    QApplication::processEvents();
    malloc_trim(0);
    const double before = benchsupport::ResidentMiB();
    for (auto _ : state) {
        auto client = server.ConnectTasksClient();
        MonitorTasksUpdater updater(client);
        for (int i = 0; i < 3; ++i) {
            view.Update(nullptr, &updater, nullptr);
            QApplication::processEvents();
        }
        if (view.GetItemCount() != count)
            state.SkipWithError("the view does not show every task");
        state.counters["rss_MiB"] = benchsupport::ResidentMiB();
        state.counters["growth_MiB"] = benchsupport::ResidentMiB() - before;
        view.Update(nullptr, nullptr, nullptr);
        client->Disconnect();
    }
}
BENCHMARK(BM_TasksViewMemory)
    ->ArgNames({"tasks", "mix"})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A filter keystroke that matches no row: every cell of every row is read.
// range(1): 0 every task pending, 1 a realistic mix.
void BM_TasksViewFilter(benchmark::State& state)
{
    const int count = int(state.range(0));
    benchsupport::FilledServer server;
    if (!server.Start(count, state, benchsupport::MixArgument(state, 1)))
        return;
    auto client = server.ConnectTasksClient();
    MonitorTasksUpdater updater(client);
    TasksViewWindow window;
    CBackgroundTasksView& view = window.view;
    view.Update(nullptr, &updater, nullptr);
    view.Update(nullptr, &updater, nullptr);
    QApplication::processEvents();
    if (view.GetItemCount() != count)
        state.SkipWithError("the view does not show every task");
    int round = 0;
    for (auto _ : state) {
        view.SetFilter(QStringLiteral("no such text %1").arg(++round));
        if (view.GetModel().GetShownCount() != 0)
            state.SkipWithError("the filter shows rows");
        state.PauseTiming();
        view.SetFilter({});
        state.ResumeTiming();
    }
    view.Update(nullptr, nullptr, nullptr);
}
BENCHMARK(BM_TasksViewFilter)
    ->ArgNames({"tasks", "mix"})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunGuiBenchmarks(argc, argv);
}
