#pragma once
// The ProcessingServer service over the server core.

#include "ProcessingServerCore.h"

namespace Daemon {

// Watch is a callback stream (WatchHub): no thread is held per open stream.
class ProcessingServerService : public pb::ProcessingServer::WithCallbackMethod_Watch<pb::ProcessingServer::Service> {
public:
    using pb::ProcessingServer::WithCallbackMethod_Watch<pb::ProcessingServer::Service>::Watch;
    ProcessingServerService(ProcessingServerCore& core, WatchHub& watchHub);

    grpc::Status Hello(grpc::ServerContext*, const pb::HelloRequest*, pb::HelloReply* reply) override;
    grpc::ServerWriteReactor<pb::WatchEvent>* Watch(grpc::CallbackServerContext* context,
                                                    const pb::WatchRequest* request) override;
    grpc::Status GetServerSettings(grpc::ServerContext*, const pb::Empty*, pb::ServerSettings* reply) override;
    grpc::Status SetServerSettings(grpc::ServerContext*, const pb::ServerSettings* request, pb::Empty*) override;
    grpc::Status StartServer(grpc::ServerContext*, const pb::Empty*, pb::Empty*) override;
    grpc::Status StopServer(grpc::ServerContext*, const pb::StopServerRequest* request, pb::Empty*) override;
    grpc::Status GetServerState(grpc::ServerContext*, const pb::Empty*, pb::ServerStateReply* reply) override;
    grpc::Status AddStation(grpc::ServerContext*, const pb::AddStationRequest* request, pb::Id* reply) override;
    grpc::Status RemoveStation(grpc::ServerContext*, const pb::Id* request, pb::Empty*) override;
    grpc::Status StartStation(grpc::ServerContext*, const pb::Id* request, pb::Empty*) override;
    grpc::Status StopStation(grpc::ServerContext*, const pb::StopStationRequest* request, pb::Empty*) override;
    grpc::Status GetStations(grpc::ServerContext*, const pb::Empty*, pb::StationList* reply) override;
    grpc::Status SetStationSettings(grpc::ServerContext*, const pb::SetStationSettingsRequest* request,
                                    pb::Empty*) override;

private:
    ProcessingServerCore& core;
    WatchHub& watchHub;
};

} // namespace Daemon
