/*
 * Runs the task manager window against real daemon processes and lets a test edit the task lists
 * the window receives. SetUp redirects the runtime folder first, a daemon is started next, and
 * then Workload submits tasks to it and Open creates the window around a wrapped client.
 * RefreshUntil drives the window itself, while WaitServiceFinished asks the service over a
 * connection of its own, so the window's list is left as it was.
 */
#include "TaskManagerFixture.h"

#include "AppSettings.h"
#include "KFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace taskmgrtest {

using KObj::CArray;
using KObj::CPtr;

// Static because the warning handler installed in SetUp is a lambda without captures; SetUp
// empties it so one test's warnings don't leak into the next.
KObj::CArray<QString> TaskManagerFixture::warnings;

void ManagerProbe::Connect(const KObj::CUnicodeString& address, KObj::int32 protocol)
{
    real->Connect(address, protocol);
}

void ManagerProbe::ConnectLocal(const KObj::CUnicodeString& address, const KObj::CUnicodeString& endpoint,
                                KObj::int32 flags)
{
    real->ConnectLocal(address, endpoint, flags);
}

void ManagerProbe::Disconnect()
{
    real->Disconnect();
}

// The notices come from the real client, so sinks bypass the probe. The reference cast throws
// std::bad_cast if the wrapped client is not a notify source.
void ManagerProbe::Subscribe(Quellar::IRemotingClientNotifySink* sink, KObj::int32 flags)
{
    dynamic_cast<Quellar::INotifySource&>(*real).Subscribe(sink, flags);
}

void ManagerProbe::Unsubscribe(Quellar::IRemotingClientNotifySink* sink)
{
    dynamic_cast<Quellar::INotifySource&>(*real).Unsubscribe(sink);
}

void ManagerProbe::GetTasks(CArray<CPtr<Quellar::IBackgroundTask>>& tasks)
{
    ++listCalls;
    // A blocking queued call to the thread that makes it would deadlock, so the hook runs directly
    // on the application's thread and is queued from any other. Either way it has finished before
    // the service is asked.
    if (beforeList) {
        QCoreApplication* app = QCoreApplication::instance();
        if (QThread::currentThread() == app->thread())
            beforeList();
        else
            QMetaObject::invokeMethod(app, beforeList, Qt::BlockingQueuedConnection);
    }
    real->GetTasks(tasks);
    // Read after the hook, so edits made by beforeList count in this same call. With a task
    // dropped for call 1 and the set cleared before call 2, lastWhole is true for calls 1 and 2
    // and false for call 3: the window must also rebuild when the dropped task comes back.
    const bool editing = !dropped.isEmpty() || !extra.isEmpty();
    lastWhole = editing || edited;
    edited = editing;
    if (!dropped.isEmpty())
        tasks.removeIf([this](const CPtr<Quellar::IBackgroundTask>& task) { return dropped.contains(task->GetId()); });
    // Added after the filter, so an extra task stays even if its id is in dropped.
    tasks.append(extra);
}

void ManagerProbe::GetLastListChanges(Quellar::TTaskListChanges& changes) const
{
    real->GetLastListChanges(changes);
    if (lastWhole)
        changes.whole = true;
}

// The probe pointer does not own the wrapper; it is valid only as long as the returned manager is
// held.
CPtr<Quellar::IBackgroundTasksManagerClient> TestTaskDialog::CreateManager()
{
    auto wrapped = std::make_shared<ManagerProbe>(CBackgroundTaskDialog::CreateManager());
    probe = wrapped.get();
    return wrapped;
}

void TaskManagerFixture::SetUp()
{
    ViewsFixture::SetUp();
    previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QDir(runtime.path()).mkpath(QStringLiteral("docuvane"));
    warnings.clear();
    previousWarning = KObj::SetWarningHandler([](const KObj::CException& e) { warnings.append(e.GetText()); });
    // A tray host runs unless a test says otherwise.
    Gadra::CTrayIcon::SetTrayAvailableForTesting(1);
    SetPreferences(false, false, false);
}

void TaskManagerFixture::TearDown()
{
    // The window goes before the daemons it talks to, and before the warning handler is put back.
    dialog.reset();
    Gadra::CTrayIcon::SetTrayAvailableForTesting(-1);
    KObj::SetWarningHandler(previousWarning);
    userService.reset();
    station.reset();
    ViewsFixture::TearDown();
    qputenv("XDG_RUNTIME_DIR", previousRuntime);
}

void TaskManagerFixture::SetPreferences(bool onStart, bool onFinish, bool removeCompleted, bool alwaysShowTray)
{
    BackgroundTaskSettings settings;
    settings.balloonOnStart.Set(onStart);
    settings.balloonOnFinish.Set(onFinish);
    // Error balloons follow onFinish; there is no separate switch for them here.
    settings.balloonOnError.Set(onFinish);
    settings.removeCompletedTasks.Set(removeCompleted);
    settings.alwaysShowTrayIcon.Set(alwaysShowTray);
    settings.leaveOnErrors.Set(false);
    settings.leaveOnWarnings.Set(false);
    settings.leaveOnInfo.Set(false);
}

void TaskManagerFixture::StartUserService(const QStringList& extraArgs)
{
    userService = std::make_unique<DaemonProcess>(
        DaemonProcess::DR_UserService, QStringList{QStringLiteral("--executors"), QStringLiteral("4")} + extraArgs);
    // Lies in the folder SetUp created under XDG_RUNTIME_DIR, so SetUp must have run.
    userService->SetSocketPath(runtime.filePath(QStringLiteral("docuvane/user-service.sock")));
    ASSERT_TRUE(userService->Start()) << userService->GetError().toStdString();
}

void TaskManagerFixture::StartStation()
{
    station = std::make_unique<DaemonProcess>(DaemonProcess::DR_Station,
                                              QStringList{QStringLiteral("--name"), QStringLiteral("proc-a"),
                                                          QStringLiteral("--executors"), QStringLiteral("4")});
    // The station has to be up first, because its address is an argument of the server.
    ASSERT_TRUE(station->Start()) << station->GetError().toStdString();
    StartServer({QStringLiteral("--station"), station->GetAddress()});
}

// Needs the server or the user service running already, as chosen by toServer, since its address
// is read here.
void TaskManagerFixture::Workload(const QString& prefix, int count, const QStringList& options, bool toServer)
{
    QProcess process;
    QStringList args{QStringLiteral("workload")};
    if (toServer)
        args << QStringLiteral("--server") << server->GetAddress();
    else
        args << QStringLiteral("--user-socket") << userService->GetAddress();
    args << QStringLiteral("--count") << QString::number(count) << QStringLiteral("--name") << prefix
         << QStringLiteral("--log-level") << QStringLiteral("error");
    process.start(KObj::GetEXEDir() + QStringLiteral("docuvaned"), args + options);
    ASSERT_TRUE(process.waitForFinished(20000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

TestTaskDialog& TaskManagerFixture::Open(TRunMode mode, const QString& address)
{
    dialog = std::make_unique<TestTaskDialog>(mode, address);
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(dialog->Prepare());
    return *dialog;
}

bool TaskManagerFixture::RefreshUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        dialog->Refresh();
        QCoreApplication::processEvents();
        if (done())
            return true;
        QThread::msleep(30);
    }
    return false;
}

// Counts finished tasks from earlier workloads too: after batches of 3 and 2, pass 5 to wait for
// both. A running station takes precedence over the user service. Returns false after 30 seconds.
bool TaskManagerFixture::WaitServiceFinished(int count)
{
    auto client =
        KObj::CreateObjectAs<Quellar::IBackgroundTasksManagerClient>(QLatin1String(Quellar::TasksManagerClientClass));
    if (station)
        client->Connect(station->GetAddress(), 0);
    else
        client->ConnectLocal({}, userService->GetAddress(), 32);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        CArray<CPtr<Quellar::IBackgroundTask>> tasks;
        client->GetTasks(tasks);
        int finished = 0;
        for (const auto& task : tasks) {
            CPtr<Quellar::IBackgroundTaskState> state;
            task->GetState(state);
            finished += IsTaskFinished(state->GetStatus());
        }
        if (finished >= count) {
            client->Disconnect();
            return true;
        }
        QThread::msleep(50);
    }
    client->Disconnect();
    return false;
}

int TaskManagerFixture::Row(const QString& name)
{
    return FindRow(List(), CBackgroundTaskDialog::COL_NAME, name);
}

} // namespace taskmgrtest
