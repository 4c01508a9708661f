#include "DVProcessingStationClient.h"

#include "StationInfo.h"

namespace Remoting {

DVProcessingStationClient::DVProcessingStationClient() : RemotingClient(RemotingConnection::CR_Station)
{
}

KObj::CPtr<Quellar::IStationInfo> DVProcessingStationClient::GetStationInfo()
{
    pb::Empty request;
    pb::StationInfo reply;
    Link().Read(
        [&](grpc::ClientContext& context) { return Link().Station().GetStationInfo(&context, request, &reply); });
    // A station that was never configured by a server has no id yet.
    if (reply.id().empty())
        reply.set_id(std::string(16, '\0'));
    if (reply.id().size() != 16)
        RemotingError::ThrowBadReply(Link().GetServiceText(), Link().GetAddress(),
                                     QStringLiteral("the station id is not 16 bytes long"));
    return std::make_shared<StationInfo>(reply);
}

} // namespace Remoting
