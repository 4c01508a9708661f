/*
 * Forwards each getter straight to RemotingConfig and stores nothing here, so a value can change
 * between calls exactly when RemotingConfig's answer does.
 */
#include "StationRemotingProtocolSettings.h"

#include "RemotingConfig.h"

namespace Remoting {

KObj::int32 StationRemotingProtocolSettings::GetServerProtocol() const
{
    return RemotingConfig::GetServerProtocol();
}

KObj::int32 StationRemotingProtocolSettings::GetStationProtocol() const
{
    return RemotingConfig::GetStationProtocol();
}

KObj::CUnicodeString StationRemotingProtocolSettings::GetUserEndpoint() const
{
    return RemotingConfig::GetUserEndpoint();
}

} // namespace Remoting
