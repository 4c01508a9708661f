#include "TasksManagerService.h"

#include "ClientRole.h"
#include "RequestRules.h"

namespace Daemon {

TasksManagerService::TasksManagerService(TasksBackend& tasksBackend, WatchHub& hub,
                                         std::function<pb::HelloReply()> helloReply)
    : backend(tasksBackend), watchHub(hub), hello(std::move(helloReply))
{
}

grpc::Status TasksManagerService::Hello(grpc::ServerContext*, const pb::HelloRequest*, pb::HelloReply* reply)
{
    *reply = hello();
    return grpc::Status::OK;
}

grpc::ServerWriteReactor<pb::WatchEvent>* TasksManagerService::Watch(grpc::CallbackServerContext* context,
                                                                     const pb::WatchRequest* request)
{
    return watchHub.Serve(context, request);
}

grpc::Status TasksManagerService::GetTasks(grpc::ServerContext*, const pb::Empty*, pb::TaskList* reply)
{
    return backend.GetTasks(reply);
}

grpc::Status TasksManagerService::GetTaskChanges(grpc::ServerContext*, const pb::TaskChangesRequest* request,
                                                 pb::TaskChanges* reply)
{
    return backend.GetTaskChanges(*request, reply);
}

grpc::Status TasksManagerService::GetTask(grpc::ServerContext*, const pb::Id* request, pb::Task* reply)
{
    return backend.GetTask(request->value(), reply);
}

grpc::Status TasksManagerService::SetTaskPriority(grpc::ServerContext* context,
                                                  const pb::SetTaskPriorityRequest* request, pb::Empty*)
{
    if (grpc::Status role = ClientRole::MayChange(context, "change the priority of tasks"); !role.ok())
        return role;
    return backend.SetTaskPriority(request->id(), request->priority());
}

grpc::Status TasksManagerService::CancelTask(grpc::ServerContext* context, const pb::CancelTaskRequest* request,
                                             pb::Empty*)
{
    if (grpc::Status role = ClientRole::MayChange(context, "cancel tasks"); !role.ok())
        return role;
    grpc::Status status =
        RequestRules::CheckText(request->reason(), "cancel reason", RequestRules::MaxTextLength, false);
    return status.ok() ? backend.CancelTask(request->id(), request->reason()) : status;
}

grpc::Status TasksManagerService::ExecuteTaskCommand(grpc::ServerContext* context, const pb::Id* request, pb::Empty*)
{
    if (grpc::Status role = ClientRole::MayChange(context, "suspend or resume tasks"); !role.ok())
        return role;
    return backend.ExecuteTaskCommand(request->value());
}

grpc::Status TasksManagerService::GetLogEntries(grpc::ServerContext*, const pb::GetLogEntriesRequest* request,
                                                pb::LogEntries* reply)
{
    return backend.GetLogEntries(*request, reply);
}

grpc::Status TasksManagerService::RefreshLog(grpc::ServerContext*, const pb::Id* request, pb::Empty*)
{
    return backend.RefreshLog(request->value());
}

grpc::Status TasksManagerService::SubmitTask(grpc::ServerContext* context, const pb::SubmitTaskRequest* request,
                                             pb::Id* reply)
{
    if (grpc::Status role = ClientRole::MayChange(context, "submit tasks"); !role.ok())
        return role;
    grpc::Status status = RequestRules::CheckSubmit(*request);
    return status.ok() ? backend.SubmitTask(*request, reply) : status;
}

} // namespace Daemon
