#pragma once
// The station daemon: the ProcessingStation service that its server talks to,
// with the station's own tasks manager beside it (the tasks it runs).

#include "LocalTasksManager.h"
#include "WatchHub.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <mutex>

namespace Daemon {

// The unary methods and Watch on the callback API (see UnaryAnswer.h): no
// thread is held per call in flight or per open stream. RunTask keeps one
// thread per task it runs, as its work does.
using StationServiceBase = pb::ProcessingStation::WithCallbackMethod_Hello<
    pb::ProcessingStation::WithCallbackMethod_Watch<pb::ProcessingStation::WithCallbackMethod_GetStationInfo<
        pb::ProcessingStation::WithCallbackMethod_Configure<pb::ProcessingStation::WithCallbackMethod_Release<
            pb::ProcessingStation::WithCallbackMethod_CancelTask<pb::ProcessingStation::Service>>>>>>;

class ProcessingStationService : public StationServiceBase {
public:
    using StationServiceBase::CancelTask;
    using StationServiceBase::Configure;
    using StationServiceBase::GetStationInfo;
    using StationServiceBase::Hello;
    using StationServiceBase::Release;
    using StationServiceBase::Watch;
    // executors: what an undefined maximum (-1) means, 0 for the processor count.
    ProcessingStationService(const QString& stationName, int executors, WatchHub& watchHub);

    LocalTasksManager& Tasks() { return tasks; }
    pb::HelloReply HelloReply();
    // Ends running tasks and refuses new ones; called before the daemon stops.
    void Shutdown();

    grpc::ServerUnaryReactor* Hello(grpc::CallbackServerContext*, const pb::HelloRequest*,
                                    pb::HelloReply* reply) override;
    grpc::ServerWriteReactor<pb::WatchEvent>* Watch(grpc::CallbackServerContext* context,
                                                    const pb::WatchRequest* request) override;
    grpc::ServerUnaryReactor* GetStationInfo(grpc::CallbackServerContext*, const pb::Empty*,
                                             pb::StationInfo* reply) override;
    grpc::ServerUnaryReactor* Configure(grpc::CallbackServerContext*, const pb::StationConfig* request,
                                        pb::StationConfigReply* reply) override;
    grpc::ServerUnaryReactor* Release(grpc::CallbackServerContext*, const pb::Empty*, pb::Empty*) override;
    grpc::Status RunTask(grpc::ServerContext* context, const pb::RunTaskRequest* request,
                         grpc::ServerWriter<pb::TaskEvent>* writer) override;
    grpc::ServerUnaryReactor* CancelTask(grpc::CallbackServerContext*, const pb::StationTaskRequest* request,
                                         pb::Empty*) override;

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
