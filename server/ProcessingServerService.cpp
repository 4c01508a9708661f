/*
 * Passes gRPC requests on to ProcessingServerCore: a handler unpacks its request, makes one call
 * and returns the status it gets. Nothing is checked, locked or stored here; the core checks
 * values and takes its own mutex, so handlers may run at the same time. Watch is the exception, as
 * it goes to the WatchHub and stays open.
 */
#include "ProcessingServerService.h"

namespace Daemon {

// The core is not copied, as it owns a mutex and threads: the caller's object must outlive the
// service.
ProcessingServerService::ProcessingServerService(ProcessingServerCore& serverCore, WatchHub& hub)
    : core(serverCore), watchHub(hub)
{
}

grpc::Status ProcessingServerService::Hello(grpc::ServerContext*, const pb::HelloRequest*, pb::HelloReply* reply)
{
    *reply = core.HelloReply();
    return grpc::Status::OK;
}

// The reactor form keeps a watch open without tying up a thread for it.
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

grpc::Status ProcessingServerService::SetServerSettings(grpc::ServerContext*, const pb::ServerSettings* request,
                                                        pb::Empty*)
{
    return core.SetServerSettings(*request);
}

grpc::Status ProcessingServerService::StartServer(grpc::ServerContext*, const pb::Empty*, pb::Empty*)
{
    return core.StartServer();
}

// The timeout is a mode, not a time: -1 lets running tasks finish, 0 cancels them, and the core
// refuses other values.
grpc::Status ProcessingServerService::StopServer(grpc::ServerContext*, const pb::StopServerRequest* request, pb::Empty*)
{
    return core.StopServer(request->timeout());
}

grpc::Status ProcessingServerService::GetServerState(grpc::ServerContext*, const pb::Empty*,
                                                     pb::ServerStateReply* reply)
{
    return core.GetServerState(reply);
}

// The reply's id is 16 raw bytes, which the other station calls take back as they are.
grpc::Status ProcessingServerService::AddStation(grpc::ServerContext*, const pb::AddStationRequest* request,
                                                 pb::Id* reply)
{
    return core.AddStation(*request, reply);
}

grpc::Status ProcessingServerService::RemoveStation(grpc::ServerContext*, const pb::Id* request, pb::Empty*)
{
    return core.RemoveStation(request->value());
}

grpc::Status ProcessingServerService::StartStation(grpc::ServerContext*, const pb::Id* request, pb::Empty*)
{
    return core.StartStation(request->value());
}

grpc::Status ProcessingServerService::StopStation(grpc::ServerContext*, const pb::StopStationRequest* request,
                                                  pb::Empty*)
{
    return core.StopStation(request->id(), request->timeout());
}

grpc::Status ProcessingServerService::GetStations(grpc::ServerContext*, const pb::Empty*, pb::StationList* reply)
{
    return core.GetStations(reply);
}

grpc::Status ProcessingServerService::SetStationSettings(grpc::ServerContext*,
                                                         const pb::SetStationSettingsRequest* request, pb::Empty*)
{
    return core.SetStationSettings(*request);
}

} // namespace Daemon
