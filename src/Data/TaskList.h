#pragma once
// The background tasks of one tasks manager as the console keeps them: one
// record per task keyed by its id, numbered in the order the tasks arrive,
// finished tasks leaving the list after their removal delay and staying
// away while the manager still reports them. A refresh looks only at the
// records whose update can give anything new. The monitor's tasks updater
// and the background task manager window keep their tasks here; what they
// show of them is theirs.

#include "TaskData.h"
#include "TaskRecordMap.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <map>
#include <memory>

class TaskList {
public:
    static constexpr KObj::int32 SequenceLimit = 50000;

    // What a refresh does once the sequence numbers have reached SequenceLimit.
    enum TRestart {
        // Renumbers the records once at least half of the numbers belong to
        // dropped ones. The records stay: dropping them would reset their
        // removal delays, and with this many live tasks every refresh would
        // drop everything again, so finished tasks would never leave the
        // list. Every record counts as arrived then (addedIds).
        TR_Renumber,
        // Drops every record and forgets the hidden tasks: the next list is
        // taken in as new, tasks the user had removed included.
        TR_DropAll,
    };

    // A record the refresh has just updated, with what its update returned;
    // called before the refresh drops any record.
    using TUpdated = std::function<void(const TaskData& record, KObj::uint32 changes)>;

    explicit TaskList(TRestart restart);
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;
    virtual ~TaskList() = default;

    // One refresh over the client's list with the retention options (a
    // TTaskListFlags word). selectedSequences: the sequence numbers of the
    // owner's selected rows; their records are never dropped under the
    // user. Runs the remote calls; remote failures propagate, and the
    // removals of a refresh that failed are not applied. Touches nothing
    // but this list, its records and the client, so an owner may run it
    // on a worker.
    void RefreshRecords(Quellar::IBackgroundTasksManagerClient& client,
                        const KObj::CArray<KObj::int32>& selectedSequences, KObj::uint32 newOptions,
                        const TUpdated& updated = {});

    // The record; an id that is not there is a defect.
    TaskData& GetTask(const KObj::CGuid& id);
    // The record, kept alive for a window that shows it however long it
    // stays open; an id that is not there is a defect.
    std::shared_ptr<TaskData> ShareTask(const KObj::CGuid& id) const;
    // Starts the removal delay of the task, as a finished task starts its own.
    void StartTaskRemoval(const KObj::CGuid& id);
    bool IsHidden(const KObj::CGuid& id) const { return hiddenSet.contains(id); }
    // TCH_Running when the last refresh found a record running, TCH_Failed
    // when it found one failed (records it dropped included).
    KObj::uint32 GetStatusChanges() const { return statusChanges; }
    // The records that the last update of each found running, and failed:
    // counted as the refresh goes, so that a reader need not walk them all.
    KObj::int32 GetRunningCount() const { return runningCount; }
    KObj::int32 GetFailedCount() const { return failedCount; }

    TaskRecordMap tasks;
    // Tasks dropped from the list while the manager still reports them.
    KObj::CArray<KObj::CGuid> hiddenIds;
    // The id of each record by its sequence number; entries of dropped
    // records stay until the numbers restart.
    KObj::CArray<KObj::CGuid> taskIds;
    // The records that arrived in the last refresh, in the order taken in.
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
    void RestartSequences();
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
    void Track(TaskData& record);
    void ForgetTracking();
    void Forget(const KObj::CGuid& id);
    // A tick count that never wraps, for the removal queue.
    KObj::uint64 TickNow();
    void ScheduleRemoval(const TaskData& record);

    const TRestart restart;
    // The hook of the refresh under way.
    TUpdated updatedHook;
    KObj::uint32 statusChanges = 0;

    // Mirrors hiddenIds for constant-time membership tests.
    QSet<KObj::CGuid> hiddenSet;

    // What the last refresh leaves for the next one. A refresh that did not
    // end, another reader of the client's list or new options make the next
    // refresh update every record.
    KObj::uint64 listCall = 0;
    bool tracking = false; // the manager names its changes
    bool tracked = false;
    KObj::uint32 trackedOptions = 0;
    // Lists rather than sets: every refresh takes each of them whole and
    // builds it again from the records it updates, so an entry is looked at
    // once and never looked up. An entry of a record dropped since finds no
    // record; one of a record taken in again under its id costs an update
    // that finds nothing new.
    KObj::CArray<KObj::CGuid> recentlyChanged; // changed or ballooned: the next update clears it
    // Finished but attached, due but kept for the selection, or attached but
    // not in the client's list: the next update can give something new.
    KObj::CArray<KObj::CGuid> updateAgain;
    // The records whose last update marked TCH_Running, and TCH_Failed (the
    // records' TM_Running and TM_Failed marks).
    KObj::int32 runningCount = 0;
    KObj::int32 failedCount = 0;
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
