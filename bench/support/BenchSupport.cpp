#include "BenchSupport.h"

#include "MonitorTasksUpdater.h"
#include "TaskData.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <malloc.h>

#include <ctime>

namespace benchsupport {

int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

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

bool RunWorkload(const QStringList& arguments, QString& error)
{
    QProcess workload;
    workload.setProcessChannelMode(QProcess::MergedChannels);
    workload.start(QCoreApplication::applicationDirPath() + QStringLiteral("/docuvaned"),
                   QStringList{QStringLiteral("workload")} + arguments);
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

bool FilledServer::Start(int count, benchmark::State& state)
{
    QString error;
    if (daemon.Start() && FillWithTasks(daemon, count, error))
        return true;
    state.SkipWithError((daemon.GetError() + error).toStdString().c_str());
    return false;
}

std::vector<KObj::CPtr<Quellar::IBackgroundTask>> EveryNthTask(MonitorTasksUpdater& updater, int step)
{
    std::vector<KObj::CPtr<Quellar::IBackgroundTask>> tasks;
    if (step)
        for (qsizetype i = 0; i < updater.taskIds.size(); i += step)
            tasks.push_back(updater.GetTask(updater.taskIds[i]).task);
    return tasks;
}

void PriorityFlipper::Flip(benchmark::State& state)
{
    if (tasks.empty())
        return;
    state.PauseTiming();
    const KObj::int32 priority = ++round % 2 ? TP_Low : TP_Normal;
    for (const auto& task : tasks)
        task->SetPriority(priority);
    state.ResumeTiming();
}

} // namespace benchsupport
