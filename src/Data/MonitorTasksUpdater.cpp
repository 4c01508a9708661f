/*
 * Turns the retention settings into option flags, then has the inherited task list poll the server
 * with them through RunBlocking. The task commands find a record by id and call its remote task.
 * They leave the record's own values alone, so their effect shows only after a later refresh.
 */
#include "MonitorTasksUpdater.h"

#include "KBlocking.h"
#include "KException.h"
#include "MonitorApp.h"
#include "MonitorSettings.h"

#include <atomic>

using namespace KObj;
using namespace Quellar;

namespace {

constexpr const char* Unit = "MonitorTasksUpdater";

KObj::uint64 NextGeneration()
{
    static std::atomic<KObj::uint64> last{0};
    // Pre-increment makes 1 the first number; the atomic keeps numbers distinct across threads.
    return ++last;
}

} // namespace

MonitorTasksUpdater::MonitorTasksUpdater(const CPtr<IBackgroundTasksManagerClient>& tasksManagerClient_)
    : TaskList(TR_Renumber), app(&GetMonitorApp()), generation(NextGeneration()),
      tasksManagerClient(tasksManagerClient_)
{
    if (!tasksManagerClient)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no tasks manager client"));
}

void MonitorTasksUpdater::Refresh(const CArray<int32>& selectedSequences, const std::function<void()>& then)
{
    // A settings read may give a notice to a handler that opens a window, and
    // a batch of unsaved writes is seen only by the thread that opened it.
    const uint32 newOptions = ReadOptions();
    // The client is a public member, so the constructor's check alone does not cover this call.
    if (!tasksManagerClient)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no tasks manager client"));
    RunBlocking([&] {
        RefreshRecords(*tasksManagerClient, selectedSequences, newOptions);
        if (then)
            then();
    });
}

uint32 MonitorTasksUpdater::ReadOptions() const
{
    if (!app)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no application"));
    MonitorSettings& settings = app->GetMonitorSettings();
    uint32 result = 0;
    if (settings.removeCompletedTasksFromList.Get())
        result |= TLF_RemoveCompleted;
    if (settings.leaveTaskIfLogContainsErrors.Get())
        result |= TLF_KeepIfErrors;
    if (settings.leaveTaskIfLogContainsWarnings.Get())
        result |= TLF_KeepIfWarnings;
    // The keep flags override removal: with TLF_RemoveCompleted and TLF_KeepIfInfo, a succeeded
    // task whose log has information stays.
    if (settings.leaveTaskIfLogContainsInfo.Get())
        result |= TLF_KeepIfInfo;
    return result;
}

void MonitorTasksUpdater::CancelTask(const CGuid& id)
{
    // A finished record may be detached, without a remote task; CancelIfActive checks the status
    // first and does nothing then.
    GetTask(id).CancelIfActive();
}

void MonitorTasksUpdater::SetTaskPriority(const CGuid& id, int32 priority)
{
    TaskData& record = GetTask(id);
    // Null once the record is detached; the request is then dropped silently.
    if (record.task)
        record.task->SetPriority(priority);
}

void MonitorTasksUpdater::ExecuteTaskCommand(const CGuid& id)
{
    TaskData& record = GetTask(id);
    if (record.task)
        record.task->ExecuteCommand();
}
