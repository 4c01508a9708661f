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

// A server daemon with tasks, for the data layer in a settings home of its
// own and with an application object to report to.
struct FilledServer {
    TempSettingsHome home;
    FakeMonitorApp app;
    DaemonProcess daemon{DaemonProcess::DR_Server, {QStringLiteral("--log-level"), QStringLiteral("warning")}};

    // Starts the daemon and fills it with count tasks; false, the benchmark
    // skipped with the daemon's or the generator's output, otherwise.
    bool Start(int count, benchmark::State& state);
};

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
