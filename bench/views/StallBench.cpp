// How long the GUI thread stops answering: a timer ticks every 10 ms on the
// GUI thread and the longest gap between two ticks is the stall a user sees
// (menus, painting). Measured while the tasks view starts against a server
// with 50,000 tasks and refreshes twice, and while every call to a server
// hangs (the daemon stopped with SIGSTOP) during a refresh, with a 2-second
// call deadline; there also how long until the failure reaches the caller and
// until the connection check that precedes the connection-lost procedure has
// its answer.

#include "BackgroundTasksView.h"
#include "DaemonProcess.h"
#include "DataTestSupport.h"
#include "KException.h"
#include "KFactory.h"
#include "KLanguage.h"
#include "KResource.h"
#include "MonitorParser.h"
#include "MonitorServerData.h"
#include "MonitorTasksUpdater.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <csignal>
#include <functional>

namespace {

constexpr int CallDeadlineMs = 2000;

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

// Runs the steps one after the other from the event loop, as timer ticks
// would, and records the longest gap between two ticks of a 10 ms timer.
class StallProbe {
public:
    double Run(const std::vector<std::function<void()>>& steps)
    {
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(10);
        QElapsedTimer since;
        double longest = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, double(since.nsecsElapsed()) / 1e6);
            since.restart();
        });
        QEventLoop loop;
        size_t next = 0;
        std::function<void()> step = [&] {
            if (next == steps.size()) {
                QTimer::singleShot(50, &loop, &QEventLoop::quit);
                return;
            }
            steps[next++]();
            QTimer::singleShot(30, step);
        };
        since.start();
        ticker.start();
        QTimer::singleShot(30, step);
        loop.exec();
        return longest;
    }
};

struct Console {
    QWidget window;
    Gadra::CWnd frame;
    CBackgroundTasksView view;
    Console()
    {
        window.resize(1280, 800);
        frame.Attach(&window, false);
        view.Create(&frame);
        view.ShowWindow(Gadra::SW_SHOW);
        window.show();
        QApplication::processEvents();
    }
    ~Console() { frame.Detach(); }
};

void BM_StartupStall(benchmark::State& state)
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
    for (auto _ : state) {
        Console console;
        KObj::CPtr<Quellar::IBackgroundTasksManagerClient> client;
        std::unique_ptr<MonitorTasksUpdater> updater;
        StallProbe probe;
        const double longest = probe.Run({
            [&] {
                client = KObj::CreateObjectAs<Quellar::IBackgroundTasksManagerClient>(Quellar::TasksManagerClientClass);
                client->Connect(server.GetAddress(), GetRemotingProtocol(0));
                updater = std::make_unique<MonitorTasksUpdater>(client);
            },
            [&] { console.view.Update(nullptr, updater.get(), nullptr); },
            [&] { console.view.Update(nullptr, updater.get(), nullptr); },
            [&] { console.view.Update(nullptr, updater.get(), nullptr); },
        });
        if (console.view.GetItemCount() != count)
            state.SkipWithError("the view does not show every task");
        state.SetIterationTime(longest / 1e3);
        state.counters["longestGap_ms"] = longest;
        console.view.Update(nullptr, nullptr, nullptr);
    }
}
BENCHMARK(BM_StartupStall)->Arg(50000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HungServerStall(benchmark::State& state)
{
    TempSettingsHome home;
    FakeMonitorApp app;
    DaemonProcess server(DaemonProcess::DR_Server, {QStringLiteral("--log-level"), QStringLiteral("warning")});
    QString error;
    if (!server.Start() || !FillWithTasks(server, 1000, error)) {
        state.SkipWithError((server.GetError() + error).toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        Console console;
        MonitorServerData record;
        if (!record.Connect(server.GetAddress())) {
            state.SkipWithError("no connection");
            break;
        }
        console.view.Update(nullptr, record.tasksUpdater, nullptr);
        ::kill(pid_t(server.GetPid()), SIGSTOP);
        double failedAfter = -1;
        double lostAfter = -1;
        StallProbe probe;
        const double longest = probe.Run({[&] {
            QElapsedTimer call;
            call.start();
            try {
                console.view.Update(nullptr, record.tasksUpdater, nullptr);
            } catch (const KObj::CException&) {
                failedAfter = double(call.nsecsElapsed()) / 1e6;
                // What the application's handler asks before the connection-lost procedure.
                QString text;
                if (!record.CheckConnection(text))
                    lostAfter = double(call.nsecsElapsed()) / 1e6;
            }
        }});
        ::kill(pid_t(server.GetPid()), SIGCONT);
        if (failedAfter < 0 || lostAfter < 0)
            state.SkipWithError("the refresh did not fail, or the check did not see the server gone");
        state.SetIterationTime(longest / 1e3);
        state.counters["longestGap_ms"] = longest;
        state.counters["failureAfter_ms"] = failedAfter;
        state.counters["lostAfter_ms"] = lostAfter;
        state.counters["deadline_ms"] = CallDeadlineMs;
        console.view.Update(nullptr, nullptr, nullptr);
        try {
            record.Disconnect();
        } catch (const KObj::CException&) {
        }
    }
}
BENCHMARK(BM_HungServerStall)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("RAVELIN_REMOTING_CALL_TIMEOUT_MS", QByteArray::number(CallDeadlineMs));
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
