/*
 * Runs the selected benchmarks, reads memory and CPU figures for them, and brings a server daemon
 * into a known state before anything is measured. Tasks are submitted by the workload generator, a
 * child process whose output becomes the error text. FilledServer::Start picks the mix: pending
 * tasks need just the daemon, while the realistic mix attaches a station and submits in stages,
 * polling the server until the earlier tasks have finished or are running. The first failure ends
 * the filling and skips the benchmark with the messages collected so far.
 */
#include "BenchSupport.h"

#include "DaemonTestSupport.h"
#include "KFactory.h"
#include "MonitorParser.h"
#include "MonitorStationsUpdater.h"
#include "MonitorTasksUpdater.h"
#include "TaskData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <malloc.h>

#include <ctime>

namespace benchsupport {

int RunBenchmarks(int argc, char** argv)
{
    // Takes the flags it knows out of argv and lowers argc, so what is left for the next check is
    // unknown to the library and ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

size_t HeapInUse()
{
    // Large blocks are mapped on their own and counted in hblkhd, not in uordblks; without the
    // sum, big arrays would be missing from a difference of two readings.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double ThreadCpuMs()
{
    timespec now{};
    // The clock's start means nothing by itself: callers subtract two readings taken on the same
    // thread. 2 s and 500000 ns give 2000.5.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double ResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line reads like "VmRSS:   204800 kB": mid(6) drops the label, trimmed the padding, and
    // the first field, 204800, divided by 1024 gives 200.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

bool RunWorkload(const QStringList& arguments, QString& error)
{
    QProcess workload;
    workload.setProcessChannelMode(QProcess::MergedChannels);
    workload.start(QCoreApplication::applicationDirPath() + QStringLiteral("/docuvaned"),
                   QStringList{QStringLiteral("workload")} + arguments);
    // Also false when the program could not be started, and then error may be left empty. The
    // limit is five minutes; a generator still running after it is killed when workload is
    // destroyed.
    if (!workload.waitForFinished(300000) || workload.exitCode() != 0) {
        error = QString::fromLocal8Bit(workload.readAll());
        return false;
    }
    return true;
}

bool FillWithTasks(const DaemonProcess& server, int count, QString& error)
{
    return RunWorkload({QStringLiteral("--server"), server.GetAddress(), QStringLiteral("--count"),
                        QString::number(count), QStringLiteral("--pages"), QStringLiteral("1")},
                       error);
}

namespace {

// Refreshes until the server holds finished finished tasks and running
// running ones (up to three minutes); false with what it holds otherwise, or
// when a finished task would leave the console's list or lacks its station.
bool WaitForCounts(MonitorTasksUpdater& updater, int finished, int running, QString& error)
{
    QElapsedTimer timer;
    timer.start();
    // Declared outside the loop so that the message after a timeout can tell what the last round
    // saw; each round counts afresh.
    int finishedNow = 0;
    int runningNow = 0;
    while (timer.elapsed() < 180000) {
        updater.Refresh({});
        finishedNow = 0;
        runningNow = 0;
        bool kept = true;
        for (const KObj::CGuid& id : std::as_const(updater.taskIds)) {
            const TaskData& record = updater.GetTask(id);
            const bool done = IsTaskFinished(record.status);
            finishedNow += done ? 1 : 0;
            runningNow += record.status == TS_Running ? 1 : 0;
            if (done && (record.removalTick != 0 || record.StationName().isEmpty()))
                kept = false;
        }
        // A finished task that would not stay fails the wait only once both counts are reached,
        // and then at once, without further polling.
        if (finishedNow >= finished && runningNow >= running) {
            if (!kept)
                error = QStringLiteral("a finished task would leave the list, or ran on no station");
            return kept;
        }
        QThread::msleep(200);
    }
    error = QStringLiteral("the station finished %1 of %2 tasks and runs %3 of %4")
                .arg(finishedNow)
                .arg(finished)
                .arg(runningNow)
                .arg(running);
    return false;
}

} // namespace

bool FilledServer::Start(int count, benchmark::State& state, TTaskMix mix)
{
    QString error;
    // The pending mix never starts the station, so nothing can take the tasks up.
    const bool filled =
        mix == TM_Realistic ? FillRealistic(count, error) : daemon.Start() && FillWithTasks(daemon, count, error);
    if (filled)
        return true;
    // Marks the benchmark as skipped but does not leave it: the caller has to return on false.
    state.SkipWithError((daemon.GetError() + station.GetError() + error).toStdString().c_str());
    return false;
}

bool FilledServer::FillRealistic(int count, QString& error)
{
    if (!station.Start() || !daemon.Start())
        return false;
    auto serverClient = KObj::CreateObjectAs<Quellar::IDVProcessingServerClient>(Quellar::ServerClientClass);
    serverClient->Connect(daemon.GetAddress(), GetRemotingProtocol(0));
    MonitorStationsUpdater stations(serverClient);
    const KObj::CGuid stationId = stations.AddStation(station.GetAddress());
    stations.Refresh();
    stations.StartStations({stationId});

    // Finished at once: a quarter failed with errors in the log, a quarter
    // succeeded with warnings; both stay in the list.
    const int running = qMin(RunningInMix, count / 4);
    // The four parts add up to count, and none is negative. 100 tasks give 8 running, 25 failed,
    // 25 warned and 42 pending; 10 give 2, 2, 3 and 3. It takes at least 32 tasks for running to
    // reach RunningInMix and occupy every executor.
    const int failed = count / 4;
    const int warned = count / 2 - failed;
    const int pending = count - failed - warned - running;
    const QStringList server{QStringLiteral("--server"), daemon.GetAddress()};
    const QStringList quick{QStringLiteral("--pages"), QStringLiteral("3"), QStringLiteral("--page-millis"),
                            QStringLiteral("0")};
    // An empty part counts as submitted without starting the generator, so small counts pass: a
    // count of 1 has only a pending task.
    auto submit = [&](int n, const QStringList& arguments) {
        return n <= 0 ||
               RunWorkload(server + QStringList{QStringLiteral("--count"), QString::number(n)} + arguments, error);
    };
    MonitorTasksUpdater updater(ConnectTasksClient());
    // The order matters: the quick tasks must have finished before the long ones are submitted, or
    // those could hold the executors until the wait runs out.
    if (!submit(failed,
                quick + QStringList{QStringLiteral("--name"), QStringLiteral("Failed"), QStringLiteral("--error-rate"),
                                    QStringLiteral("34"), QStringLiteral("--outcome"), QStringLiteral("fail")}) ||
        !submit(warned, quick + QStringList{QStringLiteral("--name"), QStringLiteral("Checked"),
                                            QStringLiteral("--warning-rate"), QStringLiteral("34"),
                                            QStringLiteral("--outcome"), QStringLiteral("warnings"),
                                            QStringLiteral("--priority"), QStringLiteral("high")}) ||
        !WaitForCounts(updater, failed + warned, 0, error))
        return false;
    // Hours of work keep every executor busy, so what comes after waits.
    if (!submit(running, {QStringLiteral("--name"), QStringLiteral("Long"), QStringLiteral("--pages"),
                          QStringLiteral("1000"), QStringLiteral("--page-millis"), QStringLiteral("60000")}) ||
        !WaitForCounts(updater, failed + warned, running, error))
        return false;
    // Submitted only after the long tasks are seen running, since one-page tasks could otherwise
    // get an executor first. Nothing waits for these.
    return submit(pending, {QStringLiteral("--name"), QStringLiteral("Queued"), QStringLiteral("--pages"),
                            QStringLiteral("1"), QStringLiteral("--priority"), QStringLiteral("low")});
}

TTaskMix MixArgument(benchmark::State& state, int argument)
{
    // argument is the position of the range, not its value: 1 reads range(1). Any value but 0
    // means realistic.
    const bool realistic = state.range(argument) != 0;
    state.SetLabel(realistic ? "realistic mix" : "pending only");
    return realistic ? TM_Realistic : TM_PendingOnly;
}

KObj::CPtr<Quellar::IBackgroundTasksManagerClient> FilledServer::ConnectTasksClient() const
{
    // The daemon must have been started before, as its address is read here.
    auto client = KObj::CreateObjectAs<Quellar::IBackgroundTasksManagerClient>(Quellar::TasksManagerClientClass);
    client->Connect(daemon.GetAddress(), GetRemotingProtocol(0));
    return client;
}

std::vector<KObj::CPtr<Quellar::IBackgroundTask>> EveryNthTask(MonitorTasksUpdater& updater, int step)
{
    std::vector<KObj::CPtr<Quellar::IBackgroundTask>> tasks;
    // Step 0 would never advance the loop. With 1000 ids and step 100 the indexes are 0, 100 and
    // so on to 900, ten tasks; the ids are those of the updater's last refresh.
    if (step)
        for (qsizetype i = 0; i < updater.taskIds.size(); i += step)
            tasks.push_back(updater.GetTask(updater.taskIds[i]).task);
    return tasks;
}

void PriorityFlipper::Flip(benchmark::State& state)
{
    if (tasks.empty())
        return;
    // The timing must be running on entry, so this belongs inside the benchmark's loop; it runs
    // again on return.
    state.PauseTiming();
    // round is raised first, so the first call sets low and the second normal: from the second
    // call on, each sets a priority other than the one before.
    const KObj::int32 priority = ++round % 2 ? TP_Low : TP_Normal;
    for (const auto& task : tasks)
        task->SetPriority(priority);
    state.ResumeTiming();
}

} // namespace benchsupport
