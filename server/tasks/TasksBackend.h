#pragma once
// What the background tasks manager service asks of the role behind it: the
// server (tasks dispatched to stations) or a local runner (a station's tasks,
// the user's tasks).

#include "docuvane_remoting_v1.pb.h"

#include <grpcpp/support/status.h>

#include <string>

namespace Daemon {

namespace pb = docuvane::remoting::v1;

class TasksBackend {
public:
    virtual ~TasksBackend() = default;
    virtual grpc::Status GetTasks(pb::TaskList* reply) = 0;
    virtual grpc::Status GetTaskChanges(const pb::TaskChangesRequest& request, pb::TaskChanges* reply) = 0;
    virtual grpc::Status GetTask(const std::string& id, pb::Task* reply) = 0;
    virtual grpc::Status SetTaskPriority(const std::string& id, int priority) = 0;
    virtual grpc::Status CancelTask(const std::string& id, const std::string& reason) = 0;
    virtual grpc::Status ExecuteTaskCommand(const std::string& id) = 0;
    virtual grpc::Status GetLogEntries(const pb::GetLogEntriesRequest& request, pb::LogEntries* reply) = 0;
    virtual grpc::Status RefreshLog(const std::string& id) = 0;
    virtual grpc::Status SubmitTask(const pb::SubmitTaskRequest& request, pb::Id* reply) = 0;
};

} // namespace Daemon
