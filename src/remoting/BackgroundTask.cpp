#include "BackgroundTask.h"

#include "AccountInfo.h"
#include "BackgroundTaskState.h"
#include "RemotingConnection.h"
#include "TaskLogEntry.h"

#include <atomic>

namespace Remoting {

namespace {

std::string IdBytes(const KObj::CGuid& id)
{
    return std::string(reinterpret_cast<const char*>(id.bytes.data()), id.bytes.size());
}

std::atomic<KObj::uint64> lastSnapshotRevision{0};

} // namespace

BackgroundTask::BackgroundTask(const KObj::CGuid& taskId, std::shared_ptr<RemotingConnection> taskConnection)
    : id(taskId), connection(std::move(taskConnection))
{
}

void BackgroundTask::Adopt(std::shared_ptr<const pb::Task> taskMessage, KObj::uint64 apply)
{
    message = std::move(taskMessage);
    adoptedIn = apply;
    listed = true;
    snapshotRevision = ++lastSnapshotRevision;
}

void BackgroundTask::Unlist()
{
    if (message)
        message = std::make_shared<pb::Task>(*message);
    listed = false;
}

void BackgroundTask::Fetch()
{
    pb::Id request;
    request.set_value(IdBytes(id));
    auto reply = std::make_shared<pb::Task>();
    connection->Call([&](grpc::ClientContext& context) {
        return connection->TasksManager().GetTask(&context, request, reply.get());
    });
    // Not part of any list: the next GetState asks again.
    message = std::move(reply);
    listed = false;
}

KObj::CUnicodeString BackgroundTask::GetName()
{
    if (!message)
        Fetch();
    return QString::fromStdString(message->name());
}

KObj::CUnicodeString BackgroundTask::GetProjectPath()
{
    if (!message)
        Fetch();
    return QString::fromStdString(message->project_path());
}

KObj::CUnicodeString BackgroundTask::GetBatchName()
{
    if (!message)
        Fetch();
    return QString::fromStdString(message->batch_name());
}

KObj::CPtr<Quellar::IAccountInfo> BackgroundTask::GetCreator()
{
    if (!message)
        Fetch();
    return std::make_shared<AccountInfo>(QString::fromStdString(message->creator().user_name()),
                                         QString::fromStdString(message->creator().domain()));
}

void BackgroundTask::GetState(KObj::CPtr<Quellar::IBackgroundTaskState>& state)
{
    if (!message || !listed)
        Fetch();
    state = std::make_shared<BackgroundTaskState>(message->state());
}

void BackgroundTask::SetPriority(KObj::int32 priority)
{
    pb::SetTaskPriorityRequest request;
    request.set_id(IdBytes(id));
    request.set_priority(static_cast<pb::TaskPriority>(priority));
    pb::Empty reply;
    connection->Call([&](grpc::ClientContext& context) {
        return connection->TasksManager().SetTaskPriority(&context, request, &reply);
    });
}

void BackgroundTask::Cancel(const KObj::CUnicodeString& reason)
{
    pb::CancelTaskRequest request;
    request.set_id(IdBytes(id));
    request.set_reason(reason.toStdString());
    pb::Empty reply;
    connection->Call(
        [&](grpc::ClientContext& context) { return connection->TasksManager().CancelTask(&context, request, &reply); });
}

void BackgroundTask::ExecuteCommand()
{
    pb::Id request;
    request.set_value(IdBytes(id));
    pb::Empty reply;
    connection->Call([&](grpc::ClientContext& context) {
        return connection->TasksManager().ExecuteTaskCommand(&context, request, &reply);
    });
}

void BackgroundTask::RefreshLog()
{
    pb::Id request;
    request.set_value(IdBytes(id));
    pb::Empty reply;
    connection->Call(
        [&](grpc::ClientContext& context) { return connection->TasksManager().RefreshLog(&context, request, &reply); });
}

KObj::int32 BackgroundTask::GetLogEntries(KObj::CArray<KObj::CPtr<Quellar::ITaskLogEntry>>& entries,
                                          const KObj::CArray<KObj::int32>* kinds, KObj::int32 first,
                                          KObj::int32 maxCount)
{
    pb::GetLogEntriesRequest request;
    request.set_id(IdBytes(id));
    if (kinds) {
        for (KObj::int32 kind : *kinds)
            request.add_kinds(static_cast<pb::LogKind>(kind));
    } else {
        request.set_all_kinds(true);
    }
    request.set_first(first);
    request.set_max_count(maxCount);
    pb::LogEntries reply;
    connection->Call([&](grpc::ClientContext& context) {
        return connection->TasksManager().GetLogEntries(&context, request, &reply);
    });
    entries.clear();
    // Never more than asked for, whatever the service sends.
    const int count = maxCount >= 0 ? qMin(reply.entries_size(), maxCount) : reply.entries_size();
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const pb::LogEntry& entry = reply.entries(i);
        entries.append(std::make_shared<TaskLogEntry>(entry.kind(), QString::fromStdString(entry.text()),
                                                      KObj::CTime(entry.time())));
    }
    return reply.total();
}

} // namespace Remoting
