// How long the GUI thread stops answering: a timer ticks every 10 ms on the
// GUI thread and the longest gap between two ticks is the stall a user sees
// (menus, painting). Measured while the tasks view starts against a server
// with 50,000 tasks and refreshes twice; while the console itself starts
// against that server, its tasks node is opened and the refresh timer fires
// twice (at once, not after its period); and while every call to a server
// hangs (the daemon stopped with SIGSTOP) during a refresh, with a 2-second
// call deadline unless the environment names another; there also how long
// until the failure reaches the caller and until the connection check that
// precedes the connection-lost procedure has its answer. The hung server
// once more with the console's own application and frame: its refresh tick,
// and how long until the connection-lost procedure has removed the server and
// told the user, also while the user opens a menu every 0.3 s.

#include "AppSettings.h"
#include "BenchGuiMain.h"
#include "BenchSupport.h"
#include "ConsoleStart.h"
#include "DaemonProcess.h"
#include "DataTestSupport.h"
#include "GadraGuard.h"
#include "KException.h"
#include "KFactory.h"
#include "MonitorParser.h"
#include "MonitorServerData.h"
#include "MonitorTasksUpdater.h"
#include "MonitorTreeKinds.h"
#include "RavelinApp.h"
#include "RavelinCommands.h"
#include "TasksViewWindow.h"
#include "testing/CScriptedPromptService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <csignal>
#include <functional>

namespace {

// 2 s keeps the hung-server runs short; RAVELIN_REMOTING_CALL_TIMEOUT_MS set
// beforehand measures another deadline (the console's default is 10 s).
int CallDeadlineMs()
{
    bool ok = false;
    const int set = qEnvironmentVariableIntValue("RAVELIN_REMOTING_CALL_TIMEOUT_MS", &ok);
    return ok && set > 0 ? set : 2000;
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

// range(1): the tag of the column the rows are sorted by, -1 for none;
// range(2): 0 every task pending, 1 a realistic mix.
void BM_StartupStall(benchmark::State& state)
{
    const int count = int(state.range(0));
    const KObj::int32 sortTag = KObj::int32(state.range(1));
    benchsupport::FilledServer server;
    if (!server.Start(count, state, benchsupport::MixArgument(state, 2)))
        return;
    for (auto _ : state) {
        TasksViewWindow console;
        if (sortTag >= 0)
            console.view.Sort(console.view.GetColumnIndex(sortTag), false, true);
        QApplication::processEvents();
        KObj::CPtr<Quellar::IBackgroundTasksManagerClient> client;
        std::unique_ptr<MonitorTasksUpdater> updater;
        StallProbe probe;
        double firstFill = 0;
        const double longest = probe.Run({
            [&] {
                client = server.ConnectTasksClient();
                updater = std::make_unique<MonitorTasksUpdater>(client);
            },
            [&] {
                QElapsedTimer fill;
                fill.start();
                console.view.Update(nullptr, updater.get(), nullptr);
                firstFill = double(fill.nsecsElapsed()) / 1e6;
            },
            [&] { console.view.Update(nullptr, updater.get(), nullptr); },
            [&] { console.view.Update(nullptr, updater.get(), nullptr); },
        });
        if (console.view.GetItemCount() != count)
            state.SkipWithError("the view does not show every task");
        state.SetIterationTime(longest / 1e3);
        state.counters["longestGap_ms"] = longest;
        // The first fill's wall time: the window stays live, but commands
        // wait for it.
        state.counters["firstFill_ms"] = firstFill;
        console.view.Update(nullptr, nullptr, nullptr);
    }
}
BENCHMARK(BM_StartupStall)
    ->ArgNames({"tasks", "sortTag", "mix"})
    ->Args({50000, -1, 0})
    ->Args({50000, CBackgroundTasksView::COL_NAME, 0})
    ->Args({50000, CBackgroundTasksView::COL_START_TIME, 0})
    ->Args({50000, -1, 1})
    ->Args({50000, CBackgroundTasksView::COL_NAME, 1})
    ->Args({50000, CBackgroundTasksView::COL_START_TIME, 1})
    ->Args({250000, CBackgroundTasksView::COL_NAME, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// range(1): 0 every task pending, 1 a realistic mix.
void BM_ConsoleStartupStall(benchmark::State& state)
{
    const int count = int(state.range(0));
    benchsupport::FilledServer server;
    if (!server.Start(count, state, benchsupport::MixArgument(state, 1)))
        return;
    for (auto _ : state) {
        std::unique_ptr<CRavelinApp> app;
        StallProbe probe;
        const double longest = probe.Run({
            [&] { app = consolebench::StartConsole(server.daemon.GetAddress()); },
            [&] { consolebench::OpenTasksNode(*app); },
            [&] { app->GetFrame().OnTimer(REFRESH_TIMER_ID); },
            [&] { app->GetFrame().OnTimer(REFRESH_TIMER_ID); },
        });
        if (!consolebench::ShowsEveryTask(*app, count))
            state.SkipWithError("the console does not show every task");
        state.SetIterationTime(longest / 1e3);
        state.counters["longestGap_ms"] = longest;
        app->OnAppExit();
        app.reset();
    }
}
BENCHMARK(BM_ConsoleStartupStall)
    ->ArgNames({"tasks", "mix"})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Args({250000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_HungServerStall(benchmark::State& state)
{
    benchsupport::FilledServer server;
    if (!server.Start(1000, state))
        return;
    for (auto _ : state) {
        TasksViewWindow console;
        QApplication::processEvents();
        MonitorServerData record;
        if (!record.Connect(server.daemon.GetAddress())) {
            state.SkipWithError("no connection");
            break;
        }
        console.view.Update(nullptr, record.tasksUpdater, nullptr);
        ::kill(pid_t(server.daemon.GetPid()), SIGSTOP);
        double failedAfter = -1;
        double lostAfter = -1;
        StallProbe probe;
        const double longest = probe.Run({[&] {
            QElapsedTimer call;
            call.start();
            try {
                console.view.Update(nullptr, record.tasksUpdater, nullptr);
            } catch (const KObj::CException& failure) {
                failedAfter = double(call.nsecsElapsed()) / 1e6;
                // What the application's handler asks before the connection-lost procedure.
                QString text;
                if (!record.CheckConnection(text, &failure))
                    lostAfter = double(call.nsecsElapsed()) / 1e6;
            }
        }});
        ::kill(pid_t(server.daemon.GetPid()), SIGCONT);
        if (failedAfter < 0 || lostAfter < 0)
            state.SkipWithError("the refresh did not fail, or the check did not see the server gone");
        state.SetIterationTime(longest / 1e3);
        state.counters["longestGap_ms"] = longest;
        state.counters["failureAfter_ms"] = failedAfter;
        state.counters["lostAfter_ms"] = lostAfter;
        state.counters["deadline_ms"] = CallDeadlineMs();
        console.view.Update(nullptr, nullptr, nullptr);
        try {
            record.Disconnect();
        } catch (const KObj::CException&) {
        }
    }
}
BENCHMARK(BM_HungServerStall)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// range(0) 1: the user opens a menu every 0.3 s through the hang, as one
// who wonders why nothing happens would; the procedure must not wait for
// the menus.
void BM_HungServerFrameStall(benchmark::State& state)
{
    const bool menus = state.range(0) != 0;
    benchsupport::FilledServer server;
    if (!server.Start(1000, state))
        return;
    for (auto _ : state) {
        Gadra::CScriptedPromptService prompts;
        AppSettings::RememberedServer().Set(server.daemon.GetAddress());
        CRavelinApp app;
        app.StartServerMode();
        CRavelinFrame& frame = app.GetFrame();
        // The server's node: its refresh asks the server.
        frame.GetTree().SelectServerNode(0);
        QApplication::processEvents();
        if (app.GetServerCount() != 1) {
            state.SkipWithError("no connection");
            break;
        }
        // The frame may make its menus anew on the way.
        QPointer<QMenu> menu = frame.GetMainWindow()->menuBar()->actions().value(0)->menu();
        if (!menu) {
            state.SkipWithError("the frame has no menu");
            break;
        }
        int menusOpened = 0;
        QTimer opener;
        opener.setInterval(300);
        QObject::connect(&opener, &QTimer::timeout, [&] {
            if (!menu)
                menu = frame.GetMainWindow()->menuBar()->actions().value(0)->menu();
            if (!menu)
                return;
            // Closed and opened again, as when the user moves along the bar.
            menu->hide();
            menu->popup(QPoint(0, 0));
            ++menusOpened;
        });
        StopAndWaitUntilStopped(server.daemon.GetPid());
        double lostAfter = -1;
        StallProbe probe;
        const double longest = probe.Run({[&] {
            QElapsedTimer tick;
            tick.start();
            if (menus)
                opener.start();
            // The frame's refresh tick as its timer runs it: the failure goes
            // to the application's handler, which runs the connection-lost
            // procedure, at once or once nothing over the frame holds it.
            Gadra::GadraGuard(&frame, Gadra::WM_TIMER, [&] { frame.OnTimer(REFRESH_TIMER_ID); });
            while (tick.elapsed() < 60000 && !(app.GetServerCount() == 0 && prompts.GetCount() == 1)) {
                app.RunIdle();
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            if (app.GetServerCount() == 0 && prompts.GetCount() == 1)
                lostAfter = double(tick.nsecsElapsed()) / 1e6;
            opener.stop();
        }});
        ::kill(pid_t(server.daemon.GetPid()), SIGCONT);
        if (lostAfter < 0)
            state.SkipWithError("the refresh tick did not end in the connection-lost procedure");
        state.SetIterationTime(longest / 1e3);
        state.counters["longestGap_ms"] = longest;
        state.counters["lostAfter_ms"] = lostAfter;
        state.counters["deadline_ms"] = CallDeadlineMs();
        state.counters["menusOpened"] = menusOpened;
        if (menu)
            menu->hide();
        app.OnAppExit();
        AppSettings::RememberedServer().Set({});
    }
}
BENCHMARK(BM_HungServerFrameStall)
    ->ArgName("menus")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("RAVELIN_REMOTING_CALL_TIMEOUT_MS", QByteArray::number(CallDeadlineMs()));
    return benchsupport::RunGuiBenchmarks(argc, argv);
}
