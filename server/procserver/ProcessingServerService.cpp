#include "ProcessingServerService.h"

#include "ClientRole.h"

namespace Daemon {

ProcessingServerService::ProcessingServerService(ProcessingServerCore& serverCore, WatchHub& hub)
    : core(serverCore), watchHub(hub)
{
}

grpc::Status ProcessingServerService::Hello(grpc::ServerContext*, const pb::HelloRequest*, pb::HelloReply* reply)
{
    *reply = core.HelloReply();
    return grpc::Status::OK;
}

grpc::ServerWriteReactor<pb::WatchEvent>* ProcessingServerService::Watch(grpc::CallbackServerContext* context,
                                                                         const pb::WatchRequest* request)
{
    return watchHub.Serve(context, request);
}

grpc::Status ProcessingServerService::GetServerSettings(grpc::ServerContext*, const pb::Empty*,
                                                        pb::ServerSettings* reply)
{
    return core.GetServerSettings(reply);
}

grpc::Status ProcessingServerService::SetServerSettings(grpc::ServerContext* context, const pb::ServerSettings* request,
                                                        pb::Empty*)
{
    if (grpc::Status role = ClientRole::MayChange(context, "change the server's settings"); !role.ok())
        return role;
    return core.SetServerSettings(*request);
}

grpc::Status ProcessingServerService::StartServer(grpc::ServerContext* context, const pb::Empty*, pb::Empty*)
{
    if (grpc::Status role = ClientRole::MayChange(context, "start the server"); !role.ok())
        return role;
    return core.StartServer();
}

grpc::Status ProcessingServerService::StopServer(grpc::ServerContext* context, const pb::StopServerRequest* request,
                                                 pb::Empty*)
{
    if (grpc::Status role = ClientRole::MayChange(context, "stop the server"); !role.ok())
        return role;
    return core.StopServer(request->timeout());
}

grpc::Status ProcessingServerService::GetServerState(grpc::ServerContext*, const pb::Empty*,
                                                     pb::ServerStateReply* reply)
{
    return core.GetServerState(reply);
}

grpc::Status ProcessingServerService::AddStation(grpc::ServerContext* context, const pb::AddStationRequest* request,
                                                 pb::Id* reply)
{
    if (grpc::Status role = ClientRole::MayChange(context, "add stations"); !role.ok())
        return role;
    return core.AddStation(*request, reply);
}

grpc::Status ProcessingServerService::RemoveStation(grpc::ServerContext* context, const pb::Id* request, pb::Empty*)
{
    if (grpc::Status role = ClientRole::MayChange(context, "remove stations"); !role.ok())
        return role;
    return core.RemoveStation(request->value());
}

grpc::Status ProcessingServerService::StartStation(grpc::ServerContext* context, const pb::Id* request, pb::Empty*)
{
    if (grpc::Status role = ClientRole::MayChange(context, "start stations"); !role.ok())
        return role;
    return core.StartStation(request->value());
}

grpc::Status ProcessingServerService::StopStation(grpc::ServerContext* context, const pb::StopStationRequest* request,
                                                  pb::Empty*)
{
    if (grpc::Status role = ClientRole::MayChange(context, "stop stations"); !role.ok())
        return role;
    return core.StopStation(request->id(), request->timeout());
}

grpc::Status ProcessingServerService::GetStations(grpc::ServerContext*, const pb::Empty*, pb::StationList* reply)
{
    return core.GetStations(reply);
}

grpc::Status ProcessingServerService::SetStationSettings(grpc::ServerContext* context,
                                                         const pb::SetStationSettingsRequest* request, pb::Empty*)
{
    if (grpc::Status role = ClientRole::MayChange(context, "change stations' settings"); !role.ok())
        return role;
    return core.SetStationSettings(*request);
}

} // namespace Daemon
