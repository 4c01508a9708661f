#pragma once
// The view model of the background tasks one connected server knows: one
// record per task keyed by its id, numbered in arrival order, with finished
// tasks leaving the list after their removal delay.

#include "TaskData.h"
#include "TaskRecordMap.h"

#include <QSet>

#include <functional>
#include <map>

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
    // their records are never dropped under the user. The list call, the
    // reply's decoding and the records' updates run through RunBlocking, and
    // so does then, right after them: what a caller derives from the records
    // alone (a view's row texts) is ready when Refresh returns. Nothing of
    // then may touch a window. The settings are read on the calling thread.
    void Refresh(const KObj::CArray<KObj::int32>& selectedSequences, const std::function<void()>& then = {});

    TaskData& GetTask(const KObj::CGuid& id);
    // The record, kept alive for a window that shows it however long it
    // stays open; an id that is not there is a defect.
    std::shared_ptr<TaskData> ShareTask(const KObj::CGuid& id) const;
    void CancelTask(const KObj::CGuid& id);
    void SetTaskPriority(const KObj::CGuid& id, KObj::int32 priority);
    void StartTaskRemoval(const KObj::CGuid& id);
    void ExecuteTaskCommand(const KObj::CGuid& id);

    IMonitorApp* app = nullptr;
    // New for every updater of the process: a view tells a new updater from
    // the one it showed by this, as a reused address would not.
    const KObj::uint64 generation;
    KObj::CPtr<Quellar::IBackgroundTasksManagerClient> tasksManagerClient;
    TaskRecordMap tasks;
    KObj::CArray<KObj::CGuid> hiddenIds;
    KObj::CArray<KObj::CGuid> taskIds;
    KObj::CArray<KObj::CGuid> addedIds;
    // What the last refresh found, so that a reader need not look at every
    // record: the records whose update marked a change, and the sequence
    // numbers of the records it dropped.
    KObj::CArray<KObj::CGuid> changedIds;
    KObj::CArray<KObj::int32> droppedSequences;
    KObj::int32 nextSequence = 0;
    bool sequencesRestarted = false;
    bool anyChange = false;
    KObj::uint32 options = 0;

private:
    // What Refresh runs through RunBlocking: it reads and writes this
    // updater, its records and the client, and nothing else.
    void RefreshRecords(const KObj::CArray<KObj::int32>& selectedSequences, KObj::uint32 newOptions);
    void RestartSequences();
    KObj::uint32 ReadOptions() const;
    // Every record through its update, as the list and the rules demand.
    void UpdateAll(const QSet<KObj::CGuid>& selected, KObj::CArray<KObj::CGuid>& expired);
    // Only the records whose update can give anything else than last time:
    // the client's changed tasks, the records of the last refresh's changes,
    // those counting down to their detach, those whose removal falls due,
    // and those whose task left the client's list.
    void UpdateChanged(const KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>>& changedTasks,
                       const QSet<KObj::CGuid>& selected, KObj::CArray<KObj::CGuid>& expired);
    void UpdateRecord(TaskData& record, const QSet<KObj::CGuid>& selected, KObj::CArray<KObj::CGuid>& expired);
    // Notes what makes the record's next update differ from this one.
    void Track(const TaskData& record);
    void ForgetTracking();
    // A tick count that never wraps, for the removal queue.
    KObj::uint64 TickNow();
    void ScheduleRemoval(const TaskData& record);

    // Mirrors hiddenIds for constant-time membership tests.
    QSet<KObj::CGuid> hiddenSet;

    // What the last refresh leaves for the next one. A refresh that did not
    // end, another reader of the client's list or new options make the next
    // refresh update every record.
    KObj::uint64 listCall = 0;
    bool tracked = false;
    KObj::uint32 trackedOptions = 0;
    QSet<KObj::CGuid> recentlyChanged; // changed or ballooned: the next update clears it
    QSet<KObj::CGuid> countingDown;    // finished, not detached
    QSet<KObj::CGuid> dueKept;         // due, kept for the selection
    QSet<KObj::CGuid> unlisted;        // attached, not in the client's list
    // Removal delays by the tick they run out at; an entry whose record's
    // removalTick has changed since is stale and skipped.
    struct TRemoval {
        KObj::CGuid id;
        KObj::uint32 removalTick;
    };
    std::multimap<KObj::uint64, TRemoval> removals;
    QHash<KObj::CGuid, KObj::uint32> scheduled; // the removalTick each record's entry is for
    KObj::uint64 tickBase = 0;
    KObj::uint32 lastTick = 0;
    bool tickStarted = false;
};
