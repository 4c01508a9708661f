#pragma once
// The task bookkeeping every tasks manager shares: submission, the state
// machine (pending, suspended, running, finished), the dispatch queue, logs and
// the wire snapshots. Not locked itself: its owner holds its own mutex around
// every call.

#include "PendingQueue.h"
#include "RequestRules.h"
#include "TaskStore.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Daemon {

class TaskTable {
public:
    // Takes over what the store holds already (a restarted server): tasks that
    // were running go back to pending with a log entry, pending ones queue again.
    explicit TaskTable(std::unique_ptr<TaskStore> store);

    // A new pending task from a checked request (RequestRules::CheckSubmit);
    // a hot-folder task also names its project and claim folder. Null when the
    // store did not take it (WriteFailure says why); nothing is added then.
    TaskRecord* Submit(const pb::SubmitTaskRequest& request, const std::string& project = {},
                       const std::string& claim = {});
    // A task that arrives already running (a station's task from its server).
    TaskRecord* AddRunning(const pb::Task& task, const pb::SyntheticWork& work, const std::string& stationName);
    // A finished task that arrives running once more (its server sends it
    // again): the same record runs anew, its log going on from the earlier
    // run. false, with the record as it was, when the store does not take it.
    bool RunAgain(TaskRecord& record, const pb::Task& task, const pb::SyntheticWork& work,
                  const std::string& stationName);
    // The status for the latest write the store did not take.
    grpc::Status WriteFailure(const QString& what) const { return store->WriteFailure(what); }

    // NOT_FOUND (or INVALID_ARGUMENT for a malformed id) when there is none.
    grpc::Status Find(const std::string& id, TaskRecord*& record);
    // A copy of the task, for a client's GetTask.
    grpc::Status Get(const std::string& id, pb::Task* reply);
    void List(pb::TaskList* list) const;
    // The tasks changed since the client's revision of this table's instance,
    // or every task when the client holds another instance or no revision.
    void Changes(const pb::TaskChangesRequest& request, pb::TaskChanges* reply) const;
    quint64 Revision() const { return revision; }
    const std::string& Instance() const { return instance; }
    int Count() const { return store->TaskCount(); }

    // What a client changes is stored first: when the store does not take it,
    // the task stays as it was and the failure is the answer.
    grpc::Status SetPriority(const std::string& id, int priority);
    // Pending -> suspended, suspended -> pending; FAILED_PRECONDITION otherwise.
    grpc::Status ToggleSuspended(const std::string& id);
    // Stores the task as finished with status without changing it here, so
    // that a client's cancel is refused before anything happens when the store
    // cannot take it; Finish follows.
    grpc::Status StoreFinish(const TaskRecord& record, pb::TaskStatus status);
    grpc::Status GetLogEntries(const pb::GetLogEntriesRequest& request, pb::LogEntries* reply) const;

    PendingQueue& Pending() { return pending; }
    // false, with the task still pending, when the store cannot take the
    // start: no work starts that could not be recorded.
    bool StartRunning(TaskRecord& record, const std::string& stationName);
    // What happened elsewhere (progress, an end, a requeue) is kept here even
    // when the store does not take it; such tasks are written again by
    // RetryUnsaved.
    void SetProgress(TaskRecord& record, int progress, int done, int left);
    // false when the entry could not be stored; it is then not counted either.
    bool AppendLog(TaskRecord& record, pb::LogKind kind, const QString& text, qint64 time = 0);
    // Ends the task with a finished status; a finished task stays as it is.
    void Finish(TaskRecord& record, pb::TaskStatus status);
    // A running task that goes back to the queue (its station refused it).
    void Requeue(TaskRecord& record);
    // Writes the tasks whose latest change the store did not take; returns how
    // many are still unsaved.
    int RetryUnsaved();
    int UnsavedCount() const { return static_cast<int>(unsaved.size()); }

    int RunningCount() const { return running; }
    // Called for every task that reaches a finished status.
    void SetFinishedHook(std::function<void(const TaskRecord&)> hook) { finishedHook = std::move(hook); }
    // Every task's id in submission order.
    std::vector<std::string> Ids() const;

private:
    // Every change a client can see in the task's wire form goes through
    // here: it moves the task to the newest revision.
    void Touch(TaskRecord& record);
    void Changed(TaskRecord& record);
    // Writes a copy of the record with change applied; the record stays as it is.
    bool Prewrite(const TaskRecord& record, const std::function<void(pb::TaskState&)>& change);
    static void ApplyFinish(pb::TaskState& state, pb::TaskStatus status, qint64 now);
    static void ArrivedRunning(pb::TaskState& state, const pb::SyntheticWork& work, const std::string& stationName);
    void Enqueue(const TaskRecord& record);
    void Dequeue(const TaskRecord& record);

    std::unique_ptr<TaskStore> store;
    PendingQueue pending;
    quint64 nextSequence = 0;
    int running = 0;
    std::string instance; // new at every start: revisions count from there
    quint64 revision = 0;
    std::map<quint64, const TaskRecord*> byRevision; // each task once, at its revision
    std::function<void(const TaskRecord&)> finishedHook;
    std::set<std::string> unsaved; // ids of tasks whose latest change is not stored
};

} // namespace Daemon
