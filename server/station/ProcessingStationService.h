#pragma once
// The station daemon: the ProcessingStation service that its server talks to,
// with the station's own tasks manager beside it (the tasks it runs).

#include "LocalTasksManager.h"
#include "WatchHub.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <mutex>

namespace Daemon {

// Watch is a callback stream (WatchHub): no thread is held per open stream.
class ProcessingStationService
    : public pb::ProcessingStation::WithCallbackMethod_Watch<pb::ProcessingStation::Service> {
public:
    using pb::ProcessingStation::WithCallbackMethod_Watch<pb::ProcessingStation::Service>::Watch;
    // executors: what an undefined maximum (-1) means, 0 for the processor count.
    ProcessingStationService(const QString& stationName, int executors, WatchHub& watchHub);

    LocalTasksManager& Tasks() { return tasks; }
    pb::HelloReply HelloReply();
    // Ends running tasks and refuses new ones; called before the daemon stops.
    void Shutdown();

    grpc::Status Hello(grpc::ServerContext*, const pb::HelloRequest*, pb::HelloReply* reply) override;
    grpc::ServerWriteReactor<pb::WatchEvent>* Watch(grpc::CallbackServerContext* context,
                                                    const pb::WatchRequest* request) override;
    grpc::Status GetStationInfo(grpc::ServerContext*, const pb::Empty*, pb::StationInfo* reply) override;
    grpc::Status Configure(grpc::ServerContext*, const pb::StationConfig* request,
                           pb::StationConfigReply* reply) override;
    grpc::Status Release(grpc::ServerContext*, const pb::Empty*, pb::Empty*) override;
    grpc::Status RunTask(grpc::ServerContext* context, const pb::RunTaskRequest* request,
                         grpc::ServerWriter<pb::TaskEvent>* writer) override;
    grpc::Status CancelTask(grpc::ServerContext*, const pb::StationTaskRequest* request, pb::Empty*) override;

private:
    int AllowedFor(const pb::StationSettings& settings) const;

    WatchHub& watchHub;
    LocalTasksManager tasks;
    const QString defaultName;
    const int undefinedExecutors;

    std::mutex mutex;
    bool configured = false;
    bool shuttingDown = false;
    pb::StationConfig config;
    int allowedExecutors = 0;
    int runningCount = 0;
};

} // namespace Daemon
