// A tasks-view update against a reference server daemon with 10,000 and
// 50,000 tasks: nothing changed, one task in a hundred changed, every task
// changed. Measured on the GUI thread: the whole Update (the refresh's
// remote call included; the reported time is that of the Update alone, the
// guiThreadCpu_ms counter the GUI thread's own CPU time in it), the view's
// own share of it, the rows it touched and the remote round trips per update.

#include "BackgroundTasksView.h"
#include "DaemonProcess.h"
#include "DaemonTestSupport.h"
#include "DataTestSupport.h"
#include "KFactory.h"
#include "KLanguage.h"
#include "KResource.h"
#include "MonitorParser.h"
#include "MonitorTasksUpdater.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <ctime>
#include <malloc.h>

namespace {

using KObj::CPtr;

bool FillWithTasks(const DaemonProcess& server, int count, QString& error)
{
    QProcess workload;
    workload.setProcessChannelMode(QProcess::MergedChannels);
    workload.start(QCoreApplication::applicationDirPath() + QStringLiteral("/docuvaned"),
                   {QStringLiteral("workload"), QStringLiteral("--server"), server.GetAddress(),
                    QStringLiteral("--count"), QString::number(count), QStringLiteral("--pages"), QStringLiteral("1")});
    if (!workload.waitForFinished(300000) || workload.exitCode() != 0) {
        error = QString::fromLocal8Bit(workload.readAll());
        return false;
    }
    return true;
}

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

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
    TempSettingsHome home;
    FakeMonitorApp app;
    const int count = int(state.range(0));
    const int step = int(state.range(1));
    DaemonProcess server(DaemonProcess::DR_Server, {QStringLiteral("--log-level"), QStringLiteral("warning")});
    QString error;
    if (!server.Start() || !FillWithTasks(server, count, error)) {
        state.SkipWithError((server.GetError() + error).toStdString().c_str());
        return;
    }
    auto client = KObj::CreateObjectAs<Quellar::IBackgroundTasksManagerClient>(Quellar::TasksManagerClientClass);
    client->Connect(server.GetAddress(), GetRemotingProtocol(0));
    MonitorTasksUpdater updater(client);

    QWidget window;
    window.resize(1280, 800);
    Gadra::CWnd frame;
    frame.Attach(&window, false);
    CBackgroundTasksView view;
    view.Create(&frame);
    view.ShowWindow(Gadra::SW_SHOW);
    window.show();
    view.Update(nullptr, &updater, nullptr);
    view.Sort(view.GetColumnIndex(CBackgroundTasksView::COL_NAME), false, true);
    // The first records' arrival is a change of its own: measured from the
    // update after it.
    view.Update(nullptr, &updater, nullptr);
    QApplication::processEvents();
    if (view.GetItemCount() != count)
        state.SkipWithError("the view does not show every task");

    std::vector<CPtr<Quellar::IBackgroundTask>> changing;
    if (step)
        for (qsizetype i = 0; i < updater.taskIds.size(); i += step)
            changing.push_back(updater.GetTask(updater.taskIds[i]).task);
    TouchCounter counter(view.GetModel());
    int round = 0;
    KObj::int64 trips = 0;
    double refreshMs = 0;
    double guiCpuMs = 0;
    for (auto _ : state) {
        if (step) {
            state.PauseTiming();
            const KObj::int32 priority = ++round % 2 ? TP_Low : TP_Normal;
            for (const auto& task : changing)
                task->SetPriority(priority);
            state.ResumeTiming();
        }
        const KObj::int64 tripsBefore = daemontest::RoundTrips(client);
        QElapsedTimer wall;
        const double cpuBefore = ThreadCpuMs();
        wall.start();
        view.Update(nullptr, &updater, nullptr);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        guiCpuMs += ThreadCpuMs() - cpuBefore;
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
    frame.Detach();
}
BENCHMARK(BM_TasksViewUpdate)
    ->ArgNames({"tasks", "changeEvery"})
    ->Args({10000, 0})
    ->Args({10000, 100})
    ->Args({10000, 1})
    ->Args({50000, 0})
    ->Args({50000, 100})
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

double ResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// What the process holds with the tasks view showing range(0) tasks, as the
// console does: resident size before the server is read and after the view
// has its rows and two more refreshes.
void BM_TasksViewMemory(benchmark::State& state)
{
    TempSettingsHome home;
    FakeMonitorApp app;
    const int count = int(state.range(0));
    DaemonProcess server(DaemonProcess::DR_Server, {QStringLiteral("--log-level"), QStringLiteral("warning")});
    QString error;
    if (!server.Start() || !FillWithTasks(server, count, error)) {
        state.SkipWithError((server.GetError() + error).toStdString().c_str());
        return;
    }
    QWidget window;
    window.resize(1280, 800);
    Gadra::CWnd frame;
    frame.Attach(&window, false);
    CBackgroundTasksView view;
    view.Create(&frame);
    view.ShowWindow(Gadra::SW_SHOW);
    window.show();
    QApplication::processEvents();
    malloc_trim(0);
    const double before = ResidentMiB();
    for (auto _ : state) {
        auto client = KObj::CreateObjectAs<Quellar::IBackgroundTasksManagerClient>(Quellar::TasksManagerClientClass);
        client->Connect(server.GetAddress(), GetRemotingProtocol(0));
        MonitorTasksUpdater updater(client);
        for (int i = 0; i < 3; ++i) {
            view.Update(nullptr, &updater, nullptr);
            QApplication::processEvents();
        }
        if (view.GetItemCount() != count)
            state.SkipWithError("the view does not show every task");
        state.counters["rss_MiB"] = ResidentMiB();
        state.counters["growth_MiB"] = ResidentMiB() - before;
        view.Update(nullptr, nullptr, nullptr);
        client->Disconnect();
    }
    frame.Detach();
}
BENCHMARK(BM_TasksViewMemory)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KObj::LoadModule(QStringLiteral("RPCClientWrappers.dll"));
    try {
        KObj::AddResourcePrefix(QStringLiteral("Saxtrel"), KObj::GetEXEDir());
        KObj::SetCurrentLanguageCode(KObj::LANG_English);
    } catch (const KObj::CException&) {
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
