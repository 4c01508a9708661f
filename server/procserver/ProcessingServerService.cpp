#include "ProcessingServerService.h"

#include "UnaryAnswer.h"

namespace Daemon {

ProcessingServerService::ProcessingServerService(ProcessingServerCore& serverCore, WatchHub& hub)
    : core(serverCore), watchHub(hub)
{
}

grpc::ServerUnaryReactor* ProcessingServerService::Hello(grpc::CallbackServerContext* context, const pb::HelloRequest*,
                                                         pb::HelloReply* reply)
{
    return Answer(context, [&]() -> grpc::Status {
        *reply = core.HelloReply();
        return grpc::Status::OK;
    });
}

grpc::ServerWriteReactor<pb::WatchEvent>* ProcessingServerService::Watch(grpc::CallbackServerContext* context,
                                                                         const pb::WatchRequest* request)
{
    return watchHub.Serve(context, request);
}

grpc::ServerUnaryReactor* ProcessingServerService::GetServerSettings(grpc::CallbackServerContext* context,
                                                                     const pb::Empty*, pb::ServerSettings* reply)
{
    return Answer(context, [&]() -> grpc::Status { return core.GetServerSettings(reply); });
}

grpc::ServerUnaryReactor* ProcessingServerService::SetServerSettings(grpc::CallbackServerContext* context,
                                                                     const pb::ServerSettings* request, pb::Empty*)
{
    return AnswerChange(context, "change the server's settings",
                        [&]() -> grpc::Status { return core.SetServerSettings(*request); });
}

grpc::ServerUnaryReactor* ProcessingServerService::StartServer(grpc::CallbackServerContext* context, const pb::Empty*,
                                                               pb::Empty*)
{
    return AnswerChange(context, "start the server", [&]() -> grpc::Status { return core.StartServer(); });
}

grpc::ServerUnaryReactor* ProcessingServerService::StopServer(grpc::CallbackServerContext* context,
                                                              const pb::StopServerRequest* request, pb::Empty*)
{
    return AnswerChange(context, "stop the server",
                        [&]() -> grpc::Status { return core.StopServer(request->timeout()); });
}

grpc::ServerUnaryReactor* ProcessingServerService::GetServerState(grpc::CallbackServerContext* context,
                                                                  const pb::Empty*, pb::ServerStateReply* reply)
{
    return Answer(context, [&]() -> grpc::Status { return core.GetServerState(reply); });
}

grpc::ServerUnaryReactor* ProcessingServerService::AddStation(grpc::CallbackServerContext* context,
                                                              const pb::AddStationRequest* request, pb::Id* reply)
{
    return AnswerChange(context, "add stations", [&]() -> grpc::Status { return core.AddStation(*request, reply); });
}

grpc::ServerUnaryReactor* ProcessingServerService::RemoveStation(grpc::CallbackServerContext* context,
                                                                 const pb::Id* request, pb::Empty*)
{
    return AnswerChange(context, "remove stations",
                        [&]() -> grpc::Status { return core.RemoveStation(request->value()); });
}

grpc::ServerUnaryReactor* ProcessingServerService::StartStation(grpc::CallbackServerContext* context,
                                                                const pb::Id* request, pb::Empty*)
{
    return AnswerChange(context, "start stations",
                        [&]() -> grpc::Status { return core.StartStation(request->value()); });
}

grpc::ServerUnaryReactor* ProcessingServerService::StopStation(grpc::CallbackServerContext* context,
                                                               const pb::StopStationRequest* request, pb::Empty*)
{
    return AnswerChange(context, "stop stations",
                        [&]() -> grpc::Status { return core.StopStation(request->id(), request->timeout()); });
}

grpc::ServerUnaryReactor* ProcessingServerService::GetStations(grpc::CallbackServerContext* context, const pb::Empty*,
                                                               pb::StationList* reply)
{
    return Answer(context, [&]() -> grpc::Status { return core.GetStations(reply); });
}

grpc::ServerUnaryReactor* ProcessingServerService::SetStationSettings(grpc::CallbackServerContext* context,
                                                                      const pb::SetStationSettingsRequest* request,
                                                                      pb::Empty*)
{
    return AnswerChange(context, "change stations' settings",
                        [&]() -> grpc::Status { return core.SetStationSettings(*request); });
}

} // namespace Daemon
