#pragma once
// The BackgroundTasksManager service over a backend, on every daemon.

#include "TasksBackend.h"
#include "WatchHub.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <functional>

namespace Daemon {

// Watch is a callback stream (WatchHub): no thread is held per open stream.
class TasksManagerService
    : public pb::BackgroundTasksManager::WithCallbackMethod_Watch<pb::BackgroundTasksManager::Service> {
public:
    using pb::BackgroundTasksManager::WithCallbackMethod_Watch<pb::BackgroundTasksManager::Service>::Watch;
    TasksManagerService(TasksBackend& backend, WatchHub& watchHub, std::function<pb::HelloReply()> hello);

    grpc::Status Hello(grpc::ServerContext*, const pb::HelloRequest*, pb::HelloReply* reply) override;
    grpc::ServerWriteReactor<pb::WatchEvent>* Watch(grpc::CallbackServerContext* context,
                                                    const pb::WatchRequest* request) override;
    grpc::Status GetTasks(grpc::ServerContext*, const pb::Empty*, pb::TaskList* reply) override;
    grpc::Status GetTaskChanges(grpc::ServerContext*, const pb::TaskChangesRequest* request,
                                pb::TaskChanges* reply) override;
    grpc::Status GetTask(grpc::ServerContext*, const pb::Id* request, pb::Task* reply) override;
    grpc::Status SetTaskPriority(grpc::ServerContext*, const pb::SetTaskPriorityRequest* request, pb::Empty*) override;
    grpc::Status CancelTask(grpc::ServerContext*, const pb::CancelTaskRequest* request, pb::Empty*) override;
    grpc::Status ExecuteTaskCommand(grpc::ServerContext*, const pb::Id* request, pb::Empty*) override;
    grpc::Status GetLogEntries(grpc::ServerContext*, const pb::GetLogEntriesRequest* request,
                               pb::LogEntries* reply) override;
    grpc::Status RefreshLog(grpc::ServerContext*, const pb::Id* request, pb::Empty*) override;
    grpc::Status SubmitTask(grpc::ServerContext*, const pb::SubmitTaskRequest* request, pb::Id* reply) override;

private:
    TasksBackend& backend;
    WatchHub& watchHub;
    std::function<pb::HelloReply()> hello;
};

} // namespace Daemon
