#include "TaskList.h"

#include "KException.h"
#include "KHeap.h"

#include <algorithm>
#include <utility>

using namespace KObj;
using namespace Quellar;

namespace {
constexpr const char* Unit = "TaskList";
}

TaskList::TaskList(TRestart restart_) : restart(restart_)
{
}

void TaskList::RefreshRecords(IBackgroundTasksManagerClient& client, const CArray<int32>& selectedSequences,
                              uint32 newOptions, const TUpdated& updated)
{
    // The selection names rows by sequence number; it is taken as ids before
    // anything is renumbered, and the lookups stay constant-time however many
    // records there are.
    QSet<CGuid> selected;
    for (int32 sequence : selectedSequences) {
        if (sequence < 0 || sequence >= taskIds.size())
            continue;
        const TaskData* record = tasks.Get(taskIds.at(sequence));
        if (record && record->sequence == sequence)
            selected.insert(record->id);
    }

    sequencesRestarted = false;
    if (uint32(nextSequence) >= uint32(SequenceLimit) &&
        (restart == TR_DropAll || qsizetype(tasks.size()) <= qsizetype(nextSequence) / 2))
        RestartSequences();

    // Until this refresh has ended, the next one relies on nothing it left.
    const bool wasTracked = tracked;
    tracked = false;
    CArray<CPtr<IBackgroundTask>> list;
    client.GetTasks(list);
    TTaskListChanges listChanges;
    client.GetLastListChanges(listChanges);
    // The list follows on from the one the last refresh saw: only what the
    // client names as appended can be new, and every hidden task is still
    // reported.
    const bool following = wasTracked && !listChanges.whole && listChanges.call == listCall + 1 && !sequencesRestarted;
    listCall = listChanges.call;
    tracking = listChanges.call != 0;

    // After a renumbering every kept record counts as arrived: an owner
    // deletes all rows then and builds them again from addedIds. Both lists
    // are freed rather than emptied: the first refresh of a large list
    // names every task, and a kept capacity would stay with the console.
    const bool largeLists = addedIds.size() >= LargeBatch || changedIds.size() >= LargeBatch;
    addedIds = {};
    changedIds = {};
    if (largeLists)
        ReleaseFreedMemory();
    if (sequencesRestarted)
        addedIds = taskIds;
    const qsizetype firstNew =
        following ? list.size() - std::clamp<qsizetype>(listChanges.appended, 0, list.size()) : 0;
    CArray<CGuid> stillHidden;
    for (qsizetype i = list.size() - 1; i >= firstNew; --i) {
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
    if (!following) {
        hiddenIds = std::move(stillHidden);
        hiddenSet = QSet<CGuid>(hiddenIds.cbegin(), hiddenIds.cend());
    }

    anyChange = sequencesRestarted;
    droppedSequences.clear();
    options = newOptions;
    CArray<CGuid> expired;
    // Set anew by every refresh before any update, so a failed one leaves
    // nothing that is called again.
    updatedHook = updated;
    statusChanges = 0;
    if (following && options == trackedOptions) {
        UpdateChanged(listChanges.changed, selected, expired);
        // The records not looked at run or failed as they did last time.
        statusChanges = (runningCount == 0 ? 0 : uint32(TCH_Running)) | (failedCount == 0 ? 0 : uint32(TCH_Failed));
    } else {
        UpdateAll(selected, expired);
    }

    // In arrival order, whichever records were looked at.
    std::sort(expired.begin(), expired.end(),
              [this](const CGuid& a, const CGuid& b) { return tasks.Get(a)->sequence < tasks.Get(b)->sequence; });
    droppedSequences.reserve(expired.size());
    for (const CGuid& id : std::as_const(expired))
        droppedSequences.append(tasks.Get(id)->sequence);
    for (qsizetype i = expired.size() - 1; i >= 0; --i) {
        const CGuid& id = expired.at(i);
        Forget(id);
        tasks.remove(id);
    }
    hiddenIds.append(expired);
    for (const CGuid& id : std::as_const(expired))
        hiddenSet.insert(id);
    updatedHook = {};
    trackedOptions = options;
    tracked = tracking;
}

void TaskList::UpdateAll(const QSet<CGuid>& selected, CArray<CGuid>& expired)
{
    ForgetTracking();
    for (TaskData& record : tasks) {
        record.listMarks = 0;
        UpdateRecord(record, selected, expired);
    }
}

void TaskList::UpdateChanged(const CArray<CPtr<IBackgroundTask>>& changedTasks, const QSet<CGuid>& selected,
                             CArray<CGuid>& expired)
{
    // Updating a record builds the lists it came from again: the candidates
    // are taken first.
    const CArray<CGuid> cleared = std::exchange(recentlyChanged, {});
    CArray<CGuid> candidates = std::exchange(updateAgain, {});
    candidates.reserve(candidates.size() + changedTasks.size());
    for (const CPtr<IBackgroundTask>& task : changedTasks)
        if (task)
            candidates.append(task->GetId());
    const uint64 now = TickNow();
    while (!removals.empty() && removals.begin()->first <= now) {
        const TRemoval removal = removals.begin()->second;
        removals.erase(removals.begin());
        const auto it = scheduled.constFind(removal.id);
        if (it == scheduled.cend() || *it != removal.removalTick)
            continue; // restarted or dropped since
        scheduled.erase(it);
        candidates.append(removal.id);
    }

    for (const CGuid& id : std::as_const(candidates)) {
        TaskData* record = tasks.Get(id);
        if (!record || (record->listMarks & TaskData::TM_Visited))
            continue;
        record->listMarks |= TaskData::TM_Visited;
        UpdateRecord(*record, selected, expired);
    }

    // The other records changed last time only: their update would read
    // nothing and give the bits that do not mark an event.
    for (const CGuid& id : cleared)
        if (TaskData* record = tasks.Get(id); record && !(record->listMarks & TaskData::TM_Visited))
            record->changes &= ~uint32(TCH_Changed | TCH_Balloon);
    for (const CGuid& id : std::as_const(candidates))
        if (TaskData* record = tasks.Get(id))
            record->listMarks &= ~TaskData::TM_Visited;
}

void TaskList::UpdateRecord(TaskData& record, const QSet<CGuid>& selected, CArray<CGuid>& expired)
{
    const uint32 changes = record.Update(options);
    if (updatedHook)
        updatedHook(record, changes);
    statusChanges |= changes & (TCH_Running | TCH_Failed);
    if (changes & TCH_Changed) {
        anyChange = true;
        changedIds.append(record.id);
    }
    if ((changes & TCH_RemoveDue) && !selected.contains(record.id)) {
        expired.append(record.id);
        anyChange = true;
    }
    Track(record);
}

void TaskList::Track(TaskData& record)
{
    // An update that found nothing new gives the same change bits again and
    // changes no member, except for what is noted here.
    auto count = [&record](int32& counter, uint8_t mark, bool member) {
        if (member == bool(record.listMarks & mark))
            return;
        record.listMarks ^= mark;
        counter += member ? 1 : -1;
    };
    count(runningCount, TaskData::TM_Running, record.changes & TCH_Running);
    count(failedCount, TaskData::TM_Failed, record.changes & TCH_Failed);
    // A manager that never names its changes gets every record updated on
    // every refresh: noting what the next one could skip would be wasted.
    if (!tracking)
        return;
    const CGuid& id = record.id;
    if (record.changes & (TCH_Changed | TCH_Balloon))
        recentlyChanged.append(id);
    // A task the client no longer lists fetches its state on every update.
    if ((IsTaskFinished(record.status) && !record.detached) || (record.changes & TCH_RemoveDue) ||
        (!record.detached && record.task && record.task->GetStateRevision() == 0))
        updateAgain.append(id);
    if (record.removalTick != 0 && !(record.changes & TCH_RemoveDue))
        ScheduleRemoval(record);
}

void TaskList::ForgetTracking()
{
    recentlyChanged = {};
    updateAgain = {};
    runningCount = 0;
    failedCount = 0;
    removals.clear();
    scheduled.clear();
}

void TaskList::Forget(const CGuid& id)
{
    if (const TaskData* record = tasks.Get(id)) {
        runningCount -= record->listMarks & TaskData::TM_Running ? 1 : 0;
        failedCount -= record->listMarks & TaskData::TM_Failed ? 1 : 0;
    }
    scheduled.remove(id);
}

uint64 TaskList::TickNow()
{
    const uint32 tick = GetTickCount();
    if (!tickStarted) {
        // Far enough from 0 that no delay start lies before it.
        tickBase = uint64(1) << 32;
        lastTick = tick;
        tickStarted = true;
    }
    // A clock that goes back moves this far ahead: removals are then looked
    // at early, never late.
    tickBase += uint32(tick - lastTick);
    lastTick = tick;
    return tickBase;
}

void TaskList::ScheduleRemoval(const TaskData& record)
{
    const auto it = scheduled.constFind(record.id);
    if (it != scheduled.cend() && *it == record.removalTick)
        return;
    const uint64 now = TickNow();
    const uint32 elapsed = uint32(lastTick - record.removalTick);
    // Due once more than the delay has passed since its start.
    const uint64 due = now - std::min<uint64>(elapsed, now) + TaskData::RemovalDelayMs + 1;
    removals.emplace(due, TRemoval{record.id, record.removalTick});
    scheduled.insert(record.id, record.removalTick);
}

void TaskList::RestartSequences()
{
    sequencesRestarted = true;
    if (restart == TR_DropAll) {
        tasks.clear();
        taskIds.clear();
        hiddenIds.clear();
        hiddenSet.clear();
        ForgetTracking();
        nextSequence = 0;
        return;
    }
    // The records keep their state (removal delays, detached logs) and their
    // order; only their numbers become dense again.
    CArray<CGuid> live;
    live.reserve(tasks.size());
    for (qsizetype i = 0; i < taskIds.size(); ++i) {
        // An id can stand at an old number too when its task came back.
        TaskData* record = tasks.Get(taskIds.at(i));
        if (!record || record->sequence != i)
            continue;
        record->sequence = int32(live.size());
        live.append(record->id);
    }
    taskIds = std::move(live);
    nextSequence = int32(taskIds.size());
}

TaskData& TaskList::GetTask(const CGuid& id)
{
    TaskData* record = tasks.Get(id);
    if (!record)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("unknown task %1").arg(id.ToHex()));
    return *record;
}

std::shared_ptr<TaskData> TaskList::ShareTask(const CGuid& id) const
{
    std::shared_ptr<TaskData> record = tasks.Share(id);
    if (!record)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("unknown task %1").arg(id.ToHex()));
    return record;
}

void TaskList::StartTaskRemoval(const CGuid& id)
{
    TaskData& record = GetTask(id);
    record.removalTick = RemovalStartTick();
    ScheduleRemoval(record);
}
