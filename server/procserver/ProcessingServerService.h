#pragma once
// The ProcessingServer service over the server core.

#include "ProcessingServerCore.h"

namespace Daemon {

// Every method on the callback API (see UnaryAnswer.h; Watch streams in
// WatchHub): no thread is held per call in flight or per open stream.
class ProcessingServerService : public pb::ProcessingServer::CallbackService {
public:
    ProcessingServerService(ProcessingServerCore& core, WatchHub& watchHub);

    grpc::ServerUnaryReactor* Hello(grpc::CallbackServerContext*, const pb::HelloRequest*,
                                    pb::HelloReply* reply) override;
    grpc::ServerWriteReactor<pb::WatchEvent>* Watch(grpc::CallbackServerContext* context,
                                                    const pb::WatchRequest* request) override;
    grpc::ServerUnaryReactor* GetServerSettings(grpc::CallbackServerContext*, const pb::Empty*,
                                                pb::ServerSettings* reply) override;
    grpc::ServerUnaryReactor* SetServerSettings(grpc::CallbackServerContext*, const pb::ServerSettings* request,
                                                pb::Empty*) override;
    grpc::ServerUnaryReactor* StartServer(grpc::CallbackServerContext*, const pb::Empty*, pb::Empty*) override;
    grpc::ServerUnaryReactor* StopServer(grpc::CallbackServerContext*, const pb::StopServerRequest* request,
                                         pb::Empty*) override;
    grpc::ServerUnaryReactor* GetServerState(grpc::CallbackServerContext*, const pb::Empty*,
                                             pb::ServerStateReply* reply) override;
    grpc::ServerUnaryReactor* AddStation(grpc::CallbackServerContext*, const pb::AddStationRequest* request,
                                         pb::Id* reply) override;
    grpc::ServerUnaryReactor* RemoveStation(grpc::CallbackServerContext*, const pb::Id* request, pb::Empty*) override;
    grpc::ServerUnaryReactor* StartStation(grpc::CallbackServerContext*, const pb::Id* request, pb::Empty*) override;
    grpc::ServerUnaryReactor* StopStation(grpc::CallbackServerContext*, const pb::StopStationRequest* request,
                                          pb::Empty*) override;
    grpc::ServerUnaryReactor* GetStations(grpc::CallbackServerContext*, const pb::Empty*,
                                          pb::StationList* reply) override;
    grpc::ServerUnaryReactor* SetStationSettings(grpc::CallbackServerContext*,
                                                 const pb::SetStationSettingsRequest* request, pb::Empty*) override;

private:
    ProcessingServerCore& core;
    WatchHub& watchHub;
};

} // namespace Daemon
