// The processing server's task calls from clients.

#include "ProcessingServerCore.h"

#include "DaemonLog.h"

namespace Daemon {

grpc::Status ProcessingServerCore::GetTasks(pb::TaskList* reply)
{
    std::lock_guard lock(mutex);
    table.List(reply);
    return grpc::Status::OK;
}

grpc::Status ProcessingServerCore::GetTaskChanges(const pb::TaskChangesRequest& request, pb::TaskChanges* reply)
{
    std::lock_guard lock(mutex);
    table.Changes(request, reply);
    return grpc::Status::OK;
}

grpc::Status ProcessingServerCore::GetTask(const std::string& id, pb::Task* reply)
{
    std::lock_guard lock(mutex);
    return table.Get(id, reply);
}

grpc::Status ProcessingServerCore::SetTaskPriority(const std::string& id, int priority)
{
    std::lock_guard lock(mutex);
    // A changed priority can alter which task should go next, so dispatching is asked for, but
    // only once the table has accepted the change.
    grpc::Status status = table.SetPriority(id, priority);
    if (status.ok())
        WantDispatch();
    return status;
}

grpc::Status ProcessingServerCore::CancelTask(const std::string& id, const std::string& reason)
{
    std::lock_guard lock(mutex);
    TaskRecord* record = nullptr;
    // The record pointer is usable only after an ok status, and it is used only while the lock is
    // held.
    grpc::Status status = table.Find(id, record);
    if (!status.ok())
        return status;
    if (record->IsFinished())
        return RequestRules::Fail(
            grpc::StatusCode::FAILED_PRECONDITION,
            QStringLiteral("The task \"%1\" has already finished").arg(RequestRules::Text(record->task.name())));
    const QString why = reason.empty() ? QStringLiteral("Cancelled by a user")
                                       : QStringLiteral("Cancelled by a user: %1").arg(RequestRules::Text(reason));
    // The end is stored before anything is stopped or marked: if storing fails, the caller gets
    // that failure and none of the steps below has run.
    status = table.StoreFinish(*record, pb::TASK_STATUS_CANCELED);
    if (!status.ok())
        return status;
    // The status is read after StoreFinish, so this choice relies on that call leaving the
    // record's own status as it was. A running task goes through CancelRunningTask and
    // FinishStops, and dispatching is asked for afterwards; for one that is not running, the log
    // entry and the end are set right here.
    if (record->Status() == pb::TASK_STATUS_RUNNING) {
        CancelRunningTask(*record, why);
        FinishStops();
        WantDispatch();
    } else {
        table.AppendLog(*record, pb::LOG_KIND_INFO, why);
        table.Finish(*record, pb::TASK_STATUS_CANCELED);
    }
    return grpc::Status::OK;
}

grpc::Status ProcessingServerCore::ExecuteTaskCommand(const std::string& id)
{
    std::lock_guard lock(mutex);
    // The same call suspends and resumes, so dispatching is asked for after either change.
    grpc::Status status = table.ToggleSuspended(id);
    if (status.ok())
        WantDispatch();
    return status;
}

grpc::Status ProcessingServerCore::GetLogEntries(const pb::GetLogEntriesRequest& request, pb::LogEntries* reply)
{
    std::lock_guard lock(mutex);
    return table.GetLogEntries(request, reply);
}

grpc::Status ProcessingServerCore::RefreshLog(const std::string& id)
{
    // Stations stream their entries as they write them: the log is current.
    std::lock_guard lock(mutex);
    // The record itself is not used; Find needs somewhere to put it, and its status is the whole
    // answer.
    TaskRecord* record = nullptr;
    return table.Find(id, record);
}

grpc::Status ProcessingServerCore::SubmitTask(const pb::SubmitTaskRequest& request, pb::Id* reply)
{
    std::lock_guard lock(mutex);
    // Tested before the table is touched, so a refused request leaves no task behind.
    if (shuttingDown)
        return RequestRules::Fail(grpc::StatusCode::UNAVAILABLE, QStringLiteral("The server is shutting down"));
    // A null record means the task was not stored; the reply then stays without an id and nothing
    // is dispatched.
    TaskRecord* record = table.Submit(request);
    if (!record)
        return table.WriteFailure(QStringLiteral("The task \"%1\"").arg(RequestRules::Text(request.name())));
    reply->set_value(record->Id());
    WantDispatch();
    return grpc::Status::OK;
}

} // namespace Daemon
