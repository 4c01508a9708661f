#pragma once
// The background task manager window over real daemons: the user's service
// on a socket in a private runtime folder (user mode) or a station fed by a
// server (proc mode), fed by the daemon's workload command, with the
// replaceable clock, scripted prompts and recorded pop-up menus. The
// window's manager client can be wrapped to drop tasks from the service's
// answers or to run something in the middle of a list call.

#include "BackgroundTaskDialog.h"
#include "DataFakes.h"
#include "DataTestSupport.h"
#include "ViewsFixture.h"

#include <QSet>
#include <QTemporaryDir>

#include <functional>

namespace taskmgrtest {

// The real client with a hand on its task lists.
class ManagerProbe : public Quellar::IBackgroundTasksManagerClient, public Quellar::INotifySource {
public:
    explicit ManagerProbe(KObj::CPtr<Quellar::IBackgroundTasksManagerClient> real) : real(std::move(real)) {}

    void Connect(const KObj::CUnicodeString& address, KObj::int32 protocol) override;
    void ConnectLocal(const KObj::CUnicodeString& address, const KObj::CUnicodeString& endpoint,
                      KObj::int32 flags) override;
    void Disconnect() override;
    void Subscribe(Quellar::IRemotingClientNotifySink* sink, KObj::int32 flags) override;
    void Unsubscribe(Quellar::IRemotingClientNotifySink* sink) override;
    void GetTasks(KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>>& tasks) override;
    // The real client's account of the list while the answers are the
    // service's own; a whole new list while tasks are dropped or added and
    // once more after.
    void GetLastListChanges(Quellar::TTaskListChanges& changes) const override;

    KObj::CPtr<Quellar::IBackgroundTasksManagerClient> real;
    // Tasks the service's answers leave out, and tasks added to them.
    QSet<KObj::CGuid> dropped;
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> extra;
    // Runs at the start of every list call, before the service is asked, on
    // the window's thread as the client's own notices do.
    std::function<void()> beforeList;
    int listCalls = 0;

private:
    bool edited = false;
    bool lastWhole = false;
};

class TestTaskDialog : public CBackgroundTaskDialog {
public:
    using CBackgroundTaskDialog::CBackgroundTaskDialog;
    ManagerProbe* probe = nullptr;

protected:
    KObj::CPtr<Quellar::IBackgroundTasksManagerClient> CreateManager() override;
};

class TaskManagerFixture : public viewstest::ViewsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The user's service on the endpoint the window connects to.
    void StartUserService(const QStringList& extraArgs = {});
    // A server with one station; proc mode watches the station.
    void StartStation();
    // Tasks submitted by the workload command to the user service (or the
    // server when toServer).
    void Workload(const QString& prefix, int count, const QStringList& options, bool toServer = false);
    // The window created and connected (Prepare), in the mode.
    TestTaskDialog& Open(TRunMode mode, const QString& address = {});
    // Refreshes (as the timer does) until done holds; false after 30 s.
    bool RefreshUntil(const std::function<bool()>& done);
    // Waits until the service reports every task finished (count of them).
    bool WaitServiceFinished(int count);
    // The row showing that task name, -1 when none.
    int Row(const QString& name);
    TaskData& RowRecord(int row) { return dialog->RowRecord(row); }
    CReportView& List() { return dialog->GetTaskList(); }
    // The eight preferences of the manager: the defaults, then what the
    // test changes.
    void SetPreferences(bool onStart, bool onFinish, bool removeCompleted, bool alwaysShowTray = false);
    // The clock moved past the removal delay.
    void PassRemovalDelay() { clock.tick += TaskData::RemovalDelayMs + 1; }

    QTemporaryDir runtime;
    QByteArray previousRuntime;
    FakeClock clock;
    std::unique_ptr<DaemonProcess> userService;
    std::unique_ptr<DaemonProcess> station;
    std::unique_ptr<TestTaskDialog> dialog;
    static KObj::CArray<QString> warnings;
    KObj::TWarningHandler previousWarning = nullptr;
};

} // namespace taskmgrtest
