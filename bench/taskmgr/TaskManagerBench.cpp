// One refresh of the background task manager window in user mode, through
// the real remoting client, against the user's service filled by the
// workload generator: GUI-thread time and round trips per refresh, and the
// memory the records and rows take.

#include "AppSettings.h"
#include "BackgroundTaskDialog.h"
#include "BenchGuiMain.h"
#include "BenchSupport.h"
#include "CTrayIcon.h"
#include "DaemonProcess.h"
#include "DaemonTestSupport.h"
#include "DataTestSupport.h"
#include "KFactory.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using KObj::CArray;
using KObj::CPtr;

bool Submit(const DaemonProcess& service, const QStringList& options, QString& error)
{
    return benchsupport::RunWorkload(QStringList{QStringLiteral("--user-socket"), service.GetAddress(),
                                                 QStringLiteral("--log-level"), QStringLiteral("error")} +
                                         options,
                                     error);
}

// One task holds the service's only executor for ten minutes without
// progressing; count tasks wait behind it, so nothing changes by itself.
bool Fill(const DaemonProcess& service, int count, QString& error)
{
    return Submit(service,
                  {QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--pages"), QStringLiteral("1"),
                   QStringLiteral("--page-millis"), QStringLiteral("600000"), QStringLiteral("--name"),
                   QStringLiteral("Blocker")},
                  error) &&
           Submit(service,
                  {QStringLiteral("--count"), QString::number(count), QStringLiteral("--pages"), QStringLiteral("1")},
                  error);
}

// range(0): waiting tasks; range(1): every n-th task gets a new priority
// before each refresh (0: nothing changes).
void BM_ManagerRefresh(benchmark::State& state)
{
    TempSettingsHome home;
    FakeMonitorApp app;
    Gadra::CTrayIcon::SetTrayAvailableForTesting(1);
    BackgroundTaskSettings settings;
    settings.removeCompletedTasks.Set(false);
    QTemporaryDir runtime;
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QDir(runtime.path()).mkpath(QStringLiteral("docuvane"));
    const int count = int(state.range(0));
    const int step = int(state.range(1));
    DaemonProcess service(DaemonProcess::DR_UserService, {QStringLiteral("--executors"), QStringLiteral("8"),
                                                          QStringLiteral("--log-level"), QStringLiteral("warning")});
    service.SetSocketPath(runtime.filePath(QStringLiteral("docuvane/user-service.sock")));
    QString error;
    if (!service.Start() || !Fill(service, count, error)) {
        state.SkipWithError((service.GetError() + error).toStdString().c_str());
        return;
    }
    const size_t before = benchsupport::HeapInUse();
    {
        CBackgroundTaskDialog dialog(RM_User, {});
        if (!dialog.Prepare() || dialog.GetTaskList().GetItemCount() != count + 1) {
            state.SkipWithError("the window did not list every task");
            return;
        }
        const size_t after = benchsupport::HeapInUse();
        auto client = std::dynamic_pointer_cast<KObj::CObject>(
            CPtr<Quellar::IBackgroundTasksManagerClient>(dialog.GetManager(), [](auto*) {}));
        std::vector<CPtr<Quellar::IBackgroundTask>> toChange;
        if (step) {
            CArray<CPtr<Quellar::IBackgroundTask>> all;
            auto other = KObj::CreateObjectAs<Quellar::IBackgroundTasksManagerClient>(Quellar::TasksManagerClientClass);
            other->ConnectLocal({}, service.GetAddress(), 32);
            other->GetTasks(all);
            for (qsizetype i = 0; i < all.size(); i += step)
                if (all.at(i)->GetName() != QLatin1String("Blocker"))
                    toChange.push_back(all.at(i));
        }
        benchsupport::PriorityFlipper changing(std::move(toChange));
        // A finished record reads its log once, on its fifth refresh in a
        // finished status (it detaches): past that, before measuring.
        for (int i = 0; i < TaskData::DetachAfterFinishedUpdates; ++i)
            dialog.Refresh();
        KObj::int64 trips = 0;
        double cpu = 0;
        for (auto _ : state) {
            changing.Flip(state);
            const KObj::int64 tripsBefore = daemontest::RoundTrips(client);
            const double cpuBefore = benchsupport::ThreadCpuMs();
            dialog.Refresh();
            cpu += benchsupport::ThreadCpuMs() - cpuBefore;
            trips += daemontest::RoundTrips(client) - tripsBefore;
            state.PauseTiming();
            QApplication::processEvents();
            state.ResumeTiming();
        }
        state.counters["roundTrips/refresh"] = double(trips) / double(state.iterations());
        state.counters["guiCpuMs/refresh"] = cpu / double(state.iterations());
        state.counters["bytes/task"] = double(after - before) / count;
    }
    qputenv("XDG_RUNTIME_DIR", previousRuntime);
}
BENCHMARK(BM_ManagerRefresh)
    ->ArgNames({"tasks", "changeEvery"})
    ->Args({1000, 0})
    ->Args({1000, 100})
    ->Args({10000, 0})
    ->Args({10000, 100})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunGuiBenchmarks(argc, argv);
}
