/*
 * Declares the gRPC service through which clients look at and steer background tasks. It derives
 * from the generated synchronous service, so each call occupies a thread until its override
 * returns a grpc::Status, and several calls may run at once. The object keeps no task state
 * itself, just references to a backend and a hub and a callable that yields a Hello reply.
 */
#pragma once
// The BackgroundTasksManager service over a backend, on every daemon.

#include "TasksBackend.h"
#include "WatchHub.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <functional>

namespace Daemon {

class TasksManagerService : public pb::BackgroundTasksManager::Service {
public:
    TasksManagerService(TasksBackend& backend, WatchHub& watchHub, std::function<pb::HelloReply()> hello);

    grpc::Status Hello(grpc::ServerContext*, const pb::HelloRequest*, pb::HelloReply* reply) override;
    // The one streaming call here: the writer can send many events before the returned status ends
    // the stream.
    grpc::Status Watch(grpc::ServerContext* context, const pb::WatchRequest* request,
                       grpc::ServerWriter<pb::WatchEvent>* writer) override;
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
    // Held by reference, as is the hub, so both must outlive this service.
    TasksBackend& backend;
    WatchHub& watchHub;
    std::function<pb::HelloReply()> hello;
};

} // namespace Daemon
