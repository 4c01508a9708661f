#pragma once
// The BackgroundTasksManager service over a backend, on every daemon.

#include "TasksBackend.h"
#include "WatchHub.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <functional>
#include <memory>

namespace Daemon {

// Every method on the callback API (see UnaryAnswer.h; Watch streams in
// WatchHub): no thread is held per call in flight or per open stream.
class TasksManagerService : public pb::BackgroundTasksManager::CallbackService {
public:
    TasksManagerService(TasksBackend& backend, WatchHub& watchHub, std::function<pb::HelloReply()> hello);
    ~TasksManagerService() override;

    grpc::ServerUnaryReactor* Hello(grpc::CallbackServerContext*, const pb::HelloRequest*,
                                    pb::HelloReply* reply) override;
    grpc::ServerWriteReactor<pb::WatchEvent>* Watch(grpc::CallbackServerContext* context,
                                                    const pb::WatchRequest* request) override;
    grpc::ServerUnaryReactor* GetTasks(grpc::CallbackServerContext*, const pb::Empty*, pb::TaskList* reply) override;
    grpc::ServerUnaryReactor* GetTaskChanges(grpc::CallbackServerContext*, const pb::TaskChangesRequest* request,
                                             pb::TaskChanges* reply) override;
    grpc::ServerUnaryReactor* GetTask(grpc::CallbackServerContext*, const pb::Id* request, pb::Task* reply) override;
    grpc::ServerUnaryReactor* SetTaskPriority(grpc::CallbackServerContext*, const pb::SetTaskPriorityRequest* request,
                                              pb::Empty*) override;
    grpc::ServerUnaryReactor* CancelTask(grpc::CallbackServerContext*, const pb::CancelTaskRequest* request,
                                         pb::Empty*) override;
    grpc::ServerUnaryReactor* ExecuteTaskCommand(grpc::CallbackServerContext*, const pb::Id* request,
                                                 pb::Empty*) override;
    grpc::ServerUnaryReactor* GetLogEntries(grpc::CallbackServerContext*, const pb::GetLogEntriesRequest* request,
                                            pb::LogEntries* reply) override;
    grpc::ServerUnaryReactor* RefreshLog(grpc::CallbackServerContext*, const pb::Id* request, pb::Empty*) override;
    grpc::ServerUnaryReactor* SubmitTask(grpc::CallbackServerContext*, const pb::SubmitTaskRequest* request,
                                         pb::Id* reply) override;

private:
    class ChangesAllocator;

    TasksBackend& backend;
    WatchHub& watchHub;
    std::function<pb::HelloReply()> hello;
    // Lives as long as the service, as gRPC asks of a method's allocator.
    std::unique_ptr<ChangesAllocator> changesAllocator;
};

} // namespace Daemon
