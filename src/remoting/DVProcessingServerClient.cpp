#include "DVProcessingServerClient.h"

#include "KTime.h"
#include "ProcessingServerSettings.h"
#include "StationInfo.h"
#include "StationSettings.h"

namespace Remoting {

namespace {

// The id travels as raw bytes, not as text. Passing the length keeps zero bytes inside the id from
// ending the string early.
std::string IdBytes(const KObj::CGuid& id)
{
    return std::string(reinterpret_cast<const char*>(id.bytes.data()), id.bytes.size());
}

} // namespace

DVProcessingServerClient::DVProcessingServerClient() : RemotingClient(RemotingConnection::CR_Server)
{
}

KObj::CPtr<Quellar::IProcessingServerSettings> DVProcessingServerClient::GetServerSettings()
{
    pb::Empty request;
    pb::ServerSettings reply;
    Link().Read(
        [&](grpc::ClientContext& context) { return Link().Server().GetServerSettings(&context, request, &reply); });
    return std::make_shared<ProcessingServerSettings>(reply);
}

void DVProcessingServerClient::SetServerSettings(const KObj::CPtr<Quellar::IProcessingServerSettings>& settings)
{
    // ToMessage takes a reference, so a null pointer has to be refused before it is dereferenced.
    if (!settings)
        KORVO_INTERNAL_ERROR("DVProcessingServerClient", QStringLiteral("null server settings"));
    pb::ServerSettings request;
    ProcessingServerSettings::ToMessage(*settings, request);
    pb::Empty reply;
    // Dropped before the call, not after it: a call that fails on this side may still have been
    // carried out by the server, and the old state must not survive that.
    stateCached = false;
    Link().Call(
        [&](grpc::ClientContext& context) { return Link().Server().SetServerSettings(&context, request, &reply); });
}

void DVProcessingServerClient::StartServer()
{
    pb::Empty request;
    pb::Empty reply;
    stateCached = false;
    Link().Call([&](grpc::ClientContext& context) { return Link().Server().StartServer(&context, request, &reply); });
}

void DVProcessingServerClient::StopServer(KObj::int32 timeout)
{
    pb::StopServerRequest request;
    // The timeout is passed on to the server as given; nothing here waits for it or checks its
    // range.
    request.set_timeout(timeout);
    pb::Empty reply;
    stateCached = false;
    Link().Call([&](grpc::ClientContext& context) { return Link().Server().StopServer(&context, request, &reply); });
}

KObj::int32 DVProcessingServerClient::GetServerState()
{
    const KObj::uint32 now = KObj::GetTickCount();
    if (stateCached && now - cachedTick < StateCacheMs)
        return cachedState;
    pb::Empty request;
    pb::ServerStateReply reply;
    stateCached = false;
    Link().Read(
        [&](grpc::ClientContext& context) { return Link().Server().GetServerState(&context, request, &reply); });
    cachedState = reply.state();
    cachedDetails = QString::fromStdString(reply.details());
    cachedTick = now;
    stateCached = true;
    return cachedState;
}

KObj::CUnicodeString DVProcessingServerClient::GetServerStateDetails()
{
    // Refreshes the details as a side effect, since state and details come in the same reply.
    // Asked right after GetServerState, this usually costs no further round trip.
    GetServerState();
    return cachedDetails;
}

KObj::CGuid DVProcessingServerClient::AddStation(const KObj::CUnicodeString& name, KObj::int32 flags)
{
    pb::AddStationRequest request;
    request.set_name(name.toStdString());
    request.set_flags(flags);
    pb::Id reply;
    Link().Call([&](grpc::ClientContext& context) { return Link().Server().AddStation(&context, request, &reply); });
    // FromBytes is told to read 16 bytes, so the length must be checked before it gets the
    // pointer.
    if (reply.value().size() != 16)
        RemotingError::ThrowBadReply(Link().GetServiceText(), Link().GetAddress(),
                                     QStringLiteral("the new station's id is not 16 bytes long"));
    return KObj::CGuid::FromBytes(reply.value().data(), 16);
}

void DVProcessingServerClient::RemoveStation(const KObj::CGuid& id)
{
    pb::Id request;
    request.set_value(IdBytes(id));
    pb::Empty reply;
    Link().Call([&](grpc::ClientContext& context) { return Link().Server().RemoveStation(&context, request, &reply); });
}

void DVProcessingServerClient::StartStation(const KObj::CGuid& id)
{
    pb::Id request;
    request.set_value(IdBytes(id));
    pb::Empty reply;
    Link().Call([&](grpc::ClientContext& context) { return Link().Server().StartStation(&context, request, &reply); });
}

void DVProcessingServerClient::StopStation(const KObj::CGuid& id, KObj::int32 timeout)
{
    pb::StopStationRequest request;
    request.set_id(IdBytes(id));
    request.set_timeout(timeout);
    pb::Empty reply;
    Link().Call([&](grpc::ClientContext& context) { return Link().Server().StopStation(&context, request, &reply); });
}

void DVProcessingServerClient::GetStations(KObj::CArray<KObj::CPtr<Quellar::IStationInfo>>& stations)
{
    pb::Empty request;
    pb::StationList reply;
    Link().Read([&](grpc::ClientContext& context) { return Link().Server().GetStations(&context, request, &reply); });
    KObj::CArray<KObj::CPtr<Quellar::IStationInfo>> result;
    result.reserve(reply.stations_size());
    for (const pb::StationInfo& station : reply.stations()) {
        if (station.id().size() != 16)
            RemotingError::ThrowBadReply(Link().GetServiceText(), Link().GetAddress(),
                                         QStringLiteral("a station id is not 16 bytes long"));
        result.append(std::make_shared<StationInfo>(station));
    }
    stations.swap(result);
}

void DVProcessingServerClient::SetStationSettings(const KObj::CGuid& id,
                                                  const KObj::CPtr<Quellar::IStationSettings>& settings)
{
    if (!settings)
        KORVO_INTERNAL_ERROR("DVProcessingServerClient", QStringLiteral("null station settings"));
    pb::SetStationSettingsRequest request;
    request.set_id(IdBytes(id));
    // mutable_settings creates the nested message inside the request, and ToMessage fills it in
    // place.
    StationSettings::ToMessage(*settings, *request.mutable_settings());
    pb::Empty reply;
    Link().Call(
        [&](grpc::ClientContext& context) { return Link().Server().SetStationSettings(&context, request, &reply); });
}

} // namespace Remoting
