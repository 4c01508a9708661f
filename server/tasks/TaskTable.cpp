/*
 * Keeps the tasks of one manager: their states in a TaskStore, the pending ones also in a dispatch
 * queue, and a revision index for clients that ask what changed. A change that must not be lost
 * goes to the store first through Prewrite and reaches the live record when that succeeds; others
 * alter the record first and are written by Changed, which remembers failures for RetryUnsaved.
 * Touch gives each recorded change the next revision, and Changes uses these to answer with the
 * difference. The table takes no lock, so its caller must hold one around every call.
 */
#include "TaskTable.h"

#include "DaemonTime.h"

#include <QUuid>
#include <QtEndian>

#include <algorithm>

namespace Daemon {

namespace {

// The id is the 16 raw bytes of the UUID, not its text form; Changes relies on that length for its
// compact entries.
std::string NewId()
{
    return QUuid::createUuid().toRfc4122().toStdString();
}

} // namespace

// Rebuilds the queue and revisions from what the store holds. The instance id is new for each
// table, so a client that kept a revision from an earlier one gets the full list.
TaskTable::TaskTable(std::unique_ptr<TaskStore> taskStore) : store(std::move(taskStore)), instance(NewId())
{
    // The ids are collected first because ForEachTask hands out const records, while this loop
    // changes them.
    for (const std::string& id : Ids()) {
        TaskRecord& record = *store->FindTask(id);
        Touch(record);
        // Stays above the stored sequences: with records 3 and 7, the next task gets 8.
        nextSequence = std::max(nextSequence, record.sequence + 1);
        // Nothing runs a task left in the running state after a start, so it becomes pending again
        // and is queued below under its old sequence.
        if (record.Status() == pb::TASK_STATUS_RUNNING) {
            pb::TaskState& state = *record.task.mutable_state();
            state.set_status(pb::TASK_STATUS_PENDING);
            state.set_station_name(std::string());
            state.set_start_time(0);
            AppendLog(record, pb::LOG_KIND_WARNING,
                      QStringLiteral("The server stopped while the task ran; the task waits to run again"));
            Changed(record);
        }
        if (record.Status() == pb::TASK_STATUS_PENDING)
            Enqueue(record);
    }
}

std::vector<std::string> TaskTable::Ids() const
{
    std::vector<std::string> ids;
    ids.reserve(static_cast<size_t>(store->TaskCount()));
    store->ForEachTask([&ids](const TaskRecord& record) { ids.push_back(record.Id()); });
    return ids;
}

TaskRecord* TaskTable::Submit(const pb::SubmitTaskRequest& request, const std::string& project,
                              const std::string& claim)
{
    TaskRecord record;
    record.project = project;
    record.claim = claim;
    pb::Task& task = record.task;
    task.set_id(NewId());
    task.set_name(request.name());
    task.set_project_path(request.project_path());
    task.set_batch_name(request.batch_name());
    *task.mutable_creator() = request.creator();
    task.set_task_type(request.task_type());
    pb::TaskState& state = *task.mutable_state();
    state.set_priority(request.priority());
    state.set_status(pb::TASK_STATUS_PENDING);
    state.set_left_count(request.synthetic().pages());
    record.work = request.synthetic();
    record.sequence = nextSequence;
    // From here on only the stored record counts, as the local one is moved from. The sequence
    // number is used up, and the task touched and queued, only when the store took it; a null
    // result leaves the table as it was.
    TaskRecord* stored = store->AddTask(std::move(record));
    if (!stored)
        return nullptr;
    ++nextSequence;
    Touch(*stored);
    Enqueue(*stored);
    return stored;
}

// Resets the fields that describe a single run. Priority and the log flags are left alone:
// AddRunning clears the flags, RunAgain sets them from the log counts.
void TaskTable::ArrivedRunning(pb::TaskState& state, const pb::SyntheticWork& work, const std::string& stationName)
{
    state.set_status(pb::TASK_STATUS_RUNNING);
    state.set_start_time(DaemonTime::Now());
    state.set_finish_time(0);
    state.set_station_name(stationName);
    state.set_progress(0);
    state.set_done_count(0);
    state.set_left_count(work.pages());
}

// The task is already running elsewhere in the sender's view, so it never enters the pending
// queue. It counts in running until Finish or Requeue takes it out.
TaskRecord* TaskTable::AddRunning(const pb::Task& task, const pb::SyntheticWork& work, const std::string& stationName)
{
    TaskRecord record;
    record.task = task;
    record.work = work;
    record.sequence = nextSequence;
    pb::TaskState& state = *record.task.mutable_state();
    ArrivedRunning(state, work, stationName);
    state.set_has_errors(false);
    state.set_has_warnings(false);
    state.set_has_info(false);
    TaskRecord* stored = store->AddTask(std::move(record));
    if (!stored)
        return nullptr;
    ++nextSequence;
    ++running;
    Touch(*stored);
    return stored;
}

bool TaskTable::RunAgain(TaskRecord& record, const pb::Task& task, const pb::SyntheticWork& work,
                         const std::string& stationName)
{
    if (!record.IsFinished() || task.id() != record.Id())
        return false;
    // The new state is built in a copy holding just the sequence and the task, the parts a store
    // writes. If the write fails, the finished record is unchanged.
    TaskRecord again;
    again.sequence = record.sequence;
    again.task = task;
    pb::TaskState& state = *again.task.mutable_state();
    ArrivedRunning(state, work, stationName);
    // The earlier run's entries stay in the log; the flags say what it holds.
    state.set_has_errors(record.errorCount > 0);
    state.set_has_warnings(record.warningCount > 0);
    state.set_has_info(record.infoCount > 0);
    if (!store->TaskChanged(again))
        return false;
    // The fields are replaced one by one, so the record keeps its address, sequence, log counts
    // and old revision; Touch needs the last to drop the old index entry.
    record.task = std::move(again.task);
    record.work = work;
    record.cancelRequested = false;
    ++running;
    // The new run may come under other names: they go out with this change.
    record.namesRevision = 0;
    Touch(record);
    // The write above carried the whole task, so an earlier failed write no longer needs a retry.
    unsaved.erase(record.Id());
    return true;
}

// For a malformed id, record is left as the caller set it; for an unknown one it becomes null.
// Callers that go on after a failure should start with null.
grpc::Status TaskTable::Find(const std::string& id, TaskRecord*& record)
{
    grpc::Status status = RequestRules::CheckId(id, "task");
    if (!status.ok())
        return status;
    record = store->FindTask(id);
    if (!record)
        return RequestRules::Fail(grpc::StatusCode::NOT_FOUND,
                                  QStringLiteral("There is no task %1").arg(RequestRules::IdText(id)));
    return grpc::Status::OK;
}

grpc::Status TaskTable::Get(const std::string& id, pb::Task* reply)
{
    TaskRecord* record = nullptr;
    grpc::Status status = Find(id, record);
    if (status.ok())
        *reply = record->task;
    return status;
}

void TaskTable::List(pb::TaskList* list) const
{
    list->mutable_tasks()->Reserve(store->TaskCount());
    store->ForEachTask([list](const TaskRecord& record) { *list->add_tasks() = record.task; });
}

void TaskTable::Changes(const pb::TaskChangesRequest& request, pb::TaskChanges* reply) const
{
    reply->set_instance(instance);
    reply->set_revision(revision);
    reply->set_total(store->TaskCount());
    // No difference can be computed for a client of another instance, one without a revision, or
    // one whose revision is ahead of this table, so the whole list is sent.
    if (request.instance() != instance || request.revision() == 0 || request.revision() > revision) {
        reply->set_full(true);
        reply->mutable_tasks()->Reserve(store->TaskCount());
        store->ForEachTask([reply](const TaskRecord& record) { *reply->add_tasks() = record.task; });
        return;
    }
    const quint64 since = request.revision();
    const bool heldAsStates = request.held_as_states();
    const auto add = [reply, since, heldAsStates](const TaskRecord& record) {
        // The client has not seen these names. For a client at revision 10, a task added at 12 and
        // changed at 15 goes out whole; a client at 13 gets the shorter form.
        if (record.namesRevision > since) {
            *reply->add_tasks() = record.task;
            return;
        }
        // The client holds its names and creator already: a changed task of a
        // large list then costs its state alone.
        if (heldAsStates && record.task.id().size() == 16) {
            pb::HeldTaskChange& change = *reply->add_held();
            const char* id = record.task.id().data();
            // The 16 id bytes travel as two big-endian 64-bit numbers. A task whose id has another
            // length takes the form below.
            change.set_id_high(qFromBigEndian<quint64>(id));
            change.set_id_low(qFromBigEndian<quint64>(id + 8));
            // Its batch came with its names: the client has it.
            change.set_task_type(record.task.task_type());
            *change.mutable_state() = record.task.state();
            return;
        }
        pb::Task& task = *reply->add_tasks();
        task.set_id(record.task.id());
        task.set_batch_name(record.task.batch_name());
        task.set_task_type(record.task.task_type());
        *task.mutable_state() = record.task.state();
    };
    // The changed tasks go out in submission order so that new ones follow
    // the ones the client has. Every change takes the next revision, so the
    // revisions since the client's bound the number of changed tasks: when
    // that is a large share of the list, one pass over the tasks in their
    // order costs less than finding and sorting the changed ones.
    const quint64 count = static_cast<quint64>(store->TaskCount());
    // With 100 tasks the limit is 25 revisions. With fewer than 4 tasks it is 0, so the full pass
    // is always taken.
    if (revision - since >= count / 4) {
        // An upper bound for the reservation: several revisions may belong to one task, which is
        // sent once.
        const int most = static_cast<int>(std::min(revision - since, count));
        if (heldAsStates)
            reply->mutable_held()->Reserve(most);
        else
            reply->mutable_tasks()->Reserve(most);
        store->ForEachTask([&add, since](const TaskRecord& record) {
            if (record.revision > since)
                add(record);
        });
        return;
    }
    std::vector<const TaskRecord*> changed;
    // The index holds one entry per task, its latest revision, so no task appears twice.
    // upper_bound leaves out the revision the client already has.
    for (auto it = byRevision.upper_bound(since); it != byRevision.end(); ++it)
        changed.push_back(it->second);
    std::sort(changed.begin(), changed.end(),
              [](const TaskRecord* a, const TaskRecord* b) { return a->sequence < b->sequence; });
    for (const TaskRecord* record : changed)
        add(*record);
}

// Moves the record to the newest revision: one at 5 in a table at 9 leaves entry 5 and becomes 10.
// The index keeps the record's address, so this must be called on the stored record, not on a
// copy. Revision 0 means not yet indexed, and a namesRevision of 0 asks for the names to be sent
// again.
void TaskTable::Touch(TaskRecord& record)
{
    if (record.revision != 0)
        byRevision.erase(record.revision);
    record.revision = ++revision;
    if (record.namesRevision == 0)
        record.namesRevision = record.revision;
    byRevision.emplace(record.revision, &record);
}

// For changes already made in memory. A failed write does not undo them; the id is kept so that
// RetryUnsaved can write the record later.
void TaskTable::Changed(TaskRecord& record)
{
    Touch(record);
    if (store->TaskChanged(record))
        unsaved.erase(record.Id());
    else
        unsaved.insert(record.Id());
}

// Writes the record as it would be after the change, without altering it. On true the caller makes
// the same change to the live record; on false it reports the failure and nothing has changed in
// memory.
bool TaskTable::Prewrite(const TaskRecord& record, const std::function<void(pb::TaskState&)>& change)
{
    TaskRecord copy;
    copy.sequence = record.sequence;
    copy.task = record.task;
    change(*copy.task.mutable_state());
    return store->TaskChangedDurably(copy);
}

int TaskTable::RetryUnsaved()
{
    for (auto it = unsaved.begin(); it != unsaved.end();) {
        // The record is written as it is now, which covers the changes made since the failed
        // write.
        const TaskRecord* record = store->FindTask(*it);
        if (!record || store->TaskChanged(*record))
            it = unsaved.erase(it);
        else
            break; // the store still fails: the rest waits for the next round
    }
    return static_cast<int>(unsaved.size());
}

grpc::Status TaskTable::SetPriority(const std::string& id, int priority)
{
    grpc::Status status = RequestRules::CheckTaskPriority(priority);
    TaskRecord* record = nullptr;
    if (status.ok())
        status = Find(id, record);
    if (!status.ok())
        return status;
    if (record->IsFinished())
        return RequestRules::Fail(grpc::StatusCode::FAILED_PRECONDITION,
                                  QStringLiteral("The task \"%1\" has finished; its priority cannot change")
                                      .arg(RequestRules::Text(record->task.name())));
    // An unchanged priority costs no write and no new revision.
    if (record->task.state().priority() == priority)
        return grpc::Status::OK;
    if (!Prewrite(*record,
                  [priority](pb::TaskState& state) { state.set_priority(static_cast<pb::TaskPriority>(priority)); }))
        return WriteFailure(
            QStringLiteral("The priority of the task \"%1\"").arg(RequestRules::Text(record->task.name())));
    // The priority is part of the queue key, so the task must leave under the old value and enter
    // under the new one. Its sequence stays, so it stands among tasks of equal priority by
    // submission order.
    const bool queued = record->Status() == pb::TASK_STATUS_PENDING;
    if (queued)
        Dequeue(*record);
    record->task.mutable_state()->set_priority(static_cast<pb::TaskPriority>(priority));
    if (queued)
        Enqueue(*record);
    Changed(*record);
    return grpc::Status::OK;
}

grpc::Status TaskTable::ToggleSuspended(const std::string& id)
{
    TaskRecord* record = nullptr;
    grpc::Status status = Find(id, record);
    if (!status.ok())
        return status;
    // Decided before the write, so the stored status and the switch below agree. A task in another
    // state skips the write and is refused in the default case.
    const bool suspend = record->Status() == pb::TASK_STATUS_PENDING;
    if ((suspend || record->Status() == pb::TASK_STATUS_SUSPENDED) &&
        !Prewrite(*record, [suspend](pb::TaskState& state) {
            state.set_status(suspend ? pb::TASK_STATUS_SUSPENDED : pb::TASK_STATUS_PENDING);
        }))
        return WriteFailure(QStringLiteral("The task \"%1\" %2")
                                .arg(RequestRules::Text(record->task.name()),
                                     suspend ? QStringLiteral("suspended") : QStringLiteral("resumed")));
    switch (record->Status()) {
    case pb::TASK_STATUS_PENDING:
        Dequeue(*record);
        record->task.mutable_state()->set_status(pb::TASK_STATUS_SUSPENDED);
        break;
    case pb::TASK_STATUS_SUSPENDED:
        record->task.mutable_state()->set_status(pb::TASK_STATUS_PENDING);
        Enqueue(*record);
        break;
    default:
        return RequestRules::Fail(grpc::StatusCode::FAILED_PRECONDITION,
                                  QStringLiteral("The task \"%1\" is neither pending nor suspended")
                                      .arg(RequestRules::Text(record->task.name())));
    }
    Changed(*record);
    return grpc::Status::OK;
}

grpc::Status TaskTable::GetLogEntries(const pb::GetLogEntriesRequest& request, pb::LogEntries* reply) const
{
    grpc::Status status = RequestRules::CheckId(request.id(), "task");
    if (!status.ok())
        return status;
    if (!store->FindTask(request.id()))
        return RequestRules::Fail(grpc::StatusCode::NOT_FOUND,
                                  QStringLiteral("There is no task %1").arg(RequestRules::IdText(request.id())));
    if (request.first() < 0 || request.max_count() < 0)
        return RequestRules::Fail(grpc::StatusCode::INVALID_ARGUMENT,
                                  QStringLiteral("The first index and the count must not be negative"));
    // Bit k stands for kind k: kinds 0 and 2 give 1 | 4 = 5. A repeated kind changes nothing.
    int mask = 0;
    if (request.all_kinds()) {
        mask = LKM_All;
    } else {
        for (int kind : request.kinds()) {
            if (kind < pb::LOG_KIND_ERROR || kind > pb::LOG_KIND_INFO)
                return RequestRules::Fail(
                    grpc::StatusCode::INVALID_ARGUMENT,
                    QStringLiteral("%1 is not a log kind (0 error, 1 warning, 2 information)").arg(kind));
            mask |= 1 << kind;
        }
    }
    // The total covers all entries of the chosen kinds, not just those returned, so a client can
    // page through them; first counts within the same selection.
    reply->set_total(store->CountLog(request.id(), mask));
    const int maxCount = std::min(request.max_count(), RequestRules::MaxLogEntriesPerCall);
    store->ReadLog(request.id(), mask, request.first(), maxCount, reply->mutable_entries());
    return grpc::Status::OK;
}

bool TaskTable::StartRunning(TaskRecord& record, const std::string& stationName)
{
    // Taken once, because the change is applied twice, to the stored copy and to the record, and
    // both must carry the same start time.
    const qint64 now = DaemonTime::Now();
    auto start = [&](pb::TaskState& state) {
        state.set_status(pb::TASK_STATUS_RUNNING);
        state.set_station_name(stationName);
        state.set_start_time(now);
        state.set_finish_time(0);
    };
    if (!Prewrite(record, start))
        return false;
    if (record.Status() == pb::TASK_STATUS_PENDING)
        Dequeue(record);
    start(*record.task.mutable_state());
    ++running;
    // Touch instead of Changed, since Prewrite has stored this state already.
    Touch(record);
    unsaved.erase(record.Id());
    return true;
}

void TaskTable::SetProgress(TaskRecord& record, int progress, int done, int left)
{
    // Progress that arrives after the end must not alter the final counts.
    if (record.IsFinished())
        return;
    pb::TaskState& state = *record.task.mutable_state();
    state.set_progress(qBound(0, progress, 100));
    state.set_done_count(qMax(0, done));
    state.set_left_count(qMax(0, left));
    Changed(record);
}

bool TaskTable::AppendLog(TaskRecord& record, pb::LogKind kind, const QString& text, qint64 time)
{
    pb::LogEntry entry;
    entry.set_kind(kind);
    entry.set_text(RequestRules::LeftChars(text, RequestRules::MaxTextLength).toStdString());
    entry.set_time(time > 0 ? time : DaemonTime::Now());
    // Stored first, so the counts and flags do not speak of an entry the log lacks.
    if (!store->AppendLog(record.Id(), entry))
        return false;
    pb::TaskState& state = *record.task.mutable_state();
    bool flagSet = false;
    switch (kind) {
    case pb::LOG_KIND_ERROR:
        ++record.errorCount;
        flagSet = state.has_errors();
        state.set_has_errors(true);
        break;
    case pb::LOG_KIND_WARNING:
        ++record.warningCount;
        flagSet = state.has_warnings();
        state.set_has_warnings(true);
        break;
    default:
        ++record.infoCount;
        flagSet = state.has_info();
        state.set_has_info(true);
        break;
    }
    // Clients see the flag but not the counts, so only the first entry of a kind needs a revision.
    // The flag reaches the store with the next write of the record.
    if (!flagSet)
        Touch(record);
    return true;
}

void TaskTable::Finish(TaskRecord& record, pb::TaskStatus status)
{
    // The first end wins: a later call changes nothing and does not run the hook again.
    if (record.IsFinished())
        return;
    // Both checks need the old status, so they come before ApplyFinish. A suspended task is
    // neither queued nor counted as running.
    if (record.Status() == pb::TASK_STATUS_PENDING)
        Dequeue(record);
    if (record.Status() == pb::TASK_STATUS_RUNNING)
        --running;
    ApplyFinish(*record.task.mutable_state(), status, DaemonTime::Now());
    record.stationId.clear();
    Changed(record);
    // Called last, when the record, the queue and the counter already show the end.
    if (finishedHook)
        finishedHook(record);
}

void TaskTable::ApplyFinish(pb::TaskState& state, pb::TaskStatus status, qint64 now)
{
    state.set_status(status);
    state.set_finish_time(now);
    // Success turns the remaining work into done work: 7 done and 3 left become 10 and 0. A failed
    // or cancelled task keeps its counts and shows how far it came.
    if (status == pb::TASK_STATUS_SUCCEEDED) {
        state.set_progress(100);
        state.set_done_count(state.done_count() + state.left_count());
        state.set_left_count(0);
    }
}

// Writes the end without applying it, so the live record changes only when Finish is called. A
// finished task counts as stored.
grpc::Status TaskTable::StoreFinish(const TaskRecord& record, pb::TaskStatus status)
{
    if (record.IsFinished() ||
        Prewrite(record, [status](pb::TaskState& state) { ApplyFinish(state, status, DaemonTime::Now()); }))
        return grpc::Status::OK;
    return WriteFailure(QStringLiteral("The end of the task \"%1\"").arg(RequestRules::Text(record.task.name())));
}

void TaskTable::Requeue(TaskRecord& record)
{
    if (record.Status() != pb::TASK_STATUS_RUNNING)
        return;
    --running;
    pb::TaskState& state = *record.task.mutable_state();
    state.set_status(pb::TASK_STATUS_PENDING);
    state.set_station_name(std::string());
    state.set_start_time(0);
    record.stationId.clear();
    // The sequence is unchanged, so the task returns to its old place among those of its priority.
    Enqueue(record);
    Changed(record);
}

void TaskTable::Enqueue(const TaskRecord& record)
{
    pending.Insert(record.task.task_type(), record.task.state().priority(), record.sequence, record.Id());
}

// Must see the same type, priority and sequence as Enqueue did, so change none of them while the
// task is queued.
void TaskTable::Dequeue(const TaskRecord& record)
{
    pending.Erase(record.task.task_type(), record.task.state().priority(), record.sequence);
}

} // namespace Daemon
