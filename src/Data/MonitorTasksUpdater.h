#pragma once
// The view model of the background tasks one connected server knows: one
// record per task keyed by its id, numbered in arrival order, with finished
// tasks leaving the list after their removal delay.

#include "TaskData.h"

#include <QSet>

class IMonitorApp;

class MonitorTasksUpdater {
public:
    // Sequence numbers are renumbered once they reach this and at least half
    // of them belong to dropped records. Renumbering keeps the records:
    // dropping them would reset their removal delays, and with this many
    // live tasks every refresh would drop everything again, so finished
    // tasks would never leave the list. A renumbering refresh sets
    // sequencesRestarted and anyChange and lists every record in addedIds.
    static constexpr KObj::int32 SequenceLimit = 50000;

    explicit MonitorTasksUpdater(const KObj::CPtr<Quellar::IBackgroundTasksManagerClient>& tasksManagerClient);
    MonitorTasksUpdater(const MonitorTasksUpdater&) = delete;
    MonitorTasksUpdater& operator=(const MonitorTasksUpdater&) = delete;

    // selectedSequences: the sequence numbers of the view's selected rows;
    // their records are never dropped under the user.
    void Refresh(const KObj::CArray<KObj::int32>& selectedSequences);

    TaskData& GetTask(const KObj::CGuid& id);
    void CancelTask(const KObj::CGuid& id);
    void SetTaskPriority(const KObj::CGuid& id, KObj::int32 priority);
    void StartTaskRemoval(const KObj::CGuid& id);
    void ExecuteTaskCommand(const KObj::CGuid& id);

    IMonitorApp* app = nullptr;
    // New for every updater of the process: a view tells a new updater from
    // the one it showed by this, as a reused address would not.
    const KObj::uint64 generation;
    KObj::CPtr<Quellar::IBackgroundTasksManagerClient> tasksManagerClient;
    KObj::CMap<KObj::CGuid, TaskData> tasks;
    KObj::CArray<KObj::CGuid> hiddenIds;
    KObj::CArray<KObj::CGuid> taskIds;
    KObj::CArray<KObj::CGuid> addedIds;
    KObj::int32 nextSequence = 0;
    bool sequencesRestarted = false;
    bool anyChange = false;
    KObj::uint32 options = 0;

private:
    void RestartSequences();

    // Mirrors hiddenIds for constant-time membership tests.
    QSet<KObj::CGuid> hiddenSet;
};
