#include "MonitorTasksUpdater.h"

#include <atomic>

#include "KException.h"
#include "MonitorApp.h"
#include "MonitorSettings.h"

using namespace KObj;
using namespace Quellar;

namespace {
constexpr const char* Unit = "MonitorTasksUpdater";
}

namespace {
KObj::uint64 NextGeneration()
{
    static std::atomic<KObj::uint64> last{0};
    return ++last;
}
} // namespace

MonitorTasksUpdater::MonitorTasksUpdater(const CPtr<IBackgroundTasksManagerClient>& tasksManagerClient_)
    : app(&GetMonitorApp()), generation(NextGeneration()), tasksManagerClient(tasksManagerClient_)
{
    if (!tasksManagerClient)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no tasks manager client"));
}

void MonitorTasksUpdater::Refresh(const CArray<int32>& selectedSequences)
{
    // The selection names rows by sequence number; it is taken as ids before
    // anything is renumbered, and the lookups stay constant-time however many
    // records there are.
    QSet<CGuid> selected;
    for (int32 sequence : selectedSequences) {
        if (sequence < 0 || sequence >= taskIds.size())
            continue;
        auto it = tasks.constFind(taskIds.at(sequence));
        if (it != tasks.cend() && it->sequence == sequence)
            selected.insert(it.key());
    }

    sequencesRestarted = false;
    if (uint32(nextSequence) >= uint32(SequenceLimit) && qsizetype(tasks.size()) <= qsizetype(nextSequence) / 2)
        RestartSequences();

    if (!tasksManagerClient)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no tasks manager client"));
    CArray<CPtr<IBackgroundTask>> list;
    tasksManagerClient->GetTasks(list);

    // After a renumbering every kept record counts as arrived: the view
    // deletes all rows then and builds them again from addedIds.
    addedIds.clear();
    if (sequencesRestarted)
        addedIds = taskIds;
    CArray<CGuid> stillHidden;
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const CPtr<IBackgroundTask>& task = list.at(i);
        if (!task)
            KORVO_INTERNAL_ERROR(Unit, QStringLiteral("null task in the list"));
        const CGuid id = task->GetId();
        if (hiddenSet.contains(id)) {
            stillHidden.append(id);
            continue;
        }
        if (!tasks.contains(id)) {
            tasks.insert(id, TaskData(task, nextSequence));
            ++nextSequence;
            taskIds.append(id);
            addedIds.append(id);
        }
    }
    hiddenIds = std::move(stillHidden);
    hiddenSet = QSet<CGuid>(hiddenIds.cbegin(), hiddenIds.cend());

    anyChange = sequencesRestarted;
    if (!app)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no application"));
    MonitorSettings& settings = app->GetMonitorSettings();
    options = 0;
    if (settings.removeCompletedTasksFromList.Get())
        options |= TLF_RemoveCompleted;
    if (settings.leaveTaskIfLogContainsErrors.Get())
        options |= TLF_KeepIfErrors;
    if (settings.leaveTaskIfLogContainsWarnings.Get())
        options |= TLF_KeepIfWarnings;
    if (settings.leaveTaskIfLogContainsInfo.Get())
        options |= TLF_KeepIfInfo;

    CArray<CGuid> expired;
    for (auto it = tasks.begin(); it != tasks.end(); ++it) {
        const uint32 changes = it->Update(options);
        if (changes & TCH_Changed)
            anyChange = true;
        if ((changes & TCH_RemoveDue) && !selected.contains(it.key())) {
            expired.append(it.key());
            anyChange = true;
        }
    }
    for (qsizetype i = expired.size() - 1; i >= 0; --i)
        tasks.remove(expired.at(i));
    hiddenIds.append(expired);
    for (const CGuid& id : std::as_const(expired))
        hiddenSet.insert(id);
}

void MonitorTasksUpdater::RestartSequences()
{
    // The records keep their state (removal delays, detached logs) and their
    // order; only their numbers become dense again.
    CArray<CGuid> live;
    live.reserve(tasks.size());
    for (qsizetype i = 0; i < taskIds.size(); ++i) {
        // An id can stand at an old number too when its task came back.
        auto it = tasks.find(taskIds.at(i));
        if (it == tasks.end() || it->sequence != i)
            continue;
        it->sequence = int32(live.size());
        live.append(it.key());
    }
    taskIds = std::move(live);
    nextSequence = int32(taskIds.size());
    sequencesRestarted = true;
}

TaskData& MonitorTasksUpdater::GetTask(const CGuid& id)
{
    auto it = tasks.find(id);
    if (it == tasks.end())
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("unknown task %1").arg(id.ToHex()));
    return *it;
}

void MonitorTasksUpdater::CancelTask(const CGuid& id)
{
    GetTask(id).CancelIfActive();
}

void MonitorTasksUpdater::SetTaskPriority(const CGuid& id, int32 priority)
{
    TaskData& record = GetTask(id);
    if (record.task)
        record.task->SetPriority(priority);
}

void MonitorTasksUpdater::StartTaskRemoval(const CGuid& id)
{
    GetTask(id).removalTick = RemovalStartTick();
}

void MonitorTasksUpdater::ExecuteTaskCommand(const CGuid& id)
{
    TaskData& record = GetTask(id);
    if (record.task)
        record.task->ExecuteCommand();
}
