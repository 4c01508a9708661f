#pragma once
// What the benchmarks against reference daemons share.

#include "DaemonProcess.h"
#include "DataTestSupport.h"
#include "Quellar.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <utility>
#include <vector>

class MonitorTasksUpdater;

namespace benchsupport {

// Runs the benchmarks the command line selects; the application object must
// exist already. The process's exit code.
int RunBenchmarks(int argc, char** argv);

// Bytes malloc hands out right now.
size_t HeapInUse();
// CPU time of the calling thread.
double ThreadCpuMs();
// The process's resident size (0 when /proc cannot be read).
double ResidentMiB();

// Runs the reference daemon's workload generator (docuvaned beside the
// benchmark) with these arguments and waits until it is done; false with its
// output in error otherwise.
bool RunWorkload(const QStringList& arguments, QString& error);
// count one-page tasks submitted to a server daemon.
bool FillWithTasks(const DaemonProcess& server, int count, QString& error);

// What the tasks of a filled server have been through.
enum TTaskMix {
    // Submitted to a server without stations: every task pending, without
    // start or finish time, station or log.
    TM_PendingOnly,
    // As an installation at work shows them with the usual keep settings:
    // about half finished and kept (failed, or with warnings in their log),
    // RunningInMix running on a station, the rest pending behind them.
    TM_Realistic,
};

// A server daemon with tasks, for the data layer in a settings home of its
// own and with an application object to report to.
struct FilledServer {
    // Tasks that run (for hours) in a realistic mix: the station's executors.
    static constexpr int RunningInMix = 8;

    TempSettingsHome home;
    FakeMonitorApp app;
    DaemonProcess daemon{DaemonProcess::DR_Server, {QStringLiteral("--log-level"), QStringLiteral("warning")}};
    DaemonProcess station{DaemonProcess::DR_Station,
                          {QStringLiteral("--name"), QStringLiteral("scan-01"), QStringLiteral("--executors"),
                           QString::number(RunningInMix), QStringLiteral("--log-level"), QStringLiteral("warning")}};

    // Starts the daemon and fills it with count tasks of the mix; false, the
    // benchmark skipped with the daemons' or the generator's output, otherwise.
    bool Start(int count, benchmark::State& state, TTaskMix mix = TM_PendingOnly);
    // A tasks manager client of the module, connected to the server.
    KObj::CPtr<Quellar::IBackgroundTasksManagerClient> ConnectTasksClient() const;

private:
    bool FillRealistic(int count, QString& error);
};

// The benchmark's mix from an argument (0 pending only, 1 realistic) and its
// label in the report.
TTaskMix MixArgument(benchmark::State& state, int argument);

// Every step-th task the updater holds (none for step 0).
std::vector<KObj::CPtr<Quellar::IBackgroundTask>> EveryNthTask(MonitorTasksUpdater& updater, int step);

// Gives the tasks a new priority, low and normal in turn, outside the
// measured time: the change the next refresh has to pick up.
class PriorityFlipper {
public:
    explicit PriorityFlipper(std::vector<KObj::CPtr<Quellar::IBackgroundTask>> tasks) : tasks(std::move(tasks)) {}
    // Nothing (not even a pause of the timing) when there are no tasks.
    void Flip(benchmark::State& state);

private:
    std::vector<KObj::CPtr<Quellar::IBackgroundTask>> tasks;
    int round = 0;
};

} // namespace benchsupport
