/*
 * Runs tasks on its own threads or on the caller's and records what happens to them in a
 * TaskTable. A submitted task waits in the table's queue until WorkerLoop picks it; one handed to
 * RunExternal skips the queue. Both paths end in Execute, which does the work without holding the
 * mutex and takes it briefly for each progress or log event. That mutex guards the table, the
 * running tokens, the runner name and the stopping flag. A cancel reaches the work through its
 * CancelToken, and the thread doing the work then records the end.
 */
#include "LocalTasksManager.h"

#include "DaemonLog.h"
#include "MemoryTaskStore.h"

namespace Daemon {

LocalTasksManager::LocalTasksManager(const QString& name, int executors)
    : table(std::make_unique<MemoryTaskStore>()), runnerName(name.toStdString()), executorCount(executors)
{
    // The threads start in the body, once the members they use are constructed.
    for (int i = 0; i < executorCount; ++i)
        workers.emplace_back([this] { WorkerLoop(); });
}

LocalTasksManager::~LocalTasksManager()
{
    Shutdown();
}

void LocalTasksManager::Shutdown()
{
    {
        // The flag is set under the mutex, so a worker between its test of the predicate and its
        // sleep cannot miss the notification.
        std::lock_guard lock(mutex);
        stopping = true;
        for (auto& entry : running)
            entry.second->Cancel();
    }
    wake.notify_all();
    // Joined without the mutex, since a worker needs it to record the end of its task and to leave
    // its loop. Runs started by RunExternal are cancelled above but end on their callers' threads.
    // A second call, such as the destructor's after an explicit Shutdown, finds no workers left.
    for (std::thread& worker : workers) {
        if (worker.joinable())
            worker.join();
    }
    workers.clear();
}

void LocalTasksManager::SetRunnerName(const QString& name)
{
    // Runs that have started keep the earlier name in their state; the new one applies from the
    // next start.
    std::lock_guard lock(mutex);
    runnerName = name.toStdString();
}

pb::TaskStatus LocalTasksManager::RunExternal(const pb::Task& task, const pb::SyntheticWork& work,
                                              const SyntheticJob::Sink& forward, std::function<bool()> abortCheck,
                                              Job job)
{
    auto token = std::make_shared<CancelToken>();
    token->SetAbortCheck(std::move(abortCheck));
    std::string id;
    {
        std::lock_guard lock(mutex);
        TaskRecord* existing = nullptr;
        TaskRecord* record = nullptr;
        if (table.Find(task.id(), existing).ok() && !existing->IsFinished())
            return pb::TASK_STATUS_FAILED; // the same task twice at once: refuse the second
        if (existing) {
            // A task that comes back (its server sends it again) runs in the
            // record its id names: the server asks for it by that id once a
            // stream breaks and must learn how this run ends, not the earlier.
            if (!table.RunAgain(*existing, task, work, runnerName))
                return pb::TASK_STATUS_FAILED;
            record = existing;
            table.AppendLog(*record, pb::LOG_KIND_INFO, QStringLiteral("The server sent the task again; it runs anew"));
        } else {
            record = table.AddRunning(task, work, runnerName);
        }
        if (!record)
            return pb::TASK_STATUS_FAILED;
        // Copied under the lock, because Execute looks the record up by this id after the lock is
        // gone.
        id = record->Id();
        // A run that arrives during a shutdown is still recorded, but with its token cancelled in
        // advance, so synthetic work stops before its first page.
        if (stopping)
            token->Cancel();
        // Registered under the same lock that made the record running, so CancelTask finds the
        // token as soon as it can see the task.
        running[id] = token;
    }
    return Execute(id, work, *token, &forward, job);
}

int LocalTasksManager::RunningCount()
{
    std::lock_guard lock(mutex);
    return static_cast<int>(running.size());
}

bool LocalTasksManager::IsRunning(const std::string& id)
{
    std::lock_guard lock(mutex);
    TaskRecord* record = nullptr;
    return table.Find(id, record).ok() && !record->IsFinished();
}

void LocalTasksManager::CancelAllRunning()
{
    std::lock_guard lock(mutex);
    for (auto& entry : running)
        entry.second->Cancel();
}

void LocalTasksManager::WorkerLoop()
{
    std::unique_lock lock(mutex);
    for (;;) {
        // The wait releases the mutex while asleep and holds it again when it returns, so the
        // queue is examined under the lock.
        wake.wait(lock, [this] { return stopping || !table.Pending().IsEmpty(); });
        // Tested before the queue: a shutdown leaves pending tasks unrun.
        if (stopping)
            return;
        std::string id;
        int type = 0;
        // Next leaves the entry in the queue. StartRunning takes it out before the lock is
        // released, so two workers cannot pick the same task.
        if (!table.Pending().Next(PendingQueue::AllTypes, id, type))
            continue;
        TaskRecord* record = nullptr;
        if (!table.Find(id, record).ok())
            continue;
        table.StartRunning(*record, runnerName);
        // Execute reads the work without the lock, so it gets a copy instead of the guarded
        // record.
        const pb::SyntheticWork work = record->work;
        auto token = std::make_shared<CancelToken>();
        running[id] = token;
        // Execute locks the mutex itself, and std::mutex is not recursive.
        lock.unlock();
        Execute(id, work, *token, nullptr);
        lock.lock();
    }
}

pb::TaskStatus LocalTasksManager::Execute(const std::string& id, const pb::SyntheticWork& work, CancelToken& token,
                                          const SyntheticJob::Sink* forward, const Job& job)
{
    SyntheticJob::Sink sink;
    // The table is updated first and the lock dropped before forwarding, so a slow receiver does
    // not hold up other calls on the manager. The record is looked up anew for each event.
    sink.progress = [&](int progress, int done, int left) {
        {
            std::lock_guard lock(mutex);
            TaskRecord* record = nullptr;
            if (table.Find(id, record).ok())
                table.SetProgress(*record, progress, done, left);
        }
        if (forward)
            forward->progress(progress, done, left);
    };
    sink.log = [&](pb::LogKind kind, const QString& text) {
        {
            std::lock_guard lock(mutex);
            TaskRecord* record = nullptr;
            if (table.Find(id, record).ok())
                table.AppendLog(*record, kind, text);
        }
        if (forward)
            forward->log(kind, text);
    };
    const pb::TaskStatus result = job ? job(token, sink) : SyntheticJob::Run(work, token, sink);
    // Finish and erase share one lock, so no other thread sees an unfinished task whose token is
    // already gone.
    std::lock_guard lock(mutex);
    TaskRecord* record = nullptr;
    if (table.Find(id, record).ok())
        table.Finish(*record, result);
    running.erase(id);
    return result;
}

grpc::Status LocalTasksManager::GetTasks(pb::TaskList* reply)
{
    std::lock_guard lock(mutex);
    table.List(reply);
    return grpc::Status::OK;
}

grpc::Status LocalTasksManager::GetTaskChanges(const pb::TaskChangesRequest& request, pb::TaskChanges* reply)
{
    std::lock_guard lock(mutex);
    table.Changes(request, reply);
    return grpc::Status::OK;
}

grpc::Status LocalTasksManager::GetTask(const std::string& id, pb::Task* reply)
{
    std::lock_guard lock(mutex);
    return table.Get(id, reply);
}

grpc::Status LocalTasksManager::SetTaskPriority(const std::string& id, int priority)
{
    std::lock_guard lock(mutex);
    return table.SetPriority(id, priority);
}

grpc::Status LocalTasksManager::CancelTask(const std::string& id, const std::string& reason)
{
    std::lock_guard lock(mutex);
    TaskRecord* record = nullptr;
    grpc::Status status = table.Find(id, record);
    if (!status.ok())
        return status;
    if (record->IsFinished())
        return RequestRules::Fail(
            grpc::StatusCode::FAILED_PRECONDITION,
            QStringLiteral("The task \"%1\" has already finished").arg(RequestRules::Text(record->task.name())));
    const QString why = reason.empty() ? QStringLiteral("Cancelled by a user")
                                       : QStringLiteral("Cancelled by a user: %1").arg(RequestRules::Text(reason));
    table.AppendLog(*record, pb::LOG_KIND_INFO, why);
    record->cancelRequested = true;
    // A task with a token is only signalled here: the call returns while it may still be running,
    // and Execute records the end. A pending or suspended task has no thread to do that, so it is
    // finished at once, which also takes a pending one out of the queue.
    const auto found = running.find(id);
    if (found != running.end())
        found->second->Cancel(); // the executor finishes it as cancelled
    else
        table.Finish(*record, pb::TASK_STATUS_CANCELED);
    return grpc::Status::OK;
}

grpc::Status LocalTasksManager::ExecuteTaskCommand(const std::string& id)
{
    std::lock_guard lock(mutex);
    grpc::Status status = table.ToggleSuspended(id);
    // A resumed task may be ready to run. After a suspend the woken workers just test the queue
    // again.
    if (status.ok())
        wake.notify_all();
    return status;
}

grpc::Status LocalTasksManager::GetLogEntries(const pb::GetLogEntriesRequest& request, pb::LogEntries* reply)
{
    std::lock_guard lock(mutex);
    return table.GetLogEntries(request, reply);
}

grpc::Status LocalTasksManager::RefreshLog(const std::string& id)
{
    // The log is written as the work goes; there is nothing to bring up to date.
    std::lock_guard lock(mutex);
    TaskRecord* record = nullptr;
    return table.Find(id, record);
}

grpc::Status LocalTasksManager::SubmitTask(const pb::SubmitTaskRequest& request, pb::Id* reply)
{
    // executorCount is const, so it needs no lock.
    if (executorCount == 0)
        return RequestRules::Fail(grpc::StatusCode::FAILED_PRECONDITION,
                                  QStringLiteral("A processing station takes its tasks from its processing server"));
    std::lock_guard lock(mutex);
    if (stopping)
        return RequestRules::Fail(grpc::StatusCode::UNAVAILABLE, QStringLiteral("The service is shutting down"));
    TaskRecord* record = table.Submit(request);
    if (!record)
        return table.WriteFailure(QStringLiteral("The task \"%1\"").arg(RequestRules::Text(request.name())));
    reply->set_value(record->Id());
    wake.notify_all();
    return grpc::Status::OK;
}

} // namespace Daemon
